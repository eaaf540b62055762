#include "platform/exact_spinbox.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <cfloat>
#include <cmath>

namespace {

// The most decimals QDoubleSpinBox accepts; with these its internal rounding
// gives back every double unchanged.
constexpr int kExactDecimals = DBL_MAX_10_EXP + DBL_DIG;

// One number form whatever the operator's locale: a point as the decimal mark
// and no group separators. Under a comma locale "300.5" would otherwise read
// as 3005 MHz.
QLocale fixedNumberForm() {
    QLocale form = QLocale::c();
    form.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return form;
}

} // namespace

ExactDoubleSpinBox::ExactDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {
    setLocale(fixedNumberForm());
    // Emitted for the operator's typing only, never for the program's text.
    connect(lineEdit(), &QLineEdit::textEdited, this, &ExactDoubleSpinBox::operatorTyped);
}

void ExactDoubleSpinBox::holdExactValues() {
    if (displayDecimals_ >= 0)
        return;
    displayDecimals_ = decimals();
    const QSignalBlocker quiet(this);
    setLocale(fixedNumberForm()); // a locale set by the panel file must not undo it
    setDecimals(kExactDecimals);
}

int ExactDoubleSpinBox::displayDecimals() const {
    return displayDecimals_ >= 0 ? displayDecimals_ : decimals();
}

void ExactDoubleSpinBox::showValue(double value) {
    const QSignalBlocker quiet(this);
    const bool within = !std::isnan(value) && value >= minimum() && value <= maximum();
    if (within)
        outside_.reset();
    else
        outside_ = value;
    // Redraws the text, which textFromValue gives for the held value.
    setValue(std::isnan(value) ? this->value() : value);
}

double ExactDoubleSpinBox::shownValue() const {
    return outside_ ? *outside_ : value();
}

QString ExactDoubleSpinBox::format(double value) const {
    if (displayDecimals_ < 0)
        return QDoubleSpinBox::textFromValue(value);
    return locale().toString(value, 'f', displayDecimals_);
}

QString ExactDoubleSpinBox::textFromValue(double value) const {
    return format(outside_ ? *outside_ : value);
}

QString ExactDoubleSpinBox::withoutAffixes(QString text) const {
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    return text.trimmed();
}

double ExactDoubleSpinBox::valueFromText(const QString &text) const {
    // Text that still shows the held value stands for that value, not for its
    // rounded display: pressing Enter on an untouched field changes nothing.
    if (displayDecimals_ >= 0 && withoutAffixes(text) == textFromValue(value()).trimmed())
        return shownValue();
    QString read = text;
    read.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleSpinBox::valueFromText(read);
}

QValidator::State ExactDoubleSpinBox::validate(QString &input, int &pos) const {
    // Qt's own field drops a character it takes for a group separator and
    // reads the rest, which would make "300,5" 3005: the comma becomes the
    // decimal mark before Qt sees it.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleSpinBox::validate(input, pos);
}

void ExactDoubleSpinBox::stepBy(int steps) {
    outside_.reset();
    QDoubleSpinBox::stepBy(steps);
}

void ExactDoubleSpinBox::operatorTyped(const QString &text) {
    if (outside_ && withoutAffixes(text) != format(*outside_))
        outside_.reset();
}
