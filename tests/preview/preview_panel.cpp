/*
 * Runs the real panel for the preview tests: the fixture loads it, attaches the preview and
 * discards it again, and the helpers in between act on its widgets and read back what they show.
 * Input goes in as key events and button clicks, so it passes through the widgets' own handling.
 * Widgets are looked up afresh on each call through panelHandle, a global shared with the program,
 * so the helpers keep no pointers that could outlive the panel. The scan and laser tables, the
 * controller state and the mode are globals too, which is why they are reset before and after each
 * test.
 */
#include "tests/preview/preview_panel.h"

#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/preview.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/support/file_images.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <cstring>

namespace previewtest {
namespace {

// markedControls looks only at these and reports them in this order, which the tests compare. A
// control that can be marked has to be listed here, or its mark goes unseen.
constexpr int kMarkable[] = {PANEL_FREQ,       PANEL_END_FREQ, PANEL_SCAN_TIME, PANEL_LASER,
                             PANEL_CONST_FREQ, PANEL_DDS_SCAN, PANEL_DAC_SCAN};

// LibErrors, ddsClock and dividerIndex are not covered; a test that depends on them sets them
// itself.
void resetGlobals() {
    std::memset(LaserScans, 0, sizeof LaserScans);
    std::memset(LaserProperties, 0, sizeof LaserProperties);
    controllerState = STATE_UNLOADED;
    scanMode = MODE_CONST_FREQ;
    panelHandle = -1;
}

QTextEdit *previewText() {
    QWidget *root = panelWidget(panelHandle);
    return root == nullptr ? nullptr : root->findChild<QTextEdit *>(kPreviewTextName);
}

} // namespace

// The preview is attached last because it needs a loaded panel. A failed ASSERT here skips the
// test body, but TearDown still runs and must cope with a handle of -1.
void PreviewPanel::SetUp() {
    ASSERT_TRUE(folder.isValid());
    resetGlobals();
    popups.confirmAnswer = 0;
    registerPanelCallbacks();
    panelHandle = LoadPanel(0, "Orvendel.uir", PANEL);
    ASSERT_GE(panelHandle, 0);
    attachPreview();
}

void PreviewPanel::TearDown() {
    // The panel has to go before resetGlobals, which overwrites the handle with -1.
    if (panelHandle >= 0)
        DiscardPanel(panelHandle);
    clearPopupResponder();
    resetGlobals();
}

void PreviewPanel::loadDemoLaser() {
    const QString path =
        QDir(qEnvironmentVariable("ORVENDEL_SOURCE_DIR")).filePath("examples/demo.laser");
    // The encoded name is a temporary that lives to the end of this statement, so the pointer
    // holds for the call but must not be kept.
    LoadLaserData(QFile::encodeName(path).constData());
    ASSERT_EQ(controllerState, STATE_READY) << path.toStdString();
}

void PreviewPanel::loadLaserWithClock(double ddsClockMHz) {
    LaserProperty lasers[LASER_COUNT];
    for (int i = 0; i < LASER_COUNT; ++i)
        lasers[i] = testsupport::laserRecord(std::string("Laser ") + static_cast<char>('A' + i),
                                             "127.0.0.1", 0, ddsClockMHz);
    const QString path = folder.filePath("clock.laser");
    testsupport::writeBytes(path, testsupport::laserFileImage(lasers));
    LoadLaserData(QFile::encodeName(path).constData());
    ASSERT_EQ(controllerState, STATE_READY);
}

void PreviewPanel::typeInto(int control, const QString &text) {
    auto *field = qobject_cast<QAbstractSpinBox *>(panelControl(panelHandle, control));
    ASSERT_NE(field, nullptr) << "control " << control;
    // With the old number selected, the first key replaces it; otherwise the new digits would be
    // mixed into the old text.
    field->selectAll();
    for (const QChar c : text) {
        // For digits, point, comma and minus the Qt key code equals the character code. The events
        // can live on the stack because sendEvent delivers them before it returns.
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

void PreviewPanel::pressMode(int modeButton) {
    auto *button = qobject_cast<QAbstractButton *>(panelControl(panelHandle, modeButton));
    ASSERT_NE(button, nullptr) << "mode button " << modeButton;
    button->click();
}

std::vector<ShownLine> PreviewPanel::lines() const {
    std::vector<ShownLine> out;
    QTextEdit *text = previewText();
    if (text == nullptr)
        return out;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        // The colour is taken from the first fragment, so it stands for the whole line only while
        // a line has a single colour.
        const QTextCharFormat format = b.begin().fragment().charFormat();
        out.push_back({b.text().toStdString(), format.foreground().color()});
    }
    return out;
}

std::vector<std::string> PreviewPanel::texts() const {
    std::vector<std::string> out;
    for (const ShownLine &line : lines())
        out.push_back(line.text);
    return out;
}

PlanPlot *PreviewPanel::plot() const {
    QWidget *root = panelWidget(panelHandle);
    return root == nullptr ? nullptr : root->findChild<PlanPlot *>(kPlanPlotName);
}

bool PreviewPanel::marked(int control) const {
    QWidget *w = panelControl(panelHandle, control);
    // A control that was never marked has no such property; the invalid QVariant converts to
    // false.
    return w != nullptr && w->property(kRefusedProperty).toBool();
}

std::vector<int> PreviewPanel::markedControls() const {
    std::vector<int> out;
    for (const int control : kMarkable)
        if (marked(control))
            out.push_back(control);
    return out;
}

QString PreviewPanel::toolTip(int control) const {
    QWidget *w = panelControl(panelHandle, control);
    return w == nullptr ? QString() : w->toolTip();
}

double PreviewPanel::value(int control) const {
    // This is the committed value, not the text being typed; -1 remains if the call fails without
    // writing.
    double v = -1.0;
    EXPECT_EQ(GetCtrlVal(panelHandle, control, &v), 0) << "control " << control;
    return v;
}

} // namespace previewtest
