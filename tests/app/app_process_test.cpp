// The built program run as an operator's desktop runs it, offscreen, in a
// temporary working folder: ended by a termination signal, and started with
// a display that cannot be reached.
#include "app/slot_file.h"
#include "tests/app/app_support.h"
#include "tests/support/run_program.h"
#include "tests/support/x_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

using namespace apptest;

namespace {

// Long enough for a loaded machine; a run that needs it has failed anyway.
constexpr int kStartMs = 10000;
constexpr int kEndMs = 15000;

// True once the process has a handler for the signal (its run-time has
// started), read from the caught-signal mask that /proc shows.
bool catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    for (const QByteArray &line : status.read(64 * 1024).split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (signal - 1))) != 0;
    }
    return false;
}

bool waitUntilCatching(qint64 pid, int signal) {
    QElapsedTimer waited;
    waited.start();
    while (!catches(pid, signal)) {
        if (waited.elapsed() > kStartMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

struct SignalCase {
    const char *name;
    int signal;
    bool slotFile; // without one, the "Load Error" pop-up is open at start
};

class ProgramSignal : public ::testing::TestWithParam<SignalCase> {};

// A signal ends the program as its Exit button does: the open pop-up is
// closed, the loop ends, the slot file is written and main returns 0.
TEST_P(ProgramSignal, EndsLikeExitWritingTheSlotFile) {
    const SignalCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slotFile = dir.filePath(QString::fromLatin1(SLOT_FILE_NAME));
    const QByteArray image =
        c.slotFile ? patternSlotImage() : QByteArray(static_cast<qsizetype>(SCAN_FILE_SIZE), '\0');
    if (c.slotFile)
        writeFile(slotFile, image);

    QProcess program;
    program.setProcessEnvironment(offscreenEnvironment(dir.path()));
    program.setWorkingDirectory(dir.path());
    program.start(testsupport::builtProgram(QStringLiteral("orvendel")), {});
    ASSERT_TRUE(program.waitForStarted(kStartMs)) << program.errorString().toStdString();
    const bool ready = waitUntilCatching(program.processId(), c.signal);
    if (!ready)
        program.kill();
    ASSERT_TRUE(ready) << "the program never took the signal over";
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signal), 0);

    const bool ended = program.waitForFinished(kEndMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(kStartMs);
    }
    ASSERT_TRUE(ended) << "still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(slotFile), image);
}

INSTANTIATE_TEST_SUITE_P(AtExit, ProgramSignal,
                         ::testing::Values(SignalCase{"TermInTheEventLoop", SIGTERM, true},
                                           SignalCase{"IntInTheEventLoop", SIGINT, true},
                                           SignalCase{"HupInTheEventLoop", SIGHUP, true},
                                           SignalCase{"TermWithAPopupOpen", SIGTERM, false},
                                           SignalCase{"IntWithAPopupOpen", SIGINT, false},
                                           SignalCase{"HupWithAPopupOpen", SIGHUP, false}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) {
                             return std::string(info.param.name);
                         });

// A display named but not served fails as a missing display does: one line,
// exit status 255, and the slot file is neither read nor written.
TEST(ProgramDisplay, UnreachableDisplayEndsWithOneLineAndMinusOne) {
    const testsupport::FreeDisplay freeDisplay;
    const int n = freeDisplay.number();
    ASSERT_GE(n, 0) << "no free display number";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::ProgramOptions options;
    options.workingDirectory = dir.path();
    options.env = offscreenEnvironment(dir.path());
    options.env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    options.env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const std::string display = ":" + std::to_string(n);
    options.env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));

    const testsupport::ProgramRun run =
        testsupport::runProgram(testsupport::builtProgram(QStringLiteral("orvendel")), {}, options);

    EXPECT_EQ(run.exitCode, 255); // main returned -1
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Orvendel: display \"" + display + "\" cannot be reached: /tmp/.X11-unix/X" +
                           std::to_string(n) + ": No such file or directory\n");
    EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(SLOT_FILE_NAME))));
}

// Qt's own -display and -platform options are what the start-up check
// looks at: a display named there and not served, or X11 asked for with no
// display, ends the program with one line and exit status 255.
TEST(ProgramDisplay, DisplayAndPlatformOptionsAreChecked) {
    const testsupport::FreeDisplay freeDisplay;
    const int n = freeDisplay.number();
    ASSERT_GE(n, 0) << "no free display number";
    const QString display = QStringLiteral(":%1").arg(n);
    const std::string unreachable = "Orvendel: display \"" + display.toStdString() +
                                    "\" cannot be reached: /tmp/.X11-unix/X" + std::to_string(n) +
                                    ": No such file or directory\n";
    const std::string noDisplay =
        "Orvendel: no display: set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n";
    struct Case {
        const char *name;
        QStringList args;
        const char *environmentDisplay; // DISPLAY, or none
        std::string err;
    };
    const Case cases[] = {
        {"-display, no DISPLAY", {"-display", display}, nullptr, unreachable},
        {"--display=, no DISPLAY", {"--display=" + display}, nullptr, unreachable},
        {"-display over DISPLAY", {"-display", display}, ":0", unreachable},
        {"-platform xcb, no DISPLAY", {"-platform", "xcb"}, nullptr, noDisplay},
        {"-platform xcb -display", {"-platform", "xcb", "-display", display}, nullptr, unreachable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        testsupport::ProgramOptions options;
        options.workingDirectory = dir.path();
        options.env = offscreenEnvironment(dir.path());
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
            options.env.remove(QString::fromLatin1(name));
        if (c.environmentDisplay != nullptr)
            options.env.insert(QStringLiteral("DISPLAY"),
                               QString::fromLatin1(c.environmentDisplay));

        const testsupport::ProgramRun run = testsupport::runProgram(
            testsupport::builtProgram(QStringLiteral("orvendel")), c.args, options);

        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(SLOT_FILE_NAME))));
    }
}

} // namespace
