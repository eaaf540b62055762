// Standard input one line at a time, each line bounded: a line longer than
// the limit is consumed to its end but not kept.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
  public:
    LineReader(std::FILE *stream, std::size_t maxLength) : stream_(stream), max_(maxLength) {}

    // The next line without its line break. False at the end of the input or
    // on a read error. *tooLong is set when the line had more than maxLength
    // bytes; *line is then empty.
    bool next(std::string *line, bool *tooLong);

    // The input ended with a read error rather than at its end.
    bool failed() const { return std::ferror(stream_) != 0; }

  private:
    std::FILE *stream_;
    std::size_t max_;
};

// The words of a line: split at blanks (space, tab, CR, LF, VT, FF and
// Unicode's separators), none empty.
std::vector<std::string> splitOnBlanks(std::string_view line);
