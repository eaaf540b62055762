#include "app/core/stored_file.h"

#include "app/core/storage_messages.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace text = msg::storage;

// Reads are made in pieces of this size, so that a large limit never
// allocates more than the file holds.
constexpr std::size_t READ_PIECE = 4096;

StoredFileRead refused(StoredFileStatus status, std::string why, int error = 0) {
    StoredFileRead r;
    r.status = status;
    r.why = std::move(why);
    r.error = error;
    return r;
}

// Why a path could not be looked at or opened: nothing there, or the real
// cause (an unsearchable folder, a link loop, ...).
StoredFileRead unreachable(int error) {
    if (error == ENOENT)
        return refused(StoredFileStatus::Missing, text::kWhyMissing, error);
    return refused(StoredFileStatus::CannotOpen, text::whyCannotOpen(systemErrorText(error)),
                   error);
}

// Kinds of file that are refused before any open: opening a pipe would wait
// for a writer, and a device may never end.
bool refusedKind(const struct stat &st, StoredFileRead &out) {
    if (S_ISDIR(st.st_mode)) {
        out = refused(StoredFileStatus::Folder, text::kWhyFolder);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        out = refused(StoredFileStatus::NotRegular, text::kWhyNotRegular);
        return true;
    }
    return false;
}

// Appends the file's bytes to `out` until `limit` bytes or the end of the
// file; false with errno set when a read fails.
bool readUpTo(int fd, std::size_t limit, std::string &out) {
    char piece[READ_PIECE];
    while (out.size() < limit) {
        const std::size_t want = std::min(limit - out.size(), sizeof piece);
        const ssize_t got = ::read(fd, piece, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        out.append(piece, static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace

StoredFileRead readStoredFile(const std::string &path, std::size_t limit) {
    if (path.empty())
        return refused(StoredFileStatus::Missing, text::kWhyMissing, ENOENT);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) // follows symbolic links to what they name
        return unreachable(errno);
    StoredFileRead r;
    if (refusedKind(st, r))
        return r;

    // Non-blocking, so that a pipe put in place since the check cannot make
    // the open wait for a writer; the kind is checked again once open.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return unreachable(errno);
    if (::fstat(fd.get(), &st) != 0) {
        const int error = errno;
        return refused(StoredFileStatus::ReadFailed, text::whyCannotRead(systemErrorText(error)),
                       error);
    }
    if (refusedKind(st, r))
        return r;

    r.sizeOnDisk = static_cast<std::size_t>(st.st_size);
    if (!readUpTo(fd.get(), limit, r.bytes)) {
        const int error = errno;
        return refused(StoredFileStatus::ReadFailed, text::whyCannotRead(systemErrorText(error)),
                       error);
    }
    r.status = StoredFileStatus::Read;
    return r;
}
