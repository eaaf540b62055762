#include "app/mode_fields.h"

#include "app/panel.h"
#include "platform/panel_access.h"

#include <QAbstractSpinBox>
#include <QPalette>

namespace {

// Dark enough to read, light enough to tell from a field that takes typing.
constexpr QRgb kGreyedText = 0x5a5a5a;

void greyField(QAbstractSpinBox *field, bool greyed) {
    field->setReadOnly(greyed);
    field->setProperty("greyed", greyed);
    if (!greyed) {
        field->setPalette(QPalette()); // the panel's own again
        return;
    }
    QPalette grey = field->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    grey.setColor(QPalette::Text, QColor(kGreyedText));
    field->setPalette(grey);
}

} // namespace

void showModeFields(int panel, int mode) {
    const bool greyed = mode == MODE_CONST_FREQ;
    for (int control : {PANEL_END_FREQ, PANEL_SCAN_TIME})
        if (auto *field = qobject_cast<QAbstractSpinBox *>(panelControl(panel, control)))
            greyField(field, greyed);
}
