// The standard I/O window: every printed text is kept, shown and echoed on
// standard output; it can be cleared and saved.
#include "platform/log_window.h"
#include "platform/posix/stdio_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the fixture's tests between an install and a removal of the one standard I/O window, which
// they reach through stdioWindow(). Text goes in through StdioPrintf or append() and is checked on
// two sides: what the capture of standard output collected and what text() returns. A capture has
// to begin before the first print and end before the results are compared. The removal test stands
// outside the fixture, because it installs and removes the window itself.
class StdioWindow : public ::testing::Test {
  protected:
    void SetUp() override { installStdioWindow(); }
    void TearDown() override { removeStdioWindow(); }

    static QString shown() { return stdioWindow()->text(); }
};

} // namespace

TEST_F(StdioWindow, OpensWithTheFirstTextAndEchoesToStandardOutput) {
    ASSERT_NE(stdioWindow(), nullptr);
    // Installing must not show the window yet; the first printed text does, as the second
    // isVisible() check expects.
    EXPECT_FALSE(stdioWindow()->isVisible());
    EXPECT_TRUE(stdioWindow()->windowTitle().startsWith("Orvendel"));
    testing::internal::CaptureStdout();
    StdioPrintf("Unable to connect to %s:%d\n", "10.0.0.7", 4001);
    StdioPrintf("Error Resetting DDS.\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to connect to 10.0.0.7:4001\nError Resetting DDS.\n");
    EXPECT_TRUE(stdioWindow()->isVisible());
    EXPECT_EQ(shown(), "Unable to connect to 10.0.0.7:4001\nError Resetting DDS.\n");
    auto *view = stdioWindow()->findChild<QPlainTextEdit *>();
    EXPECT_TRUE(view->isReadOnly());
    // Fonts differ between machines, so one sign of a fixed-width font is enough: the flag, the
    // style hint or the family name.
    EXPECT_TRUE(view->font().fixedPitch() || view->font().styleHint() == QFont::TypeWriter ||
                view->font().family().contains("Mono", Qt::CaseInsensitive));
}

TEST_F(StdioWindow, TextsWithoutLineBreakContinueTheLine) {
    testing::internal::CaptureStdout();
    StdioPrintf("Bad TCP Trigger");
    StdioPrintf("%s", " then more\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown(), "Bad TCP Trigger then more\n");
}

TEST_F(StdioWindow, ClearButtonEmptiesAndSaveWritesEveryLine) {
    testing::internal::CaptureStdout();
    StdioPrintf("first\n");
    StdioPrintf("second\n");
    testing::internal::GetCapturedStdout();
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    ASSERT_TRUE(stdioWindow()->saveTo(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "first\nsecond\n");

    stdioWindow()->findChild<QPushButton *>("clearButton")->click();
    EXPECT_EQ(shown(), "");
    QString error;
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_FALSE(stdioWindow()->saveTo(dir.filePath("no/such/folder/log.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StdioWindow, KeepsTheNewestLinesUpToItsBound) {
    std::string many;
    const int total = LogWindow::kMaxLines + 5;
    for (int i = 0; i < total; ++i)
        many += "line " + std::to_string(i) + "\n";
    stdioWindow()->append(many);
    const QStringList lines = shown().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The text ends with a line break, so split() adds an empty last element: kMaxLines kept lines
    // give kMaxLines + 1 entries, and the newest line sits at size() - 2.
    EXPECT_LE(lines.size(), LogWindow::kMaxLines + 1);
    EXPECT_EQ(lines[lines.size() - 2], QString("line %1").arg(total - 1));
    EXPECT_NE(lines.front(), "line 0") << "the oldest lines go first";
}

TEST(StdioWindowRemoval, RestoresTheDefaultSink) {
    installStdioWindow();
    installStdioWindow(); // a second call keeps the one window
    LogWindow *window = stdioWindow();
    ASSERT_NE(window, nullptr);
    removeStdioWindow();
    EXPECT_EQ(stdioWindow(), nullptr);
    testing::internal::CaptureStderr();
    StdioPrintf("after removal\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after removal\n");
}
