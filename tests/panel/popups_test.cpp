// The modal pop-ups show the system's texts exactly, and the exhausted-memory
// hook shows its pop-up before the program ends with status 1.
#include "devicelib/commands.h"
#include "devicelib/test_seam.h"
#include "platform/memory_popup.h"
#include "platform/panel_access.h"
#include "platform/popup_responder.h"
#include "platform/userint.h"
#include "tests/panel/platform_panel_fixture.h"
#include "tests/support/popup_recorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool modal = false;
};

// Answers the next modal message box by clicking its button, after noting
// what it shows.
class BoxAnswerer {
  public:
    BoxAnswerer(SeenBox *seen, QMessageBox::StandardButton answer) {
        QObject::connect(&poll_, &QTimer::timeout, [this, seen, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            poll_.stop();
            *seen = {box->windowTitle(), box->text(), box->textFormat(), box->isModal()};
            box->button(answer)->click();
        });
        poll_.start(10);
    }

  private:
    QTimer poll_;
};

} // namespace

TEST(Popups, MessageShowsTitleAndTextAsTheyAre) {
    clearPopupResponder();
    SeenBox seen;
    const BoxAnswerer answer(&seen, QMessageBox::Ok);
    MessagePopup("Laser File", "Unable to open <file>\nC:\\a&b.laser");
    EXPECT_EQ(seen.title, "Laser File");
    EXPECT_EQ(seen.text, "Unable to open <file>\nC:\\a&b.laser");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.modal);
}

TEST(Popups, ConfirmAnswersYesAndNo) {
    clearPopupResponder();
    for (auto [button, expected] :
         {std::pair{QMessageBox::Yes, 1}, std::pair{QMessageBox::No, 0}}) {
        SeenBox seen;
        const BoxAnswerer answer(&seen, button);
        EXPECT_EQ(ConfirmPopup("Errors", "View the <errors>?") != 0, expected != 0);
        EXPECT_EQ(seen.text, "View the <errors>?");
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}

TEST(OutOfMemoryPopup, ShowsTheLibraryTextThroughMessagePopup) {
    const testsupport::PopupRecorder popups;
    showOutOfMemoryPopup("Memory Error", "Insufficient Memory, Exiting");
    ASSERT_EQ(popups.events.size(), 1u);
    EXPECT_EQ(popups.events.front().kind, PopupEvent::Kind::Message);
    EXPECT_EQ(popups.events.front().title, "Memory Error");
    EXPECT_EQ(popups.events.front().text, "Insufficient Memory, Exiting");
}

namespace {

// A death test sees only what the dying process wrote: each pop-up is told
// on stderr, where the expected pattern is matched.
void reportPopupsOnStderr() {
    setPopupResponder([](const PopupEvent &e) {
        std::fprintf(stderr, "popup[%s|%s]\n", e.title.c_str(), e.text.c_str());
        return PopupAnswer{};
    });
}

} // namespace

TEST(OutOfMemoryPopupDeathTest, PopupComesBeforeExitWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportPopupsOnStderr();
            installOutOfMemoryPopup();
            devicelib_test_seam::failNextAllocation();
            int length = 0;
            (void)cmd_ddsReset(&length);
        },
        testing::ExitedWithCode(1), "popup\\[Memory Error\\|Insufficient Memory, Exiting\\]");
}

namespace {

int allocateWithNoMemoryLeft(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) {
        devicelib_test_seam::failNextAllocation();
        int length = 0;
        (void)cmd_ddsReset(&length);
    }
    return 0;
}

} // namespace

// The exhausted-memory exit from inside a callback, with the panel shown and
// the event loop running: the run-time's objects are left to the end of the
// process, and it ends with status 1 after the pop-up.
TEST(OutOfMemoryPopupDeathTest, ExitFromACallbackInTheEventLoopEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportPopupsOnStderr();
            installOutOfMemoryPopup();
            RegisterCtrlCallback("RAM_LOAD_CALLBACK", allocateWithNoMemoryLeft);
            const int panel =
                LoadPanel(0, paneltest::sourcePanelPath().toLocal8Bit().constData(), 1);
            DisplayPanel(panel);
            auto *button =
                qobject_cast<QPushButton *>(panelCallbackSource(panel, "RAM_LOAD_CALLBACK"));
            QTimer::singleShot(0, button, &QPushButton::click);
            RunUserInterface();
            std::fprintf(stderr, "the loop ended\n");
        },
        testing::ExitedWithCode(1), "popup\\[Memory Error\\|Insufficient Memory, Exiting\\]");
}
