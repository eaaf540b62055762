/*
 * Turns loosely typed script arguments into a PlanSetting, throwing ValueError for an unknown mode
 * or a number that is not finite, so that a setting is returned only when all its arguments pass.
 */
#include "python/src/setting_args.h"

#include "app/panel.h"
#include "python/src/python_messages.h"

#include <cmath>

namespace py = pybind11;

namespace {

// Python's bool is a subclass of int, so it is excluded explicitly; otherwise True would count as
// the number 1.
int modeFrom(const py::object &mode) {
    if (py::isinstance<py::str>(mode)) {
        const std::string name = mode.cast<std::string>();
        for (int m : {MODE_CONST_FREQ, MODE_DDS_SCAN, MODE_DAC_SCAN})
            if (name == planModeName(m))
                return m;
    } else if (py::isinstance<py::int_>(mode) && !py::isinstance<py::bool_>(mode)) {
        const long long m = mode.cast<long long>();
        if (m == MODE_CONST_FREQ || m == MODE_DDS_SCAN || m == MODE_DAC_SCAN)
            return static_cast<int>(m);
    }
    throw py::value_error(msg::python::unknownMode(py::repr(mode).cast<std::string>()));
}

// Returns the value so that settingFrom can check and assign in one step. NaN and both infinities
// are refused.
double finite(const char *what, double value) {
    if (!std::isfinite(value))
        throw py::value_error(msg::python::notFinite(what));
    return value;
}

} // namespace

PlanSetting settingFrom(int laserIndex, const py::object &mode, double freqMHz, double endFreqMHz,
                        double scanTimeMs) {
    PlanSetting s;
    s.laser = laserIndex;
    s.mode = modeFrom(mode);
    s.freq = finite("freq_mhz", freqMHz);
    s.endFreq = finite("end_freq_mhz", endFreqMHz);
    s.scanTime = finite("scan_time_ms", scanTimeMs);
    return s;
}
