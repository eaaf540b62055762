/*
 * Puts values computed elsewhere into the plan's texts: the ranges that would pass, the warnings
 * and the lines of the text form. Frequencies and times are written by number, percentages by
 * signedNumber and integers by std::to_string. Frequency ranges go through interval, which mirrors
 * a range of magnitudes for a negative lock frequency. No state is kept between calls.
 */
#include "app/core/plan_messages.h"

#include <cmath>
#include <cstdio>

namespace msg::plan {

namespace {

// Past this magnitude fixed decimals say nothing more: scientific notation.
constexpr double kFixedLimit = 1e15;

// The format must take exactly one double; snprintf cuts the result at 63 characters.
std::string printf1(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "low to high", with "above"/"below" at an end the interval leaves out.
std::string interval(const PlanInterval &i, double sign) {
    double low = sign * i.low;
    double high = sign * i.high;
    bool lowIn = i.lowIncluded;
    bool highIn = i.highIncluded;
    // With sign -1, 200 to 6400 becomes -200 and -6400, so the ends are swapped to read "-6400 to
    // -200". The included flags must move with their ends, or "above" and "below" would land on
    // the wrong one.
    if (sign < 0) { // negative magnitudes run the other way
        std::swap(low, high);
        std::swap(lowIn, highIn);
    }
    return (lowIn ? "" : "above ") + number(low) + " to " + (highIn ? "" : "below ") + number(high);
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string> &parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Three parts get ", " before the second and " and " before the last; two parts get only "
        // and ".
        if (i > 0)
            out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

// Only the plus needs adding, as printf writes the minus itself; an exact zero stays "0.00".
std::string signedNumber(double value) {
    return (value > 0 ? "+" : "") + printf1("%.2f", value);
}

} // namespace

// Infinities and NaN take the %g path too, because the trimming below relies on a decimal point
// being there.
std::string number(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= kFixedLimit)
        return printf1("%g", value);
    std::string text = printf1("%.6f", value);
    // The point written by %.6f ends this loop, so zeros of the whole part survive: 6400.000000
    // becomes "6400." here and "6400" after the next step.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A tiny negative such as -0.0000001 prints as -0.000000 and is trimmed to "-0"; the sign is
    // dropped.
    return text == "-0" ? "0" : text;
}

// The intervals are magnitudes, written once with sign +1; "either sign" covers their negative
// mirror. An empty list means that no lock frequency passes at this clock.
std::string lockRange(const std::vector<PlanInterval> &magnitudes, double ddsClockMHz) {
    if (magnitudes.empty())
        return "none with a DDS clock of " + number(ddsClockMHz) + " MHz";
    std::vector<std::string> parts;
    for (const PlanInterval &i : magnitudes)
        parts.push_back(interval(i, 1.0));
    return joined(parts) + " MHz, either sign";
}

std::string scanTimeRange(const std::optional<PlanInterval> &bounds) {
    if (!bounds)
        return "above 0 to below 1000000000 ms, within the rate limit of 100 MHz/ms at the DDS";
    // The upper bound is always worded as excluded; highIncluded is not consulted.
    return (bounds->lowIncluded ? "from " : "above ") + number(bounds->low) + " to below " +
           number(bounds->high) + " ms";
}

std::string endFreqRange(const std::optional<PlanInterval> &magnitudes, double freq) {
    if (!magnitudes)
        return "none while the lock frequency lies outside 200 to 6400 MHz";
    const double sign = freq < 0 ? -1.0 : 1.0;
    std::string text = interval(*magnitudes, sign) + " MHz";
    // A start at zero fixes no side, so both are offered: magnitudes of 200 to 6400 give "-6400 to
    // -200 or 200 to 6400 MHz".
    if (freq == 0)
        return interval(*magnitudes, -1.0) + " or " + text;
    const double start = std::fabs(freq);
    // The start is named as an exception only where the range would otherwise contain it. The
    // comparison uses its magnitude, while the text shows freq with its sign.
    if (start < magnitudes->low || start > magnitudes->high)
        return text;
    return text + ", other than " + number(freq);
}

// Both ends count as included, matching the closed comparison in warnOutsideBand. The value keeps
// its own sign; only the band is mirrored by lockSign.
std::string outsideBand(const char *what, double valueMHz, double lockSign, double low, double high,
                        int divider) {
    return std::string(what) + " " + number(valueMHz) + " MHz lies outside the " +
           interval({low, high, true, true}, lockSign) + " MHz band of divider " +
           std::to_string(divider);
}

// The percentage carries its direction: 931.322575 against 500 MHz gives +86.26, and a span that
// falls short gives a minus.
std::string spanOff(double actualSpanMHz, double requestedSpanMHz, double percent) {
    return "real span " + number(actualSpanMHz) + " MHz is " + signedNumber(percent) +
           " % off the requested " + number(requestedSpanMHz) + " MHz";
}

std::string realEndPastZero(double actualEndMHz) {
    return "the real end " + number(actualEndMHz) + " MHz lies past 0 MHz";
}

std::string headLine(int laser, const std::string &name, const char *mode, double ddsClockMHz,
                     bool accepted) {
    return "Laser " + std::to_string(laser) + " (" + name + "), DDS clock " + number(ddsClockMHz) +
           " MHz, mode " + mode + ": " +
           (accepted ? "would be sent" : "refused, nothing would be sent");
}

std::string dividerLine(int divider) {
    return "Divider " + std::to_string(divider);
}

std::string lockRequestLine(double requestedMHz) {
    return "Lock: requested " + number(requestedMHz) + " MHz";
}

// The field in brackets is the value to mend, which is the end frequency although this line stands
// under the lock.
std::string lockNotBuilt(const std::string &field) {
    return "  no tuning word: nothing is built, " + std::string(kAcrossZero) + " (" + field + ")";
}

std::string scanNotBuilt(const std::string &field) {
    return "  no scan command: nothing is built, " + std::string(kAcrossZero) + " (" + field + ")";
}

std::string lockLine(double requestedMHz, double ddsMHz) {
    return "Lock: requested " + number(requestedMHz) + " MHz, DDS " + number(ddsMHz) + " MHz";
}

// unsigned long has at least 32 bits on every platform, so it holds any tuning word.
std::string lockWordLine(unsigned long tuningWord, double actualDdsMHz, double actualMHz,
                         double errorHz) {
    return "  tuning word " + std::to_string(tuningWord) + ", real DDS " + number(actualDdsMHz) +
           " MHz, real lock " + number(actualMHz) + " MHz, error " + number(errorHz) + " Hz";
}

std::string scanLine(double requestedEndMHz, double requestedSpanMHz) {
    return "Scan: requested end " + number(requestedEndMHz) + " MHz, span " +
           number(requestedSpanMHz) + " MHz";
}

std::string scanWordLine(long stepWord, unsigned intervalWord, unsigned long timeWordMs,
                         unsigned long long steps) {
    return "  step " + std::to_string(stepWord) + ", interval " + std::to_string(intervalWord) +
           ", time " + std::to_string(timeWordMs) + " ms, " + std::to_string(steps) + " steps";
}

// Each optional part is appended on its own, so a missing rate, for instance, does not hide the
// span error after it.
std::string scanRealLine(double actualSpanMHz, const std::optional<double> &actualEndMHz,
                         const std::optional<double> &rateMHzPerMs,
                         const std::optional<double> &spanErrorPercent) {
    std::string line = "  real span " + number(actualSpanMHz) + " MHz";
    if (actualEndMHz)
        line += ", real end " + number(*actualEndMHz) + " MHz";
    if (rateMHzPerMs)
        line += ", rate " + number(*rateMHzPerMs) + " MHz/ms";
    if (spanErrorPercent)
        line += ", " + signedNumber(*spanErrorPercent) + " % off the requested span";
    return line;
}

std::string warningLine(const std::string &warning) {
    return "Warning: " + warning;
}

std::string refusalLine(const std::string &message, const std::string &field,
                        const std::string &range) {
    std::string text = message;
    // A line break left at the end would push the bracketed field and range onto a line of their
    // own.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    // An empty field marks a refusal that no value of the setting carries, so the message stands
    // alone. Otherwise the ending reads like "(cpSetting3: passes 0 to 8)", or just the field when
    // there is no range.
    if (field.empty())
        return "Refused: " + text;
    const std::string where = range.empty() ? field : field + ": passes " + range;
    return "Refused: " + text + " (" + where + ")";
}

} // namespace msg::plan
