// Operating the real widgets of the shipped panel raises commit events on the
// callbacks bound by name; the program's own changes raise none.
#include "app/panel.h"
#include "platform/panel_access.h"
#include "tests/panel/platform_panel_fixture.h"
#include "tests/support/key_press.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

using paneltest::Call;
using paneltest::calls;
using paneltest::RealPanel;

namespace {

using testsupport::pressKey;

// The operator types into the field and presses Enter.
void typeAndEnter(QAbstractSpinBox *field, const QString &text) {
    // A spin box edits through a child QLineEdit. Its text is replaced there, while the Enter key
    // goes to the spin box, which reads the text and commits.
    auto *edit = field->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // The suffix is part of the edited text and has to be put back: "-1234.5678901" goes in as
    // "-1234.5678901 MHz". It is read as a property because QAbstractSpinBox has no suffix() of
    // its own; a field without one yields an empty string.
    edit->setText(text + field->property("suffix").toString());
    pressKey(field, Qt::Key_Return);
}

void expectOneCommit(const char *name, int panel, int control) {
    // Asserted first, because front() needs an entry. A failure leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(calls().size(), 1u) << name;
    const Call &c = calls().front();
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.panel, panel);
    EXPECT_EQ(c.control, control);
    EXPECT_EQ(c.event, EVENT_COMMIT);
}

} // namespace

TEST_F(RealPanel, OperatorPressingButtonsCommits) {
    const std::pair<const char *, int> buttons[] = {{"RAM_LOAD_CALLBACK", 5},
                                                    {"FLASH_LOAD_CALLBACK", 6},
                                                    {"FLASH_TEST_CALLBACK", 8},
                                                    {"RESET_CALLBACK", 9},
                                                    {"EXIT_CALLBACK", 11}};
    for (const auto &[name, number] : buttons) {
        // Calls pile up from button to button, so without this the second click would fail the
        // check for a single commit.
        calls().clear();
        qobject_cast<QPushButton *>(panelCallbackSource(panel, name))->click();
        expectOneCommit(name, panel, number);
    }
}

TEST_F(RealPanel, OnOffButtonCommitsAfterItToggled) {
    const std::pair<const char *, int> modes[] = {{"ConstFreqCallback", PANEL_CONST_FREQ},
                                                  {"DDSScanCallback", PANEL_DDS_SCAN},
                                                  {"DACScanCallback", PANEL_DAC_SCAN}};
    for (const auto &[name, number] : modes) {
        auto *b = qobject_cast<QPushButton *>(panelControl(panel, number));
        // The button starts off, so the first click must report 1 and the second 0. The reverse
        // would mean that the event came before the toggle.
        for (int expected : {1, 0}) {
            calls().clear();
            b->click();
            expectOneCommit(name, panel, number);
            EXPECT_EQ(calls().front().value, expected);
        }
    }
}

TEST_F(RealPanel, OperatorChoosingALaserCommitsWithTheNewValue) {
    auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER));
    pressKey(ring, Qt::Key_Down);
    expectOneCommit("LASERSELECT_CALLBACK", panel, PANEL_LASER);
    EXPECT_EQ(calls().front().value, 1);

    calls().clear();
    // The index stays at 1, so no change signal would come from this choice; the commit has to
    // hang on activated().
    emit ring->activated(1); // choosing the same item again also commits
    expectOneCommit("LASERSELECT_CALLBACK", panel, PANEL_LASER);
}

TEST_F(RealPanel, SlotFieldCommitsOnArrowAndOnEnter) {
    auto *slot = qobject_cast<QSpinBox *>(panelControl(panel, PANEL_CONFIG_NUM));
    pressKey(slot, Qt::Key_Up);
    expectOneCommit("CONFIG_NUM_CALLBACK", panel, PANEL_CONFIG_NUM);
    EXPECT_EQ(calls().front().value, 1);

    calls().clear();
    // Replacing the text and pressing Enter must give one commit together, so the new text alone
    // may not raise one.
    typeAndEnter(slot, "3");
    expectOneCommit("CONFIG_NUM_CALLBACK", panel, PANEL_CONFIG_NUM);
    EXPECT_EQ(calls().front().value, 3);
}

TEST_F(RealPanel, TypedFrequencyIsReadExactly) {
    auto *freq = qobject_cast<QDoubleSpinBox *>(panelControl(panel, PANEL_FREQ));
    typeAndEnter(freq, "-1234.5678901");
    double value = 0;
    ASSERT_EQ(GetCtrlVal(panel, PANEL_FREQ, &value), 0);
    // Seven decimals are typed and six are shown. The stored double must equal the typed number
    // exactly, not the one read back from the display.
    EXPECT_EQ(value, -1234.5678901);
    EXPECT_EQ(freq->text(), "-1234.567890 MHz");
}

TEST_F(RealPanel, EnterOnAnUntouchedFieldKeepsItsExactValue) {
    // With more decimals than the field shows, a field that parsed its own text on Enter would
    // turn this value into 431.123457.
    const double stored = 431.12345678912;
    ASSERT_EQ(SetCtrlVal(panel, PANEL_FREQ, stored), 0);
    auto *freq = qobject_cast<QDoubleSpinBox *>(panelControl(panel, PANEL_FREQ));
    EXPECT_EQ(freq->text(), "431.123457 MHz");
    pressKey(freq, Qt::Key_Return);
    double value = 0;
    GetCtrlVal(panel, PANEL_FREQ, &value);
    EXPECT_EQ(value, stored);
}

TEST_F(RealPanel, ProgramChangesRaiseNoEvents) {
    // Qt's change signals also fire for changes made by code, so a binding that passed them
    // straight on would leave calls in the list here.
    SetCtrlVal(panel, PANEL_LASER, 2);
    SetCtrlVal(panel, PANEL_CONFIG_NUM, 4);
    SetCtrlVal(panel, PANEL_FREQ, 12.5);
    SetCtrlVal(panel, PANEL_END_FREQ, 20);
    SetCtrlVal(panel, PANEL_SCAN_TIME, 7.25);
    for (int mode : {PANEL_CONST_FREQ, PANEL_DDS_SCAN, PANEL_DAC_SCAN}) {
        SetCtrlVal(panel, mode, 1);
        SetCtrlVal(panel, mode, 0);
    }
    SetCtrlVal(panel, PANEL_READY_LED, 1);
    ReplaceListItem(panel, PANEL_LASER, 2, "Laser C", 2);
    EXPECT_TRUE(calls().empty());
}

TEST_F(RealPanel, TimerTickAndMenuItemsReachTheirCallbacks) {
    fireTimerTick(panel);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls().front().name, "TIMER_CALLBACK");
    EXPECT_EQ(calls().front().event, EVENT_TIMER_TICK);
    EXPECT_EQ(calls().front().panel, panel);

    const std::pair<const char *, int> items[] = {
        {"LSET_LOAD_CALLBACK", 1}, {"LSET_SAVE_CALLBACK", 2}, {"LSET_EDIT_CALLBACK", 3}};
    for (const auto &[name, item] : items) {
        calls().clear();
        panelMenuItem(panel, name)->trigger();
        ASSERT_EQ(calls().size(), 1u) << name;
        EXPECT_EQ(calls().front().name, name);
        // A menu call carries the item number where a control call has the control number, so Save
        // must arrive as 2.
        EXPECT_EQ(calls().front().control, item);
        EXPECT_EQ(calls().front().menuBar, 0);
        EXPECT_EQ(calls().front().panel, panel);
    }
}

namespace {

// Ends the loop with 7, a code that neither a closed window (0) nor LoopGuard (-99) gives, so the
// result shows that this callback ran.
int quitWithSeven(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        QuitUserInterface(7);
    return 0;
}

// Outlives a single test, so the test sets it back to 0 before it loads the panel.
int ticks = 0;
int quitOnSecondTick(int, int, int event, void *, int, int) {
    // The event is tested first, so other events do not count. The count equals 2 just once, so
    // later ticks do not quit again.
    if (event == EVENT_TIMER_TICK && ++ticks == 2)
        QuitUserInterface(2);
    return 0;
}

// The panel to tick; the test sets it after reload(), since the handle is not known before.
int nestedPanel = -1;
int tickInsideCallback(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        fireTimerTick(nestedPanel); // as a timer would during a modal pop-up
    return 0;
}

// Discards the panel while one of its own buttons is still handling the click, so DiscardPanel
// runs with that button's code on the stack.
int discardOwnPanel(int panel, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) {
        DiscardPanel(panel);
        QuitUserInterface(0);
    }
    return 0;
}

// A loop that never ends would hang the test; this ends it with a code the
// test does not expect. It goes with the test, so it never ends a later loop.
class LoopGuard {
  public:
    LoopGuard() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { QuitUserInterface(-99); });
        // The countdown starts before the loop does, but a QTimer fires only while events are
        // processed, so the guard can be made just before RunUserInterface.
        timer_.start(5000);
    }

  private:
    QTimer timer_;
};

class RunLoop : public RealPanel {
  protected:
    // Replaces the fixture's panel, so that the new one is bound to the callbacks the test
    // registered before this call. A failed load leaves its negative code in panel, hence the
    // callers' assertion.
    int reload() {
        DiscardPanel(panel);
        panel = LoadPanel(0, paneltest::sourcePanelPath().toLocal8Bit().constData(), 1);
        return panel;
    }
};

} // namespace

TEST_F(RunLoop, EndsWithTheCodeGivenByACallback) {
    RegisterCtrlCallback("EXIT_CALLBACK", quitWithSeven);
    ASSERT_GE(reload(), 0);
    DisplayPanel(panel);
    auto *exitButton = qobject_cast<QPushButton *>(panelCallbackSource(panel, "EXIT_CALLBACK"));
    // Queued, so the click comes once the loop runs; a direct click would call QuitUserInterface
    // before there is a loop to end.
    QTimer::singleShot(0, exitButton, &QPushButton::click);
    const LoopGuard guard;
    EXPECT_EQ(RunUserInterface(), 7);
}

TEST_F(RunLoop, EndsWhenThePanelWindowIsClosed) {
    DisplayPanel(panel);
    QWidget *window = panelWidget(panel);
    QTimer::singleShot(0, window, [window] { window->close(); });
    const LoopGuard guard;
    EXPECT_EQ(RunUserInterface(), 0);
    // Closing the window ends the loop but leaves the handle valid, so the panel still has to be
    // discarded.
    EXPECT_GE(DiscardPanel(panel), 0);
    panel = -1;
}

TEST_F(RunLoop, DisplayedPanelTicksOnItsOwn) {
    ticks = 0;
    RegisterCtrlCallback("TIMER_CALLBACK", quitOnSecondTick);
    ASSERT_GE(reload(), 0);
    auto *timer = panelWidget(panel)->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    // Shortened from the panel file's 500 ms so that two ticks come at once, and set before
    // DisplayPanel, which starts the timer.
    timer->setInterval(5);
    DisplayPanel(panel);
    const LoopGuard guard;
    EXPECT_EQ(RunUserInterface(), 2);
}

TEST_F(RunLoop, CallbacksNeverNest) {
    RegisterCtrlCallback("RESET_CALLBACK", tickInsideCallback);
    ASSERT_GE(reload(), 0);
    nestedPanel = panel;
    qobject_cast<QPushButton *>(panelCallbackSource(panel, "RESET_CALLBACK"))->click();
    EXPECT_TRUE(calls().empty()) << "the tick came while another callback ran";
    fireTimerTick(panel);
    // One call and not two: the nested tick was dropped, not kept for later.
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(RunLoop, APanelDiscardedByItsOwnCallbackGoesSafely) {
    RegisterCtrlCallback("EXIT_CALLBACK", discardOwnPanel);
    ASSERT_GE(reload(), 0);
    DisplayPanel(panel);
    auto *exitButton = qobject_cast<QPushButton *>(panelCallbackSource(panel, "EXIT_CALLBACK"));
    QTimer::singleShot(0, exitButton, &QPushButton::click);
    const LoopGuard guard;
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(panelWidget(panel), nullptr);
    // The handle is no longer valid after the callback's own discard, so a second one must report
    // it as bad.
    EXPECT_EQ(DiscardPanel(panel), UIE_BAD_HANDLE);
    panel = -1;
}
