// The operator journal as orvendelctl leaves it: one JSON line for every run
// of an action that talks to a controller, sent, refused or failed; none for
// a dry run, a plan or --no-journal; and a journal that cannot be written
// never changes what the action does or its exit status.
#include "tests/cli/ctl_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"
#include "tests/support/worked_example.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <regex>

namespace {

using cli_test::Outcome;
using nlohmann::json;

// Drives load, reset, flash-save, flash-run and plan against a simulator, a refusing port and a
// record with a bad charge-pump setting, then examines the journal file. The fixture starts the
// simulator, writes its port into a fresh laser file, and lets run() point the tool at a data
// folder in the same temporary directory, so a test begins without a journal. Lines are appended
// in the order of the runs, so a line's index tells which run it belongs to. Tests wait for the
// simulator's connections to close before they judge what was received or left on disk.
constexpr int kSimLaser = 0;         // the simulator, DDS clock 1000 MHz, CP 0/0/0
constexpr int kUnreachableLaser = 1; // a loopback port where nothing listens
constexpr int kBadCpLaser = 2;       // the simulator, charge-pump setting 1 = 10

// Held in the order the link prints them. The tests compare the list as a whole, so a missing,
// extra or moved line fails.
const std::vector<std::string> kUnreachableLines = {
    "TCP Connection Error: -2", "Unable To Establish Connection", "Error sending Data",
    "Error Closing Socket", "No Connection Established"};

class JournalCli : public ::testing::Test {
  protected:
    // The order matters: port(0) is read only once start() has succeeded, and the laser file must
    // exist before run() names it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();
        LaserProperty lasers[LASER_COUNT] = {
            testsupport::laserRecord("Sim", "127.0.0.1", sim_.port(0)),
            testsupport::laserRecord("Nowhere", "127.0.0.1", refusing_.port()),
            testsupport::laserRecord("BadCp", "127.0.0.1", sim_.port(0)),
            testsupport::laserRecord("Spare", "127.0.0.1", sim_.port(0))};
        // The JSON form of a laser file refuses a 10 here, but written straight into the binary
        // file it reaches the encoder, so a load ends as "refused" with exit code 1.
        lasers[kBadCpLaser].cpSetting1 = 10;
        cli_test::writeLaserFile(laserFile(), lasers);
    }

    QString laserFile() const { return dir_.filePath(QStringLiteral("bench.laser")); }
    QString dataHome() const { return dir_.filePath(QStringLiteral("data")); }
    QString journalPath() const { return dataHome() + QStringLiteral("/orvendel/journal.jsonl"); }

    // The extra words go after the laser options. An empty home falls back to dataHome(), the
    // folder journalPath() looks in; with another home, journal() does not see the run's line.
    Outcome run(const char *verb, int laser, const QStringList &more = {},
                const QString &home = {}) const {
        const QStringList args{QLatin1String(verb), QStringLiteral("--laser-file"), laserFile(),
                               QStringLiteral("--laser"), QString::number(laser)};
        return cli_test::runCtl(args + more, {},
                                cli_test::ctlEnvironment(home.isEmpty() ? dataHome() : home));
    }

    // Reads the file anew at each call, so it belongs after the runs whose lines are wanted.
    std::vector<json> journal() const {
        return cli_test::jsonLines(testsupport::readBytes(journalPath()).toStdString());
    }

    QTemporaryDir dir_;
    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
    testsupport::RefusingLoopbackPort refusing_; // the unreachable laser's port
};

TEST_F(JournalCli, EveryActionAppendsOneLine) {
    const QStringList constFreq{"--mode", "const", "--freq", "3000"};
    EXPECT_EQ(run("load", kSimLaser, constFreq).exitCode, 0);
    EXPECT_EQ(run("reset", kSimLaser).exitCode, 0);
    EXPECT_EQ(run("flash-save", kSimLaser, {"--slot", "3"}).exitCode, 0);
    EXPECT_EQ(run("flash-run", kSimLaser, {"--slot", "4"}).exitCode, 0);
    EXPECT_EQ(run("load", kBadCpLaser, constFreq).exitCode, 1);
    EXPECT_EQ(
        run("load", kUnreachableLaser,
            {"--mode", "dds-scan", "--freq", "3000", "--end-freq", "3500", "--scan-time", "100"})
            .exitCode,
        3);
    EXPECT_EQ(run("flash-run", kUnreachableLaser, {"--slot", "1"}).exitCode, 3);
    // The connections waited for are those of the four runs that exited 0.
    ASSERT_TRUE(sim_.waitForConnectionClosed(4)) << sim_.diagnostics().toStdString();

    const std::vector<json> lines = journal();
    // The indexes below follow the runs above: 0 to 3 were sent, 4 was refused, 5 and 6 failed.
    ASSERT_EQ(lines.size(), 7u);
    // Requires milliseconds and a numeric offset with a colon, such as +02:00; a plain Z would not
    // match.
    const std::regex isoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    for (const json &line : lines) {
        EXPECT_EQ(line["program"], "orvendelctl");
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), isoTime)) << line;
    }
    const json &load = lines[0];
    EXPECT_EQ(load["action"], "ram-load");
    EXPECT_EQ(load["laser"], kSimLaser);
    EXPECT_EQ(load["name"], "Sim");
    EXPECT_EQ(load["host"], "127.0.0.1");
    EXPECT_EQ(load["port"], sim_.port(0));
    EXPECT_EQ(load["mode"], "const");
    EXPECT_EQ(load["freqMHz"], 3000.0);
    // A constant load still carries the scan fields, as 0, whereas the slot key is left out
    // entirely.
    EXPECT_EQ(load["endFreqMHz"], 0.0);
    EXPECT_EQ(load["scanTimeMs"], 0.0);
    EXPECT_EQ(load["outcome"], "sent");
    EXPECT_EQ(load["messages"], json::array());
    EXPECT_EQ(load["hex"], testsupport::workedExampleHex());
    EXPECT_FALSE(load.contains("slot"));

    // The slot shows twice, as a field and as the command's second byte: slot 3 gives C2 03. A
    // reset has none, hence the empty optional.
    const struct {
        const char *action;
        const char *hex;
        std::optional<int> slot;
    } oneCommand[] = {{"reset", "A1", {}}, {"flash-save", "C2 03", 3}, {"flash-run", "C3 04", 4}};
    for (int i = 0; i < 3; ++i) {
        const json &line = lines[static_cast<std::size_t>(i + 1)];
        SCOPED_TRACE(oneCommand[i].action);
        EXPECT_EQ(line["action"], oneCommand[i].action);
        EXPECT_EQ(line["outcome"], "sent");
        EXPECT_EQ(line["hex"], oneCommand[i].hex);
        EXPECT_EQ(line.contains("slot"), oneCommand[i].slot.has_value());
        // The line is const, and nlohmann's const operator[] must not be asked for a missing key,
        // so the value is read only for rows that have a slot.
        if (oneCommand[i].slot) {
            EXPECT_EQ(line["slot"], *oneCommand[i].slot);
        }
        EXPECT_FALSE(line.contains("mode"));
    }

    const json &refused = lines[4];
    EXPECT_EQ(refused["laser"], kBadCpLaser);
    EXPECT_EQ(refused["outcome"], "refused");
    EXPECT_EQ(refused["messages"], json::array({"Bad CP Current Setting"}));
    // The encoder turned the setting down, so no finished list exists to record, and the key is
    // absent rather than empty.
    EXPECT_FALSE(refused.contains("hex"));

    // A failed connection: the list as built, and the link's lines.
    const json &failed = lines[5];
    EXPECT_EQ(failed["outcome"], "failed");
    EXPECT_EQ(failed["mode"], "dds-scan");
    EXPECT_EQ(failed["endFreqMHz"], 3500.0);
    EXPECT_EQ(failed["scanTimeMs"], 100.0);
    EXPECT_EQ(failed["messages"], json(kUnreachableLines));
    EXPECT_EQ(failed["cause"], "connection refused");
    const std::string hex = failed["hex"].get<std::string>();
    // Searching backwards from position 0 tests for a prefix. Just the two ends of the list are
    // checked; near its tail, 64 00 00 00 is the scan time of 100 ms, lowest byte first.
    EXPECT_EQ(hex.rfind("C0 C1 A1 ", 0), 0u) << hex;
    EXPECT_TRUE(hex.ends_with(" C1 AA 01 05 00 00 00 01 00 64 00 00 00 C4 01")) << hex;

    std::vector<std::string> flashLines = kUnreachableLines;
    // A failed flash-run adds a line of its own after the five of the link.
    flashLines.push_back("Error excuting config.");
    EXPECT_EQ(lines[6]["outcome"], "failed");
    EXPECT_EQ(lines[6]["hex"], "C3 01");
    EXPECT_EQ(lines[6]["messages"], json(flashLines));
    EXPECT_EQ(lines[6]["cause"], "connection refused");
    // A cause belongs to a failed conversation, so the four sent lines and the refused one must
    // not have the key.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(lines[static_cast<std::size_t>(i)].contains("cause")) << lines[i];
}

TEST_F(JournalCli, DryRunPlanAndNoJournalWriteNothing) {
    const QStringList constFreq{"--mode", "const", "--freq", "3000"};
    EXPECT_EQ(run("load", kSimLaser, constFreq + QStringList{"--dry-run"}).exitCode, 0);
    // A dry run still encodes the settings, so the bad charge-pump record exits 1 here as it does
    // in a real load.
    EXPECT_EQ(run("load", kBadCpLaser, constFreq + QStringList{"--dry-run"}).exitCode, 1);
    EXPECT_EQ(run("plan", kSimLaser, constFreq).exitCode, 0);
    EXPECT_EQ(run("load", kSimLaser, constFreq + QStringList{"--no-journal"}).exitCode, 0);
    EXPECT_EQ(run("flash-save", kSimLaser, {"--slot", "1", "--no-journal"}).exitCode, 0);
    // The option is also accepted before the verb. run() puts the verb first, so this call is
    // built by hand.
    const Outcome before =
        cli_test::runCtl({"--no-journal", "reset", "--laser-file", laserFile(), "--laser", "0"}, {},
                         cli_test::ctlEnvironment(dataHome()));
    EXPECT_EQ(before.exitCode, 0) << before.err;
    ASSERT_TRUE(sim_.waitForConnectionClosed(3)) << sim_.diagnostics().toStdString();
    // Absence is tested, not emptiness: these runs must not even create the file.
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(JournalCli, UnwritableJournalIsSaidOnceAndChangesNothing) {
    // A regular file stands where a parent folder is needed, so making the folder fails even for
    // root, which a permission bit would not ensure.
    const QString plain = dir_.filePath(QStringLiteral("plain-file"));
    testsupport::writeBytes(plain, "a file, not a folder");
    const QString home = plain + QStringLiteral("/data");
    const Outcome sent = run("reset", kSimLaser, {}, home);
    EXPECT_EQ(sent.exitCode, 0);
    EXPECT_EQ(sent.out, "");
    const std::string expected =
        "The journal " + home.toStdString() +
        "/orvendel/journal.jsonl cannot be written: cannot make the folder " + home.toStdString() +
        ": Not a directory\n";
    // Equality over the whole stream shows both that the message comes once and that a successful
    // reset adds nothing else.
    EXPECT_EQ(sent.err, expected);
    // The tool may exit before the simulator has finished with the connection, so commandHex() is
    // read only after this wait.
    ASSERT_TRUE(sim_.waitForConnectionClosed(1));
    EXPECT_EQ(sim_.commandHex(), QStringList{"A1"});

    // A failed action keeps its own status and lines; the journal's comes once.
    const Outcome failed = run("reset", kUnreachableLaser, {}, home);
    EXPECT_EQ(failed.exitCode, 3);
    const std::size_t first = failed.err.find("cannot be written");
    EXPECT_NE(first, std::string::npos) << failed.err;
    // Starting one past the first hit finds any repeat of the message later in the stream.
    EXPECT_EQ(failed.err.find("cannot be written", first + 1), std::string::npos) << failed.err;
    // The laser's own report has to lead, with the journal's line somewhere after it.
    EXPECT_EQ(failed.err.rfind("Nowhere 127.0.0.1:" + std::to_string(refusing_.port()) +
                                   ": connection refused\nTCP Connection Error: -2\n",
                               0),
              0u)
        << failed.err;
    EXPECT_EQ(testsupport::readBytes(plain), "a file, not a folder");
}

} // namespace
