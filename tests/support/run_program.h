// Runs a program to its end as a child process, with bounded waits, and hands
// back its exit code and what it printed.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

struct ProgramRun {
    int exitCode = -1; // -1 when the program could not start or did not end
    std::string out;
    std::string err;
};

struct ProgramOptions {
    QByteArray input; // written to standard input, which is then closed
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString workingDirectory; // empty: the test's own
};

// A program of the build's bin/ folder (ORVENDEL_BIN_DIR).
QString builtProgram(const QString &name);

// Records a test failure when the program cannot start, does not end in time
// or crashes.
ProgramRun runProgram(const QString &program, const QStringList &args,
                      const ProgramOptions &options = {});

} // namespace testsupport
