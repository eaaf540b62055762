/*
 * Starts a program with its standard streams routed, then collects its output and its exit within
 * deadlines the caller gives. The constructor keeps a descriptor that tells of the exit and, for
 * piped output, the read end of the pipe. readLine and readAll both draw on readPiece and share
 * one buffer, so bytes the first leaves behind go to the second. Once wait has reaped the child,
 * running() is false and neither signal nor the destructor touches the pid.
 */
#include "bench/table/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

extern char **environ;

namespace bench {

namespace {

constexpr std::size_t kReadPiece = 4096;

// posix_spawn takes NUL-terminated arrays of C strings.
std::vector<char *> cStrings(const std::vector<std::string> &strings) {
    // The pointers lead into the given strings, which must stay alive and unchanged until the
    // spawn is done.
    std::vector<char *> out;
    out.reserve(strings.size() + 1);
    for (const std::string &s : strings)
        out.push_back(const_cast<char *>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;
    posix_spawn_file_actions_t *get() { return &actions_; }

    // Inherit adds no action, so the child keeps the driver's own descriptor. dup2 leaves
    // close-on-exec off on the copy, so the target survives the exec while the original pipe ends
    // close.
    void route(int target, Stream stream, int pipeWriteEnd) {
        if (stream == Stream::Null)
            posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_WRONLY, 0);
        else if (stream == Stream::Pipe)
            posix_spawn_file_actions_adddup2(&actions_, pipeWriteEnd, target);
    }

  private:
    posix_spawn_file_actions_t actions_;
};

double cpuSeconds(const rusage &usage) {
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

Child::Child(const Launch &launch) {
    // writeEnd closes when the constructor returns; a copy left open in the driver would keep the
    // pipe from ever reporting its end.
    UniqueFd readEnd, writeEnd;
    if (launch.out == Stream::Pipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    actions.route(STDOUT_FILENO, launch.out, writeEnd.get());
    actions.route(STDERR_FILENO, launch.err, -1);
    if (!launch.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), launch.workingDirectory.c_str());

    std::vector<char *> argv = cStrings(launch.argv);
    std::vector<char *> envp = cStrings(launch.environment);
    started_ = Clock::now();
    const int error =
        posix_spawnp(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + launch.argv[0] + ": " + std::strerror(error));
    }
    // glibc 2.36 declares pidfd_open without C linkage for C++: call it directly.
    pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    // A constructor that throws gets no destructor call, so the child is killed and reaped here.
    if (!pidfd_.valid()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        finished_ = true;
        throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
    }
    out_ = std::move(readEnd);
}

Child::~Child() {
    // SIGKILL cannot be caught, so the waitpid below has no deadline.
    if (running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void Child::signal(int signo) {
    // After the reaping the pid may belong to another process; until then an exited child still
    // holds it.
    if (running())
        ::kill(pid_, signo);
}

std::optional<Finished> Child::wait(Clock::time_point deadline) {
    if (!running())
        return std::nullopt;
    // The pidfd turns readable at the exit. When a signal interrupts the poll, the time left is
    // worked out afresh from the same deadline.
    pollfd p{pidfd_.get(), POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, msLeft(deadline));
    while (ready < 0 && errno == EINTR);
    // Taken before wait4, so that the reaping does not count as wall time.
    const Clock::time_point ended = Clock::now();
    if (ready != 1)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    if (::wait4(pid_, &status, 0, &usage) != pid_)
        return std::nullopt;
    finished_ = true;
    Finished f;
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    f.wallSeconds = secondsBetween(started_, ended);
    f.cpuSeconds = cpuSeconds(usage);
    return f;
}

// True also covers the end of the output and a failed read: outEnded_ is then set, and the
// callers' loops check it next.
bool Child::readPiece(Clock::time_point deadline) {
    pollfd p{out_.get(), POLLIN, 0};
    if (::poll(&p, 1, msLeft(deadline)) != 1)
        return false;
    char piece[kReadPiece];
    const ssize_t n = ::read(out_.get(), piece, sizeof piece);
    if (n <= 0)
        outEnded_ = true;
    else
        pending_.append(piece, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> Child::readLine(Clock::time_point deadline) {
    for (;;) {
        const std::size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // An unfinished last line is not returned; it stays in pending_, where readAll finds it.
        if (outEnded_ || !out_.valid())
            return std::nullopt;
        if (!readPiece(deadline))
            return std::nullopt;
    }
}

std::string Child::readAll(Clock::time_point deadline, std::size_t limit) {
    while (!outEnded_ && out_.valid() && pending_.size() < limit) {
        if (!readPiece(deadline))
            break;
    }
    return std::exchange(pending_, std::string());
}

// Names are compared whole, up to the "=": an override PATH=/x drops an inherited PATH=/bin but
// keeps PATHEXT. The overrides follow the kept entries in their given order.
std::vector<std::string> environmentWith(const std::vector<std::string> &overrides) {
    const auto nameOf = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string &o : overrides)
            replaced = replaced || nameOf(o) == nameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

} // namespace bench
