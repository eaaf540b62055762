// The Standard I/O window beside the real panel, offscreen: where it opens,
// the keyboard focus when a line arrives, and an open pop-up kept on top.
#include "app/panel.h"
#include "platform/log_window.h"
#include "platform/panel_access.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "platform/window_placement.h"
#include "tests/support/loopback_peer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Each case gives the panel's rectangle, the wanted window size and the rectangle that must come
// out, all on a 1000 by 700 screen with its origin at 0,0.
TEST(PlaceBeside, RightElseLeftElseTheWiderSideElseTheScreenEdge) {
    const QRect screen(0, 0, 1000, 700);
    struct Case {
        const char *what;
        QRect main;
        QSize size;
        QRect expected;
    };
    // In the first case the panel ends at x = 500, leaving 500 columns for a width of 300, so the
    // window starts at 500. With 400 columns free for a width of 500 it shrinks to 400. With only
    // 100 free it keeps the minimum of 320 and overlaps the panel, at 1000 - 320 = 680 or at 0. In
    // the last case y = 600 would run off the bottom, so it moves up to 700 - 200 = 500.
    const Case cases[] = {
        {"room on the right", {100, 50, 400, 300}, {300, 200}, {500, 50, 300, 200}},
        {"room on the left only", {500, 50, 400, 300}, {300, 200}, {200, 50, 300, 200}},
        {"narrower on the right", {0, 50, 600, 300}, {500, 200}, {600, 50, 400, 200}},
        {"narrower on the left", {400, 50, 600, 300}, {500, 200}, {0, 50, 400, 200}},
        {"no room: narrowest at the right edge", {0, 0, 900, 300}, {500, 200}, {680, 0, 320, 200}},
        {"no room: narrowest at the left edge", {100, 0, 900, 300}, {500, 200}, {0, 0, 320, 200}},
        {"kept on the screen's height", {0, 600, 400, 100}, {300, 200}, {400, 500, 300, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeBeside(c.main, screen, c.size, 320), c.expected);
    }
}

// Counts the window's raises and shows.
class StackWatch : public QObject {
  public:
    int raises = 0;
    int shows = 0;

  protected:
    // Qt sends ZOrderChange to a widget from within raise(), so the count can be read right after
    // the call. Returning false lets the window still handle each event itself.
    bool eventFilter(QObject *, QEvent *event) override {
        raises += event->type() == QEvent::ZOrderChange ? 1 : 0;
        shows += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

class StdioBesidePanel : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString file = QDir(qEnvironmentVariable("ORVENDEL_SOURCE_DIR"))
                                 .filePath(QStringLiteral("panels/Orvendel.uir"));
        panelHandle = LoadPanel(0, file.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        panel_ = panelWidget(panelHandle);
        ASSERT_NE(panel_, nullptr);
        DisplayPanel(panelHandle);
        installStdioWindow();
        window_ = stdioWindow();
        ASSERT_NE(window_, nullptr);
        // The filter goes on after the window is installed, so whatever happened during
        // installation is not counted.
        window_->installEventFilter(&watch_);
    }

    void TearDown() override {
        removeStdioWindow();
        DiscardPanel(panelHandle);
        // The handle is not a fixture member and outlives the test, so it is reset rather than
        // left naming a discarded panel.
        panelHandle = -1;
    }

    // The panel at half the screen's width, against its left or right edge.
    void putPanel(bool atLeft) {
        const QRect screen = panel_->screen()->availableGeometry();
        // Lowering the minimum size lets the resize below reach half the screen even if the
        // panel's own minimum is larger.
        panel_->setMinimumSize(1, 1);
        panel_->resize(screen.width() / 2, screen.height() / 2);
        // QRect::right() is the last column inside the rectangle, hence the + 1: on a screen from
        // 0 to 999, a frame 500 wide goes to x = 500.
        const int x = atLeft ? screen.left() : screen.right() + 1 - panel_->frameGeometry().width();
        panel_->move(x, screen.top());
    }

    static void print(const char *line) {
        // Capturing keeps the line out of the test's own output. Each capture must be ended before
        // the next one starts, because googletest allows only one at a time.
        testing::internal::CaptureStdout();
        StdioPrintf("%s\n", line);
        testing::internal::GetCapturedStdout();
    }

    QWidget *panel_ = nullptr;
    LogWindow *window_ = nullptr;
    StackWatch watch_;
};

TEST_F(StdioBesidePanel, OpensToTheRightOfThePanelOrLeftWithoutRoom) {
    putPanel(true);
    print("Unable To Establish Connection");
    ASSERT_TRUE(window_->isVisible());
    const QRect screen = panel_->screen()->availableGeometry();
    EXPECT_FALSE(window_->frameGeometry().intersects(panel_->frameGeometry()));
    EXPECT_GT(window_->frameGeometry().left(), panel_->frameGeometry().right());
    EXPECT_TRUE(screen.contains(window_->frameGeometry()));

    // Hiding the window makes the next line show it again, so its place has to suit the panel's
    // new position.
    window_->hide();
    putPanel(false);
    print("Error Resetting DDS.");
    ASSERT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->frameGeometry().intersects(panel_->frameGeometry()));
    EXPECT_LT(window_->frameGeometry().right(), panel_->frameGeometry().left());
    EXPECT_TRUE(screen.contains(window_->frameGeometry()));
}

TEST_F(StdioBesidePanel, ALineLeavesTheKeyboardFocusOnThePanel) {
    auto *freq = qobject_cast<QDoubleSpinBox *>(panelControl(panelHandle, PANEL_FREQ));
    ASSERT_NE(freq, nullptr);
    panel_->activateWindow();
    freq->setFocus();
    // Focus arrives through the event loop, so the test waits for it; otherwise the later check
    // could fail for a reason unrelated to the printed line.
    ASSERT_TRUE(testsupport::processEventsUntil([freq] { return freq->hasFocus(); }));
    EXPECT_TRUE(window_->testAttribute(Qt::WA_ShowWithoutActivating));

    print("Unable To Establish Connection");
    // The activations the showing raised, and any hand-back, each take a turn.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), freq);
    EXPECT_EQ(QApplication::activeWindow(), panel_);
}

TEST_F(StdioBesidePanel, ComesForwardOnANewLineButNeverAboveAnOpenPopup) {
    print("first");
    ASSERT_TRUE(window_->isVisible());
    // The first showing may raise the window too, so only the increase after this point counts.
    const int raised = watch_.raises;
    print("second"); // covered meanwhile, perhaps: every line brings it forward
    EXPECT_GT(watch_.raises, raised);

    window_->hide();
    QMessageBox popup(QMessageBox::Information, "Load Error", "ConfigSaves.cfg", QMessageBox::Ok,
                      panel_);
    popup.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, where exec() would block here until the box closed. It does not make
    // the box modal by itself, so the modality is set first.
    popup.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &popup);
    const int shows = watch_.shows;
    const int raises = watch_.raises;
    print("Error Resetting DDS.");
    EXPECT_FALSE(window_->isVisible()) << "shown over the open pop-up";
    EXPECT_EQ(watch_.raises, raises);
    // The line is in the window's text even while the window stays hidden, so nothing printed
    // during a pop-up is lost.
    EXPECT_TRUE(window_->text().endsWith("Error Resetting DDS.\n"));

    popup.button(QMessageBox::Ok)->click();
    // The window returns without another print: closing the box is enough, once events have been
    // processed.
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return window_->isVisible(); }));
    EXPECT_GT(watch_.shows, shows);
    EXPECT_GT(watch_.raises, raises);
}

} // namespace
