/*
 * Drives the panel as an operator would and reads the result back from its widgets, for tests that
 * share the program's globals. The fixture clears those globals, loads a panel for each test and
 * undoes both afterwards; in between, tests choose, press and take snapshots through the panel
 * handle. The other helpers build slot tables with known contents, their file image, and the
 * environment for running the built program without a display. ASSERT failures in the void helpers
 * leave only the helper, so the calling test carries on.
 */
#include "tests/app/app_support.h"

#include "app/callbacks.h"
#include "app/core/records.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/ram_record.h"
#include "app/window_title.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/support/key_press.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QSpinBox>
#include <algorithm>
#include <cstring>

namespace apptest {
namespace {

using testsupport::pressKey;

// Puts the control quietly beside `target`, then one arrow key moves it
// there: the operator's single change.
void stepOnto(int panel, int control, QWidget *w, int target, Qt::Key towardsUp,
              Qt::Key towardsDown) {
    // Target 2 is set to 1 and stepped up; target 0 has no neighbour below, so it is set to 1 and
    // stepped down.
    const bool fromBelow = target > 0;
    ASSERT_EQ(SetCtrlVal(panel, control, fromBelow ? target - 1 : target + 1), 0);
    pressKey(w, fromBelow ? towardsUp : towardsDown);
    // Confirms that the key took effect; a control that ignored it would still hold the
    // neighbouring value.
    int now = -1;
    ASSERT_EQ(GetCtrlVal(panel, control, &now), 0);
    ASSERT_EQ(now, target);
}

// EXPECT is used because ASSERT needs a function returning void; a failed read is reported and
// normally yields -1.
int intOf(int panel, int control) {
    int v = -1;
    EXPECT_EQ(GetCtrlVal(panel, control, &v), 0) << "control " << control;
    return v;
}

double doubleOf(int panel, int control) {
    double v = -1;
    EXPECT_EQ(GetCtrlVal(panel, control, &v), 0) << "control " << control;
    return v;
}

int colourOf(int panel, int lamp) {
    int v = -1;
    EXPECT_EQ(GetCtrlAttribute(panel, lamp, ATTR_ON_COLOR, &v), 0) << "lamp " << lamp;
    return v;
}

} // namespace

void resetProgramGlobals() {
    std::memset(LaserScans, 0, sizeof LaserScans);
    std::memset(LaserProperties, 0, sizeof LaserProperties);
    controllerState = STATE_UNLOADED;
    scanMode = MODE_CONST_FREQ;
    panelHandle = -1;
    laserFilePath.clear();
    setLaserTableEdited(false);
    forgetRamLoad(-1);
}

// The state and scanMode come from the globals and the rest from the controls, so a test can catch
// the two disagreeing.
PanelView viewPanel(int panel) {
    PanelView v;
    v.taken = true;
    v.state = controllerState;
    v.scanMode = scanMode;
    v.constFreq = intOf(panel, PANEL_CONST_FREQ);
    v.ddsScan = intOf(panel, PANEL_DDS_SCAN);
    v.dacScan = intOf(panel, PANEL_DAC_SCAN);
    v.freq = doubleOf(panel, PANEL_FREQ);
    v.endFreq = doubleOf(panel, PANEL_END_FREQ);
    v.scanTime = doubleOf(panel, PANEL_SCAN_TIME);
    v.readyValue = intOf(panel, PANEL_READY_LED);
    v.readyColour = colourOf(panel, PANEL_READY_LED);
    v.runValue = intOf(panel, PANEL_RUN_LED);
    v.runColour = colourOf(panel, PANEL_RUN_LED);
    if (auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER)))
        for (int i = 0; i < ring->count(); ++i)
            v.laserLabels.push_back(ring->itemText(i).toStdString());
    return v;
}

void chooseLaser(int panel, int laser) {
    auto *ring = qobject_cast<QComboBox *>(panelControl(panel, PANEL_LASER));
    ASSERT_NE(ring, nullptr);
    // In a combo box Down moves to the higher index, the reverse of the spin box in chooseSlot,
    // hence the swapped keys.
    stepOnto(panel, PANEL_LASER, ring, laser, Qt::Key_Down, Qt::Key_Up);
}

void chooseSlot(int panel, int slot) {
    auto *field = qobject_cast<QSpinBox *>(panelControl(panel, PANEL_CONFIG_NUM));
    ASSERT_NE(field, nullptr);
    stepOnto(panel, PANEL_CONFIG_NUM, field, slot, Qt::Key_Up, Qt::Key_Down);
}

void press(int panel, const char *callbackName) {
    auto *button = qobject_cast<QAbstractButton *>(panelCallbackSource(panel, callbackName));
    ASSERT_NE(button, nullptr) << callbackName;
    // Qt's click() does nothing on a disabled button, so such a press passes unnoticed here.
    button->click();
}

void pressMode(int panel, int modeButton) {
    auto *button = qobject_cast<QAbstractButton *>(panelControl(panel, modeButton));
    ASSERT_NE(button, nullptr) << "mode button " << modeButton;
    button->click();
}

// Gives each slot recognisable values: laser 0, slot 2 has index 2, so 1002.25, -2002.5, 0.375,
// mode 7 and reserved bytes 0xA2. The fractions are exact in binary, so they can be compared bit
// for bit. Mode 7 is none of the named modes.
ScanSlot patternSlot(int laser, int slot) {
    static constexpr int modes[] = {MODE_DAC_SCAN, MODE_DDS_SCAN, 7, MODE_CONST_FREQ};
    const int index = laser * SLOT_COUNT + slot;
    ScanSlot s{};
    s.lockFreq = 1000.25 + 10 * laser + slot;
    s.endFreq = -(2000.5 + 10 * laser + slot);
    s.scanTime = 0.125 * (index + 1);
    s.mode = modes[index % 4];
    std::memset(s.reserved, 0xA0 + index, sizeof s.reserved);
    return s;
}

QByteArray slotImage(const ScanSlot (&table)[LASER_COUNT][SLOT_COUNT]) {
    QByteArray image(static_cast<qsizetype>(SCAN_FILE_SIZE), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(image.data());
    // Records lie laser by laser: slot 0 of laser 1 follows the last slot of laser 0.
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s)
            encodeScanSlot(table[l][s],
                           bytes + static_cast<std::size_t>(l * SLOT_COUNT + s) * SCAN_RECORD_SIZE);
    return image;
}

QByteArray patternSlotImage() {
    ScanSlot table[LASER_COUNT][SLOT_COUNT];
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s)
            table[l][s] = patternSlot(l, s);
    return slotImage(table);
}

QProcessEnvironment offscreenEnvironment(const QString &folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The folder must exist and outlast the run, since the program's leak checker, if built in,
    // reads this file. Turning off print_suppressions keeps its summary out of the error output,
    // which tests compare exactly.
    const QString suppressions = folder + QStringLiteral("/lsan.supp");
    writeFile(suppressions, QByteArrayLiteral("leak:libfontconfig\n"));
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("print_suppressions=0:suppressions=") + suppressions);
    return env;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1 MiB (1048576 bytes); a longer file comes back cut. A file that cannot be
    // opened gives the same empty result as an empty one.
    return f.read(1 << 20);
}

void ProgramPanel::SetUp() {
    resetProgramGlobals();
    registerPanelCallbacks();
    panelHandle = LoadPanel(0, "Orvendel.uir", PANEL);
    ASSERT_GE(panelHandle, 0);
}

void ProgramPanel::TearDown() {
    // After a failed load GoogleTest skips the test body but still runs this, so the handle may be
    // negative. Discarding comes before the reset, which overwrites the handle with -1.
    if (panelHandle >= 0)
        DiscardPanel(panelHandle);
    resetProgramGlobals();
}

} // namespace apptest
