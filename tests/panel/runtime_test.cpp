// The run-time object: each InitCVIRTE is ended by its own CloseCVIRTE, the
// last one ends everything the run-time held, and nothing ends from inside
// the event loop.
#include "platform/callback_table.h"
#include "platform/log_window.h"
#include "platform/panel_access.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

char arg0[] = "orvendel-tests";
char *testArgv[] = {arg0, nullptr};

int loadRealPanel() {
    return LoadPanel(0, paneltest::sourcePanelPath().toLocal8Bit().constData(), 1);
}

int closeFromCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        CloseCVIRTE();
    return 0;
}

TEST(Runtime, AStartWithinAStartIsEndedByItsOwnClose) {
    const int panel = loadRealPanel();
    ASSERT_GE(panel, 0);
    ASSERT_EQ(InitCVIRTE(0, testArgv, 0), 1);
    CloseCVIRTE();
    EXPECT_NE(panelWidget(panel), nullptr) << "the outer start still holds its panel";
    EXPECT_EQ(DiscardPanel(panel), 0);
}

TEST(Runtime, CloseFromInsideACallbackEndsNothing) {
    RegisterCtrlCallback("RESET_CALLBACK", closeFromCallback);
    const int panel = loadRealPanel();
    ASSERT_GE(panel, 0);
    qobject_cast<QPushButton *>(panelCallbackSource(panel, "RESET_CALLBACK"))->click();
    EXPECT_NE(panelWidget(panel), nullptr);
    EXPECT_EQ(findCtrlCallback("RESET_CALLBACK"), closeFromCallback);
    EXPECT_EQ(DiscardPanel(panel), 0);
}

// The test program's own start is ended here and made anew, as a host that
// ends and restarts the run-time would.
TEST(Runtime, TheLastCloseEndsEverythingTheRuntimeHeld) {
    RegisterCtrlCallback("RESET_CALLBACK", closeFromCallback);
    const int panel = loadRealPanel();
    ASSERT_GE(panel, 0);
    installStdioWindow();
    ASSERT_NE(stdioWindow(), nullptr);

    CloseCVIRTE();
    EXPECT_EQ(panelWidget(panel), nullptr);
    EXPECT_EQ(DiscardPanel(panel), UIE_BAD_HANDLE);
    EXPECT_EQ(loadRealPanel(), UIE_NO_APPLICATION);
    EXPECT_EQ(stdioWindow(), nullptr);
    EXPECT_EQ(RunUserInterface(), UIE_NO_APPLICATION);
    testing::internal::CaptureStderr();
    StdioPrintf("after the end\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the end\n");

    ASSERT_EQ(InitCVIRTE(0, testArgv, 0), 1);
    EXPECT_EQ(findCtrlCallback("RESET_CALLBACK"), nullptr) << "a new run-time, a new table";
    const int again = loadRealPanel();
    EXPECT_GT(again, 0);
    DiscardPanel(again);
}

} // namespace
