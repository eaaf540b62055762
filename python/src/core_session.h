// One action in the core, on the calling thread. The core keeps an action's
// working state (the error list, the DDS clock, the divider index, the link's
// conversations and the sink of printed lines) per thread, so threads need no
// lock to act at once. A CoreSession collects what the core prints on this
// thread while it lives, instead of letting it reach the terminal.
//
// A session never touches Python: the bindings release the interpreter lock
// before opening one, so that a thread waiting on the network never holds up
// the others.
#pragma once

#include <string>
#include <vector>

class CoreSession {
  public:
    CoreSession();
    ~CoreSession();
    CoreSession(const CoreSession &) = delete;
    CoreSession &operator=(const CoreSession &) = delete;

    // What the core printed during this session, cut into lines, each as
    // printed with its line break (a last piece without one is kept too).
    std::vector<std::string> printedLines() const;

  private:
    std::string printed_;
};
