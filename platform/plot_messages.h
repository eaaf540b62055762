// Texts the lock-frequency plot draws beside its axes.
#pragma once

namespace msg::plot {

// %1: the requested end, MHz.
inline constexpr char kRequestedEnd[] = "requested end %1";
inline constexpr char kTimeStart[] = "0";
// %1: the scan's duration.
inline constexpr char kTimeEnd[] = "%1 ms";
// The axes' names with their units.
inline constexpr char kFrequencyAxis[] = "Lock frequency (MHz)";
inline constexpr char kTimeAxis[] = "Time (ms)";
inline constexpr char kHeldTimeAxis[] = "Time (held, no scan)";

} // namespace msg::plot
