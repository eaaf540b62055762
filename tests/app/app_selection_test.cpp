// The selection display: choosing a laser or slot shows that stored slot,
// values exact and its mode lit; the three mode buttons as one radio group.
#include "app/callbacks.h"
#include "app/panel.h"
#include "app/preview.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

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

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string previewText() {
    QWidget *root = panelWidget(panelHandle);
    auto *text = root == nullptr ? nullptr : root->findChild<QTextEdit *>(kPreviewTextName);
    return text == nullptr ? std::string("(no preview)") : text->toPlainText().toStdString();
}

std::string shownText(int control) {
    auto *field = qobject_cast<QAbstractSpinBox *>(panelControl(panelHandle, control));
    return field == nullptr ? std::string("(no field)") : field->text().toStdString();
}

// A laser whose controller is the simulator at `port`; DDS clock 1000 MHz.
LaserProperty simulatedLaser(int port) {
    LaserProperty laser{};
    std::strcpy(laser.name, "Probe");
    std::strcpy(laser.host, "127.0.0.1");
    laser.port = port;
    laser.ddsClock = 1000.0;
    return laser;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

// A stored value outside a field's limits, or not a number, is shown as it
// is: never clipped, never the previous slot's value left in place.
TEST_F(ProgramSelection, StoredValuesOutsideTheFieldsLimitsAreShownAsTheyAre) {
    struct Row {
        const char *name;
        ScanSlot stored;
        const char *freqText;
        const char *endText;
        const char *timeText;
    };
    const Row rows[] = {
        {"lock frequency 250000 MHz",
         {250000.0, 3500.0, 100.0, MODE_CONST_FREQ, {}},
         "250000.000000 MHz",
         "3500.000000 MHz",
         "100.000 ms"},
        {"scan time -5 ms",
         {3000.0, -250000.0, -5.0, MODE_DDS_SCAN, {}},
         "3000.000000 MHz",
         "-250000.000000 MHz",
         "-5.000 ms"},
        {"not a number", {kNaN, kNaN, kNaN, MODE_CONST_FREQ, {}}, "nan MHz", "nan MHz", "nan ms"},
    };
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 2), 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An ordinary slot first, whose values must not survive the choice.
        LaserScans[2][1] = {1234.5, 2345.5, 10.0, MODE_CONST_FREQ, {}};
        LaserScans[2][2] = row.stored;
        chooseSlot(panelHandle, 1);
        chooseSlot(panelHandle, 2);
        const PanelView v = viewPanel(panelHandle);
        EXPECT_TRUE(sameBits(v.freq, row.stored.lockFreq)) << v.freq;
        EXPECT_TRUE(sameBits(v.endFreq, row.stored.endFreq)) << v.endFreq;
        EXPECT_TRUE(sameBits(v.scanTime, row.stored.scanTime)) << v.scanTime;
        EXPECT_EQ(shownText(PANEL_FREQ), row.freqText);
        EXPECT_EQ(shownText(PANEL_END_FREQ), row.endText);
        EXPECT_EQ(shownText(PANEL_SCAN_TIME), row.timeText);
        EXPECT_EQ(v.scanMode, row.stored.mode);
    }
}

// The preview under the values follows what the fields show: a stored lock
// frequency that is not a number is refused there too, and no plan of the
// slot shown before remains.
TEST_F(ProgramSelection, PreviewOfAShownValueIsThePreviewOfThatValue) {
    const testsupport::RefusingLoopbackPort refusing;
    LaserProperties[2] = simulatedLaser(refusing.port());
    controllerState = STATE_READY; // a laser file loaded
    attachPreview();
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 2), 0);
    LaserScans[2][1] = {1234.5, 2345.5, 10.0, MODE_CONST_FREQ, {}};
    LaserScans[2][2] = {kNaN, 2345.5, 10.0, MODE_CONST_FREQ, {}};
    chooseSlot(panelHandle, 1);
    ASSERT_NE(previewText().find("Locks to 1234.49"), std::string::npos) << previewText();
    ASSERT_EQ(previewText().find("Lock frequency: "), std::string::npos) << previewText();
    chooseSlot(panelHandle, 2);
    EXPECT_NE(previewText().find("Lock frequency: FREQ Set to low or high ERROR"),
              std::string::npos)
        << previewText();
}

// The RAM load refuses what it is shown as it refuses any bad value: the
// encoder's message, and nothing sent.
TEST_F(ProgramSelection, RamLoadRefusesAShownValueWithTheEncodersMessage) {
    struct Row {
        const char *name;
        ScanSlot stored;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"lock frequency 250000 MHz",
         {250000.0, 0.0, 0.0, MODE_CONST_FREQ, {}},
         {"FREQ Set to low or high ERROR\n", "Unnaceptable Frequency or Profile Setting\n"}},
        {"lock frequency not a number",
         {kNaN, 0.0, 0.0, MODE_CONST_FREQ, {}},
         {"FREQ Set to low or high ERROR\n", "Unnaceptable Frequency or Profile Setting\n"}},
        {"scan time -5 ms", {3000.0, 3100.0, -5.0, MODE_DDS_SCAN, {}}, {"Bad Scan Setting"}},
    };
    const testsupport::RefusingLoopbackPort refusing;
    LaserProperties[0] = simulatedLaser(refusing.port());
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 0), 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PopupRecorder popups;
        LaserScans[0][4] = row.stored;
        chooseSlot(panelHandle, 4);
        controllerState = STATE_READY;
        press(panelHandle, "RAM_LOAD_CALLBACK");
        ASSERT_EQ(popups.events.size(), row.messages.size() + 1);
        EXPECT_EQ(popups.events[0].kind, PopupEvent::Kind::Confirm);
        EXPECT_EQ(popups.events[0].title, "Probe");
        EXPECT_EQ(popups.events[0].text, "Bad Setting in Sequence. Rabbit not programmed.\nView " +
                                             std::to_string(row.messages.size()) + " Error[s]?");
        for (std::size_t i = 0; i < row.messages.size(); ++i) {
            EXPECT_EQ(popups.events[i + 1].title, "Error " + std::to_string(i));
            EXPECT_EQ(popups.events[i + 1].text, row.messages[i]);
        }
        EXPECT_EQ(controllerState, STATE_READY);
    }
}

// What the panel showed is what a flash save records: the stored NaN end
// frequency and -5 ms scan time of a constant-frequency slot come back as
// they were, after a real RAM load and flash save.
TEST_F(ProgramSelection, FlashSaveRecordsTheValuesAsShown) {
    QTemporaryDir dir; // the slot file, if the save writes one, goes here
    ASSERT_TRUE(dir.isValid());
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    testsupport::SimProcess sim({"--dds-clock", "1000"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    LaserProperties[1] = simulatedLaser(sim.port(0));
    const ScanSlot stored{3000.0, kNaN, -5.0, MODE_CONST_FREQ, {1, 2, 3, 4}};
    LaserScans[1][3] = stored;
    LaserScans[1][2] = {1234.5, 2345.5, 10.0, MODE_DDS_SCAN, {}};
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 1), 0);
    chooseSlot(panelHandle, 2);
    chooseSlot(panelHandle, 3);
    controllerState = STATE_READY;
    PopupRecorder popups;

    press(panelHandle, "RAM_LOAD_CALLBACK");
    ASSERT_EQ(controllerState, STATE_RAM_LOADED);
    LaserScans[1][3] = ScanSlot{}; // the save must put every field back
    press(panelHandle, "FLASH_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    ASSERT_TRUE(sim.waitForConnectionClosed(2)) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commandHex().last(), "C2 03");

    const ScanSlot &saved = LaserScans[1][3];
    EXPECT_TRUE(sameBits(saved.lockFreq, stored.lockFreq)) << saved.lockFreq;
    EXPECT_TRUE(sameBits(saved.endFreq, stored.endFreq)) << saved.endFreq;
    EXPECT_TRUE(sameBits(saved.scanTime, stored.scanTime)) << saved.scanTime;
    EXPECT_EQ(saved.mode, MODE_CONST_FREQ);
    EXPECT_TRUE(popups.messages().empty());
    QDir::setCurrent(previousDir);
}

} // namespace
