// The shipped panel file: every numbered control the program uses, with the
// kind, number and callback that the program relies on.
#include "app/panel.h"
#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/panel_access.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

using paneltest::RealPanel;

namespace {

// Compares the shipped panel with tables of what the program relies on. Numbered controls are
// fetched with panelControl() and checked for widget class, callback name and caption; command
// buttons and menu entries are found by their callback name instead. The remaining tests look at
// value ranges, units, group titles, the timer and the window size. A control whose number, class,
// callback or caption changes needs its table row changed with it.
enum class Kind { Ring, IntField, DoubleField, Lamp, OnOff, Command };

// A null widget is of no kind, since qobject_cast passes null through and each case tests for it.
bool isKind(QWidget *w, Kind kind) {
    switch (kind) {
    case Kind::Ring:
        return qobject_cast<QComboBox *>(w) != nullptr;
    case Kind::IntField:
        return qobject_cast<QSpinBox *>(w) != nullptr;
    case Kind::DoubleField:
        // A plain QDoubleSpinBox fails here: it rounds to its decimals, while the program's values
        // must survive the shorter display.
        return qobject_cast<ExactDoubleSpinBox *>(w) != nullptr;
    case Kind::Lamp:
        return qobject_cast<LampWidget *>(w) != nullptr;
    case Kind::OnOff:
    case Kind::Command: {
        auto *b = qobject_cast<QPushButton *>(w);
        // Both kinds are push buttons and differ only in being checkable, so a command button that
        // became a toggle fails as well.
        return b != nullptr && b->isCheckable() == (kind == Kind::OnOff);
    }
    }
    // Reached only by a value outside the enum. With no default label above, a compiler can warn
    // when a new Kind has no case.
    return false;
}

// Texts that do not apply are "" and never null, because the test reads their first character.
struct Expected {
    int number;
    Kind kind;
    const char *callback; // "" when the control has none
    const char *text;     // button text, "" for others
};

// Has no Command rows: those buttons are looked up by callback name in the test for command
// buttons and menu items.
const Expected kNumbered[] = {
    {PANEL_LASER, Kind::Ring, "LASERSELECT_CALLBACK", ""},
    {PANEL_END_FREQ, Kind::DoubleField, "", ""},
    {PANEL_FREQ, Kind::DoubleField, "", ""},
    {PANEL_CONFIG_NUM, Kind::IntField, "CONFIG_NUM_CALLBACK", ""},
    {PANEL_SCAN_TIME, Kind::DoubleField, "", ""},
    {PANEL_RUN_LED, Kind::Lamp, "", ""},
    {PANEL_READY_LED, Kind::Lamp, "", ""},
    {PANEL_CONST_FREQ, Kind::OnOff, "ConstFreqCallback", "Constant Frequency"},
    {PANEL_DAC_SCAN, Kind::OnOff, "DACScanCallback", "DAC Scan"},
    {PANEL_DDS_SCAN, Kind::OnOff, "DDSScanCallback", "DDS Scan"},
};

} // namespace

TEST_F(RealPanel, NumberedControlsHaveTheirKindNumberAndCallback) {
    for (const Expected &e : kNumbered) {
        SCOPED_TRACE(e.number);
        QWidget *w = panelControl(panel, e.number);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(isKind(w, e.kind));
        // A control without the property gives an empty string, which equals "", so rows without a
        // callback also catch one that was added by mistake.
        EXPECT_EQ(w->property("callback").toString(), QString(e.callback));
        if (*e.text != '\0') {
            EXPECT_EQ(qobject_cast<QPushButton *>(w)->text(), QString(e.text));
        }
    }
}

TEST_F(RealPanel, CommandButtonsAndMenuItemsAreBoundByName) {
    const std::pair<const char *, const char *> buttons[] = {{"RAM_LOAD_CALLBACK", "RAM Load"},
                                                             {"FLASH_LOAD_CALLBACK", "Flash Save"},
                                                             {"FLASH_TEST_CALLBACK", "Flash Run"},
                                                             {"RESET_CALLBACK", "DDS Reset"},
                                                             {"EXIT_CALLBACK", "Exit"}};
    for (const auto &[callback, text] : buttons) {
        auto *b = qobject_cast<QPushButton *>(panelCallbackSource(panel, callback));
        ASSERT_NE(b, nullptr) << callback;
        EXPECT_EQ(b->text(), QString(text));
        EXPECT_FALSE(b->isCheckable());
    }
    const std::pair<const char *, const char *> items[] = {{"LSET_LOAD_CALLBACK", "Load..."},
                                                           {"LSET_SAVE_CALLBACK", "Save..."},
                                                           {"LSET_EDIT_CALLBACK", "Edit..."}};
    auto *window = qobject_cast<QMainWindow *>(panelWidget(panel));
    ASSERT_NE(window, nullptr);
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.front()->text(), "Laser Settings");
    const QList<QAction *> entries = menus.front()->menu()->actions();
    // Asserted before the loop, which indexes the three entries directly.
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Ties the position in the menu to the callback: the entry at index 1 must be the very
        // action that LSET_SAVE_CALLBACK is bound to.
        EXPECT_EQ(entries[i], panelMenuItem(panel, items[i].first));
        EXPECT_EQ(entries[i]->text(), QString(items[i].second));
    }
}

TEST_F(RealPanel, RingHoldsFourLasersValuedZeroToThree) {
    auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER));
    ASSERT_EQ(ring->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ring->itemText(i), QString("Laser %1").arg(i));
        // The value is the item's data and not its position. Both agree here, so "Laser 2" sits at
        // index 2 and carries 2.
        EXPECT_EQ(ring->itemData(i).toInt(), i);
    }
    auto *slot = qobject_cast<QSpinBox *>(panelControl(panel, PANEL_CONFIG_NUM));
    EXPECT_EQ(slot->minimum(), 0);
    EXPECT_EQ(slot->maximum(), 4);
}

TEST_F(RealPanel, FieldsShowUnitsAndLeaveRangeChecksToTheEncoders) {
    for (int number : {PANEL_FREQ, PANEL_END_FREQ}) {
        auto *f = qobject_cast<ExactDoubleSpinBox *>(panelControl(panel, number));
        EXPECT_EQ(f->suffix(), " MHz");
        EXPECT_EQ(f->displayDecimals(), 6);
        // A spin box holds its value within its own limits, so narrow ones would alter a number
        // before the program sees it. Wider limits than these pass too.
        EXPECT_LE(f->minimum(), -100000.0);
        EXPECT_GE(f->maximum(), 100000.0);
        // With tracking off, a half-typed number does not count as a new value; it is taken on
        // Enter, on a step or when the field loses focus.
        EXPECT_FALSE(f->keyboardTracking());
    }
    auto *scan = qobject_cast<ExactDoubleSpinBox *>(panelControl(panel, PANEL_SCAN_TIME));
    EXPECT_EQ(scan->suffix(), " ms");
    EXPECT_EQ(scan->displayDecimals(), 3);
    EXPECT_LE(scan->minimum(), 0.0);
    EXPECT_GE(scan->maximum(), 1e9);
}

TEST_F(RealPanel, TitleGroupsLampLabelsAndTimer) {
    QWidget *root = panelWidget(panel);
    EXPECT_TRUE(root->windowTitle().startsWith("Orvendel"));
    QStringList titles;
    // Collected without regard to order, so groups may move or be added, but none of the five may
    // go.
    for (auto *g : root->findChildren<QGroupBox *>())
        titles << g->title();
    for (const char *t : {"Laser", "Frequency", "Mode", "Controller", "Status"})
        EXPECT_TRUE(titles.contains(t)) << t;
    QStringList labels;
    for (auto *l : root->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Ready"));
    EXPECT_TRUE(labels.contains("Run"));

    // Looks at direct children only, so a timer inside some nested widget is not counted.
    const QList<QTimer *> timers = root->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.front()->interval(), 500);
    EXPECT_FALSE(timers.front()->isActive()) << "the timer starts with DisplayPanel";
    DisplayPanel(panel);
    EXPECT_TRUE(timers.front()->isActive());
    // Even on a displayed panel, the control that stands for the timer stays hidden. isHidden()
    // tells that it was hidden itself, whereas isVisible() would also depend on its parents.
    EXPECT_TRUE(qobject_cast<QWidget *>(panelCallbackSource(panel, "TIMER_CALLBACK"))->isHidden());
}

TEST_F(RealPanel, FitsA1024By768Screen) {
    QWidget *root = panelWidget(panel);
    // Takes the larger of the two hints in each direction, as the window needs both. The height
    // limit of 700 leaves 68 of the screen's 768 pixels free.
    const QSize hint = root->sizeHint().expandedTo(root->minimumSizeHint());
    EXPECT_LE(hint.width(), 1024);
    EXPECT_LE(hint.height(), 700);
    // The actual size is checked too, because a size set in the panel file can exceed what the
    // layout asks for.
    EXPECT_LE(root->width(), 1024);
    EXPECT_LE(root->height(), 700);
}
