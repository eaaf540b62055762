// A round indicator lamp: its lit colour when the value is 1, a dim dark
// shade when 0. Operators cannot change it; it raises no events.
#pragma once

#include <QColor>
#include <QWidget>

class LampWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
    Q_PROPERTY(int value READ value WRITE setValue)

  public:
    explicit LampWidget(QWidget *parent = nullptr);

    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor &color);
    // Unset (invalid) means a darkened shade of the lit colour.
    QColor offColor() const { return offColor_; }
    void setOffColor(const QColor &color);
    int value() const { return lit_ ? 1 : 0; }
    void setValue(int value); // any nonzero value lights the lamp

    // The colour painted now.
    QColor shownColor() const;

    QSize sizeHint() const override { return {24, 24}; }
    QSize minimumSizeHint() const override { return {16, 16}; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QColor onColor_{0x00, 0xFF, 0x00};
    QColor offColor_;
    bool lit_ = false;
};
