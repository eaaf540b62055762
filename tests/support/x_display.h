// Stand-ins for an X server's listening sockets, and a display number that
// nothing serves, for tests of what the panel does with DISPLAY.
#pragma once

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
// TCP addresses are free right now; -1 when none is found.
int freeDisplayNumber();

} // namespace testsupport
