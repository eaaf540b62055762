// Bounded reading of the two data files: the path is checked before it is
// opened, pipes and devices are never opened, and no more than a fixed number
// of bytes is ever read, whatever lies at the path.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

enum class StoredFileStatus {
    Read,       // bytes hold the file's first bytes, at most the limit
    Missing,    // nothing at the path
    CannotOpen, // present but the open was refused (permissions, ...)
    Folder,     // the path names a directory
    NotRegular, // a pipe, device or socket: never opened
    ReadFailed, // opened, but reading failed
};

struct StoredFileRead {
    StoredFileStatus status = StoredFileStatus::Missing;
    std::size_t sizeOnDisk = 0; // as the file system reported it before reading
    QByteArray bytes;           // at most `limit` bytes
    std::string why;            // one line for the operator unless status is Read
};

StoredFileRead readStoredFile(const QString &path, std::size_t limit);
