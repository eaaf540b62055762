// One action's use of the core, on the calling thread: what the core prints
// is collected instead of reaching the terminal. The core keeps an action's
// working state (the error list, the DDS clock, the divider index, the
// link's conversations, the sink of printed lines) per thread, so devices
// act at once without a lock; Tango's own order keeps one device's requests
// one at a time.
#pragma once

#include <string>
#include <vector>

class CoreCall {
  public:
    CoreCall();
    ~CoreCall();
    CoreCall(const CoreCall &) = delete;
    CoreCall &operator=(const CoreCall &) = delete;

    // What the core printed so far, one entry per line, line breaks dropped.
    std::vector<std::string> printedLines() const;

  private:
    std::string printed_;
};
