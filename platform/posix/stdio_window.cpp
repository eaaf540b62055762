/*
 * Formats printf-style text and appends it to every live StdioCopy on the calling thread,
 * innermost first, then passes it to that thread's sink, standard error by default. Sink and chain
 * are thread-local, so a copy or sink set on one thread sees nothing printed on another.
 */
#include "platform/posix/stdio_window.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void writeToStderr(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

StdioSink &currentSink() {
    thread_local StdioSink sink = writeToStderr;
    return sink;
}

// The innermost live copy of this thread.
thread_local StdioCopy *innermostCopy = nullptr;

} // namespace

int StdioPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up its argument list, so it runs on the duplicate and leaves args for the
    // second pass.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return needed;
    }
    // One byte more for the terminator, which the view leaves out.
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const std::string_view printed(text.data(), static_cast<std::size_t>(needed));
    for (StdioCopy *copy = innermostCopy; copy != nullptr; copy = copy->outer_)
        copy->text_.append(printed);
    currentSink()(printed);
    return needed;
}

void setStdioSink(StdioSink sink) {
    currentSink() = std::move(sink);
}

void resetStdioSink() {
    currentSink() = writeToStderr;
}

StdioCopy::StdioCopy() : outer_(innermostCopy) {
    innermostCopy = this;
}

StdioCopy::~StdioCopy() {
    // Copies must end in reverse order of creation, on their own thread, or the chain keeps a dead
    // entry.
    innermostCopy = outer_;
}

std::vector<std::string> StdioCopy::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text_.size()) {
        const std::size_t end = text_.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        out.push_back(text_.substr(start, stop - start));
        // Skips the newline: "a\n\nb\n" gives "a", "", "b" and no empty last line.
        start = stop + 1;
    }
    return out;
}
