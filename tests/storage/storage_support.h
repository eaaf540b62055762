// Helpers of the stored-data tests: real files in a temporary folder, pop-ups
// answered and recorded by the responder, permission bits that bind even for
// root. Byte images of the files come from tests/support.
#pragma once

#include "tests/support/file_images.h"
#include "tests/support/popup_recorder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace storage_test {

using namespace testsupport;

// Records every pop-up while it lives and answers the file dialog with
// `chosenPath` (empty: cancelled).
using PopupLog = testsupport::PopupRecorder;

// True when permission bits stop this process from writing into a folder
// (they don't stop root): tried on a real read-only folder.
inline bool permissionsBind(const QString &folder) {
    const QString probe = folder + QStringLiteral("/permission-probe");
    if (!QDir().mkpath(probe))
        return false;
    QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile file(probe + QStringLiteral("/written"));
    const bool wrote = file.open(QIODevice::WriteOnly);
    file.close();
    QFile::setPermissions(probe,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(probe).removeRecursively();
    return !wrote;
}

// While it lives, permission bits bind this thread even when it runs as
// root: the capabilities that override them leave its effective set, and come
// back when it ends. Tests check with permissionsBind() whether that worked.
class PermissionBitsBind {
  public:
    PermissionBitsBind() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionBitsBind() {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionBitsBind(const PermissionBitsBind &) = delete;
    PermissionBitsBind &operator=(const PermissionBitsBind &) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

// Blocks every write past `bytes` in any file of this process, root included;
// the signal that would end the process is ignored meanwhile.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

// The user that permission bits bind when the tests run as root.
inline constexpr uid_t kUnprivilegedUser = 65534; // "nobody"

// Runs `body` in a forked child as a user whom permission bits bind, as a
// lab's operator is bound: "nobody" when this process runs as root (the
// `owned` paths are given to that user first), else this process's own user.
// Returns what body returns, or "child failed: ..." when the child could not
// run it. The child shares nothing back but that text.
inline std::string asBoundUser(const QStringList &owned, const std::function<std::string()> &body) {
    const bool root = ::geteuid() == 0;
    if (root)
        for (const QString &path : owned)
            if (::chown(QFile::encodeName(path).constData(), kUnprivilegedUser,
                        kUnprivilegedUser) != 0)
                return "child failed: cannot give " + path.toStdString() + " away";
    int ends[2];
    if (::pipe(ends) != 0)
        return "child failed: no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        std::string out;
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedUser) != 0 ||
                     ::setuid(kUnprivilegedUser) != 0))
            out = "child failed: cannot become another user";
        else
            out = body();
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(ends[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no destructors of the parent's objects in the child
    }
    ::close(ends[1]);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[4096];
    while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{ends[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(ends[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (pid < 0)
        return "child failed: no fork";
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "child failed: did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

// The names in `folder`, hidden ones included, sorted.
inline QStringList folderEntries(const QString &folder) {
    QStringList held = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                              QDir::Hidden | QDir::System);
    held.sort();
    return held;
}

// A character device with the numbers of /dev/null, made at `path` so that a
// test never risks the system's own; false where this user may not make one.
inline bool makeNullDevice(const QString &path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// A device for a save to meet: a node of its own at `path` when this user may
// make one (root), else the system's /dev/null, which a user who may not make
// nodes cannot replace either, so a faulty save could not harm it.
inline QString nullDeviceAt(const QString &path) {
    return makeNullDevice(path) ? path : QStringLiteral("/dev/null");
}

// A Unix socket's entry at `path`, left behind by a server that has gone.
inline bool makeSocketEntry(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof addr.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::memcpy(addr.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound;
}

// The kind and identity of what lies at `path` itself (a link is not followed).
struct EntryKind {
    mode_t type = 0;
    dev_t device = 0; // the numbers of a device node
    ino_t inode = 0;
    bool operator==(const EntryKind &) const = default;
};
inline EntryKind entryKind(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev, st.st_ino};
}

// Sets the entry's (not its link target's) times an hour back, as a
// temporary file left by a save killed long ago has them.
inline bool ageEntry(const QString &path) {
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

} // namespace storage_test
