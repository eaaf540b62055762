// Where the journal lies and how a line gets into it.
#include "app/core/journal.h"

#include "app/core/journal_messages.h"
#include "app/core/user_folders.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How long another program may hold the journal's lock before this line is
// given up: a holder writes one line, so only a stuck one holds it this long.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(2);

bool lockWithin(int fd, std::string &why) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = msg::journal::cannotLock(systemErrorText(errno));
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            why = msg::journal::kLockHeld;
            return false;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    return true;
}

// Writes the line from its start, after interruptions and partial writes,
// until it is all there or the file refuses more; the bytes written come back.
std::size_t writeAll(int fd, const std::string &line, int &fault) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            fault = n == 0 ? ENOSPC : errno;
            break;
        }
    }
    return done;
}

// A line cut short is taken back to where the file ended before it, so the
// next line never joins a fragment. Only a regular file can be cut back.
std::string takeBack(int fd, bool regular, off_t end, std::size_t written, std::size_t size) {
    if (!regular)
        return msg::journal::shortWriteKept(written, size, systemErrorText(EINVAL));
    if (::ftruncate(fd, end) != 0)
        return msg::journal::shortWriteKept(written, size, systemErrorText(errno));
    return msg::journal::shortWrite(written, size);
}

// The whole line in one place at the end of the file, under the lock: all of
// it or none of it.
bool appendLine(const std::string &path, const std::string &line, std::string &why) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), why))
        return false;
    // Non-blocking: a pipe put in the journal's place never holds the action up.
    UniqueFd fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd.valid()) {
        why = msg::journal::cannotOpen(systemErrorText(errno));
        return false;
    }
    if (!lockWithin(fd.get(), why))
        return false;
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) {
        why = msg::journal::cannotWrite(systemErrorText(errno));
        return false;
    }
    int fault = 0;
    const std::size_t written = writeAll(fd.get(), line, fault);
    if (written == line.size())
        return true; // the lock goes with the descriptor
    why = written == 0
              ? msg::journal::cannotWrite(systemErrorText(fault))
              : takeBack(fd.get(), S_ISREG(before.st_mode), before.st_size, written, line.size());
    return false;
}

} // namespace

std::string defaultJournalPath() {
    const std::string data = xdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? std::string() : data + "/orvendel/journal.jsonl";
}

Journal::Journal(std::string program) : program_(std::move(program)), path_(defaultJournalPath()) {}

Journal::Journal(std::string program, std::string path)
    : program_(std::move(program)), path_(std::move(path)) {}

std::optional<std::string> Journal::append(const JournalEntry &entry) {
    return append(entry, std::chrono::system_clock::now());
}

std::optional<std::string> Journal::append(const JournalEntry &entry,
                                           std::chrono::system_clock::time_point when) {
    if (!enabled_)
        return std::nullopt;
    std::string why = msg::journal::kNoHome;
    if (!path_.empty()) {
        const std::string line = journalLine(program_, entry, when) + "\n";
        if (appendLine(path_, line, why))
            return std::nullopt;
    }
    if (told_)
        return std::nullopt;
    told_ = true;
    return msg::journal::notWritten(path_, why);
}
