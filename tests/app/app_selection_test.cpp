// The selection display: choosing a laser or slot shows that stored slot,
// values exact and its mode lit; the three mode buttons as one radio group.
#include "app/callbacks.h"
#include "app/panel.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

using ProgramSelection = ProgramPanel;

struct Lit {
    int constFreq;
    int ddsScan;
    int dacScan;
    bool operator==(const Lit &) const = default;
};

void PrintTo(const Lit &l, std::ostream *os) {
    *os << "const " << l.constFreq << ", dds " << l.ddsScan << ", dac " << l.dacScan;
}

Lit litButtons() {
    const PanelView v = viewPanel(panelHandle);
    return {v.constFreq, v.ddsScan, v.dacScan};
}

void lightAllModes() {
    for (int button : {PANEL_CONST_FREQ, PANEL_DDS_SCAN, PANEL_DAC_SCAN})
        ASSERT_EQ(SetCtrlVal(panelHandle, button, 1), 0);
}

// [2][3] and [3][2] differ, so a laser and slot taken the wrong way round show.
TEST_F(ProgramSelection, ChosenSlotShowsItsStoredValuesExactly) {
    LaserScans[2][3] = {3000.123456789, -2999.987654321, 123.456789012, MODE_DDS_SCAN, {}};
    LaserScans[3][2] = {-0.000000001, 99999.999999999, 0.0005, MODE_DAC_SCAN, {}};

    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONFIG_NUM, 3), 0);
    chooseLaser(panelHandle, 2);
    PanelView v = viewPanel(panelHandle);
    EXPECT_EQ(v.freq, 3000.123456789);
    EXPECT_EQ(v.endFreq, -2999.987654321);
    EXPECT_EQ(v.scanTime, 123.456789012);
    EXPECT_EQ(v.scanMode, MODE_DDS_SCAN);

    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 3), 0);
    chooseSlot(panelHandle, 2);
    v = viewPanel(panelHandle);
    EXPECT_EQ(v.freq, -0.000000001);
    EXPECT_EQ(v.endFreq, 99999.999999999);
    EXPECT_EQ(v.scanTime, 0.0005);
    EXPECT_EQ(v.scanMode, MODE_DAC_SCAN);
}

TEST_F(ProgramSelection, StoredModeLightsItsButtonAlone) {
    struct Row {
        int stored;
        Lit lit;
    };
    const Row rows[] = {{MODE_CONST_FREQ, {1, 0, 0}},
                        {MODE_DDS_SCAN, {0, 1, 0}},
                        {MODE_DAC_SCAN, {0, 0, 1}},
                        {7, {0, 0, 0}},
                        {-1, {0, 0, 0}}};
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 1), 0);
    int slot = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "stored mode " << row.stored);
        LaserScans[1][slot].mode = row.stored;
        lightAllModes();
        scanMode = 99;
        chooseSlot(panelHandle, slot);
        EXPECT_EQ(litButtons(), row.lit);
        EXPECT_EQ(scanMode, row.stored);
        ++slot;
    }

    // Through the laser list too.
    LaserScans[0][4].mode = MODE_DAC_SCAN;
    lightAllModes();
    chooseLaser(panelHandle, 0);
    EXPECT_EQ(litButtons(), (Lit{0, 0, 1}));
    EXPECT_EQ(scanMode, MODE_DAC_SCAN);
}

TEST_F(ProgramSelection, ModeButtonsActAsOneRadioGroup) {
    struct Press {
        int button;
        int mode;
        Lit lit;
    };
    const Press dds{PANEL_DDS_SCAN, MODE_DDS_SCAN, {0, 1, 0}};
    const Press dac{PANEL_DAC_SCAN, MODE_DAC_SCAN, {0, 0, 1}};
    const Press cnst{PANEL_CONST_FREQ, MODE_CONST_FREQ, {1, 0, 0}};
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONST_FREQ, 1), 0); // as start-up leaves it
    // Each lit button is pressed again right after: it stays lit.
    for (const Press &p : {cnst, dds, dds, dac, dac, cnst, dac, dds, cnst, cnst}) {
        SCOPED_TRACE(testing::Message() << "button " << p.button);
        pressMode(panelHandle, p.button);
        EXPECT_EQ(litButtons(), p.lit);
        EXPECT_EQ(scanMode, p.mode);
    }
}

} // namespace
