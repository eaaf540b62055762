#include "platform/lamp_widget.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace {

// How much darker an unlit lamp is than its lit colour, in Qt's darker() percent.
constexpr int kUnlitDarkness = 400;

} // namespace

LampWidget::LampWidget(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void LampWidget::setOnColor(const QColor &color) {
    onColor_ = color;
    update();
}

void LampWidget::setOffColor(const QColor &color) {
    offColor_ = color;
    update();
}

void LampWidget::setValue(int value) {
    lit_ = value != 0;
    update();
}

QColor LampWidget::shownColor() const {
    if (lit_)
        return onColor_;
    return offColor_.isValid() ? offColor_ : onColor_.darker(kUnlitDarkness);
}

void LampWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 2.0;
    const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor base = shownColor();
    // A highlight up and to the left makes the disc read as a lamp lens.
    QRadialGradient lens(disc.center() - QPointF(side / 6.0, side / 6.0), side / 1.5);
    lens.setColorAt(0.0, lit_ ? base.lighter(160) : base.lighter(130));
    lens.setColorAt(1.0, base);
    painter.setBrush(lens);
    painter.setPen(QPen(base.darker(200), 1.0));
    painter.drawEllipse(disc);
}
