#include "platform/plan_plot.h"

#include "platform/plot_messages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Room around the plot for the axis numbers and names, px.
constexpr qreal kLeftMargin = 56.0 + PlanPlot::kFrequencyLabelWidth;
constexpr qreal kBottomMargin = 18.0;
constexpr qreal kTopMargin = 8.0;
constexpr qreal kRightMargin = 10.0;
// Empty space above and below the lines, as a share of their extent; a flat
// line gets a share of its own value, at least kFlatLeastMHz.
constexpr double kPadShare = 0.12;
constexpr double kFlatShare = 0.02;
constexpr double kFlatLeastMHz = 1.0;
// A requested end nearer the real end than this share of the scan's extent
// would be drawn on top of the real one.
constexpr double kVisibleShare = 1e-3;
// About this many numbered ticks per axis.
constexpr int kTicks = 4;

const QColor kBandFill(0xE3, 0xEC, 0xF7);
const QColor kBandEdge(0x8F, 0xA9, 0xCC);
const QColor kLockLine(0x1F, 0x4E, 0x99);
const QColor kRequestedLine(0xC0, 0x70, 0x00);
const QColor kAxis(0x60, 0x60, 0x60);

// 1, 2 or 5 times a power of ten, near span / kTicks.
double tickStep(double span) {
    const double raw = span / kTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10.0 * power;
}

QString tickText(double value) {
    // A tick that lands on zero through rounding must not read "-0".
    return QString::number(std::fabs(value) < 1e-12 ? 0.0 : value, 'g', 10);
}

} // namespace

QColor PlanPlot::lockColour() {
    return kLockLine;
}

QColor PlanPlot::requestedColour() {
    return kRequestedLine;
}

QColor PlanPlot::bandColour() {
    return kBandFill;
}

PlanPlot::PlanPlot(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
}

void PlanPlot::setTrace(const PlanPlotTrace &trace) {
    trace_ = trace;
    note_.clear();
    update();
}

void PlanPlot::clearTrace(const QString &note) {
    trace_.reset();
    note_ = note;
    update();
}

QList<QPointF> PlanPlot::points() const {
    if (!trace_)
        return {};
    const double end = dataRect().right();
    return {QPointF(0.0, trace_->startMHz), QPointF(end, trace_->endMHz)};
}

std::optional<QLineF> PlanPlot::requestedEndLine() const {
    if (!trace_ || !trace_->requestedEndMHz)
        return std::nullopt;
    const double requested = *trace_->requestedEndMHz;
    const double extent = std::max(std::fabs(requested - trace_->startMHz),
                                   std::fabs(trace_->endMHz - trace_->startMHz));
    if (!(std::fabs(requested - trace_->endMHz) > kVisibleShare * extent))
        return std::nullopt;
    return QLineF(0.0, requested, dataRect().right(), requested);
}

std::optional<QRectF> PlanPlot::bandRect() const {
    if (!trace_ || !trace_->bandLowMHz || !trace_->bandHighMHz)
        return std::nullopt;
    const double low = *trace_->bandLowMHz;
    return QRectF(0.0, low, dataRect().right(), *trace_->bandHighMHz - low);
}

// y runs from top() (the lowest MHz) to bottom() (the highest), as QRectF
// counts it.
QRectF PlanPlot::dataRect() const {
    if (!trace_)
        return {};
    const double width = trace_->durationMs > 0.0 ? trace_->durationMs : 1.0;
    double low = std::min(trace_->startMHz, trace_->endMHz);
    double high = std::max(trace_->startMHz, trace_->endMHz);
    if (trace_->requestedEndMHz) {
        low = std::min(low, *trace_->requestedEndMHz);
        high = std::max(high, *trace_->requestedEndMHz);
    }
    // A held frequency alone says little: show it within its band.
    if (trace_->durationMs <= 0.0 && trace_->bandLowMHz && trace_->bandHighMHz) {
        low = std::min(low, *trace_->bandLowMHz);
        high = std::max(high, *trace_->bandHighMHz);
    }
    const double pad = high > low ? kPadShare * (high - low)
                                  : std::max(kFlatLeastMHz, kFlatShare * std::fabs(low));
    return QRectF(0.0, low - pad, width, high - low + 2.0 * pad);
}

QRectF PlanPlot::plotArea() const {
    return QRectF(kLeftMargin, kTopMargin, width() - kLeftMargin - kRightMargin,
                  height() - kTopMargin - kBottomMargin);
}

QPointF PlanPlot::toWidget(const QPointF &data) const {
    const QRectF d = dataRect();
    const QRectF area = plotArea();
    const double x = area.left() + (data.x() - d.left()) / d.width() * area.width();
    const double y = area.bottom() - (data.y() - d.top()) / d.height() * area.height();
    return {x, y};
}

void PlanPlot::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!trace_) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    painter.setClipRect(plotArea());
    paintBand(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRequestedEnd(painter);
    paintLine(painter);
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintAxes(painter);
}

void PlanPlot::paintBand(QPainter &painter) const {
    const std::optional<QRectF> band = bandRect();
    if (!band)
        return;
    const QPointF lowLeft = toWidget(band->topLeft());
    const QPointF highRight = toWidget(band->bottomRight());
    painter.fillRect(QRectF(lowLeft, highRight).normalized(), kBandFill);
    painter.setPen(QPen(kBandEdge, 1.0));
    const QRectF area = plotArea();
    for (const double y : {lowLeft.y(), highRight.y()})
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    // The name sits in the band's visible part, low and to the right, clear
    // of the requested end's label at the top and of the line's start.
    const double bottom = std::min(area.bottom(), std::max(lowLeft.y(), highRight.y()));
    painter.drawText(QRectF(area.left() + 4, bottom - 18, area.width() - 8, 16),
                     Qt::AlignRight | Qt::AlignBottom, trace_->bandName);
}

void PlanPlot::paintRequestedEnd(QPainter &painter) const {
    const std::optional<QLineF> line = requestedEndLine();
    if (!line)
        return;
    painter.setPen(QPen(kRequestedLine, 1.5, Qt::DashLine));
    const QLineF shown(toWidget(line->p1()), toWidget(line->p2()));
    painter.drawLine(shown);
    painter.drawText(QRectF(shown.p1().x() + 4, shown.p1().y() - 16, plotArea().width() - 8, 14),
                     Qt::AlignRight | Qt::AlignBottom,
                     QString::fromUtf8(msg::plot::kRequestedEnd).arg(tickText(line->y1())));
}

void PlanPlot::paintLine(QPainter &painter) const {
    const QList<QPointF> data = points();
    painter.setPen(QPen(kLockLine, 2.0));
    painter.drawLine(toWidget(data.front()), toWidget(data.back()));
}

QString PlanPlot::frequencyAxisLabel() const {
    return trace_ ? QString::fromUtf8(msg::plot::kFrequencyAxis) : QString();
}

QString PlanPlot::timeAxisLabel() const {
    if (!trace_)
        return {};
    return QString::fromUtf8(trace_->durationMs > 0.0 ? msg::plot::kTimeAxis
                                                      : msg::plot::kHeldTimeAxis);
}

void PlanPlot::paintAxisNames(QPainter &painter) const {
    const QRectF area = plotArea();
    const QRectF below(area.left(), area.bottom() + 2, area.width(), kBottomMargin - 2);
    painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, timeAxisLabel());
    // Upright along the left edge, centred on the plot's height.
    painter.save();
    painter.translate(0.0, area.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRectF(-area.height() / 2.0, 0.0, area.height(), kFrequencyLabelWidth),
                     Qt::AlignCenter, frequencyAxisLabel());
    painter.restore();
}

void PlanPlot::paintAxes(QPainter &painter) const {
    const QRectF area = plotArea();
    const QRectF d = dataRect();
    const QFontMetricsF metrics(font());
    painter.setPen(QPen(kAxis, 1.0));
    painter.drawRect(area);
    const double yStep = tickStep(d.height());
    const double first = std::ceil(d.top() / yStep) * yStep;
    // tickStep leaves at most kTicks + 1 ticks in the extent; the bound only guards.
    for (int i = 0; std::isfinite(first) && i <= 3 * kTicks; ++i) {
        const double y = first + i * yStep;
        if (y > d.bottom())
            break;
        const double at = toWidget({0.0, y}).y();
        painter.drawLine(QPointF(area.left() - 3, at), QPointF(area.left(), at));
        painter.drawText(QRectF(kFrequencyLabelWidth, at - metrics.height() / 2,
                                kLeftMargin - kFrequencyLabelWidth - 5, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(y));
    }
    paintAxisNames(painter);
    if (trace_->durationMs <= 0.0)
        return;
    const QRectF below(area.left(), area.bottom() + 2, area.width(), kBottomMargin - 2);
    painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(msg::plot::kTimeStart));
    painter.drawText(below, Qt::AlignRight | Qt::AlignTop,
                     QString::fromUtf8(msg::plot::kTimeEnd).arg(tickText(trace_->durationMs)));
}
