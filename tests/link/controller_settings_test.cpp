// The controllers' settings file as every program reads and the laser editor
// writes it: real files in a folder of the test's own.
#include "app/core/controller_settings.h"
#include "platform/posix/stdio_window.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

// Each test points XDG_CONFIG_HOME at a temporary folder, puts a controllers.json there, and
// checks either the ending deliveryEndingFor gives for a host and port or what saveDeliveryEnding
// leaves on disk. Messages go through the stdio sink into printed_, and printed() empties it as it
// returns it, so a check sees just the text since the previous one. A test must therefore take the
// messages of one step before it starts the next.
class ControllerSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(folder_.valid());
        setStdioSink([this](std::string_view text) { printed_ += text; });
    }
    // The sink holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { resetStdioSink(); }

    std::string path() const { return folder_.path() + "/orvendel/controllers.json"; }

    // A new file each time, so that a reader sees a new version of it.
    void write(const std::string &text) {
        // Creating a folder that already exists is no error, so a test may call this repeatedly.
        std::filesystem::create_directories(folder_.path() + "/orvendel");
        std::filesystem::remove(path());
        // The unnamed stream closes at the end of this statement, so the whole text is in the file
        // before a lookup opens it.
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What was printed since the last call.
    std::string printed() { return std::exchange(printed_, {}); }

    testsupport::TempFolder folder_;
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // one reads folder_.path().
    testsupport::ScopedEnv configHome_{"XDG_CONFIG_HOME", folder_.path()};
    std::string printed_;
};

TEST_F(ControllerSettings, EachControllerHasTheEndingItsEntrySays) {
    EXPECT_EQ(controllerSettingsPath(), path());
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Acknowledged); // no file
    write(R"({"10.0.0.7:5000": {"ending": "close"}, "10.0.0.7:5001": {"ending": "reset"},
              "10.0.0.8:5000": {"note": "bench"}, "10.0.0.9:5000": {"ending": "acknowledged"}})");
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Close);
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5001), TcpEnding::Reset);
    // An entry without "ending" gets the default, and its unknown field is no fault.
    EXPECT_EQ(deliveryEndingFor("10.0.0.8", 5000), TcpEnding::Acknowledged);
    EXPECT_EQ(deliveryEndingFor("10.0.0.9", 5000), TcpEnding::Acknowledged);
    EXPECT_EQ(deliveryEndingFor("10.0.0.70", 5000), TcpEnding::Acknowledged);
    // The record's Windows-1252 host is keyed as UTF-8.
    write(R"({"k\u00fchl:7": {"ending": "close"}})");
    EXPECT_EQ(deliveryEndingFor("k\xFChl", 7), TcpEnding::Close);
    EXPECT_EQ(printed(), "");
}

// A file at fault is named with its line once per version and ignored; an
// entry at fault is ignored alone.
TEST_F(ControllerSettings, FaultsAreNamedOnceWithTheirLineAndIgnored) {
    struct Case {
        const char *text;
        const char *printed;
        TcpEnding ending; // of 10.0.0.7:5000 afterwards
    };
    const std::string p = path();
    // The first two faults reject the whole file, so even the valid "close" in the first text is
    // lost. In the third and fourth the bad entry is another one, and "close" still holds.
    const Case cases[] = {
        {"{\"10.0.0.7:5000\": {\"ending\": \"close\"}\n", "", TcpEnding::Acknowledged},
        {"[1, 2]", "", TcpEnding::Acknowledged},
        {"{\"10.0.0.7:5000\": {\"ending\": \"close\"},\n \"10.0.0.8:1\": {\"ending\": \"rest\"}}",
         "", TcpEnding::Close},
        {"{\"10.0.0.7:5000\": {\"ending\": \"close\"},\n\n \"x\": 3}", "", TcpEnding::Close},
        {"{\"10.0.0.7:5000\": {\"ending\": 1}}", "", TcpEnding::Acknowledged},
    };
    const std::string expected[] = {
        "The controller settings " + p +
            " are ignored: parse error at line 2, column 1: syntax error while parsing object - "
            "unexpected end of input; expected '}'\n",
        "The controller settings " + p +
            " are ignored: not an object of controllers by host:port\n",
        "The controller settings " + p +
            ", line 2: \"ending\" of \"10.0.0.8:1\" is \"rest\", not \"acknowledged\", \"close\" "
            "or \"reset\"; that entry is ignored\n",
        "The controller settings " + p +
            ", line 3: the entry \"x\" is not an object; that entry is ignored\n",
        "The controller settings " + p +
            ", line 1: \"ending\" of \"10.0.0.7:5000\" is 1, not \"acknowledged\", \"close\" or "
            "\"reset\"; that entry is ignored\n",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        write(cases[i].text);
        EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), cases[i].ending);
        EXPECT_EQ(printed(), expected[i]);
        // Nothing was written in between, so this lookup must give the same ending without
        // repeating the message.
        EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), cases[i].ending);
        EXPECT_EQ(printed(), ""); // the same version is named once
    }
}

TEST_F(ControllerSettings, HostileFilesAreBoundedAndNeverFatal) {
    // The brackets balance, so the nesting depth of 40 is at fault here, not the syntax.
    write(std::string(40, '[') + std::string(40, ']'));
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Acknowledged);
    EXPECT_NE(printed().find("more than 16 levels of nesting"), std::string::npos);
    // The key alone is 2 << 20 = 2097152 bytes, twice the limit, in an otherwise valid object.
    write("{\"" + std::string(2 << 20, 'a') + "\": {}}");
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Acknowledged);
    EXPECT_EQ(printed(), "The controller settings " + path() + " are ignored: larger than 1 MiB\n");
    // The file has to go first, because a folder cannot be created over it.
    std::filesystem::remove(path());
    std::filesystem::create_directories(path()); // a folder where the file should be
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Acknowledged);
    EXPECT_NE(printed().find("are ignored: "), std::string::npos);
}

// A save changes its own entry's ending and keeps everything else; a file it
// cannot read as settings is left as it is.
TEST_F(ControllerSettings, SavingKeepsEveryOtherEntryAndField) {
    // Neither the file nor its folder exists yet: the save makes both and returns an empty string
    // for success.
    EXPECT_EQ(saveDeliveryEnding("10.0.0.7", 5000, TcpEnding::Close), "");
    // Comparing parsed values leaves layout and key order open.
    EXPECT_EQ(json::parse(read()), json::parse(R"({"10.0.0.7:5000": {"ending": "close"}})"));
    write(R"({"10.0.0.7:5000": {"ending": "close", "note": "rack 3"}, "other:1": {"x": [1]}})");
    EXPECT_EQ(saveDeliveryEnding("10.0.0.7", 5000, TcpEnding::Reset), "");
    EXPECT_EQ(saveDeliveryEnding("k\xFChl", 7, TcpEnding::Close), "");
    EXPECT_EQ(json::parse(read()),
              json::parse(R"({"10.0.0.7:5000": {"ending": "reset", "note": "rack 3"},
                                                   "other:1": {"x": [1]},
                                                   "k\u00fchl:7": {"ending": "close"}})"));
    EXPECT_EQ(deliveryEndingFor("10.0.0.7", 5000), TcpEnding::Reset);

    // These are 18 characters, so the missing value is reported at column 19.
    const std::string broken = "{\"10.0.0.7:5000\": ";
    write(broken);
    // A failed save returns its message to the caller, without a newline at the end.
    EXPECT_EQ(saveDeliveryEnding("10.0.0.7", 5000, TcpEnding::Close),
              "The controller settings " + path() +
                  " were not saved: parse error at line 1, column 19: syntax error while parsing "
                  "value - unexpected end of input; expected '[', '{', or a literal");
    EXPECT_EQ(read(), broken);
}

TEST_F(ControllerSettings, AFolderThatCannotBeMadeIsSaid) {
    const std::string file = folder_.file("plain");
    std::ofstream(file) << "x";
    // Replaces the fixture's setting with the path of a plain file, under which no folder can be
    // made.
    const testsupport::ScopedEnv blocked("XDG_CONFIG_HOME", file);
    const std::string why = saveDeliveryEnding("10.0.0.7", 5000, TcpEnding::Close);
    // Finding the text at position 0 checks only the beginning; the system's own reason follows
    // and may vary.
    EXPECT_EQ(why.rfind("The controller settings " + file +
                            "/orvendel/controllers.json were not saved: cannot make the folder " +
                            file + "/orvendel: ",
                        0),
              0u)
        << why;
}

} // namespace
