/*
 * Runs a child process through QProcess in a fixed order: set up, start, feed the input, close it,
 * wait, then collect the results. A failed start or a timeout records a test failure and returns
 * early with the default result, exit code -1 and no output.
 */
#include "tests/support/run_program.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

constexpr int kStartMs = 10000;
constexpr int kFinishMs = 30000;

} // namespace

QString builtProgram(const QString &name) {
    const QString binDir = qEnvironmentVariable("ORVENDEL_BIN_DIR");
    EXPECT_FALSE(binDir.isEmpty()) << "ORVENDEL_BIN_DIR is not set";
    return binDir + QLatin1Char('/') + name;
}

ProgramRun runProgram(const QString &program, const QStringList &args,
                      const ProgramOptions &options) {
    ProgramRun result;
    QProcess process;
    process.setProcessEnvironment(options.env);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    process.start(program, args);
    if (!process.waitForStarted(kStartMs)) {
        ADD_FAILURE() << program.toStdString()
                      << " did not start: " << process.errorString().toStdString();
        return result;
    }
    process.write(options.input);
    // A program that reads its input to the end would otherwise wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(kFinishMs)) {
        process.kill();
        // Lets the killed child end before process is destroyed.
        process.waitForFinished(kStartMs);
        ADD_FAILURE() << program.toStdString() << " did not finish in time";
        return result;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString() << " crashed";
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace testsupport
