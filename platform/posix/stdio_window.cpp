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

} // namespace

int StdioPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return needed;
    }
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    currentSink()(std::string_view(text.data(), static_cast<std::size_t>(needed)));
    return needed;
}

void setStdioSink(StdioSink sink) {
    currentSink() = std::move(sink);
}

void resetStdioSink() {
    currentSink() = writeToStderr;
}
