/*
 * Checks the text that SimOutput hands to its writer, both as JSON lines and as lines for people.
 * The fixture's writer appends each line to a vector in memory, and the tests compare the last or
 * an indexed entry with literal text or parse it back as JSON. Commands come from the real decoder
 * and the state line from a real model fed by the real splitter, so a change in those can fail
 * these tests too.
 */
#include "tests/sim/hex.h"
#include "tools/orvendel-sim/sim_output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sim;

namespace {

class SimOutputLines : public ::testing::Test {
  protected:
    std::vector<std::string> written;
    // The lambda holds the fixture's address, so a SimOutput built on it must not outlive the
    // test.
    SimOutput::Writer writer = [this](const std::string &line) { written.push_back(line); };
    ListenerLabel laser{0, 2, "Rb D2 \xC3\xA9"};
    ListenerLabel plain{1, std::nullopt, ""};

    QJsonObject lastJson() const {
        // Needs at least one written line. Text that does not parse gives an empty object, whose
        // fields then read as defaults.
        return QJsonDocument::fromJson(QByteArray::fromStdString(written.back())).object();
    }
};

// The marker C1, opcode A5, profile 0, then the word with its lowest byte first: 00 00 00 18 is
// 0x18000000 = 402653184. At 1000 MHz that is 402653184 / 2^32 * 1000 = 93.75 MHz.
DecodedCommand setFreqEvent() {
    return decodeCommand(fromHex("C1 A5 00 00 00 00 18"), 1000.0, 16);
}

} // namespace

TEST_F(SimOutputLines, CommandAsJson) {
    SimOutput out(OutputMode::JsonLines, writer);
    out.command(laser, 3, setFreqEvent());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].find('\n'), std::string::npos);
    const QJsonObject o = lastJson();
    EXPECT_EQ(o["kind"].toString(), "command");
    // The type is checked too, because the other kinds of line hold a string under this key.
    EXPECT_TRUE(o["event"].isBool());
    EXPECT_TRUE(o["event"].toBool());
    EXPECT_EQ(o["conn"].toInt(), 3);
    EXPECT_EQ(o["listener"].toInt(), 0);
    EXPECT_EQ(o["laser"].toInt(), 2);
    EXPECT_EQ(o["laserName"].toString(), QString::fromUtf8("Rb D2 \xC3\xA9"));
    EXPECT_EQ(o["offset"].toInt(), 16);
    EXPECT_EQ(o["opcode"].toInt(), 0xA5);
    EXPECT_EQ(o["name"].toString(), "setFreq");
    EXPECT_EQ(o["hex"].toString(), "C1 A5 00 00 00 00 18");
    EXPECT_EQ(o["profile"].toInt(), 0);
    EXPECT_EQ(o["word"].toInteger(), 402653184);
    EXPECT_EQ(o["freqMHz"].toDouble(), 93.75);
    EXPECT_FALSE(o.contains("problem"));

    // A slot out of range still gives a command line, with the trouble told in "problem". A
    // listener without a laser number leaves the "laser" key out.
    out.command(plain, 4, decodeCommand(fromHex("C3 07")));
    EXPECT_FALSE(lastJson()["event"].toBool());
    EXPECT_FALSE(lastJson().contains("laser"));
    EXPECT_EQ(lastJson()["problem"].toString(), "slot 7 is outside 0 to 4");
}

TEST_F(SimOutputLines, CommandForPeople) {
    SimOutput out(OutputMode::Human, writer);
    out.command(laser, 3, setFreqEvent());
    // Without a laser number the line names the listener instead.
    out.command(plain, 4, decodeCommand(fromHex("C4 01"), std::nullopt, 28));
    EXPECT_EQ(written[0], "[laser 2] conn 3 @16 event setFreq profile=0 word=402653184 "
                          "freqMHz=93.75 | C1 A5 00 00 00 00 18");
    EXPECT_EQ(written[1], "[listener 1] conn 4 @28 startSeq flag=1 | C4 01");
}

TEST_F(SimOutputLines, OtherLinesCarryTheirKindAsEvent) {
    SimOutput json(OutputMode::JsonLines, writer);
    json.listening(plain, "127.0.0.1", 40123, 1000.0, false);
    EXPECT_EQ(lastJson()["kind"].toString(), "listening");
    EXPECT_EQ(lastJson()["event"].toString(), "listening");
    EXPECT_EQ(lastJson()["host"].toString(), "127.0.0.1");
    EXPECT_EQ(lastJson()["port"].toInt(), 40123);
    EXPECT_EQ(lastJson()["ddsClockMHz"].toDouble(), 1000.0);

    // The error's own offset and bytes go into the line, the bytes as spaced hex.
    json.streamError(plain, 5, StreamError{StreamError::Kind::CutOff, 7, {0xC1, 0xA5}, "cut"});
    EXPECT_EQ(lastJson()["event"].toString(), "error");
    EXPECT_EQ(lastJson()["what"].toString(), "cutOff");
    EXPECT_EQ(lastJson()["offset"].toInt(), 7);
    EXPECT_EQ(lastJson()["hex"].toString(), "C1 A5");

    json.closed(plain, 5, CloseInfo{30, 10, "peer closed"});
    EXPECT_EQ(lastJson()["bytes"].toInt(), 30);
    EXPECT_EQ(lastJson()["commands"].toInt(), 10);

    SimOutput human(OutputMode::Human, writer);
    human.listening(laser, "127.0.0.1", 40123, std::nullopt, false);
    EXPECT_EQ(written.back(), "listening 127.0.0.1:40123 laser 2 \"Rb D2 \xC3\xA9\"");
    // An IPv6 host gets brackets, so that its colons stay apart from the one before the port.
    human.listening(plain, "::1", 5000, std::nullopt, true);
    EXPECT_EQ(written.back(), "listening [::1]:5000 (refusing connections)");
}

TEST(SimOutputFormat, NumbersReadBackExactly) {
    EXPECT_EQ(formatNumber(93.75), "93.75");
    EXPECT_EQ(formatNumber(0.1), "0.1");
    // Compared exactly: a format with six significant digits would read back as 0.291038 and fail.
    EXPECT_EQ(std::stod(formatNumber(0.29103830456733704)), 0.29103830456733704);
}

TEST_F(SimOutputLines, StateLineFromTheModel) {
    ControllerModel model(1000.0);
    // The loop may run over a member of the returned temporary, since binding to that member keeps
    // the whole result alive.
    for (const DecodedCommand &cmd : splitStream(fromHex(ramLoadHex()), 1000.0).commands)
        model.apply(cmd);
    SimOutput human(OutputMode::Human, writer);
    human.state(laser, 3, model);
    // Ten commands give eight events: clearEvents and startSeq carry no marker and are not stored.
    EXPECT_EQ(written.back(), "[laser 2] state: events=8 started=true ddsPower=1 profile=0 "
                              "word=402653184 freqMHz=93.75 divider=2 cpCurrentByte=0 "
                              "cpRangeByte=0 pfdFlags=3 switches=1 frequencyUpdates=1");
    SimOutput json(OutputMode::JsonLines, writer);
    json.state(laser, 3, model);
    // The whole line is compared, so the alphabetical order of the keys, which QJsonObject keeps,
    // is part of the expectation.
    EXPECT_EQ(written.back(),
              "{\"conn\":3,\"cpCurrentByte\":0,\"cpRangeByte\":0,\"ddsPower\":1,\"divider\":2,"
              "\"event\":\"state\",\"events\":8,\"freqMHz\":93.75,\"frequencyUpdates\":1,"
              "\"kind\":\"state\",\"laser\":2,\"laserName\":\"Rb D2 \xC3\xA9\",\"listener\":0,"
              "\"pfdFlags\":3,\"profile\":0,\"started\":true,\"switches\":1,\"word\":402653184}");
}

TEST_F(SimOutputLines, ALaserNameCannotForgeALine) {
    // Printed raw, the line feed would start a second line that looks like a real command, and the
    // escape sequence would clear a terminal.
    const ListenerLabel forged{0, 1, "Probe\n[laser 0] conn 1 @0 clearEvents | C0\x1b[2J"};
    SimOutput human(OutputMode::Human, writer);
    human.listening(forged, "127.0.0.1", 50102, std::nullopt, false);
    EXPECT_EQ(written.back(), "listening 127.0.0.1:50102 laser 1 "
                              "\"Probe\\x0A[laser 0] conn 1 @0 clearEvents | C0\\x1B[2J\"");

    // JSON carries the name exactly: its own escapes keep it on one line.
    SimOutput json(OutputMode::JsonLines, writer);
    json.listening(forged, "127.0.0.1", 50102, std::nullopt, false);
    EXPECT_EQ(written.back().find('\n'), std::string::npos);
    EXPECT_EQ(lastJson()["laserName"].toString().toStdString(), forged.laserName);
}
