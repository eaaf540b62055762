// The standard input/output window: the operator-visible log that the
// system's printed texts go to.
#pragma once

#include <functional>
#include <string_view>

// Formats like printf and hands the text to the current sink.
int StdioPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Where printed texts go. The default sink writes to standard error (the
// command-line tool); the panel program installs its log window. The sink is
// the calling thread's own: a thread that collects an action's lines sees no
// line of another thread's action.
using StdioSink = std::function<void(std::string_view text)>;
void setStdioSink(StdioSink sink);
void resetStdioSink();
