// Stand-ins for an X server's listening sockets, and a display number that
// nothing serves, for tests of what the panel does with DISPLAY.
#pragma once

#include "platform/posix/unique_fd.h"

namespace testsupport {

// A listening socket closed with its scope.
class FakeXDisplay {
  public:
    FakeXDisplay() = default;
    ~FakeXDisplay();
    FakeXDisplay(const FakeXDisplay &) = delete;
    FakeXDisplay &operator=(const FakeXDisplay &) = delete;

    // The abstract local socket of display n (no file is made); false with
    // errno set when it cannot listen.
    bool listenLocal(int n);
    // TCP port 6000 + n on 127.0.0.1.
    bool listenTcp(int n);

  private:
    int fd_ = -1;
};

// A display number whose local socket file is absent and whose abstract and
// TCP addresses were free when it was found, kept from every other test on
// the machine while this lives: tests run side by side, and one that serves
// a number must never be the display another expects to find unserved.
class FreeDisplay {
  public:
    FreeDisplay(); // number() is -1 when none is found
    int number() const { return number_; }

  private:
    int number_ = -1;
    UniqueFd claim_; // the number's claim, an abstract socket of its own
};

} // namespace testsupport
