/*
 * Builds the preview's sentences from plain values and keeps no state. Real scan values go through
 * shortNumber, requested ones and the lock figures through number. An empty optional, refusal
 * label or range changes the wording or drops its part of the sentence, so callers pass on what
 * they have without choosing between texts.
 */
#include "app/preview_messages.h"

#include "app/core/plan_messages.h"
#include "app/status_messages.h"

#include <cmath>
#include <cstdio>

namespace msg::preview {

namespace {

using msg::plan::number;

// Real scan values to two decimals, which is what a span tells by eye; below
// 1 six significant digits, so a small one does not read as 0.
std::string shortNumber(double value) {
    // The magnitude picks the format, so negative values are treated alike: 372.529 gives
    // "372.53", -0.25 gives "-0.25" and 0.0012345678 gives "0.00123457".
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(value) >= 1.0 ? "%.2f" : "%.6g", value);
    return text;
}

// "3000 MHz"; a negative zero reads as 0.
std::string mhz(double value) {
    return number(value) + " MHz";
}

// A message without the line break most of them end in.
std::string oneLine(std::string text) {
    // Only line breaks at the end go; inner ones stay. The empty test must come first, since
    // back() on an empty string is undefined.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

std::string verdictLine(const VerdictTarget &target, bool accepted, std::size_t commands,
                        std::size_t bytes) {
    // A laser file may leave a name empty; the laser's number still names it.
    const std::string number = std::to_string(target.laser);
    const std::string who =
        target.name.empty() ? "Laser " + number : target.name + " (laser " + number + ")";
    const std::string head = who + " at " + target.host + ":" + std::to_string(target.port) +
                             ", DDS clock " + mhz(target.ddsClockMHz) + ": the RAM load would ";
    if (!accepted)
        return head + "send nothing";
    return head + "send " + msg::status::listSize(commands, bytes);
}

std::string dividerLine(int divider, double ddsMHz, std::optional<unsigned long> tuningWord) {
    std::string line = "Divider " + std::to_string(divider) + ", DDS " + mhz(ddsMHz);
    if (tuningWord)
        line += ", tuning word " + std::to_string(*tuningWord);
    return line;
}

// label must not be null: unlike refusalLine, this joins it unchecked.
std::string notBuiltLine(const char *label) {
    return std::string("No lock and no scan are built: the ") + label +
           " lies across zero from the lock frequency";
}

std::string lockLine(double actualMHz, double errorHz) {
    return "Locks to " + mhz(actualMHz) + ", error " + number(errorHz) + " Hz";
}

std::string spanLine(double actualMHz, double requestedMHz) {
    return "Span " + shortNumber(actualMHz) + " MHz (requested " + mhz(requestedMHz) + ")";
}

std::string endLine(std::optional<double> actualMHz, double requestedMHz) {
    const std::string real = actualMHz ? shortNumber(*actualMHz) + " MHz" : "unknown";
    return "End " + real + " (requested " + mhz(requestedMHz) + ")";
}

// The two rates are independent: a missing real one is worded as none, while a missing requested
// one drops the bracket, as when the scan time is not above zero.
std::string rateLine(std::optional<double> actualMHzPerMs,
                     std::optional<double> requestedMHzPerMs) {
    std::string line = "Rate ";
    line += actualMHzPerMs ? shortNumber(*actualMHzPerMs) + " MHz/ms" : "none (time word 0 ms)";
    if (requestedMHzPerMs)
        line += " (requested " + number(*requestedMHzPerMs) + " MHz/ms)";
    return line;
}

std::string warningLine(const std::string &warning) {
    return "Warning: " + warning;
}

std::string refusalLine(const char *label, const std::string &message, const std::string &range) {
    // A null or empty label gives no prefix, as for messages tied to no value. Trailing line
    // breaks are cut so that the range can follow on the same line.
    std::string line = label != nullptr && *label != '\0' ? std::string(label) + ": " : "";
    line += oneLine(message);
    if (!range.empty())
        line += " \u2014 passes " + range;
    return line;
}

std::string freqTip(const std::string &range) {
    return "Lock frequency in MHz; the sign picks the charge-pump reference.\nPasses " + range +
           ".";
}

std::string endFreqTip(const std::string &range) {
    return "End frequency of a DDS scan in MHz.\nPasses " + range + ".";
}

std::string scanTimeTip(const std::string &range) {
    return "Scan time of a DDS scan in ms.\nPasses " + range + ".";
}

std::string bandsOnlyRange(double lowMHz, double highMHz) {
    return number(lowMHz) + " to " + number(highMHz) +
           " MHz, either sign, as far as the laser's DDS clock allows";
}

std::string bandName(int divider) {
    return "divider " + std::to_string(divider) + " band";
}

} // namespace msg::preview
