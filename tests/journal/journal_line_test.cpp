// The text of journal lines: one JSON object, fields in their order, names
// in UTF-8, times in local time with their offset.
#include "app/core/journal.h"
#include "tests/support/scoped_env.h"

#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace {

using nlohmann::ordered_json;
using testsupport::ScopedEnv;

// ordered_json keeps the keys in the order they stand in the text, where plain json would sort
// them; the order tests depend on that.
std::vector<std::string> keysOf(const ordered_json &o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Also checks for every entry that passes through here that no raw newline is in the line. The
// messages of ramLoad() end in '\n', which has to arrive as an escape, or one entry would become
// several lines of the journal.
ordered_json parsedLine(const JournalEntry &e) {
    const std::string line = journalLine("orvendel", e, std::chrono::system_clock::now());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    return ordered_json::parse(line);
}

JournalEntry ramLoad() {
    JournalEntry e;
    e.action = JournalAction::RamLoad;
    LaserProperty record{};
    // Names are held as Windows-1252 bytes: FC is ü and B5 is µ. A \x escape takes in all hex
    // digits that follow, so this works because 'h' and 'W' are none.
    setLaserText(record.name, "K\xFChler 780 \xB5W");
    setLaserText(record.host, "127.0.0.1");
    record.port = 50101;
    // Fills laser, name, host and port from the record; the name is turned into UTF-8 on the way,
    // as the test below shows.
    setJournalLaser(e, 2, record);
    e.mode = JournalMode::DdsScan;
    e.freqMHz = 3000;
    // Negative and with a fraction, so a lost sign or a rounding to whole numbers would show.
    e.endFreqMHz = -3000.5;
    e.scanTimeMs = 100;
    e.outcome = JournalOutcome::Failed;
    e.messages = {"TCP Connection Error: -2\n", "Unable To Establish Connection\n"};
    e.hex = "C0 C1 A1";
    return e;
}

TEST(JournalLine, RamLoadHasEveryFieldInOrder) {
    const ordered_json o = parsedLine(ramLoad());
    // The whole list is compared, so a field that is missing, added or moved fails the test.
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"time", "program", "action", "laser", "name",
                                                   "host", "port", "mode", "freqMHz", "endFreqMHz",
                                                   "scanTimeMs", "outcome", "messages", "hex"}));
    EXPECT_EQ(o["program"], "orvendel");
    EXPECT_EQ(o["action"], "ram-load");
    EXPECT_EQ(o["laser"], 2);
    EXPECT_EQ(o["name"], "Kühler 780 µW");
    EXPECT_EQ(o["host"], "127.0.0.1");
    EXPECT_EQ(o["port"], 50101);
    EXPECT_EQ(o["mode"], "dds-scan");
    EXPECT_EQ(o["freqMHz"], 3000.0);
    EXPECT_EQ(o["endFreqMHz"], -3000.5);
    EXPECT_EQ(o["scanTimeMs"], 100.0);
    EXPECT_EQ(o["outcome"], "failed");
    // After parsing, the newlines at the ends of the messages are back: they are escaped in the
    // line, not cut off.
    EXPECT_EQ(o["messages"],
              ordered_json({"TCP Connection Error: -2\n", "Unable To Establish Connection\n"}));
    EXPECT_EQ(o["hex"], "C0 C1 A1");
}

TEST(JournalLine, ADeviceServersActionNamesDeviceAndClientBeforeTheOutcome) {
    JournalEntry e = ramLoad();
    // Both fields are unset in ramLoad(), and the test above shows that their keys are then left
    // out rather than written empty.
    e.device = "orvendel/laser/2";
    e.client = JournalClient{"192.168.4.17", 31337};
    const ordered_json o = parsedLine(e);
    EXPECT_EQ(keysOf(o),
              (std::vector<std::string>{"time", "program", "action", "laser", "name", "host",
                                        "port", "mode", "freqMHz", "endFreqMHz", "scanTimeMs",
                                        "device", "client", "outcome", "messages", "hex"}));
    EXPECT_EQ(o["device"], "orvendel/laser/2");
    // The client is an object of its own inside the line, with its keys in a fixed order too.
    EXPECT_EQ(keysOf(o["client"]), (std::vector<std::string>{"host", "process"}));
    EXPECT_EQ(o["client"]["host"], "192.168.4.17");
    EXPECT_EQ(o["client"]["process"], 31337);
}

TEST(JournalLine, EachActionCarriesItsOwnFields) {
    // `make` changes a default entry, and `keys` is the full list of keys expected from it, in
    // order.
    struct Case {
        const char *action;
        std::function<void(JournalEntry &)> make;
        std::vector<std::string> keys;
    };
    // "messages" is in each list, even where `make` sets none, while "hex" appears only in the
    // cases that set it. A new field of the entry has to be added to the lists it belongs to.
    const Case cases[] = {
        {"flash-save",
         [](JournalEntry &e) {
             e.action = JournalAction::FlashSave;
             e.slot = 4;
             e.hex = "B0 04";
         },
         {"time", "program", "action", "laser", "name", "host", "port", "slot", "outcome",
          "messages", "hex"}},
        {"reset",
         [](JournalEntry &e) { e.action = JournalAction::Reset; },
         {"time", "program", "action", "laser", "name", "host", "port", "outcome", "messages"}},
        {"laser-file",
         [](JournalEntry &e) {
             // For this action "file" takes the place of laser, name, host and port, since the
             // entry is about the whole file and not one laser.
             e.action = JournalAction::LaserFile;
             e.file = "/lab/lasers.json";
             e.outcome = JournalOutcome::Refused;
             e.messages = {"laser 1 \"port\": 70000 is outside 1..65535"};
         },
         {"time", "program", "action", "file", "outcome", "messages"}},
        // A failed conversation says why after its list.
        {"reset",
         [](JournalEntry &e) {
             e.action = JournalAction::Reset;
             e.outcome = JournalOutcome::Failed;
             e.hex = "A1";
             // "cause" comes after "hex", at the very end; the reset above, which sets neither,
             // has neither key.
             e.cause = "connection refused";
         },
         {"time", "program", "action", "laser", "name", "host", "port", "outcome", "messages",
          "hex", "cause"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // A new entry for each case, so no field set by one case reaches the next.
        JournalEntry e;
        c.make(e);
        const ordered_json o = parsedLine(e);
        EXPECT_EQ(keysOf(o), c.keys);
        EXPECT_EQ(o["action"], c.action);
    }
}

TEST(JournalLine, EveryOutcomeHasItsWord) {
    const std::pair<JournalOutcome, const char *> outcomes[] = {
        {JournalOutcome::Sent, "sent"},       {JournalOutcome::Refused, "refused"},
        {JournalOutcome::Failed, "failed"},   {JournalOutcome::Loaded, "loaded"},
        {JournalOutcome::Written, "written"}, {JournalOutcome::Built, "built"}};
    for (const auto &[outcome, word] : outcomes) {
        JournalEntry e;
        e.outcome = outcome;
        EXPECT_EQ(parsedLine(e)["outcome"], word);
        // The fields of --json are the line's from the action on.
        ordered_json fields = ordered_json::parse(journalFieldsJson(e));
        // Taking "time" and "program" out of the line must leave exactly what journalFieldsJson
        // gives, so the two texts cannot drift apart when a field is added to one of them.
        ordered_json line = parsedLine(e);
        line.erase("time");
        line.erase("program");
        EXPECT_EQ(fields, line);
    }
}

TEST(JournalLine, PathThatIsNotUtf8StillMakesALine) {
    JournalEntry e;
    e.action = JournalAction::LaserFile;
    // Unlike a laser's name, a path is taken as UTF-8. The byte FC is not valid there and becomes
    // one U+FFFD, so the entry is kept at the price of that character.
    e.file = "/lab/K\xFChler.laser"; // a Latin-1 file name on a UTF-8 system
    e.outcome = JournalOutcome::Sent;
    EXPECT_EQ(parsedLine(e)["file"], "/lab/K\uFFFDhler.laser");
}

TEST(JournalLine, TimeIsLocalWithMillisecondsAndOffset) {
    struct Case {
        const char *tz;
        std::string expected;
    };
    // POSIX TZ offsets count west of UTC: "EET-02" is two hours east.
    const Case cases[] = {
        {"EET-02", "1970-01-02T02:00:00.125+02:00"},
        {"NST+05:30", "1970-01-01T18:30:00.125-05:30"},
        {"UTC0", "1970-01-02T00:00:00.125+00:00"},
    };
    // 86,400,000 ms are one day, so this is 1970-01-02 00:00:00.125 in UTC. Five and a half hours
    // west it is still 18:30 on the day before, so the offset has to move the date as well as the
    // hour.
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(86400125));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tz);
        // Changing TZ alone may not reach the C library's time functions, so tzset follows each
        // change. The old value comes back at the end of each round, and the tzset after the loop
        // makes it count again.
        ScopedEnv tz("TZ", std::string(c.tz));
        ::tzset();
        EXPECT_EQ(journalTime(when), c.expected);
    }
    ::tzset();
    // Asks for exactly three digits of milliseconds and a signed offset, so a "Z" for UTC would
    // not match. regex_match has to cover the whole text.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(parsedLine(ramLoad())["time"].get<std::string>(), iso));
}

TEST(JournalLine, HexOfAListIsItsEntriesFromOne) {
    CommandList list(ONE_COMMAND_LIST_ENTRIES);
    int resetLength = 0;
    // The call returns the command's buffer and stores its length through the pointer, so the
    // length can be read only afterwards.
    CmdBuffer reset = cmd_ddsReset(&resetLength);
    // The buffer is moved into the list, so `reset` must not be used after this line.
    ASSERT_TRUE(list.append(std::move(reset), resetLength));
    int dividerLength = 0;
    CmdBuffer divider = cmd_setPFD_Div(2, &dividerLength);
    ASSERT_TRUE(list.append(std::move(divider), dividerLength));
    // The reset gives A1 and the divider A8 02, with the 2 passed above as its last byte. They are
    // joined in the order they were appended, with one blank between bytes and nothing to mark
    // where a command ends.
    EXPECT_EQ(commandListHex(list), "A1 A8 02");
}

} // namespace
