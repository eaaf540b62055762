// A small plot of a lock frequency against time: the line the controller
// will follow, the chosen divider's band shaded behind it, and the requested
// end drawn dashed where the real end misses it. Painted by hand: one small
// plot is not worth a chart library at the panel's start.
#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

// What to draw, in MHz and ms. A held frequency has no duration: its time
// axis carries no scale.
struct PlanPlotTrace {
    double startMHz = 0.0;
    double endMHz = 0.0;     // equal to startMHz for a held frequency
    double durationMs = 0.0; // 0: held
    std::optional<double> requestedEndMHz;
    // The band of lock frequencies the divider serves, on the lock's side of
    // zero (low below high), and its name ("divider 2").
    std::optional<double> bandLowMHz;
    std::optional<double> bandHighMHz;
    QString bandName;
};

class PlanPlot : public QWidget {
    Q_OBJECT

  public:
    explicit PlanPlot(QWidget *parent = nullptr);

    void setTrace(const PlanPlotTrace &trace);
    // Nothing to draw; the note says why.
    void clearTrace(const QString &note);

    // What is drawn, in data units (x in ms, y in MHz), for whoever checks
    // the plot. The lock frequency's line, from its start to its end; empty
    // when there is no trace.
    QList<QPointF> points() const;
    // The requested end across the time axis, when it differs from the real
    // end by more than the plot can show.
    std::optional<QLineF> requestedEndLine() const;
    // The band over the time axis, unclipped.
    std::optional<QRectF> bandRect() const;
    // The extent of the axes: x from 0, y from the bottom to the top.
    QRectF dataRect() const;
    QString note() const { return note_; }
    // The axes' names as drawn, units included; empty when there is no trace.
    QString frequencyAxisLabel() const;
    QString timeAxisLabel() const;
    // Where the frequency axis's name is drawn, turned upright.
    static constexpr int kFrequencyLabelWidth = 16;

    // The colours the plot paints with, for whoever looks at its pixels.
    static QColor lockColour();
    static QColor requestedColour();
    static QColor bandColour();

    QSize sizeHint() const override { return {320, 180}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QRectF plotArea() const;
    QPointF toWidget(const QPointF &data) const;
    void paintBand(QPainter &painter) const;
    void paintRequestedEnd(QPainter &painter) const;
    void paintLine(QPainter &painter) const;
    void paintAxes(QPainter &painter) const;
    void paintAxisNames(QPainter &painter) const;

    std::optional<PlanPlotTrace> trace_;
    QString note_;
};
