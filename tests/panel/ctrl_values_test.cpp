// Values, the lamp colour attribute and list items of the shipped panel's
// controls, as the program reads and writes them.
#include "app/panel.h"
#include "platform/lamp_widget.h"
#include "platform/panel_access.h"
#include "tests/panel/platform_panel_fixture.h"
#include "tests/support/key_press.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstring>
#include <limits>

using paneltest::RealPanel;

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(RealPanel, IntValuesRoundTripOnEveryKind) {
    struct Case {
        int control;
        int set;
        int expected;
    };
    // Expected values differ from the set ones where a control has limits: the slot number is held
    // within 0 to 4, so 9 becomes 4 and -2 becomes 0, and a lamp turns 5 into 1. The frequency
    // keeps -250.
    const Case cases[] = {
        {PANEL_LASER, 3, 3},       {PANEL_LASER, 0, 0},       {PANEL_CONFIG_NUM, 4, 4},
        {PANEL_CONFIG_NUM, 9, 4},  {PANEL_CONFIG_NUM, -2, 0}, {PANEL_FREQ, -250, -250},
        {PANEL_SCAN_TIME, 40, 40}, {PANEL_READY_LED, 1, 1},   {PANEL_READY_LED, 0, 0},
        {PANEL_RUN_LED, 5, 1},     {PANEL_DDS_SCAN, 1, 1},    {PANEL_DDS_SCAN, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " set " << c.set);
        ASSERT_EQ(SetCtrlVal(panel, c.control, c.set), 0);
        // No case expects -77, so a read that reports success without storing anything is caught.
        int value = -77;
        ASSERT_EQ(GetCtrlVal(panel, c.control, &value), 0);
        EXPECT_EQ(value, c.expected);
        // The same control must also answer when read as a double, whatever its native type is.
        double asDouble = -77;
        ASSERT_EQ(GetCtrlVal(panel, c.control, &asDouble), 0);
        EXPECT_EQ(asDouble, c.expected);
    }
}

TEST_F(RealPanel, DoubleValuesRoundTripBitForBit) {
    // These need more digits than the field shows. 0.1 + 0.2 is not the double nearest to 0.3, and
    // 1e-9 would read 0.000000 with six decimals, so a value rebuilt from the shown text would
    // fail.
    const double values[] = {0.1 + 0.2, 431.12345678912, -99999.999999999, 1e-9, 3.0};
    for (int control : {PANEL_FREQ, PANEL_END_FREQ}) {
        for (double v : values) {
            ASSERT_EQ(SetCtrlVal(panel, control, v), 0);
            double back = 1;
            ASSERT_EQ(GetCtrlVal(panel, control, &back), 0);
            EXPECT_TRUE(sameBits(back, v)) << control << ": " << v << " came back as " << back;
        }
    }
    ASSERT_EQ(SetCtrlVal(panel, PANEL_SCAN_TIME, 12.3456789), 0);
    double ms = 0;
    GetCtrlVal(panel, PANEL_SCAN_TIME, &ms);
    // The field shows three decimals, 12.346 in this case, yet the full value comes back.
    EXPECT_EQ(ms, 12.3456789);
}

TEST_F(RealPanel, DoublesBecomeIntsByTruncationTowardZero) {
    struct Case {
        int control;
        double set;
        int expected;
    };
    // Truncation gives 2.99 as 2 and -0.9 as 0. The lamp follows another rule: anything but zero
    // lights it, so 0.5 gives 1 where truncation would give 0.
    const Case cases[] = {{PANEL_CONFIG_NUM, 2.99, 2}, {PANEL_CONFIG_NUM, -0.9, 0},
                          {PANEL_LASER, 3.7, 3},       {PANEL_READY_LED, 0.5, 1},
                          {PANEL_READY_LED, 0.0, 0},   {PANEL_CONST_FREQ, 1.0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " set " << c.set);
        ASSERT_EQ(SetCtrlVal(panel, c.control, c.set), 0);
        int value = -77;
        GetCtrlVal(panel, c.control, &value);
        EXPECT_EQ(value, c.expected);
    }
    SetCtrlVal(panel, PANEL_FREQ, -2.7);
    int whole = 0;
    ASSERT_EQ(GetCtrlVal(panel, PANEL_FREQ, &whole), 0);
    // Rounding down or to the nearest would both give -3; only cutting toward zero gives -2.
    EXPECT_EQ(whole, -2);
}

// What the program puts in a double field is shown and read back as it is,
// outside the field's limits or not a number: nothing is clipped or left
// from before. The slot number keeps within its limits.
TEST_F(RealPanel, DoubleFieldsShowEveryValueTheProgramGivesThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int control;
        double set;
        const char *text;
        int wholeRc; // GetCtrlVal as an int
    };
    // An int read succeeds for 2e9, which still fits in 32 bits, and also for -inf. NaN has no int
    // to stand for it, so that read alone fails, while the double read still works.
    const Case cases[] = {
        {PANEL_SCAN_TIME, 2e9, "2000000000.000 ms", 0},
        {PANEL_SCAN_TIME, -5.0, "-5.000 ms", 0},
        {PANEL_FREQ, 250000.0, "250000.000000 MHz", 0},
        {PANEL_END_FREQ, -100000.5, "-100000.500000 MHz", 0},
        {PANEL_FREQ, -inf, "-inf MHz", 0},
        {PANEL_END_FREQ, nan, "nan MHz", UIE_BAD_VALUE},
        {PANEL_FREQ, 17.5, "17.500000 MHz", 0}, // back within the limits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " set " << c.set);
        ASSERT_EQ(SetCtrlVal(panel, c.control, c.set), 0);
        double back = 1;
        ASSERT_EQ(GetCtrlVal(panel, c.control, &back), 0);
        // An ordinary comparison would fail for the NaN case even when the value is right.
        EXPECT_TRUE(sameBits(back, c.set)) << "came back as " << back;
        auto *field = qobject_cast<QDoubleSpinBox *>(panelControl(panel, c.control));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text().toStdString(), c.text);
        int whole = 0;
        EXPECT_EQ(GetCtrlVal(panel, c.control, &whole), c.wholeRc);
    }

    SetCtrlVal(panel, PANEL_CONFIG_NUM, 3);
    // The slot number has no way to hold a NaN, so the call is refused and the earlier 3 stays.
    EXPECT_EQ(SetCtrlVal(panel, PANEL_CONFIG_NUM, nan), UIE_BAD_VALUE);
    int slot = 0;
    GetCtrlVal(panel, PANEL_CONFIG_NUM, &slot);
    EXPECT_EQ(slot, 3);
}

// The limits still bound the operator: a step from a value shown outside
// them lands within, and typing replaces it.
TEST_F(RealPanel, OperatorChangesLetGoOfAValueOutsideTheLimits) {
    auto *freq = qobject_cast<QDoubleSpinBox *>(panelControl(panel, PANEL_FREQ));
    ASSERT_NE(freq, nullptr);
    ASSERT_EQ(SetCtrlVal(panel, PANEL_FREQ, 250000.0), 0);
    // Starting from 250000, one step up lands on the upper limit of 100000 and not on 250001.
    freq->stepBy(1);
    double value = 0;
    GetCtrlVal(panel, PANEL_FREQ, &value);
    EXPECT_EQ(value, 100000.0);
    EXPECT_EQ(freq->text(), "100000.000000 MHz");

    ASSERT_EQ(SetCtrlVal(panel, PANEL_FREQ, std::numeric_limits<double>::quiet_NaN()), 0);
    // The spin box keeps its text in a child line edit, and the typed keys have to go there.
    auto *edit = freq->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // Typing then replaces the whole text, including the "nan" and the unit.
    edit->selectAll();
    testsupport::typeText(edit, QStringLiteral("1234.5"));
    // Return makes the field take the typed text as its value before it is read back.
    testsupport::pressKey(freq, Qt::Key_Return);
    GetCtrlVal(panel, PANEL_FREQ, &value);
    EXPECT_EQ(value, 1234.5);
}

TEST_F(RealPanel, RingSelectsByItemValueNotByPosition) {
    // Gives the item at position 2 the value 9, so that position and value no longer agree.
    ASSERT_EQ(ReplaceListItem(panel, PANEL_LASER, 2, "Ti:Sa 780", 9), 0);
    auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER));
    EXPECT_EQ(ring->itemText(2), "Ti:Sa 780");
    ASSERT_EQ(SetCtrlVal(panel, PANEL_LASER, 9), 0);
    EXPECT_EQ(ring->currentIndex(), 2);
    int value = 0;
    GetCtrlVal(panel, PANEL_LASER, &value);
    EXPECT_EQ(value, 9);
    // No item carries 2 any more: refused, and the choice stays.
    EXPECT_EQ(SetCtrlVal(panel, PANEL_LASER, 2), UIE_BAD_VALUE);
    EXPECT_EQ(ring->currentIndex(), 2);
    EXPECT_EQ(ring->count(), 4);
}

TEST_F(RealPanel, ReplaceListItemOnlyReplaces) {
    // The ring has four items at positions 0 to 3, so 4 is the first one past the end; it must be
    // refused and not appended.
    EXPECT_EQ(ReplaceListItem(panel, PANEL_LASER, 4, "Laser 4", 4), UIE_BAD_INDEX);
    EXPECT_EQ(ReplaceListItem(panel, PANEL_LASER, -1, "x", 0), UIE_BAD_INDEX);
    // A numeric control has no list, and the refusal names its kind instead of the index.
    EXPECT_EQ(ReplaceListItem(panel, PANEL_CONFIG_NUM, 0, "x", 0), UIE_BAD_KIND);
    auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER));
    EXPECT_EQ(ring->count(), 4);
}

TEST_F(RealPanel, LampLitColourIsAnAttribute) {
    auto *lamp = qobject_cast<LampWidget *>(panelControl(panel, PANEL_READY_LED));
    for (int colour : {VAL_RED, VAL_GREEN, 0x123456}) {
        ASSERT_EQ(SetCtrlAttribute(panel, PANEL_READY_LED, ATTR_ON_COLOR, colour), 0);
        int back = 0;
        ASSERT_EQ(GetCtrlAttribute(panel, PANEL_READY_LED, ATTR_ON_COLOR, &back), 0);
        EXPECT_EQ(back, colour);
        SetCtrlVal(panel, PANEL_READY_LED, 1);
        // QColor::rgb() carries the alpha in its top byte, so an opaque 0x123456 reads 0xFF123456.
        // The mask removes that byte before the comparison.
        EXPECT_EQ(static_cast<int>(lamp->shownColor().rgb() & 0xFFFFFF), colour);
        SetCtrlVal(panel, PANEL_READY_LED, 0);
        // value() is the brightness in HSV, the largest of the three channels; for 0x123456 that
        // is 0x56, or 86, and the unlit lamp must stay below it.
        EXPECT_LT(lamp->shownColor().value(), QColor::fromRgb(colour).value())
            << "an unlit lamp is darker than its lit colour";
    }
}

// Each kind of mistake has its own code, so a caller can tell a wrong panel from a wrong control,
// a control without a value or an attribute that does not apply.
TEST_F(RealPanel, WrongHandlesControlsAndKindsAreRefused) {
    int i = 0;
    double d = 0;
    EXPECT_EQ(GetCtrlVal(panel + 100, PANEL_LASER, &i), UIE_BAD_HANDLE);
    EXPECT_EQ(SetCtrlVal(panel + 100, PANEL_LASER, 1), UIE_BAD_HANDLE);
    EXPECT_EQ(DisplayPanel(panel + 100), UIE_BAD_HANDLE);
    EXPECT_EQ(GetCtrlVal(panel, 99, &d), UIE_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(panel, 99, 1.0), UIE_BAD_CONTROL);
    // A command button holds no value; only lamps have the lit colour.
    EXPECT_EQ(GetCtrlVal(panel, 5, &i), UIE_BAD_KIND);
    EXPECT_EQ(SetCtrlVal(panel, 5, 1), UIE_BAD_KIND);
    EXPECT_EQ(SetCtrlAttribute(panel, PANEL_LASER, ATTR_ON_COLOR, VAL_RED), UIE_BAD_ATTRIBUTE);
    // The control is a lamp this time, so the refusal comes from the attribute number and not from
    // the kind of control.
    EXPECT_EQ(SetCtrlAttribute(panel, PANEL_RUN_LED, 921, VAL_RED), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(GetCtrlAttribute(panel, PANEL_RUN_LED, 921, &i), UIE_BAD_ATTRIBUTE);
}
