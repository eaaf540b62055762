#include "tools/orvendelctl/line_reader.h"

namespace {

// Unicode's separators (Zs, Zl, Zp) beyond ASCII, and NEL, in UTF-8: a line
// pasted from a document may carry them between its words.
constexpr std::string_view kWideBlanks[] = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// Length of the blank at the start of `text`; 0 when it starts with none.
std::size_t blankAt(std::string_view text) {
    const char c = text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return 1;
    for (std::string_view blank : kWideBlanks)
        if (text.starts_with(blank))
            return blank.size();
    return 0;
}

} // namespace

// Character by character through the stream's own buffer: a script that
// writes one line and waits for its answer gets it without more input.
bool LineReader::next(std::string *line, bool *tooLong) {
    line->clear();
    *tooLong = false;
    int c = std::getc(stream_);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::getc(stream_)) {
        if (line->size() < max_)
            line->push_back(static_cast<char>(c));
        else
            *tooLong = true;
    }
    if (*tooLong)
        line->clear();
    return true;
}

std::vector<std::string> splitOnBlanks(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    while (!line.empty()) {
        const std::size_t blank = blankAt(line);
        if (blank > 0 && !word.empty())
            words.push_back(std::move(word));
        if (blank > 0)
            word.clear();
        else
            word += line.front();
        line.remove_prefix(blank > 0 ? blank : 1);
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}
