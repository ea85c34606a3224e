#include "Service/Settings.h"
#include "Support/TemporaryFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace lumarin::service;
using namespace tests;

namespace {

Options parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "lumarin-service");
    arguments.push_back(nullptr);
    return parseOptions(static_cast<int>(arguments.size()) - 1, const_cast<char* const*>(arguments.data()));
}

} // namespace

TEST(Options, ListenOnTheLoopbackUnlessToldOtherwise) {
    setenv("XDG_DATA_HOME", "/data", 1);
    auto options = parse({});
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8443);
    EXPECT_EQ(options.certificate, "/data/lumarin-service/certificate.pem");
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/me", 1);
    EXPECT_EQ(parse({}).certificate, "/home/me/.local/share/lumarin-service/certificate.pem");

    options = parse({"--listen", "[::1]:0", "--certificate=here.pem"});
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.certificate, "here.pem");
}

TEST(Options, ComeFromAFileToo) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "updates");
    std::filesystem::permissions(folder.write("key", "sk-1\n"), std::filesystem::perms{0600});
    const auto file = folder.write("service.json",
                                   R"({"upstream": "http://10.0.0.1:8000/v1/chat/completions/", "model": "m",
        "key-file": "key", "names": "office.example,::2", "timeout": 30, "rate": 0, "certificate": "own.pem",
        "appcast": "updates", "parameters": {"temperature": 0}})");
    const auto options = parse({"--model", "other", "--config", file.c_str()});
    EXPECT_EQ(options.upstream, "http://10.0.0.1:8000/v1");
    EXPECT_EQ(options.model, "other");
    EXPECT_EQ(options.key, "sk-1");
    EXPECT_EQ(options.names, (std::vector<std::string>{"office.example", "::2"}));
    EXPECT_EQ(options.timeout.value().count(), 30);
    EXPECT_EQ(options.rate, 0);
    EXPECT_EQ(options.certificate, folder / "own.pem");
    EXPECT_EQ(options.parameters.at("temperature"), 0);
    const auto several = parse({"--config", folder
                                                .write("several.json", R"({"upstreams": [
        {"upstream": "https://one.example/v1/", "key-file": "key", "weight": 2},
        {"upstream": "http://10.0.0.2/v1", "model": "m"}]})")
                                                .c_str()})
                             .upstreams;
    ASSERT_EQ(several.size(), 2U);
    EXPECT_EQ(several[0].upstream, "https://one.example/v1");
    EXPECT_EQ(several[0].key, "sk-1");
    EXPECT_EQ(several[0].weight, 2);
    EXPECT_EQ(several[1].key, ""); // Nobody gets another's.
    EXPECT_EQ(several[1].model, "m");
    for (const Setting& setting : settings())
        EXPECT_NE(usage().find("  --" + std::string(setting.name) + " "), std::string::npos) << setting.name;
}

TEST(Options, RefuseWhatCannotBeMeant) {
    TemporaryFolder folder;
    const std::string missing = folder / "missing";
    const std::string open = folder.write("open", "sk-1");
    std::filesystem::permissions(open, std::filesystem::perms{0644});
    const auto file = [&](const std::string& json) {
        return folder.write("config" + std::to_string(std::hash<std::string>()(json)), json).string();
    };
    const std::string badFiles[] = {
        file("["),
        file("[]"),
        file(R"({"port": 1})"),
        file(R"({"rate": "1"})"),
        file(R"({"rate": -1})"),
        file(R"({"model": 1})"),
        file(R"({"parameters": "{}"})"),
        file(R"({"appcast": ""})"),
        file(R"({"appcast": "."})"), // Would serve the file itself.
        file(R"({"certificate": ""})"),
        file(R"({"rate": 1, "rate": 2})"),
        file(R"({"upstreams": []})"),
        file(R"({"upstreams": [{"model": "m"}]})"),
        file(R"({"upstreams": [{"upstream": "http://h", "rate": 1}]})"),
        file(R"({"upstreams": [{"upstream": "http://h"}], "model": "m"})"),
        file(R"({"upstreams": [{"upstream": "http://h"}], "upstream": "http://h"})"),
        missing,
        folder.path()};
    std::vector<std::vector<const char*>> cases = {{"--listen", "8443"},
                                                   {"--listen", ":8443"},
                                                   {"--listen", "localhost:"},
                                                   {"--listen", "localhost:65536"},
                                                   {"--listen", "localhost:80a"},
                                                   {"--listen"},
                                                   {"--unknown"},
                                                   {"localhost:80"},
                                                   {"--upstream", "ftp://host"},
                                                   {"--upstream", "http://user:pass@host/v1"},
                                                   {"--upstream", "http://"},
                                                   {"--upstream", "gloss", "--model", "m"},
                                                   {"--upstream-authority", open.c_str()},
                                                   {"--upstream", "http://h/v1", "--model", "\xff"},
                                                   {"--certificate", ""},
                                                   {"--key-file", missing.c_str()},
                                                   {"--key-file", open.c_str()},
                                                   {"--upstream-authority", open.c_str()},
                                                   {"--parameters", "[]"},
                                                   {"--timeout", "0"},
                                                   {"--timeout", "1s"},
                                                   {"--names", "a,,b"},
                                                   {"--names", "a b"},
                                                   {"--add-client", "anna"},
                                                   {"--appcast", missing.c_str()}};
    for (const auto& bad : badFiles)
        cases.push_back({"--config", bad.c_str()});
    for (const auto& arguments : cases)
        EXPECT_THROW(parse(arguments), OptionError) << arguments.back();
}
