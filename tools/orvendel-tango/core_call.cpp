/*
 * Collects what the core prints into one string for as long as a CoreCall lives, and cuts that
 * string into lines on request.
 */
#include "tools/orvendel-tango/core_call.h"

#include "platform/posix/stdio_window.h"

CoreCall::CoreCall() {
    // The sink keeps this object's address, so it has to be taken away before the object goes.
    setStdioSink([this](std::string_view text) { printed_.append(text); });
}

CoreCall::~CoreCall() {
    resetStdioSink();
}

std::vector<std::string> CoreCall::printedLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < printed_.size()) {
        const std::size_t end = printed_.find('\n', start);
        const std::size_t stop = end == std::string::npos ? printed_.size() : end;
        lines.push_back(printed_.substr(start, stop - start));
        // Steps over the line break, so "a\nb\n" gives "a" and "b" and no empty entry after the
        // last break.
        start = stop + 1;
    }
    return lines;
}
