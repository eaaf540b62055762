#include "app/core/stored_file.h"

#include "app/core/storage_messages.h"

#include <QFile>
#include <QFileInfo>

namespace {

StoredFileRead refused(StoredFileStatus status, std::string why) {
    StoredFileRead r;
    r.status = status;
    r.why = std::move(why);
    return r;
}

// Reads until `limit` bytes or the end of the file; a short read from
// QFile::read is not the end by itself.
bool readUpTo(QFile &file, std::size_t limit, QByteArray &out) {
    while (static_cast<std::size_t>(out.size()) < limit) {
        const QByteArray chunk = file.read(static_cast<qint64>(limit) - out.size());
        if (chunk.isEmpty())
            return file.error() == QFileDevice::NoError;
        out.append(chunk);
    }
    return true;
}

} // namespace

StoredFileRead readStoredFile(const QString &path, std::size_t limit) {
    using namespace storage_text;
    if (path.isEmpty())
        return refused(StoredFileStatus::Missing, WHY_MISSING);
    const QFileInfo info(path); // follows symbolic links to what they name
    if (!info.exists())
        return refused(StoredFileStatus::Missing, WHY_MISSING);
    if (info.isDir())
        return refused(StoredFileStatus::Folder, WHY_FOLDER);
    if (!info.isFile()) // opening a pipe would wait for a writer
        return refused(StoredFileStatus::NotRegular, WHY_NOT_REGULAR);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(StoredFileStatus::CannotOpen,
                       whyCannotOpen(file.errorString().toStdString()));
    if (file.isSequential()) // replaced by a pipe or device since the check
        return refused(StoredFileStatus::NotRegular, WHY_NOT_REGULAR);

    StoredFileRead r;
    r.sizeOnDisk = static_cast<std::size_t>(info.size());
    if (!readUpTo(file, limit, r.bytes))
        return refused(StoredFileStatus::ReadFailed,
                       whyCannotRead(file.errorString().toStdString()));
    r.status = StoredFileStatus::Read;
    return r;
}
