// What scripts rely on, verb by verb: the exit status of every outcome
// (success, a refused value, a failed conversation, bad usage, an output that
// cannot be written) and, with --json, the one object on standard output.
// Real processes: orvendelctl, the simulator, files in a temporary folder.
#include "tests/cli/ctl_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"
#include "tests/support/worked_example.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <regex>

namespace {

using cli_test::Outcome;
using nlohmann::json;

// Runs orvendelctl once per table cell and compares its exit status, error text and JSON object
// with what the cell expects. The fixture starts a simulator and then writes a laser file holding
// its port, so the cells can only be built after SetUp. actionCells covers the verbs that contact
// a laser, otherCells the ones that work on files and text alone, and check runs one cell as its
// own process. The cells share one simulator, whose count of closed connections ties their runs
// together at the end. A second test compares the version line and the exit table in the help.
constexpr int kSimLaser = 0;         // the simulator, DDS clock 1000 MHz, CP 0/0/0
constexpr int kUnreachableLaser = 1; // a loopback port where nothing listens
constexpr int kBadCpLaser = 2;       // the simulator, charge-pump setting 1 = 10

// Compared as a whole JSON array, so both the order and the number of these lines matter.
const std::vector<std::string> kRefusedLines = {
    "TCP Connection Error: -2", "Unable To Establish Connection", "Error sending Data",
    "Error Closing Socket", "No Connection Established"};

// Takes the list by value, so appending leaves a shared constant such as kRefusedLines as it was.
std::vector<std::string> plus(std::vector<std::string> lines, const std::string &line) {
    lines.push_back(line);
    return lines;
}

// One cell of the table: a verb's command line, what it must exit with, and
// the fields its --json object must hold (none: standard output stays empty
// of JSON, as for bad usage) and must not hold.
struct Cell {
    std::string label;
    QStringList args;
    int exitCode;
    // A {} in the table makes this an empty optional, not an empty object: check then parses
    // nothing and returns early.
    std::optional<json> fields;
    std::vector<std::string> absent;
    // The default lets a row leave this out; only the rows about the journal set it.
    bool brokenJournal = false; // the journal's folder cannot be made
};

class ContractCli : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();
        // The simulator must be running before this, because its port goes into the records. Three
        // records share that port, so a refusal for "BadCp" comes from its settings and not from a
        // dead address.
        LaserProperty lasers[LASER_COUNT] = {
            testsupport::laserRecord("Sim", "127.0.0.1", sim_.port(0)),
            testsupport::laserRecord("Nowhere", "127.0.0.1", refusing_.port()),
            testsupport::laserRecord("BadCp", "127.0.0.1", sim_.port(0)),
            testsupport::laserRecord("Spare", "127.0.0.1", sim_.port(0))};
        // This one setting sets the record apart from "Sim" and makes load answer "Bad CP Current
        // Setting" with status 1.
        lasers[kBadCpLaser].cpSetting1 = 10;
        cli_test::writeLaserFile(laserFile(), lasers);
        // A regular file where a folder is needed: no path below it can be created, whatever the
        // user's rights. Both the broken journal and the unwritable --out rely on it.
        testsupport::writeBytes(path("plain"), "a file, not a folder");
    }

    QString path(const char *name) const { return dir_.filePath(QLatin1String(name)); }
    QString laserFile() const { return path("bench.laser"); }

    // Puts the verb first and the laser options next; whatever a cell adds comes last. The laser
    // is chosen by its index in the file SetUp wrote.
    QStringList action(const char *verb, int laser, const QStringList &more = {}) const {
        return QStringList{QLatin1String(verb), "--laser-file", laserFile(), "--laser",
                           QString::number(laser)} +
               more;
    }

    // The fields that identify the laser in an action's object. The names repeat those in SetUp
    // and must change with them; the ports differ from run to run and so are asked for again here.
    json laserFields(int laser) const {
        const bool unreachable = laser == kUnreachableLaser;
        const char *names[] = {"Sim", "Nowhere", "BadCp", "Spare"};
        return {{"laser", laser},
                {"name", names[laser]},
                {"host", "127.0.0.1"},
                {"port", unreachable ? refusing_.port() : sim_.port(0)}};
    }

    // Merges two JSON objects; where both hold a key, the value from `more` wins. The base is a
    // copy, so the caller's object is unchanged.
    static json with(json base, const json &more) {
        base.update(more);
        return base;
    }

    // The action verbs: every outcome, and a journal that cannot be written
    // (their output file), which changes neither status nor object.
    std::vector<Cell> actionCells() const {
        const QStringList constFreq{"--mode", "const", "--freq", "3000", "--json"};
        const json refusedLink = {{"outcome", "failed"}, {"cause", "connection refused"}};
        // A refused load must carry no hex, while a failed one must still show the full bytes
        // although no connection took them. An unknown mode counts as bad usage, not as a refused
        // value, and so gives 2 and no object.
        std::vector<Cell> cells = {
            {"load sent",
             action("load", kSimLaser, constFreq),
             0,
             with(laserFields(kSimLaser), {{"action", "ram-load"},
                                           {"mode", "const"},
                                           {"freqMHz", 3000.0},
                                           {"outcome", "sent"},
                                           {"messages", json::array()},
                                           {"hex", testsupport::workedExampleHex()}}),
             {"cause", "slot", "time", "program"}},
            {"load refused",
             action("load", kBadCpLaser, constFreq),
             1,
             with(laserFields(kBadCpLaser), {{"action", "ram-load"},
                                             {"outcome", "refused"},
                                             {"messages", {"Bad CP Current Setting"}}}),
             {"hex", "cause"}},
            {"load failed",
             action("load", kUnreachableLaser, constFreq),
             3,
             with(with(laserFields(kUnreachableLaser), refusedLink),
                  {{"action", "ram-load"},
                   {"messages", kRefusedLines},
                   {"hex", testsupport::workedExampleHex()}}),
             {}},
            {"load bad usage", action("load", kSimLaser, {"--mode", "ramp", "--json"}), 2, {}, {}},
            {"load, journal unwritable",
             action("load", kSimLaser, constFreq),
             0,
             json{{"outcome", "sent"}},
             {},
             true},
        };
        // What differs between the one-command verbs: the expected bytes, the message each adds
        // when the conversation fails, and whether it takes --slot.
        struct OneCommand {
            const char *verb;
            const char *hex;
            const char *ownLine;
            bool slot;
        };
        // Builds four cells for a verb without a slot and five for one with it. For flash-run the
        // arguments end in --slot 2 --json, the expected bytes are "C3 02", and the failed run
        // lists six messages: the five shared ones, then "Error excuting config.".
        for (const OneCommand &c :
             {OneCommand{"reset", "A1", "Error Resetting DDS.", false},
              OneCommand{"flash-save", "C2 02", "Error saving config to flash.", true},
              OneCommand{"flash-run", "C3 02", "Error excuting config.", true}}) {
            const std::string verb = c.verb;
            const QStringList slot =
                c.slot ? QStringList{"--slot", "2", "--json"} : QStringList{"--json"};
            // An empty object rather than null, so that merging it adds nothing for reset.
            const json slotField = c.slot ? json{{"slot", 2}} : json::object();
            // For reset the object must not mention a slot at all; for the flash verbs the list is
            // empty, since the field is required there.
            const std::vector<std::string> noSlot =
                c.slot ? std::vector<std::string>{} : std::vector<std::string>{"slot"};
            cells.push_back(
                {verb + " sent", action(c.verb, kSimLaser, slot), 0,
                 with(with(laserFields(kSimLaser), slotField), {{"action", verb},
                                                                {"outcome", "sent"},
                                                                {"messages", json::array()},
                                                                {"hex", c.hex}}),
                 plus(noSlot, "cause")});
            // Slot 5 is a well-formed number, so it gets past the command line and is refused as a
            // value with status 1. The word "two" in the bad usage cell below never becomes a
            // number and gives 2. Reset has no value to refuse.
            if (c.slot)
                cells.push_back(
                    {verb + " refused",
                     action(c.verb, kSimLaser, {"--slot", "5", "--json"}),
                     1,
                     with(laserFields(kSimLaser), {{"action", verb},
                                                   {"slot", 5},
                                                   {"outcome", "refused"},
                                                   {"messages", {"Invalid Config Num"}}}),
                     {"hex", "cause"}});
            cells.push_back(
                {verb + " failed", action(c.verb, kUnreachableLaser, slot), 3,
                 with(with(with(laserFields(kUnreachableLaser), slotField), refusedLink),
                      {{"action", verb},
                       {"messages", plus(kRefusedLines, c.ownLine)},
                       {"hex", c.hex}}),
                 noSlot});
            // The flash verbs get a slot that is not a number, while reset gets a slot that would
            // be valid elsewhere but is an option it does not take.
            cells.push_back({verb + " bad usage",
                             action(c.verb, kSimLaser,
                                    c.slot ? QStringList{"--slot", "two", "--json"}
                                           : QStringList{"--slot", "2", "--json"}),
                             2,
                             {},
                             {}});
            // Same command line as the sent cell; only the environment differs, through the last
            // field.
            cells.push_back({verb + ", journal unwritable",
                             action(c.verb, kSimLaser, slot),
                             0,
                             json{{"outcome", "sent"}},
                             {},
                             true});
        }
        return cells;
    }

    // The verbs that talk to no controller. plan, encode, decode and
    // laser-file show write no file; laser-file make writes --out.
    std::vector<Cell> otherCells() const {
        const QString demoJson = cli_test::sourceFile(QStringLiteral("examples/demo.json"));
        // Changes one port in a copy of the demo file. The replacement needs this exact text in
        // demo.json: if its spacing or port changes, nothing is replaced, the copy stays valid and
        // the "refused field" cell fails.
        testsupport::writeBytes(path("bad.json"), testsupport::readBytes(demoJson).replace(
                                                      "\"port\": 50101", "\"port\": 70000"));
        const QString unwritable = path("plain") + "/lab.laser";
        // Only the frequency varies, so the two plan cells differ in nothing else: 3000 is
        // accepted and 150 refused.
        const auto planArgs = [this](const char *freq) {
            return QStringList{"plan",   "--laser-file", laserFile(), "--laser", "0",
                               "--mode", "const",        "--freq",    freq,      "--json"};
        };
        // Rows without --json and without fields pin the exit status alone. Status 2 has two forms
        // here: bad usage prints no object, but an input file with a refused field does, with
        // outcome "refused" and the reason. An --out that cannot be written gives 4.
        return {
            {"plan accepted", planArgs("3000"), 0, json{{"accepted", true}}, {}},
            {"plan refused",
             planArgs("150"),
             1,
             json{{"accepted", false},
                  {"messages", {"FREQ Set to low or high ERROR"}},
                  {"hex", json::array()}},
             {}},
            {"plan bad usage", {"plan", "--laser-file", laserFile(), "--json"}, 2, {}, {}},
            {"encode accepted",
             {"encode", "setFreq", "0", "93.75", "--dds-clock", "1000"},
             0,
             {},
             {}},
            {"encode refused", {"encode", "setProfile", "-1"}, 1, {}, {}},
            {"encode bad usage", {"encode", "setFreq", "0", "93.75"}, 2, {}, {}},
            {"decode accepted", {"decode", "A2"}, 0, {}, {}},
            {"decode refused", {"decode", "A3 09"}, 1, {}, {}},
            {"decode bad usage", {"decode", "zz"}, 2, {}, {}},
            {"laser-file show", {"laser-file", "show", laserFile()}, 0, {}, {}},
            {"laser-file show unusable", {"laser-file", "show", path("none.laser")}, 2, {}, {}},
            {"laser-file make written",
             {"laser-file", "make", "--from", demoJson, "--out", path("made.laser"), "--json"},
             0,
             json{{"action", "laser-file"},
                  {"file", path("made.laser").toStdString()},
                  {"outcome", "written"},
                  {"messages", json::array()}},
             {"laser", "hex", "cause"}},
            {"laser-file make refused field",
             {"laser-file", "make", "--from", path("bad.json"), "--out", path("bad.laser"),
              "--json"},
             2,
             json{{"outcome", "refused"},
                  {"messages", {"laser 0 \"port\": 70000 is outside 1..65535"}}},
             {}},
            {"laser-file make bad usage",
             {"laser-file", "make", "--from", demoJson, "--out", path("x.json"), "--json"},
             2,
             {},
             {}},
            {"laser-file make unwritable",
             {"laser-file", "make", "--from", demoJson, "--out", unwritable, "--json"},
             4,
             json{{"file", unwritable.toStdString()}, {"outcome", "failed"}},
             {}},
        };
    }

    // Runs one cell and compares everything it pins. A failed ASSERT leaves only this function, so
    // the caller's loop goes on to the next cell, and the trace names the cell that failed.
    void check(const Cell &cell) {
        SCOPED_TRACE(cell.label);
        // Even a working journal goes into the temporary folder, which keeps test runs out of the
        // user's own data.
        const QString home = cell.brokenJournal ? path("plain") + "/data" : path("data");
        const Outcome o = cli_test::runCtl(cell.args, {}, cli_test::ctlEnvironment(home));
        EXPECT_EQ(o.exitCode, cell.exitCode) << o.err;
        if (cell.exitCode == 2) {
            EXPECT_FALSE(o.err.empty());
        }
        // With --json, standard output must stay empty so that a script never parses half an
        // answer. Without it the output is plain text and is not compared here.
        if (!cell.fields) {
            if (cell.args.contains("--json")) {
                EXPECT_EQ(o.out, "");
            }
            return;
        }
        // One object, on one line, and nothing else.
        ASSERT_TRUE(o.out.ends_with('\n')) << o.out;
        // The first newline must also be the last character. The ASSERT above has to come first:
        // for empty output, find gives npos and size() - 1 wraps to the same value, so this
        // comparison alone would pass.
        EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
        // The false turns off exceptions: text that is not JSON gives a discarded value, which the
        // next line reports together with the output.
        const json object = json::parse(o.out, nullptr, false);
        ASSERT_TRUE(object.is_object()) << o.out;
        // A missing key reads as null and so fails against the expected value instead of throwing.
        // Keys the cell does not name may be present.
        for (const auto &[key, value] : cell.fields->items())
            EXPECT_EQ(object.value(key, json()), value) << key << " in " << o.out;
        for (const std::string &key : cell.absent)
            EXPECT_FALSE(object.contains(key)) << key << " in " << o.out;
        // An object without messages gives an empty array, and the loop does nothing.
        for (const json &message : object.value("messages", json::array()))
            EXPECT_FALSE(message.get<std::string>().ends_with('\n')) << o.out;
    }

    // Declared first and so destroyed last: the folder outlives the simulator and the port object.
    QTemporaryDir dir_;
    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
    // Lives as long as the fixture because its port is read twice, for the laser file and for the
    // expected object, and both must agree.
    testsupport::RefusingLoopbackPort refusing_;
};

// The cells form one test rather than many because the closing count adds up over all of them:
// four action verbs, each sent once normally and once with a broken journal, make 8.
TEST_F(ContractCli, EveryVerbKeepsTheExitTableAndItsJsonObject) {
    for (const Cell &cell : actionCells())
        check(cell);
    for (const Cell &cell : otherCells())
        check(cell);
    // Only the sent runs reached the controller: two of each action, the
    // unwritable journal's runs included.
    EXPECT_TRUE(sim_.waitForConnectionClosed(8)) << sim_.diagnostics().toStdString();
}

TEST_F(ContractCli, VersionAndHelpTellTheTable) {
    const Outcome version = cli_test::runCtl({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // regex_match must cover the whole output, so an extra line or a missing newline fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex(R"(orvendelctl \d+\.\d+\.\d+\n)")))
        << version.out;
    EXPECT_EQ(version.out, "orvendelctl " ORVENDEL_VERSION "\n");

    const Outcome help = cli_test::runCtl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Each row is searched for with its line end, so text added after a description fails, while
    // the order of the rows is not checked.
    for (const char *row : {"  0  done\n", "  1  a value was refused (nothing sent)\n",
                            "  2  bad usage, or an input file that cannot be used\n",
                            "  3  the connection, a write or the close failed\n",
                            "  4  an output file could not be written\n"})
        EXPECT_NE(help.out.find(row), std::string::npos) << row;
}

} // namespace
