// What the confirmed close costs per action: the RAM load's conversation
// through the TCP client (connect, one write per command, confirmed close)
// against a bare POSIX client that connects, writes the same commands and
// just closes, interleaved in the same run against the same loopback peer.
//
// Counters: plain_ms and confirmed_ms per action, extra_ms their difference,
// target_ms what the extra may cost: 2 ms for a controller that closes on the
// end of the stream (as the simulator does); for one that keeps the
// conversation open, the close's 100 ms grace and no more than that same
// 2 ms on top.
#include "app/core/event_list.h"
#include "app/panel.h"
#include "platform/posix/tcpsupport.h"
#include "platform/posix/unique_fd.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kEndOfStreamTargetMs = 2.0;
constexpr double kKeepOpenTargetMs = 100.0 + kEndOfStreamTargetMs; // the close's grace on top
// The peer looks at its stop flag at least this often.
constexpr int kPeerPollMs = 50;
// A client that never ends its stream does not hold the peer longer.
constexpr timeval kPeerReadLimit{2, 0};

sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A controller on loopback, one conversation at a time: reads until the end
// of the stream, then closes it, or (keepOpen) holds it until the next one.
class Peer {
  public:
    explicit Peer(bool keepOpen) : keepOpen_(keepOpen) {
        listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        if (!listener_.valid() ||
            ::bind(listener_.get(), reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(listener_.get(), SOMAXCONN) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr *>(&address), &size) != 0)
            throw std::runtime_error("peer: no loopback listener");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Peer() {
        stop_ = true;
        thread_.join();
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    unsigned short port() const { return port_; }

  private:
    void run() {
        UniqueFd held;
        while (!stop_) {
            pollfd waiting{listener_.get(), POLLIN, 0};
            if (::poll(&waiting, 1, kPeerPollMs) <= 0)
                continue;
            UniqueFd conversation(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            held.reset(); // the previous conversation has been closed by the client
            if (!conversation.valid())
                continue;
            ::setsockopt(conversation.get(), SOL_SOCKET, SO_RCVTIMEO, &kPeerReadLimit,
                         sizeof kPeerReadLimit);
            char buffer[4096];
            while (::recv(conversation.get(), buffer, sizeof buffer, 0) > 0) {
            }
            if (keepOpen_)
                held = std::move(conversation);
        }
    }

    bool keepOpen_;
    UniqueFd listener_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The 3000 MHz constant-frequency load: ten commands, thirty bytes.
const CommandList &ramLoad() {
    static const EventListBuild build = [] {
        LaserProperty laser{};
        laser.ddsClock = 1000.0; // MHz
        return buildEventList(laser, MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
    }();
    return build.list;
}

// The baseline: connect, one send per command, close; no wait for anything.
void plainAction(unsigned short port, const CommandList &list) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("plain client: connect failed");
    for (int i = 1; i < list.count; ++i)
        ::send(fd.get(), list.buffers[static_cast<std::size_t>(i)].get(),
               static_cast<std::size_t>(list.lengths[static_cast<std::size_t>(i)]), MSG_NOSIGNAL);
}

void confirmedAction(unsigned short port, const CommandList &list) {
    unsigned int handle = 0;
    if (ConnectToTCPServer(&handle, port, "127.0.0.1", nullptr, nullptr, 1000) < 0)
        throw std::runtime_error("TCP client: connect failed");
    for (int i = 1; i < list.count; ++i)
        ClientTCPWrite(handle, list.buffers[static_cast<std::size_t>(i)].get(),
                       static_cast<unsigned int>(list.lengths[static_cast<std::size_t>(i)]), 0);
    if (DisconnectFromTCPServer(handle) != 0)
        throw std::runtime_error("TCP client: close not confirmed");
}

template <typename Action> Clock::duration timed(Action action) {
    const Clock::time_point start = Clock::now();
    action();
    return Clock::now() - start;
}

void closeCost(benchmark::State &state, bool keepOpen, double targetMs) {
    const Peer peer(keepOpen);
    const CommandList &list = ramLoad();
    Clock::duration plain{};
    Clock::duration confirmed{};
    for (auto _ : state) {
        plain += timed([&] { plainAction(peer.port(), list); });
        confirmed += timed([&] { confirmedAction(peer.port(), list); });
    }
    const double actions = static_cast<double>(state.iterations());
    const auto perAction = [actions](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / actions;
    };
    state.counters["plain_ms"] = perAction(plain);
    state.counters["confirmed_ms"] = perAction(confirmed);
    state.counters["extra_ms"] = perAction(confirmed - plain);
    state.counters["target_ms"] = targetMs;
}

void BM_ConfirmedCloseEndOfStreamPeer(benchmark::State &state) {
    closeCost(state, false, kEndOfStreamTargetMs);
}
BENCHMARK(BM_ConfirmedCloseEndOfStreamPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConfirmedCloseKeepOpenPeer(benchmark::State &state) {
    closeCost(state, true, kKeepOpenTargetMs);
}
BENCHMARK(BM_ConfirmedCloseKeepOpenPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
