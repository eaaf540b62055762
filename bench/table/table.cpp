/*
 * Lays out benchmark results as an aligned Markdown table, decides whether they count as a
 * failure, and turns raw measurements into the short strings that fill the cells. A Row reaches
 * the printing code as finished text, and only its verdict is still put into words there. Printing
 * walks the rows twice, first to find the column widths and then to write the padded lines. No
 * state is kept between calls.
 */
#include "bench/table/table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace bench {

namespace {

// In the order of cells(), because a heading and its cells share an index and a width.
constexpr std::array<const char *, 6> kHeadings{"figure", "ours",   "baseline",
                                                "ratio",  "target", "result"};

std::array<std::string, 6> cells(const Row &r) {
    return {r.figure, r.ours, r.baseline, r.ratio, r.target, verdictText(r.verdict)};
}

// Width as the terminal shows it: UTF-8 continuation bytes take no column.
std::size_t columns(const std::string &s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Each width must be at least the columns of its cell: the subtraction is unsigned, so a smaller
// one would wrap to a huge padding length. printTable measures the same cells beforehand to ensure
// this.
void printLine(std::ostream &out, const std::array<std::string, 6> &line,
               const std::array<std::size_t, 6> &widths) {
    out << '|';
    for (std::size_t i = 0; i < line.size(); ++i)
        out << ' ' << line[i] << std::string(widths[i] - columns(line[i]), ' ') << " |";
    out << '\n';
}

std::string printed(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three significant digits, which is as much as a run-to-run spread allows.
std::string threeDigits(double value, const char *unit) {
    // The range is chosen before rounding: 27.46 prints as 27.5, but 99.96 still gets one decimal
    // and prints as 100.0.
    const char *format = value >= 100 ? "%.0f %s" : value >= 10 ? "%.1f %s" : "%.2f %s";
    char text[64];
    std::snprintf(text, sizeof text, format, value, unit);
    return text;
}

} // namespace

Row notMeasured(std::string figure, std::string target, const std::string &why) {
    return {std::move(figure), "not measured: " + why, "", "",
            std::move(target), Verdict::NotMeasured};
}

void printTable(std::ostream &out, const std::vector<Row> &rows) {
    std::array<std::size_t, 6> widths{};
    std::array<std::string, 6> headings;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        headings[i] = kHeadings[i];
        widths[i] = columns(headings[i]);
    }
    for (const Row &r : rows) {
        const auto line = cells(r);
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], columns(line[i]));
    }
    printLine(out, headings, widths);
    // Two dashes more than the width cover the space on either side of a cell.
    out << '|';
    for (std::size_t w : widths)
        out << std::string(w + 2, '-') << '|';
    out << '\n';
    for (const Row &r : rows)
        printLine(out, cells(r), widths);
}

// An empty list does not fail, nor does an Info row.
bool tableFails(const std::vector<Row> &rows, bool checkOnly) {
    return std::any_of(rows.begin(), rows.end(), [checkOnly](const Row &r) {
        return r.verdict == Verdict::NotMeasured || (!checkOnly && r.verdict == Verdict::Fail);
    });
}

std::string formatDuration(double seconds) {
    if (seconds < 1e-6)
        return threeDigits(seconds * 1e9, "ns");
    if (seconds < 1e-3)
        return threeDigits(seconds * 1e6, "µs");
    if (seconds < 1)
        return threeDigits(seconds * 1e3, "ms");
    return threeDigits(seconds, "s");
}

std::string formatRate(double bytesPerSecond) {
    return threeDigits(bytesPerSecond / 1e6, "MB/s");
}

std::string formatMegabytes(double bytes) {
    return threeDigits(bytes / 1e6, "MB");
}

std::string formatRatio(double ratio) {
    // Stopping here keeps %.2g clear of the small values it would write with an exponent; 0.0234
    // prints as 0.023×.
    if (ratio < 0.001)
        return "< 0.001×";
    return printed(ratio >= 10 ? "%.1f×" : ratio >= 0.1 ? "%.2f×" : "%.2g×", ratio);
}

std::string verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Info:
        return "info";
    case Verdict::NotMeasured:
        return "NOT MEASURED";
    }
    return "?";
}

double median(std::vector<double> values) {
    if (values.empty())
        throw std::logic_error("median of nothing");
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // Reorders the by-value copy so that nothing before middle is larger than *middle. For an even
    // count the lower middle value is then the maximum of the front part: {4, 1, 3, 2} has 3 at
    // middle and 2 as that maximum, giving 2.5.
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

} // namespace bench
