/*
 * Replaces a file's content by filling a temporary file beside it and renaming that over the path,
 * so that a reader finds either the old bytes or the new ones. The order matters: the rename comes
 * only after the writes, the flush and the close have succeeded, and a failure before it leaves
 * the old file as it was.
 */
#include "app/core/atomic_write_simple.h"

#include "app/core/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const char *step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// A name beside the path that no other writer picks: process and count.
std::string tempName(const std::string &path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// One write may take fewer bytes than asked: if 60 of 100 are taken, data moves on by 60 and the
// loop goes round for the other 40. Size 0 succeeds without a write.
bool writeAll(int fd, const unsigned char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The new file keeps the permissions of the file it replaces.
void keepMode(int fd, const std::string &path) {
    struct stat st {};
    // With no regular file at the path, the mode given at creation stays: 0666 less the umask.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        static_cast<void>(::fchmod(fd, st.st_mode & 07777));
}

bool fillTemp(const std::string &temp, const std::string &path, const unsigned char *data,
              std::size_t size, std::string &why) {
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        why = reason("cannot create a new file beside it");
        return false;
    }
    keepMode(fd.get(), path);
    if (!writeAll(fd.get(), data, size)) {
        why = reason("cannot write");
        return false;
    }
    if (::fsync(fd.get()) != 0) {
        why = reason("cannot flush to disk");
        return false;
    }
    if (!fd.closeChecked()) {
        why = reason("cannot close");
        return false;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string &path, const unsigned char *data, std::size_t size,
                         std::string &why) {
    const std::string temp = tempName(path);
    if (!fillTemp(temp, path, data, size, why)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The reason is built before the unlink, which could overwrite the errno it reads.
        why = reason("cannot replace it");
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
