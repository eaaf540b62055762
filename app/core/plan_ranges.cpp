#include "app/core/plan_ranges.h"

#include "app/core/frequency_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// cmd_setFreq wants the DDS frequency |f| / (16 d) strictly below half the
// clock, that is |f| below 8 x d x clock.
constexpr double kNyquistFactor = 8.0;

// The scan command's limits: width (MHz at the DDS) and time (ms), both
// exclusive, and its rate limit of 100 MHz per ms at the DDS, inclusive.
constexpr double kScanWidthLimit = 400.0;
constexpr double kScanTimeLimit = 1e9;
constexpr double kScanRateLimit = 100.0;
// delta = width x 2^35 / time / clock^2 / 1000 tuning-word units per update
// period. The 16-bit interval takes trunc(1 / delta) up to 65535, so delta must
// stay above 2^-16; the signed 32-bit step takes trunc(delta) below 2^31.
constexpr double kTwoPow35 = 34359738368.0;
constexpr double kMinDelta = 1.0 / 65536.0;
constexpr double kMaxDelta = 2147483648.0;

bool clockUsable(double ddsClockMHz) {
    return ddsClockMHz > 0.0 && std::isfinite(ddsClockMHz);
}

// cmd_setFreq also wants a tuning word of at least 1: the DDS frequency at
// least clock / 2^32, that is |f| at least 16 x d x clock / 2^32. Only a
// clock of hundreds of THz lifts this floor into the bands.
constexpr double kWordFloorFactor = 16.0 / 4294967296.0;

// The lock frequencies for which the search from index 0 stops at index i,
// capped where cmd_setFreq stops accepting.
PlanInterval bandOfSearch(int index, double ddsClockMHz) {
    PlanInterval band;
    band.low = index == 0 ? lockLowMHz() : dividerBandHigh(index - 1);
    band.lowIncluded = index == 0;
    const double floor = kWordFloorFactor * dividerAt(index) * ddsClockMHz;
    if (floor > band.low) {
        band.low = floor;
        band.lowIncluded = true;
    }
    const double cap = kNyquistFactor * dividerAt(index) * ddsClockMHz;
    band.high = std::min(cap, dividerBandHigh(index));
    band.highIncluded = cap > dividerBandHigh(index);
    return band;
}

bool isEmpty(const PlanInterval &i) {
    return i.low > i.high || (i.low == i.high && !(i.lowIncluded && i.highIncluded));
}

bool touches(const PlanInterval &left, const PlanInterval &right) {
    return left.high == right.low && (left.highIncluded || right.lowIncluded);
}

} // namespace

double lockLowMHz() {
    return dividerBandLow(0);
}

double lockHighMHz() {
    return dividerBandHigh(DIVIDER_COUNT - 1);
}

std::vector<PlanInterval> lockFrequencyMagnitudes(double ddsClockMHz) {
    std::vector<PlanInterval> out;
    if (!clockUsable(ddsClockMHz))
        return out;
    for (int index = 0; index < DIVIDER_COUNT; ++index) {
        const PlanInterval band = bandOfSearch(index, ddsClockMHz);
        if (isEmpty(band))
            continue;
        if (!out.empty() && touches(out.back(), band)) {
            out.back().high = band.high;
            out.back().highIncluded = band.highIncluded;
        } else {
            out.push_back(band);
        }
    }
    return out;
}

bool scanWidthPasses(double widthMHz) {
    const double magnitude = std::fabs(widthMHz);
    return magnitude > 0.0 && magnitude < kScanWidthLimit;
}

bool scanTimePasses(double timeMs) {
    return timeMs > 0.0 && timeMs < kScanTimeLimit;
}

std::optional<PlanInterval> scanTimeBounds(double widthMHz, double ddsClockMHz) {
    if (!scanWidthPasses(widthMHz) || !clockUsable(ddsClockMHz))
        return std::nullopt;
    const double width = std::fabs(widthMHz);
    // time = width x 2^35 / (delta x clock^2 x 1000) for a given delta.
    const double perDelta = width * kTwoPow35 / (ddsClockMHz * ddsClockMHz) / 1000.0;
    const double rateBound = width / kScanRateLimit;
    const double stepBound = perDelta / kMaxDelta;
    PlanInterval bounds;
    bounds.low = std::max(rateBound, stepBound);
    bounds.lowIncluded = rateBound >= stepBound;
    bounds.high = std::min(kScanTimeLimit, perDelta / kMinDelta);
    bounds.highIncluded = false;
    if (isEmpty(bounds))
        return std::nullopt;
    return bounds;
}

std::optional<PlanInterval> endFrequencyMagnitudes(double freq) {
    const double start = std::fabs(freq);
    if (!(start <= lockHighMHz()))
        return std::nullopt;
    // The larger magnitude picks the divider: an end below the lowest band
    // is fine while the start lies inside one.
    PlanInterval ends;
    ends.low = start >= lockLowMHz() ? 0.0 : lockLowMHz();
    ends.high = lockHighMHz();
    return ends;
}
