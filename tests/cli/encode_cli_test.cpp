// `orvendelctl encode` run as a real process: output bytes, messages and exit
// codes of the one-command form and of the line-by-line form.
#include "tests/support/run_program.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the encode verb as a child process and compares its exit code, standard output and standard
// error with expected text. Table tests hand rows to expectAll, which goes through encodeArgs and
// runCtl; other tests call runCtl themselves, some because they need standard input, another
// environment or another verb. The exit code separates three results: 0 when the command was
// encoded, 1 when the encoder rejected a value, 2 when the words themselves were malformed. Tests
// share constants but no state, so they may run in any order.
const std::string kEncodeUsage = "Usage: orvendelctl encode NAME [ARG...] [--dds-clock MHZ]\n"
                                 "       orvendelctl encode - [--dds-clock MHZ] < LINES\n";

using Outcome = testsupport::ProgramRun;

// An omitted input is empty, and an omitted env is this process's own environment, read at each
// call. A test that needs a special setting copies that environment, changes the copy and passes
// it in.
Outcome runCtl(const QStringList &args, const QByteArray &input = {},
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    return testsupport::runProgram(testsupport::builtProgram(QStringLiteral("orvendelctl")), args,
                                   {input, env, {}});
}

// Puts the verb first, so a row holds just what follows it. An empty list still runs the bare
// verb, which is how the missing-name case is reached.
QStringList encodeArgs(const QStringList &words) {
    return QStringList{QStringLiteral("encode")} + words;
}

// The text is the whole stream with its final newline, since expectAll compares for equality and
// not for a part.
struct Row {
    QStringList words; // after "encode"
    std::string text;  // stdout when accepted, stderr otherwise
};

// One exit code serves a whole table and also picks the stream that must hold the text: 0 means
// standard output, anything else standard error. The checks are EXPECTs, so after a failing row
// the later rows still run.
void expectAll(const std::vector<Row> &rows, int exitCode) {
    for (const Row &row : rows) {
        SCOPED_TRACE(row.words.join(QLatin1Char(' ')).toStdString());
        const Outcome o = runCtl(encodeArgs(row.words));
        EXPECT_EQ(o.exitCode, exitCode);
        EXPECT_EQ(exitCode == 0 ? o.out : o.err, row.text);
        // The other stream must be empty: a warning beside good bytes, or bytes printed before a
        // rejection, fails the row.
        EXPECT_EQ(exitCode == 0 ? o.err : o.out, "");
    }
}

TEST(EncodeCli, AcceptedCommandsPrintUpperCaseHex) {
    // The setFreq rows can be worked by hand: 93.75 / 1000 of 2^32 is 402653184, or 0x18000000,
    // sent lowest byte first after A5 and the profile 0. Doubling the clock halves the word, so
    // its top byte becomes 0C. The DAC rows count in thousandths: 1 gives 1000 (E8 03) and 2.5
    // gives 2500 (C4 09). Other rows vary the case of the name, the place of the option and its
    // form with an equals sign.
    expectAll(
        {
            {{"setFreq", "0", "93.75", "--dds-clock", "1000"}, "A5 00 00 00 00 18\n"},
            {{"--dds-clock", "1000", "setFreq", "0", "93.75"}, "A5 00 00 00 00 18\n"},
            {{"SETFREQ", "0", "93.75", "--dds-clock=2000"}, "A5 00 00 00 00 0C\n"},
            {{"setcpcurent", "20", "6", "6"}, "A9 6B 01\n"},
            {{"powerpfd", "1", "1", "0"}, "A6 03\n"},
            {{"ScanDDS", "31.25", "100", "--dds-clock", "1000"},
             "AA 01 0A 00 00 00 01 00 64 00 00 00\n"},
            {{"beginddsramp", "-1", "1000", "--dds-clock", "1000"}, "AC FF FF FF FF 1D 00\n"},
            {{"dacScan", "100", "1", "2"}, "AE 0A 00 01 00 E8 03 D0 07\n"},
            {{"setDac", "+1"}, "AD E8 03\n"},
            {{"setDac", "2.5e0"}, "AD C4 09\n"},
            {{"setProfile", "--", "3"}, "A3 03\n"},
            {{"FUD"}, "A2\n"},
            {{"StopDDSScan"}, "\n"}, // accepted, nothing to send
        },
        0);
}

TEST(EncodeCli, RejectedCommandsPrintTheMessage) {
    // These words are well formed, nan, inf and 1e-300 included, so they get past the number
    // reading and the encoder's message comes back alone, without the prefix and usage that
    // malformed words get. That is why the code is 1 and not 2.
    expectAll(
        {
            // Negative numbers reach the encoder, not the option parser.
            {{"setProfile", "-1"}, "Unnaceptable Profile\n"},
            {{"setSwitchStates", "-1", "-2"}, "Bad CMOS Switch Setting\n"},
            {{"setFreq", "0", "93.75", "--dds-clock", "0"},
             "Unnaceptable Frequency or Profile Setting\n"},
            {{"setFreq", "0", "-93.75", "--dds-clock", "1000"},
             "Unnaceptable Frequency or Profile Setting\n"},
            {{"tcpTrig", "3"}, "Bad TCP Trigger\n"},
            {{"setDac", "nan"}, "DAC Setting Error: Bad Voltage\n"},
            {{"setDac", "-inf"}, "DAC Setting Error: Bad Voltage\n"},
            {{"ScanDDS", "1", "inf", "--dds-clock", "1000"}, "Bad Scan Setting\n"},
            {{"beginDDSRamp", "1", "1", "--dds-clock", "0"}, "Fatal Ramp Error\n"},
            {{"dacScan", "1e-300", "1", "2"}, "DAC Scan Interval too long\n"},
            {{"setCPCurent", "10", "3", "9"}, "Bad CP Current Setting\n"},
        },
        1);
}

TEST(EncodeCli, BadUsageExitsTwoWithUsage) {
    // Which usage follows the message depends on what was wrong: a known name with bad arguments
    // or no clock gets that command's own line, while a bad name or a bad option gets the general
    // one.
    const std::string setFreqUsage =
        "Usage: orvendelctl encode setFreq PROFILE FREQUENCY [--dds-clock MHZ]\n";
    const std::string setProfileUsage =
        "Usage: orvendelctl encode setProfile PROFILE [--dds-clock MHZ]\n";
    const std::string setDacUsage = "Usage: orvendelctl encode setDac VOLTAGE [--dds-clock MHZ]\n";
    const std::string prefix = "orvendelctl encode: ";
    // Integers are read as plain decimal and must fit: 1.5, 0x1 and nan are refused, and so is
    // 4294967296, which is 2^32 and would turn into 0 if cut to 32 bits. By contrast setProfile
    // -1, in the rejection table, is a good integer that the encoder turns down, so it exits 1.
    expectAll(
        {
            {{}, prefix + "missing command name\n" + kEncodeUsage},
            {{"nosuch", "1"}, prefix + "unknown command 'nosuch'\n" + kEncodeUsage},
            {{"cmd_setFreq", "0", "1"}, prefix + "unknown command 'cmd_setFreq'\n" + kEncodeUsage},
            {{"setFreq", "0"}, prefix + "setFreq takes 2 argument(s), got 1\n" + setFreqUsage},
            {{"FUD", "1"},
             prefix + "FUD takes 0 argument(s), got 1\n" +
                 "Usage: orvendelctl encode FUD [--dds-clock MHZ]\n"},
            {{"setProfile", "1.5"}, prefix + "bad integer '1.5' for PROFILE\n" + setProfileUsage},
            {{"setProfile", "0x1"}, prefix + "bad integer '0x1' for PROFILE\n" + setProfileUsage},
            {{"setProfile", "nan"}, prefix + "bad integer 'nan' for PROFILE\n" + setProfileUsage},
            {{"setProfile", "4294967296"},
             prefix + "bad integer '4294967296' for PROFILE\n" + setProfileUsage},
            {{"setDac", "1,5"}, prefix + "bad number '1,5' for VOLTAGE\n" + setDacUsage},
            {{"setDac", " 1"}, prefix + "bad number ' 1' for VOLTAGE\n" + setDacUsage},
            {{"setDac", "1", "--dds-clock"}, prefix + "--dds-clock needs a value\n" + kEncodeUsage},
            {{"setDac", "1", "--dds-clock", "fast"},
             prefix + "bad number 'fast' for --dds-clock\n" + kEncodeUsage},
            {{"FUD", "--frob"}, prefix + "unknown option '--frob'\n" + kEncodeUsage},
            {{"-", "FUD"}, prefix + "'-' takes no arguments\n" + kEncodeUsage},
            // The commands that read the clock say that it is needed.
            {{"setFreq", "0", "93.75"},
             prefix + "setFreq needs the DDS clock: give --dds-clock MHZ\n" + setFreqUsage},
            {{"ScanDDS", "31.25", "100"},
             prefix + "ScanDDS needs the DDS clock: give --dds-clock MHZ\n" +
                 "Usage: orvendelctl encode ScanDDS WIDTH TIME [--dds-clock MHZ]\n"},
            {{"beginDDSRamp", "1", "1"},
             prefix + "beginDDSRamp needs the DDS clock: give --dds-clock MHZ\n" +
                 "Usage: orvendelctl encode beginDDSRamp WIDTH TIME [--dds-clock MHZ]\n"},
        },
        2);
}

TEST(EncodeCli, LineFormPrintsOneLinePerCommand) {
    // In this form errors are answered on standard output too, in the place where the command's
    // bytes would have been, so replies stay in step with the commands. The words hold the dash
    // and any clock meant for the whole run.
    struct StreamCase {
        const char *label;
        QStringList words;
        QByteArray input;
        std::string out;
        int exitCode;
    };
    // Long enough to pass the tool's bound on a line, so the reply is "line too long" and not an
    // unknown command with a shortened name.
    const std::string longWord(5000, 'x');
    // In the first case the blank lines print nothing, the second command's own clock of 2000
    // replaces the run's 1000 and halves the word, the CR is dropped, stopddsscan answers with an
    // empty line, and the last FUD counts although no newline ends it. In the third case a
    // rejection (1) and malformed lines (2) meet, and the exit code is the higher one.
    const StreamCase cases[] = {
        {"all accepted, default clock, blank lines and CRLF",
         {"-", "--dds-clock", "1000"},
         "setFreq 0 93.75\n\n   \nsetfreq 1 93.75 --dds-clock 2000\r\nsetProfile "
         "2\nstopddsscan\nFUD",
         "A5 00 00 00 00 18\nA5 01 00 00 00 0C\nA3 02\n\nA2\n",
         0},
        {"a rejection makes it 1",
         {"-"},
         "setProfile -1\ntcpTrig 3\nsetFreq 0 93.75 --dds-clock 0\nsetFreq 0 93.75 --dds-clock "
         "1000\n",
         "rejected: Unnaceptable Profile\nrejected: Bad TCP Trigger\n"
         "rejected: Unnaceptable Frequency or Profile Setting\nA5 00 00 00 00 18\n",
         1},
        {"a malformed line makes it 2, the rest still runs",
         {"-"},
         QByteArray("setProfile -1\nbogus 1\nsetDac 1 2\nFUD 1.5\n") + longWord.c_str() +
             "\nsetDac one\n--help\nclearEvents\n",
         "rejected: Unnaceptable Profile\nerror: unknown command 'bogus'\n"
         "error: setDac takes 1 argument(s), got 2\nerror: FUD takes 0 argument(s), got 1\n"
         "error: line too long\nerror: bad number 'one' for VOLTAGE\n"
         "error: --help is not a command\nC0\n",
         2},
        {"a frequency command with no clock at all is malformed",
         {"-"},
         "setFreq 0 93.75\nFUD\n",
         "error: setFreq needs the DDS clock: give --dds-clock MHZ\nA2\n",
         2},
        {"no input", {"-"}, "", "", 0},
    };
    for (const StreamCase &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome o = runCtl(encodeArgs(c.words), c.input);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.exitCode, c.exitCode);
    }
}

TEST(EncodeCli, LongWordsAreCutInMessages) {
    // With 300 characters against a limit of 40, the message keeps the first 40 and adds the three
    // dots inside the quotes.
    const QString name(300, QLatin1Char('q'));
    const Outcome o = runCtl(encodeArgs({name}));
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "orvendelctl encode: unknown command '" + std::string(40, 'q') + "...'\n" +
                         kEncodeUsage);
}

TEST(EncodeCli, NumbersReadTheSameUnderAnyLocale) {
    // German writes the decimal separator as a comma, so a reader that followed the locale would
    // stumble over 93.75. LC_ALL is set as well as LANG because it overrides the other locale
    // variables, which the inherited environment may already hold.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const Outcome o = runCtl(encodeArgs({"setFreq", "0", "93.75", "--dds-clock", "1000"}), {}, env);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "A5 00 00 00 00 18\n");
}

TEST(EncodeCli, HelpForTheToolAndEveryVerb) {
    const Outcome top = runCtl({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    const char *const verbs[] = {"encode", "load", "reset", "flash-run", "flash-save"};
    for (const char *verb : verbs) {
        SCOPED_TRACE(verb);
        // The newline, the two spaces and the space after the name pin the verb to the start of
        // its own entry; a mention elsewhere in the help does not count.
        EXPECT_NE(top.out.find(std::string("\n  ") + verb + " "), std::string::npos);
        const Outcome help = runCtl({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find(std::string("orvendelctl ") + verb), std::string::npos) << help.out;
    }
    const Outcome encodeHelp = runCtl({"encode", "-h"});
    EXPECT_NE(encodeHelp.out.find("\n  setCPCurent SETTING1 SETTING2 SETTING3\n"),
              std::string::npos);
    // A command without arguments keeps the space that would part its name from them, so a blank
    // stands before the newline.
    EXPECT_NE(encodeHelp.out.find("\n  StopDDSScan \n"), std::string::npos);
}

TEST(EncodeCli, ToolLevelBadUsage) {
    const std::string usage =
        "Usage: orvendelctl VERB [ARG...]   (orvendelctl --help lists the verbs)\n";
    // No verb is known yet, so the message starts with the tool's name alone. An unknown verb is
    // quoted as typed, whereas an unknown option is named without its dashes.
    const struct {
        QStringList args;
        std::string err;
    } rows[] = {
        {{}, "orvendelctl: missing verb\n" + usage},
        {{"frobnicate"}, "orvendelctl: unknown verb 'frobnicate'\n" + usage},
        {{"--frob"}, "orvendelctl: Unknown option 'frob'.\n" + usage},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = runCtl(row.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err, row.err);
        EXPECT_EQ(o.out, "");
    }
}

// A DDS clock that is not finite, or so large that the word truncates to 0,
// would send tuning word 0 for a frequency above 0: refused, as the encoder
// refuses any frequency it cannot send.
TEST(EncodeCli, SetFreqRefusesAClockThatGivesNoTuningWord) {
    // The tuning word comes out below 1 in every row: 93.75 / inf is 0, 93.75 / 1e300 of 2^32 is
    // vanishingly small, and 1e-9 / 1000 of 2^32 is about 0.004. The clock inf is read as a
    // number, so the refusal is the encoder's and the code is 1.
    expectAll(
        {
            {{"setFreq", "0", "93.75", "--dds-clock", "inf"},
             "Unnaceptable Frequency or Profile Setting\n"},
            {{"setFreq", "0", "93.75", "--dds-clock", "1e300"},
             "Unnaceptable Frequency or Profile Setting\n"},
            {{"setFreq", "0", "1e-9", "--dds-clock", "1000"},
             "Unnaceptable Frequency or Profile Setting\n"},
        },
        1);
}

// Words of a line are split at any blank, Unicode's separators included
// (a line pasted from a document), and numbers read past no other byte.
TEST(EncodeCli, LineFormSplitsAtEveryKindOfBlank) {
    // The literals are broken after the escapes because a hex escape takes in every hex digit that
    // follows: \xA0 joined to 1, or \x0B to the F of FUD, would mean something else. The blanks
    // tried are the no-break space, vertical tab, form feed and ideographic space. Byte 01 is not
    // a blank, so it stays in the word and spoils the number.
    const Outcome o = runCtl(encodeArgs({"-"}), "setDac\xC2\xA0"
                                                "1\n\x0B"
                                                "FUD\x0C\n"
                                                "setProfile\xE3\x80\x80"
                                                "2\nsetDac 1\x01\n");
    EXPECT_EQ(o.out, "AD E8 03\nA2\nA3 02\nerror: bad number '1\x01' for VOLTAGE\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.exitCode, 2);
}

// Long words are cut at a character's boundary, never inside one.
TEST(EncodeCli, LongWordsAreCutBetweenCharacters) {
    const Outcome o = runCtl(encodeArgs({QString(45, QChar(0x00E9))}));
    EXPECT_EQ(o.exitCode, 2);
    std::string cut;
    // This character takes two bytes in UTF-8, so the 40 kept make 80 bytes; a limit counted in
    // bytes would stop after 20 of them.
    for (int i = 0; i < 40; ++i)
        cut += "\xC3\xA9";
    EXPECT_EQ(o.err, "orvendelctl encode: unknown command '" + cut + "...'\n" + kEncodeUsage);
}

// The option errors the tool reports in its own words, before the verb and
// in a verb's options.
TEST(EncodeCli, OptionErrorsNameTheOptions) {
    const std::string usage =
        "Usage: orvendelctl VERB [ARG...]   (orvendelctl --help lists the verbs)\n";
    const std::string resetUsage =
        "Usage: orvendelctl reset --laser-file FILE --laser N|NAME [--no-journal]\n";
    const std::string loadUsage =
        "Usage: orvendelctl load --laser-file FILE --laser N|NAME --mode const|dds-scan|dac-scan "
        "--freq MHZ [--end-freq MHZ] [--scan-time MS] [--dry-run] [--verbose] [--no-journal]\n";
    // One message is printed even where several things are wrong: the value given to --dry-run is
    // reported before the unknown --bogus, and reset names its unknown options before it asks for
    // the required ones. After a lone -- the words are no longer options, so -h becomes a verb and
    // --laser-file an argument.
    const struct {
        QStringList args;
        std::string err;
    } rows[] = {
        {{"-xy"}, "orvendelctl: Unknown options: x, y.\n" + usage},
        {{"--frob", "--blah"}, "orvendelctl: Unknown options: frob, blah.\n" + usage},
        {{"--help=1"}, "orvendelctl: Unexpected value after '--help'.\n" + usage},
        {{"--", "-h"}, "orvendelctl: unknown verb '-h'\n" + usage},
        {{"reset", "--laser-file", "x", "--laser"},
         "orvendelctl reset: Missing value after '--laser'.\n" + resetUsage},
        {{"reset", "-ab", "--bogus"},
         "orvendelctl reset: Unknown options: a, b, bogus.\n" + resetUsage},
        {{"reset", "--", "--laser-file"},
         "orvendelctl reset: unexpected argument '--laser-file'\n" + resetUsage},
        {{"load", "--dry-run=3", "--bogus"},
         "orvendelctl load: Unexpected value after '--dry-run'.\n" + loadUsage},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = runCtl(row.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err, row.err);
        EXPECT_EQ(o.out, "");
    }
}

} // namespace
