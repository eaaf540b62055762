// `orvendelctl decode` as a real process: the list `load --dry-run` prints
// decodes back to the very bytes and commands, from the arguments and from
// standard input; broken streams, values no encoder makes and text that is
// not hex are told apart by the exit status.
#include "tests/cli/ctl_support.h"
#include "tests/support/worked_example.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cli_test::Outcome;
using cli_test::runCtl;
using nlohmann::json;

// Feeds orvendelctl decode with command bytes and checks what it prints and how it exits. The
// fixture writes a laser file with one filled record; dryRun turns it into a command list through
// load, which the first test pipes back into decode to compare bytes, names and values. The second
// test gives the same list as arguments and on standard input, and the third goes through broken
// input. No simulator is started, as each run here works without a connection.
class DecodeCli : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The other records stay all zero; only laser 0 is used by these tests.
        LaserProperty lasers[LASER_COUNT] = {};
        lasers[0] = testsupport::laserRecord("Cooler 780", "127.0.0.1", 50101);
        lasers[0].cpSetting1 = 20;
        lasers[0].cpSetting2 = 6;
        lasers[0].cpSetting3 = 6;
        cli_test::writeLaserFile(file(), lasers);
    }

    QString file() const { return dir_.filePath(QStringLiteral("lab.laser")); }

    // Returns the printed list unchanged, line ends included, because a test compares it byte for
    // byte. The status is checked with EXPECT, as ASSERT cannot be used in a function that returns
    // a value.
    std::string dryRun(const QStringList &values) const {
        const Outcome o = runCtl(
            QStringList{"load", "--laser-file", file(), "--laser", "0", "--dry-run"} + values);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return o.out;
    }

    QTemporaryDir dir_;
};

TEST_F(DecodeCli, DryRunListDecodesBackToItsBytesAndCommands) {
    const std::string list = dryRun(
        {"--mode", "dds-scan", "--freq", "3000", "--end-freq", "3500", "--scan-time", "100"});
    // The list goes in on standard input, since no hex words are given. The clock is passed
    // because the bytes hold only a tuning word, and a frequency in MHz needs the clock as well.
    const Outcome o =
        runCtl({"decode", "--json", "--dds-clock", "1000"}, QByteArray::fromStdString(list));
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    const std::vector<json> commands = cli_test::jsonLines(o.out);
    std::string hex;
    std::vector<std::string> names;
    // Joins the hex of each command with a line end, which must rebuild the dry-run list exactly,
    // spacing and letter case included.
    for (const json &c : commands) {
        hex += c["hex"].get<std::string>() + "\n";
        names.push_back(c["name"]);
    }
    EXPECT_EQ(hex, list);
    const std::vector<std::string> expected = {
        "clearEvents", "ddsReset",   "powerDDS", "setCPCurent", "powerPFD", "setSwitchStates",
        "setFreq",     "setPFD_Div", "FUD",      "ScanDDS",     "startSeq"};
    EXPECT_EQ(names, expected);
    // Stops the test before the indexed checks below, which reach element 10 and would read past
    // the end of a shorter list.
    ASSERT_EQ(commands.size(), expected.size());
    EXPECT_EQ(commands[0]["event"], false);
    EXPECT_EQ(commands[1]["event"], true);
    EXPECT_EQ(commands[3]["cp1"], 20);
    // The word is a fraction of 2^32: 402653184 / 4294967296 = 0.09375, and times the 1000 MHz
    // clock that gives the 93.75 MHz expected next.
    EXPECT_EQ(commands[6]["word"], 402653184);
    EXPECT_DOUBLE_EQ(commands[6]["freqMHz"].get<double>(), 93.75);
    EXPECT_EQ(commands[7]["divider"], 2);
    EXPECT_EQ(commands[10]["event"], false);
}

TEST_F(DecodeCli, ArgumentsAndStandardInputGiveTheSameLines) {
    const std::string list = testsupport::workedExampleText();
    const Outcome piped = runCtl({"decode"}, QByteArray::fromStdString(list));
    EXPECT_EQ(piped.exitCode, 0);
    QStringList words{"decode"};
    // Each argument is a whole line and may hold several pairs. Lower case is used on purpose: the
    // output must still equal that of the piped list.
    for (const std::string &line : testsupport::workedExampleLines())
        words << QString::fromStdString(line).toLower();
    const Outcome given = runCtl(words);
    EXPECT_EQ(given.exitCode, 0);
    EXPECT_EQ(given.out, piped.out);
    // One line per command, each ending with the command's bytes.
    const std::vector<std::string> &lines = testsupport::workedExampleLines();
    std::size_t at = 0;
    // `at` is the start of the current output line. The first, "@0 clearEvents | C0", has 19
    // characters, so its newline is at 19 and the next line starts at 20. The ASSERT keeps npos +
    // 1 from wrapping to 0.
    for (const std::string &line : lines) {
        const std::size_t end = piped.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << piped.out;
        EXPECT_TRUE(piped.out.substr(at, end - at).ends_with(" | " + line)) << piped.out;
        at = end + 1;
    }
    // Reaching the exact end proves that no line follows the last command.
    EXPECT_EQ(at, piped.out.size());
    EXPECT_EQ(piped.out.substr(0, piped.out.find('\n')), "@0 clearEvents | C0");
}

TEST_F(DecodeCli, FaultsAreToldByTheExitStatus) {
    // Status 1 means the hex was readable but the stream or a value is wrong; 2 means the words
    // could not be read. Offsets count the marker but lengths do not: in "C1 A5 00 00" the command
    // is at offset 0, yet only A5 00 00 count as the 3 of 6 bytes.
    const struct {
        QStringList words;
        int exitCode;
        std::string err;
    } rows[] = {
        {{"C0", "C1", "C1", "A1"},
         1,
         "orvendelctl decode: event marker 0xC1 at offset 2 follows another event marker\n"},
        {{"C1 A5 00 00"},
         1,
         "orvendelctl decode: setFreq at offset 0 cut off: 3 of 6 bytes received\n"},
        {{"FF"}, 1, "orvendelctl decode: unknown opcode 0xFF at offset 0\n"},
        {{"A8 03"}, 1, ""}, // a divider no encoder makes: shown, and told
        {{"C1 G5"}, 2, "orvendelctl decode: not hex pairs: 'G5'\n"},
        {{"C1 A"}, 2, "orvendelctl decode: not hex pairs: 'A'\n"},
        {{"--dds-clock", "x", "C0"}, 2, "orvendelctl decode: --dds-clock: not a number: 'x'\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.words.join(' ').toStdString());
        const Outcome o = runCtl(QStringList{"decode"} + row.words);
        EXPECT_EQ(o.exitCode, row.exitCode);
        // Compares the first line only, so more text may follow. Without a newline npos + 1 wraps
        // to 0 and the result is empty, which is what the "A8 03" row expects.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), row.err);
    }
    // The row above pins the status and the silent error stream; the complaint itself belongs on
    // standard output, beside the decoded command.
    const Outcome problem = runCtl({"decode", "A8 03"});
    EXPECT_NE(problem.out.find("PROBLEM: divider 3 is not 1, 2 or 4"), std::string::npos)
        << problem.out;
    // A lone newline is input without any hex pair, which counts as bad usage and not as an empty
    // list. The rfind from position 0 tests that the error text starts with this line.
    const Outcome empty = runCtl({"decode"}, QByteArray("\n"));
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.err.rfind("orvendelctl decode: no bytes to decode\n", 0), 0u) << empty.err;
}

} // namespace
