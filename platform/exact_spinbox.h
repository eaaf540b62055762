// The panel's numeric field for doubles. It shows the panel file's number of
// decimals but holds every value it is given exactly: a value put into the
// field by the program reads back bit for bit, so a stored frequency never
// drifts by passing through the panel. The operator's typing is read at full
// precision too.
//
// Numbers are shown and read in one form whatever the system locale: a point
// as the decimal mark and no group separators. A comma typed (a decimal-comma
// keyboard, or a value pasted from such a system) is read as the decimal mark,
// never dropped as a group separator: "300,5" is 300.5 MHz, not 3005.
//
// The field's limits bound what the operator can type or step to, never what
// the program shows: a value outside them, or not a number, is shown and read
// back as it is until the operator changes the field.
#pragma once

#include <QDoubleSpinBox>
#include <optional>

class ExactDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

  public:
    explicit ExactDoubleSpinBox(QWidget *parent = nullptr);

    // Called once the panel file's properties are applied: keeps the file's
    // decimals for display and lifts the field's own rounding.
    void holdExactValues();
    int displayDecimals() const;

    // The program's write: shows the value exactly, raising no signal.
    void showValue(double value);
    // What the field shows: a value held outside the limits, else value().
    double shownValue() const;

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void stepBy(int steps) override;

  private:
    // The field's text may reach valueFromText with its prefix and suffix.
    QString withoutAffixes(QString text) const;
    QString format(double value) const;
    void operatorTyped(const QString &text);

    int displayDecimals_ = -1; // -1: not yet switched, plain QDoubleSpinBox behaviour
    // A value outside the limits (or NaN) that the program put in the field;
    // value() then holds the nearest limit, which nobody reads. The
    // operator's typing or stepping lets go of it.
    std::optional<double> outside_;
};
