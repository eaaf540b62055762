// The standard input/output window: the operator-visible log that the
// system's printed texts go to.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Formats like printf and hands the text to the current sink.
int StdioPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Where printed texts go. The default sink writes to standard error (the
// command-line tool); the panel program installs its log window. The sink is
// the calling thread's own: a thread that collects an action's lines sees no
// line of another thread's action.
using StdioSink = std::function<void(std::string_view text)>;
void setStdioSink(StdioSink sink);
void resetStdioSink();

// While alive, keeps a copy of every text printed on this thread; the sink
// still gets each one. Copies may nest: each keeps what was printed in its
// own lifetime.
class StdioCopy {
  public:
    StdioCopy();
    ~StdioCopy();
    StdioCopy(const StdioCopy &) = delete;
    StdioCopy &operator=(const StdioCopy &) = delete;

    // The copied text cut into lines, line breaks dropped.
    std::vector<std::string> lines() const;

  private:
    friend int StdioPrintf(const char *format, ...);
    std::string text_;
    StdioCopy *outer_;
};
