// The panel's numeric field for doubles. It shows the panel file's number of
// decimals but holds every value it is given exactly: a value put into the
// field by the program reads back bit for bit, so a stored frequency never
// drifts by passing through the panel. The operator's typing is read at full
// precision too.
#pragma once

#include <QDoubleSpinBox>

class ExactDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

  public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Called once the panel file's properties are applied: keeps the file's
    // decimals for display and lifts the field's own rounding.
    void holdExactValues();
    int displayDecimals() const;

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;

  private:
    // The field's text may reach valueFromText with its prefix and suffix.
    QString withoutAffixes(QString text) const;

    int displayDecimals_ = -1; // -1: not yet switched, plain QDoubleSpinBox behaviour
};
