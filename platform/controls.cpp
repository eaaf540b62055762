/*
 * Reads and writes panel controls through plain ints and doubles, finding the widget's kind at run
 * time with qobject_cast. The double versions handle the kinds where a fraction matters and pass
 * the rest to the int versions. Setters that would make Qt emit change signals block them first,
 * so a programmatic change does not look like the operator's. A null control matches no kind and
 * gets an error code.
 */
#include "platform/controls.h"

#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/userint.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>
#include <limits>

namespace {

// Doubles become ints by truncation toward zero, as everywhere in the
// system; values beyond int are held at its limits instead of overflowing.
bool truncateToInt(double value, int *result) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return false;
    // A double holds both int limits exactly, so the range test is exact: -2.7 gives -2, and 3e9
    // gives 2147483647.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    *result = value <= lo   ? std::numeric_limits<int>::min()
              : value >= hi ? std::numeric_limits<int>::max()
                            : static_cast<int>(value);
    return true;
}

double fieldValue(const QDoubleSpinBox *field) {
    const auto *exact = qobject_cast<const ExactDoubleSpinBox *>(field);
    return exact != nullptr ? exact->shownValue() : field->value();
}

// The panel's double fields show whatever the program gives them; a plain
// field keeps its limits.
int setField(QDoubleSpinBox *field, double value) {
    // The exact field is tried first: it takes the value as it is, while the plain field below
    // rounds and clamps it and refuses NaN.
    if (auto *exact = qobject_cast<ExactDoubleSpinBox *>(field)) {
        exact->showValue(value);
        return 0;
    }
    if (std::isnan(value))
        return UIE_BAD_VALUE;
    const QSignalBlocker quiet(field);
    field->setValue(value);
    return 0;
}

// A button that is not checkable has no on/off state, so it counts as no match and its callers
// answer UIE_BAD_KIND.
const QAbstractButton *onOffButton(const QWidget *w) {
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    return b != nullptr && b->isCheckable() ? b : nullptr;
}

int ringSelect(QComboBox *ring, int value) {
    // The value is matched against the items' data, not their positions: with data 10, 20, 30, the
    // value 20 selects index 1. If no item carries it, the selection stays as it was.
    const int index = ring->findData(value);
    if (index < 0)
        return UIE_BAD_VALUE;
    const QSignalBlocker quiet(ring);
    ring->setCurrentIndex(index);
    return 0;
}

} // namespace

int controlGetInt(const QWidget *control, int *value) {
    if (const auto *ring = qobject_cast<const QComboBox *>(control)) {
        bool ok = false;
        const int v = ring->currentData().toInt(&ok);
        // Refuses a ring with nothing selected, and an item whose data does not convert to an int.
        if (ring->currentIndex() < 0 || !ok)
            return UIE_BAD_VALUE;
        *value = v;
        return 0;
    }
    if (const auto *field = qobject_cast<const QSpinBox *>(control)) {
        *value = field->value();
        return 0;
    }
    if (const auto *field = qobject_cast<const QDoubleSpinBox *>(control))
        return truncateToInt(fieldValue(field), value) ? 0 : UIE_BAD_VALUE;
    if (const auto *lamp = qobject_cast<const LampWidget *>(control)) {
        *value = lamp->value();
        return 0;
    }
    if (const auto *button = onOffButton(control)) {
        *value = button->isChecked() ? 1 : 0;
        return 0;
    }
    return UIE_BAD_KIND;
}

int controlGetDouble(const QWidget *control, double *value) {
    // Taken before the int path, which would cut 2.7 down to 2.
    if (const auto *field = qobject_cast<const QDoubleSpinBox *>(control)) {
        *value = fieldValue(field);
        return 0;
    }
    int whole = 0;
    const int rc = controlGetInt(control, &whole);
    if (rc == 0)
        *value = whole;
    return rc;
}

int controlSetInt(QWidget *control, int value) {
    if (auto *ring = qobject_cast<QComboBox *>(control))
        return ringSelect(ring, value);
    if (auto *field = qobject_cast<QSpinBox *>(control)) {
        const QSignalBlocker quiet(field);
        field->setValue(value); // the field's limits hold
        return 0;
    }
    if (auto *field = qobject_cast<QDoubleSpinBox *>(control))
        return setField(field, value);
    if (auto *lamp = qobject_cast<LampWidget *>(control)) {
        lamp->setValue(value);
        return 0;
    }
    if (onOffButton(control) != nullptr) {
        auto *button = qobject_cast<QAbstractButton *>(control);
        const QSignalBlocker quiet(button);
        button->setChecked(value != 0);
        return 0;
    }
    return UIE_BAD_KIND;
}

int controlSetDouble(QWidget *control, double value) {
    if (auto *field = qobject_cast<QDoubleSpinBox *>(control))
        return setField(field, value);
    // Lamps and buttons are tested against zero before any truncation: 0.4 switches them on,
    // whereas truncating first would give 0 and switch them off.
    if (qobject_cast<LampWidget *>(control) != nullptr || onOffButton(control) != nullptr) {
        if (std::isnan(value))
            return UIE_BAD_VALUE;
        return controlSetInt(control, value != 0.0 ? 1 : 0);
    }
    // What remains is rings and whole-number fields, so 3.9 selects the ring item whose data is 3.
    // Other widgets get UIE_BAD_KIND from controlSetInt.
    int whole = 0;
    if (!truncateToInt(value, &whole))
        return UIE_BAD_VALUE;
    return controlSetInt(control, whole);
}

int controlSetAttribute(QWidget *control, int attribute, int value) {
    auto *lamp = qobject_cast<LampWidget *>(control);
    if (lamp == nullptr || attribute != ATTR_ON_COLOR)
        return UIE_BAD_ATTRIBUTE;
    // The colour is 0xRRGGBB, so 0xFF0000 is red; the top byte is dropped.
    lamp->setOnColor(QColor::fromRgb(static_cast<QRgb>(value) & 0xFFFFFFu));
    return 0;
}

int controlGetAttribute(const QWidget *control, int attribute, int *value) {
    if (attribute == ATTR_PICK_MOVED && qobject_cast<const QComboBox *>(control) != nullptr) {
        // Outside a pick's commit the ring counts as moved.
        const QVariant moved = control->property(kPickMovedProperty);
        *value = !moved.isValid() || moved.toBool() ? 1 : 0;
        return 0;
    }
    // QColor::rgb() sets the alpha byte to 0xFF, so the mask in the result below is what makes red
    // read back as 0xFF0000, the same number that was set.
    const auto *lamp = qobject_cast<const LampWidget *>(control);
    if (lamp == nullptr || attribute != ATTR_ON_COLOR)
        return UIE_BAD_ATTRIBUTE;
    *value = static_cast<int>(lamp->onColor().rgb() & 0xFFFFFFu);
    return 0;
}

int controlReplaceListItem(QWidget *control, int index, const char *label, int value) {
    auto *ring = qobject_cast<QComboBox *>(control);
    if (ring == nullptr)
        return UIE_BAD_KIND;
    if (index < 0 || index >= ring->count())
        return UIE_BAD_INDEX;
    // The selected index stays, but if the current item is the one replaced, controlGetInt returns
    // the new value from then on, with no signal to announce it.
    const QSignalBlocker quiet(ring);
    ring->setItemText(index, QString::fromUtf8(label != nullptr ? label : ""));
    ring->setItemData(index, value);
    return 0;
}
