#include "app/preview_fields.h"

#include "app/core/plan_messages.h"
#include "app/core/plan_ranges.h"
#include "app/panel.h"
#include "app/preview.h"
#include "app/preview_messages.h"
#include "platform/panel_access.h"

#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Lock frequency per DDS frequency and unit of divider.
constexpr double kLockPerDds = 16.0;

// A refused control is tinted red: a palette keeps the style's own frame and
// arrows, which a style sheet would replace.
const QColor kRefusedTint(0xFF, 0xD0, 0xD0);

// Every control that can carry the mark.
constexpr int kMarkable[] = {PANEL_FREQ,       PANEL_END_FREQ, PANEL_SCAN_TIME, PANEL_LASER,
                             PANEL_CONST_FREQ, PANEL_DDS_SCAN, PANEL_DAC_SCAN};

// The lit mode button stands for the mode.
int modeButton() {
    switch (scanMode) {
    case MODE_DDS_SCAN:
        return PANEL_DDS_SCAN;
    case MODE_DAC_SCAN:
        return PANEL_DAC_SCAN;
    default:
        return PANEL_CONST_FREQ;
    }
}

// The control showing a plan field; 0 for the list, which no control shows.
// The charge-pump settings come with the laser.
int controlOf(const std::string &field) {
    if (field == plan_field::kFreq)
        return PANEL_FREQ;
    if (field == plan_field::kEndFreq)
        return PANEL_END_FREQ;
    if (field == plan_field::kScanTime)
        return PANEL_SCAN_TIME;
    if (field == plan_field::kMode)
        return modeButton();
    if (field == plan_field::kCpSetting1 || field == plan_field::kCpSetting2 ||
        field == plan_field::kCpSetting3)
        return PANEL_LASER;
    return 0;
}

// Repainted only on a change, not on every key.
void setMark(QWidget *control, bool refused) {
    if (control->property(kRefusedProperty).toBool() == refused)
        return;
    control->setProperty(kRefusedProperty, refused);
    if (!refused) {
        control->setPalette(QPalette()); // back to the inherited colours
        return;
    }
    QPalette tinted = control->palette();
    tinted.setColor(QPalette::Base, kRefusedTint);   // fields
    tinted.setColor(QPalette::Button, kRefusedTint); // buttons and the laser list
    control->setPalette(tinted);
}

void setTip(int control, const std::string &tip) {
    if (QWidget *w = panelControl(panelHandle, control))
        w->setToolTip(QString::fromStdString(tip));
}

std::string scanTimeRange(const SettingPlan *plan, const PlanSetting &setting) {
    if (plan == nullptr || !plan->divider || setting.mode != MODE_DDS_SCAN)
        return msg::plan::scanTimeRange(std::nullopt);
    // The width as the RAM load hands it to the scan command, MHz at the DDS.
    const double width = std::fabs(std::fabs(setting.endFreq) - std::fabs(setting.freq)) /
                         (kLockPerDds * *plan->divider);
    return msg::plan::scanTimeRange(scanTimeBounds(width, plan->ddsClockMHz));
}

} // namespace

void markRefusedControls(const SettingPlan *plan) {
    std::vector<int> refused;
    if (plan != nullptr)
        for (const PlanRefusal &refusal : plan->fields)
            refused.push_back(controlOf(refusal.field));
    for (const int control : kMarkable)
        if (QWidget *w = panelControl(panelHandle, control))
            setMark(w, std::find(refused.begin(), refused.end(), control) != refused.end());
}

void setFieldTips(const SettingPlan *plan, const PlanSetting &setting) {
    const std::string lockRange =
        plan == nullptr
            ? msg::preview::bandsOnlyRange(lockLowMHz(), lockHighMHz())
            : msg::plan::lockRange(lockFrequencyMagnitudes(plan->ddsClockMHz), plan->ddsClockMHz);
    setTip(PANEL_FREQ, msg::preview::freqTip(lockRange));
    setTip(PANEL_END_FREQ, msg::preview::endFreqTip(msg::plan::endFreqRange(
                               endFrequencyMagnitudes(setting.freq), setting.freq)));
    setTip(PANEL_SCAN_TIME, msg::preview::scanTimeTip(scanTimeRange(plan, setting)));
}
