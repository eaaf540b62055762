// Many threads acting on several controllers at once, as a lab script or a
// control-system server does: each builds, plans, encodes and delivers with
// its own working state. Every outcome is compared with the same work done
// first on one thread: the bytes each controller took, each refusal's
// messages and each failed conversation's printed lines.
//
// No Qt here, so that ThreadSanitizer watches every line that runs.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/plan.h"
#include "app/core/plan_json.h"
#include "app/panel.h"
#include "devicelib/encoder_table.h"
#include "platform/posix/stdio_window.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kControllers = 4;
constexpr int kActionsPerThread = 40;

// An owned descriptor, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd &&o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd &operator=(Fd &&o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

unsigned short boundPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    return ntohs(a.sin_port);
}

Fd loopbackSocket() {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return Fd();
    return fd;
}

// A controller that reads each conversation to its end, keeps its bytes and
// then closes: every conversation counts as delivered.
class RecordingController {
  public:
    RecordingController() : listener_(loopbackSocket()) {
        if (listener_.get() >= 0 && ::listen(listener_.get(), 64) == 0)
            port_ = boundPort(listener_.get());
        thread_ = std::thread([this] { run(); });
    }
    ~RecordingController() {
        stop_ = true;
        thread_.join();
    }
    unsigned short port() const { return port_; }
    std::vector<std::string> conversations() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }

  private:
    struct Client {
        Fd fd;
        std::string bytes;
    };
    void run() {
        std::vector<Client> clients;
        while (!stop_) {
            std::vector<pollfd> watch{{listener_.get(), POLLIN, 0}};
            for (const Client &c : clients)
                watch.push_back({c.fd.get(), POLLIN, 0});
            if (::poll(watch.data(), watch.size(), 20) <= 0)
                continue;
            if (watch[0].revents & POLLIN)
                clients.push_back(
                    {Fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)), {}});
            for (std::size_t i = 1; i < watch.size(); ++i)
                if (watch[i].revents != 0)
                    readFrom(clients[i - 1]);
            std::erase_if(clients, [](const Client &c) { return c.fd.get() < 0; });
        }
    }
    void readFrom(Client &c) {
        char buffer[4096];
        const ssize_t n = ::read(c.fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            c.bytes.append(buffer, static_cast<std::size_t>(n));
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        done_.push_back(std::move(c.bytes));
        c.fd = Fd(); // closes: the conversation is over
    }

    Fd listener_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> done_;
    std::thread thread_;
};

LaserProperty laserAt(unsigned short port, double clockMHz) {
    LaserProperty laser{};
    setLaserText(laser.name, "Threaded");
    setLaserText(laser.host, "127.0.0.1");
    laser.port = port;
    laser.ddsClock = clockMHz;
    laser.cpSetting1 = 20;
    laser.cpSetting2 = 6;
    laser.cpSetting3 = 6;
    return laser;
}

std::string bytesOf(const CommandList &list) {
    std::string out;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        out.append(reinterpret_cast<const char *>(list.buffers[at].get()),
                   static_cast<std::size_t>(list.lengths[at]));
    }
    return out;
}

std::vector<std::string> recordedMessages() {
    return {LibErrors.messages, LibErrors.messages + LibErrors.count};
}

// Collects what the core prints on this thread while it lives.
class PrintedLines {
  public:
    PrintedLines() {
        setStdioSink([this](std::string_view text) { text_.append(text); });
    }
    ~PrintedLines() { resetStdioSink(); }
    std::string take() { return std::exchange(text_, {}); }

  private:
    std::string text_;
};

// One action of a thread, and all it must come to.
struct Action {
    int target = 0; // a controller, or kControllers for the one that refuses
    double clockMHz = 1000.0;
    PlanSetting setting;
    double encodeMHz = 0.0; // the DDS frequency put through cmd_setFreq

    std::vector<std::string> messages; // the build's refusal; empty: fit to send
    std::string bytes;                 // the list as built
    std::string printed;               // what its conversation printed
    int errorSum = 0;
    std::string planText;
    std::string encoded;
    std::vector<std::string> encodeMessages;
};

// Settings of every mode, a third of them refused for one reason or another
// (out of range, across zero, a scan time of 0) and each with its own clock.
Action randomAction(std::mt19937 &random) {
    static const double kFreqs[] = {3000.0, -3000.0, 250.0, 6400.0, 7000.0, 1200.5, -800.0, 150.0};
    static const double kClocks[] = {1000.0, 800.0, 500.0, 1200.0};
    auto pick = [&](auto &values) { return values[random() % std::size(values)]; };
    Action a;
    a.target = static_cast<int>(random() % (kControllers + 1));
    a.clockMHz = pick(kClocks);
    a.setting.mode = static_cast<int>(random() % 3);
    a.setting.freq = pick(kFreqs);
    a.setting.endFreq = pick(kFreqs);
    a.setting.scanTime = static_cast<double>(random() % 3) * 50.0;
    a.encodeMHz = static_cast<double>(random() % 800);
    return a;
}

// Builds, plans and encodes on the calling thread; delivers when the build
// is fit to send. Fills the action's outcomes.
void perform(Action &a, const std::vector<unsigned short> &ports, PrintedLines &printed) {
    const LaserProperty laser = laserAt(ports[static_cast<std::size_t>(a.target)], a.clockMHz);
    const EventListBuild build = buildEventList(laser, a.setting.mode, a.setting.freq,
                                                a.setting.endFreq, a.setting.scanTime);
    a.messages = recordedMessages();
    a.bytes = bytesOf(build.list);
    if (a.messages.empty() && !build.dacScanRequested)
        a.errorSum = deliverCommandList(laser, build.list);
    a.printed = printed.take();
    a.planText = planJson(planSetting(laser, a.setting)).dump();

    LibErrors.count = 0;
    ddsClock = a.clockMHz;
    int length = 0;
    const CmdBuffer word = cmd_setFreq(0, a.encodeMHz, &length);
    a.encodeMessages = recordedMessages();
    a.encoded.assign(reinterpret_cast<const char *>(word.get()), static_cast<std::size_t>(length));
}

bool comesTo(const Action &got, const Action &want) {
    return got.messages == want.messages && got.bytes == want.bytes &&
           got.printed == want.printed && got.errorSum == want.errorSum &&
           got.planText == want.planText && got.encoded == want.encoded &&
           got.encodeMessages == want.encodeMessages;
}

TEST(ConcurrentActions, EachThreadsActionsComeOutAsOnOneThread) {
    std::vector<RecordingController> controllers(kControllers);
    std::vector<unsigned short> ports;
    for (const RecordingController &c : controllers) {
        ASSERT_NE(c.port(), 0);
        ports.push_back(c.port());
    }
    const Fd refusing = loopbackSocket(); // bound, never listening: connects are refused
    ASSERT_GE(refusing.get(), 0);
    ports.push_back(boundPort(refusing.get()));

    // Every thread's actions, done first one after another on this thread.
    std::vector<std::vector<Action>> expected(kThreads);
    std::map<int, std::vector<std::string>> sentTo;
    {
        PrintedLines printed;
        for (int t = 0; t < kThreads; ++t) {
            std::mt19937 random(static_cast<unsigned>(1000 + t));
            for (int i = 0; i < kActionsPerThread; ++i) {
                Action a = randomAction(random);
                perform(a, ports, printed);
                if (a.messages.empty() && a.setting.mode != MODE_DAC_SCAN &&
                    a.target < kControllers)
                    sentTo[a.target].push_back(a.bytes);
                expected[static_cast<std::size_t>(t)].push_back(std::move(a));
            }
        }
    }
    std::size_t refusals = 0, failures = 0;
    for (const auto &actions : expected)
        for (const Action &a : actions) {
            refusals += !a.messages.empty();
            failures += a.errorSum != 0;
        }
    ASSERT_GT(refusals, 20u) << "the mix must hold refusals";
    ASSERT_LT(refusals, 200u) << "the mix must hold lists fit to send";
    ASSERT_GT(failures, 10u) << "the mix must hold failed conversations";

    // The same actions, every thread at once.
    std::vector<std::vector<Action>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            PrintedLines printed;
            for (const Action &want : expected[static_cast<std::size_t>(t)]) {
                Action a;
                a.target = want.target;
                a.clockMHz = want.clockMHz;
                a.setting = want.setting;
                a.encodeMHz = want.encodeMHz;
                perform(a, ports, printed);
                got[static_cast<std::size_t>(t)].push_back(std::move(a));
            }
        });
    for (std::thread &t : threads)
        t.join();

    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kActionsPerThread; ++i) {
            const Action &g = got[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            const Action &w = expected[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            EXPECT_TRUE(comesTo(g, w)) << "thread " << t << " action " << i << ": printed \""
                                       << g.printed << "\" want \"" << w.printed << "\"";
        }
    // Each controller took every list meant for it twice (once per run), each
    // whole in a conversation of its own.
    for (int c = 0; c < kControllers; ++c) {
        std::vector<std::string> want = sentTo[c];
        want.insert(want.end(), sentTo[c].begin(), sentTo[c].end());
        std::vector<std::string> took;
        for (int tries = 0; tries < 200 && took.size() < want.size(); ++tries) {
            took = controllers[static_cast<std::size_t>(c)].conversations();
            if (took.size() < want.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(want.begin(), want.end());
        std::sort(took.begin(), took.end());
        EXPECT_EQ(took, want) << "controller " << c;
    }
}

} // namespace
