// The built panel program's command line, run with no display at all.
#include "tests/support/run_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

testsupport::ProgramOptions noDisplay(const QString &folder) {
    testsupport::ProgramOptions options;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        options.env.remove(QString::fromLatin1(name));
    options.workingDirectory = folder; // no panel file here
    return options;
}

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST(PanelCommandLine, HelpVersionAndUnknownOptionNeedNoDisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = testsupport::builtProgram(QStringLiteral("orvendel"));
    const auto options = noDisplay(dir.path());

    for (const char *help : {"--help", "-h"}) {
        const auto run = testsupport::runProgram(program, {QString::fromLatin1(help)}, options);
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: orvendel [options] [FILE.laser|FILE.json]\n", 0), 0u)
            << run.out;
        EXPECT_EQ(run.err, "");
    }

    const auto version = testsupport::runProgram(program, {QStringLiteral("--version")}, options);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("orvendel ") + ORVENDEL_VERSION + "\n");

    const auto unknown =
        testsupport::runProgram(program, {QStringLiteral("--frobnicate")}, options);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(has(unknown.err, "unknown option '--frobnicate'")) << unknown.err;
    EXPECT_TRUE(has(unknown.err, "Usage: orvendel")) << unknown.err;
}

TEST(PanelCommandLine, QtOptionsAreAcceptedAndReachQt) {
    // The program alone in a folder, so that it finds no panel file beside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString built = testsupport::builtProgram(QStringLiteral("orvendel"));
    const QString program = dir.filePath(QStringLiteral("orvendel"));
    ASSERT_TRUE(QFile::copy(built, program)) << built.toStdString();
    QFile::setPermissions(program, QFile::permissions(built) | QFileDevice::ExeOwner);
    // Past the options and onto the offscreen platform, the program stops at
    // the panel file this folder lacks.
    const auto run = testsupport::runProgram(
        program, {"-platform", "offscreen", "-style", "fusion", "lab.laser"},
        noDisplay(dir.path()));
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_FALSE(has(run.err, "Usage")) << run.err;
    EXPECT_TRUE(has(run.err, "\"Orvendel.uir\"")) << run.err;
}

} // namespace
