// The lock-frequency plot on its own: the points, band and requested end it
// computes from a trace, and what it paints.
#include "platform/plan_plot.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

PlanPlotTrace scanTrace(double requestedEnd) {
    PlanPlotTrace t;
    t.startMHz = 3000.0;
    t.endMHz = 3372.5;
    t.durationMs = 200.0;
    t.requestedEndMHz = requestedEnd;
    t.bandLowMHz = 400.0;
    t.bandHighMHz = 4000.0;
    t.bandName = "divider 2 band";
    return t;
}

PlanPlotTrace heldTrace(double lockMHz, double bandLow, double bandHigh) {
    PlanPlotTrace t;
    t.startMHz = lockMHz;
    t.endMHz = lockMHz;
    t.bandLowMHz = bandLow;
    t.bandHighMHz = bandHigh;
    return t;
}

// Pixels within a distance of the colour: antialiased lines blend into what
// lies beneath, a filled band does not.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 24) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = std::abs(c.red() - colour.red()) +
                                 std::abs(c.green() - colour.green()) +
                                 std::abs(c.blue() - colour.blue());
            count += distance <= tolerance ? 1 : 0;
        }
    return count;
}

QImage painted(PlanPlot &plot) {
    plot.resize(320, 180);
    return plot.grab().toImage();
}

} // namespace

TEST(PlanPlot, ScanGivesItsLineOverTheScanTimeBandAndDashedRequestedEnd) {
    PlanPlot plot;
    plot.setTrace(scanTrace(3500.0));
    EXPECT_EQ(plot.points(), (QList<QPointF>{{0.0, 3000.0}, {200.0, 3372.5}}));
    ASSERT_TRUE(plot.requestedEndLine().has_value());
    EXPECT_EQ(*plot.requestedEndLine(), QLineF(0.0, 3500.0, 200.0, 3500.0));
    ASSERT_TRUE(plot.bandRect().has_value());
    EXPECT_EQ(*plot.bandRect(), QRectF(0.0, 400.0, 200.0, 3600.0));
    // The axes hold the start, the real end and the requested end, with room.
    const QRectF axes = plot.dataRect();
    EXPECT_EQ(axes.left(), 0.0);
    EXPECT_EQ(axes.right(), 200.0);
    EXPECT_LT(axes.top(), 3000.0);
    EXPECT_GT(axes.bottom(), 3500.0);
    EXPECT_LT(axes.height(), 1000.0) << "a scan is shown at its own scale, not the band's";
}

TEST(PlanPlot, RequestedEndIsDashedOnlyWhereItDiffers) {
    const struct {
        double requested;
        bool dashed;
    } cases[] = {{3372.5, false}, {3372.5001, false}, {3380.0, true}, {3000.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        PlanPlot plot;
        plot.setTrace(scanTrace(c.requested));
        EXPECT_EQ(plot.requestedEndLine().has_value(), c.dashed);
        const QImage image = painted(plot);
        EXPECT_GT(pixelsNear(image, PlanPlot::lockColour()), 100);
        EXPECT_EQ(pixelsNear(image, PlanPlot::requestedColour()) > 0, c.dashed);
    }
}

TEST(PlanPlot, HeldFrequencyIsAFlatLineWithinItsBand) {
    const struct {
        double lock, low, high;
    } cases[] = {{3000.0, 400.0, 4000.0}, {-1000.0, -2400.0, -200.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lock);
        PlanPlot plot;
        plot.setTrace(heldTrace(c.lock, c.low, c.high));
        EXPECT_EQ(plot.points(), (QList<QPointF>{{0.0, c.lock}, {1.0, c.lock}}));
        EXPECT_FALSE(plot.requestedEndLine().has_value());
        EXPECT_EQ(*plot.bandRect(), QRectF(0.0, c.low, 1.0, c.high - c.low));
        EXPECT_LT(plot.dataRect().top(), c.low);
        EXPECT_GT(plot.dataRect().bottom(), c.high);
        const QImage image = painted(plot);
        EXPECT_GT(pixelsNear(image, PlanPlot::bandColour(), 3), 1000);
        EXPECT_GT(pixelsNear(image, PlanPlot::lockColour()), 100);
    }
}

TEST(PlanPlot, ClearedPlotDrawsNoLineAndKeepsItsNote) {
    PlanPlot plot;
    plot.setTrace(scanTrace(3500.0));
    plot.clearTrace("Nothing would be sent");
    EXPECT_TRUE(plot.points().isEmpty());
    EXPECT_FALSE(plot.requestedEndLine().has_value());
    EXPECT_FALSE(plot.bandRect().has_value());
    EXPECT_EQ(plot.note(), "Nothing would be sent");
    const QImage image = painted(plot);
    EXPECT_EQ(pixelsNear(image, PlanPlot::lockColour()), 0);
    EXPECT_EQ(pixelsNear(image, PlanPlot::bandColour(), 3), 0);
}

// The axes carry their names and units: the frequency's upright along the left
// edge, the time's under the plot.
TEST(PlanPlot, AxesAreNamedWithTheirUnits) {
    const struct {
        PlanPlotTrace trace;
        const char *time;
    } cases[] = {{scanTrace(3500.0), "Time (ms)"},
                 {heldTrace(3000.0, 400.0, 4000.0), "Time (held, no scan)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        PlanPlot plot;
        plot.setTrace(c.trace);
        EXPECT_EQ(plot.frequencyAxisLabel(), "Lock frequency (MHz)");
        EXPECT_EQ(plot.timeAxisLabel(), c.time);
        const QImage image = painted(plot);
        // The upright name is the only thing drawn in the left strip.
        const QImage strip = image.copy(0, 0, PlanPlot::kFrequencyLabelWidth, image.height());
        const QColor ground = strip.pixelColor(0, 0);
        EXPECT_GT(strip.height() * strip.width() - pixelsNear(strip, ground, 40), 20);
    }
    PlanPlot cleared;
    cleared.clearTrace("No laser file loaded");
    EXPECT_TRUE(cleared.frequencyAxisLabel().isEmpty());
    EXPECT_TRUE(cleared.timeAxisLabel().isEmpty());
    const QImage image = painted(cleared);
    const QImage strip = image.copy(0, 0, PlanPlot::kFrequencyLabelWidth, image.height() / 3);
    EXPECT_EQ(pixelsNear(strip, strip.pixelColor(0, 0), 40), strip.width() * strip.height());
}
