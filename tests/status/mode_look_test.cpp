// The selected mode button stands out, and the fields that constant
// frequency does not use are greyed but keep their values.
#include "app/panel.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QImage>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The colour at the middle of the button as it is drawn.
QColor middleColour(int modeButton) {
    QWidget *button = panelControl(panelHandle, modeButton);
    // grab() renders the widget into a pixmap, so the colour it is drawn in can be read with no
    // screen.
    const QImage image = button->grab().toImage();
    // A 60 by 30 image gives the pixel at (30, 16).
    return image.pixelColor(image.width() / 2, image.height() / 2 + 1);
}

TEST_F(ProgramPanel, TheSelectedModeButtonStandsOutPlainly) {
    panelWidget(panelHandle)->resize(900, 700);
    pressMode(panelHandle, PANEL_DDS_SCAN);
    const QColor selected = middleColour(PANEL_DDS_SCAN);
    const QColor other = middleColour(PANEL_CONST_FREQ);
    EXPECT_TRUE(
        qobject_cast<QAbstractButton *>(panelControl(panelHandle, PANEL_DDS_SCAN))->isChecked());
    // Far apart in lightness, not a faint shade of the same grey.
    EXPECT_GT(std::abs(selected.lightness() - other.lightness()), 80)
        << selected.name().toStdString() << " against " << other.name().toStdString();
}

TEST_F(ProgramPanel, ConstantFrequencyGreysEndFrequencyAndScanTimeKeepingTheirValues) {
    // Set once, before the mode changes, so the checks at the end of each round catch a mode press
    // that clears or rewrites them.
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_END_FREQ, 3100.5), 0);
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_SCAN_TIME, 12.25), 0);
    struct Case {
        int button;
        bool greyed;
    };
    // Constant frequency comes round twice, with a scan mode after each, so the greying is checked
    // both coming and going.
    for (const Case c : {Case{PANEL_CONST_FREQ, true}, Case{PANEL_DDS_SCAN, false},
                         Case{PANEL_CONST_FREQ, true}, Case{PANEL_DAC_SCAN, false}}) {
        SCOPED_TRACE(c.button);
        pressMode(panelHandle, c.button);
        for (int control : {PANEL_END_FREQ, PANEL_SCAN_TIME}) {
            auto *field = qobject_cast<QAbstractSpinBox *>(panelControl(panelHandle, control));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->isReadOnly(), c.greyed);
            EXPECT_EQ(field->property("greyed").toBool(), c.greyed);
            EXPECT_TRUE(field->isEnabled()); // readable, never disabled
            const QColor panelText = panelWidget(panelHandle)->palette().color(QPalette::Text);
            // The text colour must differ from the panel's own exactly when the field is greyed,
            // so the comparison's result is matched against c.greyed.
            EXPECT_EQ(field->palette().color(QPalette::Text) != panelText, c.greyed);
        }
        double endFreq = 0;
        double scanTime = 0;
        GetCtrlVal(panelHandle, PANEL_END_FREQ, &endFreq);
        GetCtrlVal(panelHandle, PANEL_SCAN_TIME, &scanTime);
        // Exact equality works here, since 3100.5 and 12.25 both have exact binary forms.
        EXPECT_EQ(endFreq, 3100.5);
        EXPECT_EQ(scanTime, 12.25);
    }
}

TEST_F(ProgramPanel, AStoredSlotShowsItsModesFieldsGreyedOrNot) {
    // Both slots hold the same numbers and differ only in mode, so a change in the read-only state
    // comes from the mode.
    LaserScans[0][1] = ScanSlot{1000.0, 1100.0, 5.0, MODE_CONST_FREQ, {}};
    LaserScans[0][2] = ScanSlot{1000.0, 1100.0, 5.0, MODE_DDS_SCAN, {}};
    auto *endFreq = qobject_cast<QAbstractSpinBox *>(panelControl(panelHandle, PANEL_END_FREQ));
    chooseSlot(panelHandle, 1);
    EXPECT_TRUE(endFreq->isReadOnly());
    chooseSlot(panelHandle, 2);
    EXPECT_FALSE(endFreq->isReadOnly());
}

} // namespace
