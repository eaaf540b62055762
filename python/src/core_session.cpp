/*
 * Captures what the core prints on this thread for as long as the object lives, and cuts it into
 * lines on request.
 */
#include "python/src/core_session.h"

#include "platform/posix/stdio_window.h"

CoreSession::CoreSession() {
    // The sink holds `this`, so the destructor must remove it before the string goes.
    setStdioSink([this](std::string_view text) { printed_.append(text); });
}

CoreSession::~CoreSession() {
    resetStdioSink();
}

std::vector<std::string> CoreSession::printedLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < printed_.size()) {
        const std::size_t end = printed_.find('\n', start);
        // "a\nb" gives "a\n" and then "b".
        const std::size_t next = end == std::string::npos ? printed_.size() : end + 1;
        lines.push_back(printed_.substr(start, next - start));
        start = next;
    }
    return lines;
}
