#include "app/core/atomic_file.h"

#include "app/core/storage_messages.h"
#include "app/core/storage_test_seam.h"
#include "app/core/stored_file.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace text = msg::storage;

// Links followed from the path before giving up, as the kernel does.
constexpr int LINK_HOPS = 40;
// A copy made as the backup is read whole; a slot file is 640 bytes.
constexpr std::size_t BACKUP_COPY_LIMIT = std::size_t{1} << 20;

// A temporary file untouched this long is left by a save that was killed: a
// live save writes at most a few MiB and syncs them within seconds.
constexpr time_t STALE_TEMPORARY_SECONDS = 600;
// Folder entries looked at for leftovers in one save: a big folder costs a
// save no more than this, and the next save looks again.
constexpr int LEFTOVER_SCAN_LIMIT = 100000;
// Names tried when one is taken (a leftover of an earlier process that had
// this process id).
constexpr int TEMPORARY_NAME_TRIES = 8;

// Numbers the saves of this process, so that threads saving at once never
// share a temporary name.
std::atomic<unsigned> saveSerial{0};

// Set by the test seam: the errno that the next file sync fails with.
int failingSyncError = 0;

int syncFile(int fd) {
    if (failingSyncError != 0) {
        errno = std::exchange(failingSyncError, 0);
        return -1;
    }
    return ::fsync(fd);
}

std::string errnoText(int error) {
    return systemErrorText(error);
}

FileSave failed(std::string why) {
    FileSave s;
    s.why = std::move(why);
    return s;
}

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: the path with its symbolic links followed. It
// need not exist yet; a link may name a file still to be made.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st {};
};

bool followLink(std::string &path, std::string &why) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) {
        why = text::whyCannotWrite(errnoText(n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG));
        return false;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : folderOf(path) + "/" + link;
    return true;
}

bool resolveTarget(const std::string &path, Target &t, std::string &why) {
    t.path = path;
    for (int hop = 0; hop <= LINK_HOPS; ++hop) {
        if (::lstat(t.path.c_str(), &t.st) != 0) {
            if (errno == ENOENT)
                return true; // to be created
            why = text::whyCannotWrite(errnoText(errno));
            return false;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            if (S_ISDIR(t.st.st_mode))
                why = text::kWhyFolder;
            else if (!S_ISREG(t.st.st_mode))
                why = text::kWhyNotRegular;
            return why.empty();
        }
        if (!followLink(t.path, why))
            return false;
    }
    why = text::whyCannotWrite(errnoText(ELOOP));
    return false;
}

// Whether a plain write of the file would be allowed: replacing it beside
// would need only the folder's permission, and must not take more than that
// write. Root may write any file, so its owner's write bit stands for root.
bool writableByUs(const Target &t) {
    if (::geteuid() == 0)
        return (t.st.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool writeAll(int fd, std::string_view bytes, std::string &why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = text::whyCannotWrite(errnoText(n < 0 ? errno : EIO));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A failed sync means the bytes may never reach the disk: a failed save.
bool syncAndClose(UniqueFd &fd, std::string &why) {
    if (syncFile(fd.get()) != 0) {
        why = text::whyNotSynced(errnoText(errno));
        return false;
    }
    if (!fd.closeChecked()) {
        why = text::whyCannotWrite(errnoText(errno));
        return false;
    }
    return true;
}

// The new file keeps what the old one had: its permission bits (owner read
// and write added, so that the next start can read it back) and, where the
// system allows it, its owner. Neither is worth failing a save over.
void takeOverAttributes(int fd, const Target &t) {
    if (!t.exists)
        return;
    if (::fchmod(fd, (t.st.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) {
        // stays owner read and write only
    }
    if ((t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid()) &&
        ::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) {
        // stays ours: only a privileged user may give a file away
    }
}

// Creates this save's own temporary file under a name no other save uses,
// and tells its path. Invalid with `error` set when the folder takes no new
// file.
UniqueFd createTemporary(const std::string &path, const Target &t, std::string &tmp, int &error) {
    // A new slot file gets the usual mode; a replacement starts private and
    // takes the old file's bits once open.
    const mode_t mode = t.exists ? (S_IRUSR | S_IWUSR) : 0666;
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
        tmp = temporaryPathFor(path);
        UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
        if (fd.valid()) {
            takeOverAttributes(fd.get(), t);
            return fd;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    return UniqueFd();
}

bool isTemporaryName(const std::string &entry, const std::string &name) {
    const std::string head = "." + name + ".";
    return entry.size() >= head.size() + 3 && entry.starts_with(head) && entry.ends_with(".tmp");
}

// Removes the temporaries of saves of `path` that were killed: only those
// untouched for longer than any live save takes, never one being written.
void removeLeftovers(const std::string &path) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    int seen = 0;
    for (const dirent *e = ::readdir(dir.get()); e && seen < LEFTOVER_SCAN_LIMIT;
         e = ::readdir(dir.get()), ++seen) {
        if (!isTemporaryName(e->d_name, name))
            continue;
        const std::string leftover = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(leftover.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            now - st.st_mtime > STALE_TEMPORARY_SECONDS)
            ::unlink(leftover.c_str());
    }
}

// After the rename, the folder's entry must reach the disk too. Only an I/O
// error counts: some file systems cannot sync a folder at all.
bool syncFolder(const std::string &folder, std::string &why) {
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || ::fsync(dir.get()) == 0 || errno != EIO)
        return true;
    why = text::whyNotSynced(errnoText(EIO));
    return false;
}

std::string backupFailure(const std::string &backup, const std::string &why) {
    return text::whyNoBackup(nameOf(backup), why);
}

// Keeps a copy of the file at `original` under `backup`, written as any data
// file is; needed where no hard link can be made.
bool keepByCopy(const std::string &original, const std::string &backup, std::string &why) {
    const StoredFileRead r = readStoredFile(original, BACKUP_COPY_LIMIT + 1);
    if (r.status != StoredFileStatus::Read) {
        why = backupFailure(backup, r.why);
        return false;
    }
    if (r.bytes.size() > BACKUP_COPY_LIMIT) {
        why = backupFailure(backup, text::whyTooLargeToCopy(BACKUP_COPY_LIMIT));
        return false;
    }
    const FileSave copy = saveDataFile(backup, r.bytes);
    if (!copy.saved)
        why = backupFailure(backup, copy.why);
    return copy.saved;
}

// Keeps the old file under `backup` before the rename replaces it: a hard
// link needs neither reading the file nor room for a copy.
bool keepByLink(const std::string &original, const std::string &backup, std::string &why) {
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        why = backupFailure(backup, text::whyCannotWrite(errnoText(errno)));
        return false;
    }
    if (::link(original.c_str(), backup.c_str()) == 0)
        return true;
    return keepByCopy(original, backup, why);
}

// The file written over where it lies, for a folder that takes no new file:
// opened without emptying it, written, cut to the new size and synced.
FileSave saveInPlace(const Target &t, std::string_view bytes, const std::string &keepOriginalAs) {
    UniqueFd fd(::open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return failed(text::whyCannotWrite(errnoText(errno)));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) // replaced since the check
        return failed(text::kWhyNotRegular);
    std::string why, notKept;
    if (!keepOriginalAs.empty())
        keepByCopy(t.path, keepOriginalAs, notKept);
    if (!writeAll(fd.get(), bytes, why))
        return failed(why);
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
        return failed(text::whyCannotWrite(errnoText(errno)));
    if (!syncAndClose(fd, why))
        return failed(why);
    FileSave s;
    s.saved = true;
    s.inPlace = true;
    s.notKept = std::move(notKept);
    return s;
}

FileSave saveBeside(const Target &t, const std::string &tmp, UniqueFd fd, std::string_view bytes,
                    const std::string &keepOriginalAs) {
    std::string why, notKept;
    const bool ready = writeAll(fd.get(), bytes, why) && syncAndClose(fd, why);
    if (ready && !keepOriginalAs.empty() && t.exists)
        keepByLink(t.path, keepOriginalAs, notKept);
    if (!ready) {
        ::unlink(tmp.c_str());
        return failed(why);
    }
    if (::rename(tmp.c_str(), t.path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return failed(text::whyNotReplaced(errnoText(error)));
    }
    // Installed: the file holds the new bytes, so the save is not reported
    // failed; a folder that cannot be synced is still told.
    FileSave s;
    s.saved = true;
    s.notKept = std::move(notKept);
    syncFolder(folderOf(t.path), s.why);
    return s;
}

} // namespace

std::string temporaryPathFor(const std::string &path) {
    const std::string folder = folderOf(path);
    const std::string name = "." + nameOf(path) + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(saveSerial.fetch_add(1)) + ".tmp";
    return path.find('/') == std::string::npos ? name : folder + (folder == "/" ? "" : "/") + name;
}

FileSave saveDataFile(const std::string &path, std::string_view bytes,
                      const std::string &keepOriginalAs) {
    Target t;
    std::string why;
    if (path.empty())
        return failed(text::whyCannotCreate(errnoText(ENOENT)));
    if (!resolveTarget(path, t, why))
        return failed(why);
    if (t.exists && !writableByUs(t))
        return failed(text::whyCannotWrite(errnoText(EACCES)));
    removeLeftovers(t.path);
    std::string tmp;
    int error = 0;
    UniqueFd fd = createTemporary(t.path, t, tmp, error);
    if (fd.valid())
        return saveBeside(t, tmp, std::move(fd), bytes, keepOriginalAs);
    if (!t.exists)
        return failed(text::whyCannotCreate(errnoText(error)));
    return saveInPlace(t, bytes, keepOriginalAs);
}

void storage_test_seam::failNextSync(int error) {
    failingSyncError = error;
}
