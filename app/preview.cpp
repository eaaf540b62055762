#include "app/preview.h"

#include "app/core/frequency_plan.h"
#include "app/panel.h"
#include "app/preview_fields.h"
#include "app/preview_lines.h"
#include "app/preview_messages.h"
#include "app/ram_record.h"
#include "app/tables.h"
#include "app/window_messages.h"
#include "platform/panel_access.h"
#include "platform/plan_plot.h"
#include "platform/userint.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <locale.h>

namespace {

const QColor kWarningColour(0xB0, 0x68, 0x00); // amber that still reads on white
const QColor kRefusalColour(0xC0, 0x00, 0x00);

// Numbers in the plan's texts are written by the C library, which follows the
// locale Qt took from the environment at start: a decimal comma would turn
// "3000.5" into "3000,5" and its trimming of zeros into "3000,". The preview
// writes them in the C locale, whatever the operator's.
class CNumericLocale {
  public:
    CNumericLocale() : own_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {}
    ~CNumericLocale() {
        if (own_ != static_cast<locale_t>(nullptr))
            freelocale(own_);
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;
    locale_t get() const { return own_; }

  private:
    locale_t own_;
};

class CNumbersScope {
  public:
    CNumbersScope() {
        static const CNumericLocale cNumeric;
        if (cNumeric.get() != static_cast<locale_t>(nullptr))
            previous_ = uselocale(cNumeric.get());
    }
    ~CNumbersScope() {
        if (previous_ != static_cast<locale_t>(nullptr))
            uselocale(previous_);
    }
    CNumbersScope(const CNumbersScope &) = delete;
    CNumbersScope &operator=(const CNumbersScope &) = delete;

  private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// The value a field would hand the RAM load if the button were pressed now:
// pressing it commits the field first, so a typed number the field accepts
// counts, and an unfinished text falls back to the value the field shows.
double pendingValue(int control) {
    auto *field = qobject_cast<QDoubleSpinBox *>(panelControl(panelHandle, control));
    if (field == nullptr)
        return 0.0;
    QString text = field->text();
    int position = 0;
    if (field->validate(text, position) == QValidator::Acceptable)
        return field->valueFromText(text);
    // What the field shows, a stored value outside its limits included.
    double shown = 0.0;
    GetCtrlVal(panelHandle, control, &shown);
    return shown;
}

PlanSetting panelSetting() {
    PlanSetting setting;
    GetCtrlVal(panelHandle, PANEL_LASER, &setting.laser);
    setting.mode = scanMode;
    setting.freq = pendingValue(PANEL_FREQ);
    setting.endFreq = pendingValue(PANEL_END_FREQ);
    setting.scanTime = pendingValue(PANEL_SCAN_TIME);
    return setting;
}

QColor toneColour(PreviewTone tone, const QTextEdit *text) {
    switch (tone) {
    case PreviewTone::Warning:
        return kWarningColour;
    case PreviewTone::Refusal:
        return kRefusalColour;
    case PreviewTone::Plain:
        break;
    }
    return text->palette().color(QPalette::Text);
}

void showLines(QTextEdit *text, const std::vector<PreviewLine> &lines) {
    text->clear();
    QTextCursor cursor(text->document());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        QTextCharFormat format;
        format.setForeground(toneColour(lines[i].tone, text));
        cursor.insertText(QString::fromStdString(lines[i].text), format);
    }
}

// The band of a divider on the lock's side of zero.
void setBand(PlanPlotTrace &trace, int divider, double lockMHz) {
    for (int index = 0; index < DIVIDER_COUNT; ++index) {
        if (dividerAt(index) != divider)
            continue;
        const double low = dividerBandLow(index);
        const double high = dividerBandHigh(index);
        trace.bandLowMHz = lockMHz < 0 ? -high : low;
        trace.bandHighMHz = lockMHz < 0 ? -low : high;
        trace.bandName = QString::fromStdString(msg::preview::bandName(divider));
    }
}

void showPlot(PlanPlot *plot, const SettingPlan &plan) {
    if (!plan.accepted) {
        plot->clearTrace(QString::fromUtf8(msg::preview::kPlotNothingSent));
        return;
    }
    if (!plan.divider || !plan.lock || !plan.lock->actualMHz) {
        plot->clearTrace(QString::fromUtf8(msg::preview::kPlotNoLock));
        return;
    }
    PlanPlotTrace trace;
    trace.startMHz = *plan.lock->actualMHz;
    trace.endMHz = trace.startMHz;
    setBand(trace, *plan.divider, trace.startMHz);
    if (plan.scan && plan.scan->words && plan.scan->actualEndMHz) {
        trace.endMHz = *plan.scan->actualEndMHz;
        trace.durationMs = plan.scan->words->timeWordMs;
        trace.requestedEndMHz = plan.scan->requestedEndMHz;
    }
    plot->setTrace(trace);
}

void showUnloaded(QTextEdit *text, PlanPlot *plot, const PlanSetting &setting) {
    if (text != nullptr)
        showLines(text, {{msg::preview::kLoadLaserFile, PreviewTone::Plain}});
    if (plot != nullptr)
        plot->clearTrace(QString::fromUtf8(msg::preview::kPlotNoLaser));
    markRefusedControls(nullptr);
    setFieldTips(nullptr, setting);
}

// Second, in amber: what the panel would change in the controller's RAM
// since its last RAM load from here.
void addRamDifferences(std::vector<PreviewLine> &lines, const PlanSetting &setting) {
    const std::optional<RamLoadRecord> stored = lastRamLoad(setting.laser);
    if (!stored)
        return;
    const std::string differences = ramLoadDifferences(
        *stored, {"", setting.mode, setting.freq, setting.endFreq, setting.scanTime});
    if (differences.empty())
        return;
    lines.insert(
        lines.begin() + (lines.empty() ? 0 : 1),
        PreviewLine{msg::window::differsLine(stored->clock, differences), PreviewTone::Warning});
}

} // namespace

QColor previewWarningColour() {
    return kWarningColour;
}

QColor previewRefusalColour() {
    return kRefusalColour;
}

void refreshPreview() {
    QWidget *root = panelWidget(panelHandle);
    if (root == nullptr)
        return;
    auto *text = root->findChild<QTextEdit *>(QLatin1String(kPreviewTextName));
    auto *plot = root->findChild<PlanPlot *>(QLatin1String(kPlanPlotName));
    const CNumbersScope cNumbers;
    const PlanSetting setting = panelSetting();
    if (controllerState == STATE_UNLOADED || setting.laser < 0 || setting.laser >= LASER_COUNT) {
        showUnloaded(text, plot, setting);
        return;
    }
    const SettingPlan plan = planSetting(LaserProperties[setting.laser], setting);
    if (text != nullptr) {
        std::vector<PreviewLine> lines =
            previewLines(plan, setting, LaserProperties[setting.laser]);
        addRamDifferences(lines, setting);
        showLines(text, lines);
    }
    if (plot != nullptr)
        showPlot(plot, plan);
    markRefusedControls(&plan);
    setFieldTips(&plan, setting);
}

void attachPreview() {
    // The fields commit only on Enter or on leaving them, and signal nothing
    // before: their editors' text is what changes key by key.
    for (const int control : {PANEL_FREQ, PANEL_END_FREQ, PANEL_SCAN_TIME}) {
        QWidget *field = panelControl(panelHandle, control);
        if (auto *editor = field != nullptr ? field->findChild<QLineEdit *>() : nullptr)
            QObject::connect(editor, &QLineEdit::textChanged, editor, [] { refreshPreview(); });
    }
    refreshPreview();
}
