// Loopback peers for link-level tests: a recording TCP server with fault
// modes, running on its own thread so that a synchronous client on the test's
// thread can talk to it, and a listener that never completes a handshake.
//
// Both work on raw POSIX sockets: the tests need exact control of how many
// bytes are read, of the receive buffer and of the listen queue.
#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// An owned file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    int release();
    void reset();

  private:
    int fd_ = -1;
};

// What the peer saw of one accepted connection.
struct PeerConnection {
    QByteArray received;       // bytes read, in order (the first kRecordLimit of them)
    std::size_t byteCount = 0; // all bytes read
    bool endOfStream = false;  // the client closed (or reset) its side
    bool closedByPeer = false; // the peer hung up first (close-after mode)
    bool open = true;          // the peer still holds the connection
};

class LoopbackPeer {
  public:
    enum class Mode {
        Record,     // read everything until the client closes, then close
        CloseAfter, // read exactly closeAfterBytes, then hang up
        Stall,      // accept and never read: the socket buffers fill
        Reset,      // reset the connection without reading a byte
        HalfClose,  // end our sending side at once, then read like Record
        KeepOpen,   // read everything, and never close, even after the client's end
        // Read everything until the client's end, then reset instead of
        // closing: firmware that ends every conversation so.
        ResetAfterRead,
    };
    struct Options {
        Mode mode = Mode::Record;
        std::size_t closeAfterBytes = 0;
        QByteArray greeting;        // sent to every client on accept
        int receiveBufferBytes = 0; // SO_RCVBUF of accepted sockets; 0 keeps the default
        // CloseAfter and Reset: act only once this many bytes wait unread
        // (or kHoldLimitMs passed), so that the client's writes are all in
        // first. 0 acts at once.
        std::size_t holdUntilQueued = 0;
        // CloseAfter and Reset: besides, act no sooner than this long after
        // accepting: a controller that takes the connection late.
        int lateMs = 0;
    };
    static constexpr int kHoldLimitMs = 3000;
    static constexpr std::size_t kRecordLimit = 16 * 1024 * 1024;

    LoopbackPeer();
    explicit LoopbackPeer(Options options);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    unsigned short port() const { return port_; }
    std::vector<PeerConnection> connections() const;

    // Waits, at most timeoutMs, until the predicate holds over the connections.
    bool waitUntil(const std::function<bool(const std::vector<PeerConnection> &)> &done,
                   int timeoutMs = 5000) const;
    // Waits until connection `index` exists and the peer no longer holds it.
    bool waitForClosed(std::size_t index, int timeoutMs = 5000) const;

  private:
    struct Client {
        UniqueFd fd;
        std::size_t index;
        std::chrono::steady_clock::time_point accepted;
        bool idle = false;    // KeepOpen after the client's end: held, no longer read
        bool released = true; // false while holdUntilQueued keeps the peer waiting
    };
    void run();
    void accept();
    bool serve(Client &client); // false once the connection is finished
    void releaseHeldClients();
    void finish(Client &client, bool byPeer);
    void reset(Client &client);

    Options options_;
    UniqueFd listener_;
    UniqueFd wake_;
    unsigned short port_ = 0;
    std::vector<Client> clients_; // owned by the peer's thread
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<PeerConnection> connections_;
    bool stopping_ = false;
    std::thread thread_;
};

// A listener whose queue is full, so that the SYN of a further client is
// never answered and its connect hangs until the client's own limit.
class UnansweredListener {
  public:
    UnansweredListener();
    unsigned short port() const { return port_; }
    // False if the queue could not be filled; a test must not go on then.
    bool ready() const { return ready_; }

  private:
    UniqueFd listener_;
    std::vector<UniqueFd> fillers_;
    unsigned short port_ = 0;
    bool ready_ = false;
};

// A loopback port on which nothing listens now, for a server of the test's
// own to listen on. A port that must stay refusing is a RefusingLoopbackPort.
unsigned short unusedLoopbackPort();

// A loopback port held bound but never listening while the object lives:
// connecting to it is refused, and neither a listener started beside the
// test nor a client's own end (a connection to itself) can take it meanwhile.
class RefusingLoopbackPort {
  public:
    RefusingLoopbackPort();
    unsigned short port() const { return port_; }

  private:
    UniqueFd fd_;
    unsigned short port_ = 0;
};

// Runs the Qt event loop until done() holds or timeoutMs pass; the result of
// done() at the end.
bool processEventsUntil(const std::function<bool()> &done, int timeoutMs = 5000);

} // namespace testsupport
