// What would pass for a laser: the lock frequencies its DDS clock can reach
// through the divider search, the scan times a scan width allows, and the end
// frequencies a lock frequency allows. Used to tell the operator how to mend a
// refused value, never to refuse one: the build alone refuses.
#pragma once

#include <optional>
#include <vector>

// The lock frequencies some divider band holds, MHz: the lowest band's low
// end and the highest band's high end.
double lockLowMHz();
double lockHighMHz();

// One interval of magnitudes, MHz or ms.
struct PlanInterval {
    double low = 0.0;
    double high = 0.0;
    bool lowIncluded = true;
    bool highIncluded = true;
};

// Magnitudes of a lock frequency that both the divider search and
// cmd_setFreq accept with this DDS clock (either sign), in rising order and
// joined where they touch. Empty for a clock that passes nothing.
std::vector<PlanInterval> lockFrequencyMagnitudes(double ddsClockMHz);

// Scan times that cmd_ScanDDS accepts for a width (MHz at the DDS): from the
// rate limit up to the slowest sweep whose interval still fits its 16 bits.
// Absent when the width itself is refused or the clock passes nothing.
std::optional<PlanInterval> scanTimeBounds(double widthMHz, double ddsClockMHz);

// The scan command's own limits on a width and a time.
bool scanWidthPasses(double widthMHz);
bool scanTimePasses(double timeMs);

// End frequencies (magnitudes, MHz, with the sign of freq or 0) of a scan
// starting at freq that the divider search passes. The magnitude of freq
// itself lies inside but is refused too: a scan must move. Absent when no end
// can mend a lock frequency outside every band.
std::optional<PlanInterval> endFrequencyMagnitudes(double freq);
