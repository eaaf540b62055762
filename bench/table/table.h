// The measurement table: one row per figure, both sides measured in the same
// run, printed as a Markdown table.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bench {

enum class Verdict { Pass, Fail, Info, NotMeasured };

struct Row {
    std::string figure;
    std::string ours;
    std::string baseline;
    std::string ratio;
    std::string target;
    Verdict verdict = Verdict::Info;
};

// A row for a figure that could not be measured, with the reason.
Row notMeasured(std::string figure, std::string target, const std::string &why);

void printTable(std::ostream &out, const std::vector<Row> &rows);

// Whether the table fails: a figure that was not measured always does (a
// missing program or a failed run must not pass for a figure); a missed
// target does unless only the measuring itself is checked.
bool tableFails(const std::vector<Row> &rows, bool checkOnly);

// Number formats of the table.
std::string formatDuration(double seconds);    // "812 ns", "3.41 µs", "27.5 ms"
std::string formatRate(double bytesPerSecond); // "73.2 MB/s" (10^6 bytes)
std::string formatMegabytes(double bytes);     // "16.8 MB"
std::string formatRatio(double ratio);         // "1.07×", "0.023×", "< 0.001×"
std::string verdictText(Verdict verdict);

double median(std::vector<double> values); // of a non-empty list

} // namespace bench
