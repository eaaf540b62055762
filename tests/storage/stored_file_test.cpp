// The bounded reader of the data files on real paths: what it refuses without
// opening, the real cause when a path cannot be reached, and the limit.
#include "app/core/stored_file.h"
#include "storage_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace storage_test;

namespace {

// One row of the table below. `make` is a plain function pointer, so a row can name a function or
// a lambda that captures nothing.
struct ReadCase {
    const char *name;
    // Makes the entry in `dir` and returns the path to read.
    std::string (*make)(const QString &dir);
    StoredFileStatus status;
    // Compared exactly, system error text included; empty where the read succeeds.
    std::string why;
};

std::string in(const QString &dir, const char *name) {
    return (dir + "/" + QString::fromLatin1(name)).toStdString();
}

// The content is 12 bytes, well under the limit of 100 that the table test reads with, so a
// successful read returns all of it.
std::string plainFile(const QString &dir) {
    writeBytes(dir + "/plain", "twelve bytes");
    return in(dir, "plain");
}

// The target is stored as given, so a bare name is looked up beside the link: "plain" reaches
// dir/plain. It need not exist, which is how the link to nothing is made.
std::string linkTo(const QString &dir, const char *target) {
    if (!QFile::link(QString::fromLatin1(target), dir + "/link"))
        ADD_FAILURE() << "cannot make the link";
    return in(dir, "link");
}

// Nobody opens the writing end, so a reader that opened the pipe in blocking mode before checking
// its type would hang here instead of failing.
std::string fifo(const QString &dir) {
    if (::mkfifo(in(dir, "fifo").c_str(), 0600) != 0)
        ADD_FAILURE() << "mkfifo failed";
    return in(dir, "fifo");
}

// Links are followed, so a link is expected to give the same result as its target. Only a name
// that leads nowhere counts as missing; a loop or a file used as a folder keeps the system's own
// cause.
const ReadCase READ_CASES[] = {
    {"regular file", plainFile, StoredFileStatus::Read, ""},
    {"link to a regular file",
     [](const QString &d) {
         plainFile(d);
         return linkTo(d, "plain");
     },
     StoredFileStatus::Read, ""},
    {"missing", [](const QString &d) { return in(d, "none"); }, StoredFileStatus::Missing,
     "The file does not exist."},
    {"link to nothing", [](const QString &d) { return linkTo(d, "none"); },
     StoredFileStatus::Missing, "The file does not exist."},
    {"folder", [](const QString &d) { return d.toStdString(); }, StoredFileStatus::Folder,
     "The path names a folder, not a file."},
    {"pipe", fifo, StoredFileStatus::NotRegular,
     "The path names a pipe, device or socket, not a regular file."},
    {"link to a pipe",
     [](const QString &d) {
         fifo(d);
         return linkTo(d, "fifo");
     },
     StoredFileStatus::NotRegular, "The path names a pipe, device or socket, not a regular file."},
    {"socket",
     [](const QString &d) {
         if (!makeSocketEntry(d + "/socket"))
             ADD_FAILURE() << "cannot make the socket";
         // Closing a socket does not remove its name, so the entry is still there to be read.
         return in(d, "socket");
     },
     StoredFileStatus::NotRegular, "The path names a pipe, device or socket, not a regular file."},
    {"device", [](const QString &) { return std::string("/dev/zero"); },
     StoredFileStatus::NotRegular, "The path names a pipe, device or socket, not a regular file."},
    {"link loop",
     [](const QString &d) {
         // Each link names the other, so following loop-a leads to loop-b and back until the
         // system gives up.
         QFile::link(QStringLiteral("loop-b"), d + "/loop-a");
         QFile::link(QStringLiteral("loop-a"), d + "/loop-b");
         return in(d, "loop-a");
     },
     StoredFileStatus::CannotOpen, "The file cannot be opened: Too many levels of symbolic links"},
    {"below a file",
     [](const QString &d) {
         plainFile(d);
         // "plain" exists but is no folder, so the lookup fails with "Not a directory" rather than
         // with a missing file.
         return in(d, "plain/inside");
     },
     StoredFileStatus::CannotOpen, "The file cannot be opened: Not a directory"},
};

TEST(StoredFile, EachKindOfPathIsReadOrRefusedWithItsCause) {
    for (const ReadCase &c : READ_CASES) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const StoredFileRead r = readStoredFile(c.make(dir.path()), 100);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.why, c.why);
        // A refused path must hand back no bytes at all, not a partial read.
        EXPECT_EQ(r.bytes, c.status == StoredFileStatus::Read ? "twelve bytes" : "");
    }
}

TEST(StoredFile, NoMoreThanTheLimitIsRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray content(10000, '\0');
    // The values repeat every 251 bytes, which doesn't divide the usual block sizes: byte 4096
    // holds 80, not 0, so a block that is repeated or put in the wrong place shows up in the
    // comparison.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    writeBytes(dir.filePath("big"), content);

    // 4099 is three bytes past 4096, so a limit rounded to whole 4096-byte blocks would fail. The
    // size on disk is still reported in full.
    const StoredFileRead cut = readStoredFile(dir.filePath("big").toStdString(), 4099);
    EXPECT_EQ(cut.status, StoredFileStatus::Read);
    EXPECT_EQ(cut.sizeOnDisk, 10000u);
    EXPECT_EQ(QByteArray::fromStdString(cut.bytes), content.left(4099));

    const StoredFileRead whole = readStoredFile(dir.filePath("big").toStdString(), 20000);
    EXPECT_EQ(QByteArray::fromStdString(whole.bytes), content);
}

TEST(StoredFile, UnsearchableFolderIsNotCalledMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    writeBytes(dir.filePath("locked/slots"), "bytes");
    StoredFileRead r;
    {
        // This must come before the permission check, which tests its effect. Leaving the block,
        // by a skip or a failed assertion too, gives the capabilities back.
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        // Without the execute bit the folder cannot be searched, so even looking up "slots" is
        // denied although the file exists.
        ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked"),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        r = readStoredFile(dir.filePath("locked/slots").toStdString(), 100);
    }
    // Search permission comes back so that the temporary folder can be emptied and removed.
    QFile::setPermissions(dir.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.status, StoredFileStatus::CannotOpen);
    EXPECT_EQ(r.why, "The file cannot be opened: Permission denied");
}

} // namespace
