// Bounded reading of the two data files: the path is checked before it is
// opened, pipes and devices are never opened, and no more than a fixed number
// of bytes is ever read, whatever lies at the path.
#pragma once

#include <cstddef>
#include <string>

enum class StoredFileStatus {
    Read,       // bytes hold the file's first bytes, at most the limit
    Missing,    // nothing at the path
    CannotOpen, // present (or unreachable) but refused: permissions, a link loop, ...
    Folder,     // the path names a directory
    NotRegular, // a pipe, device or socket: never opened
    ReadFailed, // opened, but reading failed
};

struct StoredFileRead {
    StoredFileStatus status = StoredFileStatus::Missing;
    std::size_t sizeOnDisk = 0; // as the file system reported it once opened
    std::string bytes;          // at most `limit` bytes
    std::string why;            // one line for the operator unless status is Read
    int error = 0;              // the errno behind Missing, CannotOpen or ReadFailed
};

// Reads at most `limit` bytes of the file at `path`. Symbolic links are
// followed to what they name; what they name must be a regular file.
StoredFileRead readStoredFile(const std::string &path, std::size_t limit);
