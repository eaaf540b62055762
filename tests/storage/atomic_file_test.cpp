// The data-file writer on real files: atomic replacement that keeps the old
// file's mode, links written through, what is no regular file left alone,
// locked folders, failed writes and syncs, and the backup of the old file.
#include "app/core/atomic_file.h"
#include "app/core/storage_test_seam.h"
#include "app/core/stored_file.h"
#include "storage_support.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace storage_test;

namespace {

const QByteArray NEW_BYTES = QByteArray("the new image, written whole");
const QByteArray OLD_BYTES = QByteArray(1000, 'o'); // longer than the new image

mode_t modeOf(const QString &path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString at(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    FileSave save(const QString &path, const QString &keep = {}) {
        return saveDataFile(path.toStdString(), NEW_BYTES.toStdString(), keep.toStdString());
    }
    void expectSaved(const FileSave &s, bool inPlace) {
        EXPECT_TRUE(s.saved) << s.why;
        EXPECT_EQ(s.inPlace, inPlace);
        EXPECT_EQ(s.why, "");
    }
    void expectRefused(const FileSave &s, const std::string &why) {
        EXPECT_FALSE(s.saved);
        EXPECT_EQ(s.why, why);
    }
    // Turns the folder's write permission off for as long as `bits` binds.
    bool lockFolder(const QString &folder) {
        return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    void unlockFolder(const QString &folder) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, NewFileIsCreatedWithTheUsualMode) {
    expectSaved(save(at("slots")), false);
    EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
    EXPECT_EQ(modeOf(at("slots")), 0666 & ~currentUmask());
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});
}

TEST_F(AtomicFileTest, ReplacementKeepsTheOldModeWithOwnerReadAndWrite) {
    const mode_t modes[][2] = {
        {0600, 0600}, {0640, 0640}, {0244, 0644}, {0200, 0600}, {0755, 0755}};
    for (const auto &m : modes) {
        SCOPED_TRACE(testing::Message() << std::oct << m[0]);
        writeBytes(at("slots"), OLD_BYTES);
        ASSERT_EQ(::chmod(QFile::encodeName(at("slots")).constData(), m[0]), 0);
        const EntryKind old = entryKind(at("slots"));
        expectSaved(save(at("slots")), false);
        EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
        EXPECT_EQ(modeOf(at("slots")), m[1]);
        EXPECT_NE(entryKind(at("slots")).inode, old.inode); // a new file took its place
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});
        ASSERT_TRUE(QFile::remove(at("slots")));
    }
}

TEST_F(AtomicFileTest, LinkIsWrittenThroughAndStays) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("store")));
    writeBytes(at("store/real"), OLD_BYTES);
    ASSERT_TRUE(QFile::link(QStringLiteral("store/real"), at("slots")));
    ASSERT_TRUE(QFile::link(QStringLiteral("store/later"), at("dangling")));

    expectSaved(save(at("slots")), false);
    expectSaved(save(at("dangling")), false);
    EXPECT_EQ(QFileInfo(at("slots")).symLinkTarget(), at("store/real"));
    EXPECT_EQ(readBytes(at("store/real")), NEW_BYTES);
    EXPECT_TRUE(QFileInfo(at("dangling")).isSymLink());
    EXPECT_EQ(readBytes(at("store/later")), NEW_BYTES);
    EXPECT_EQ(folderEntries(at("store")), (QStringList{"later", "real"}));
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"dangling", "slots", "store"}));
}

// A folder, pipe, socket or device at the path, or at the end of its link, is
// never replaced: every entry is the same entry afterwards.
TEST_F(AtomicFileTest, WhatIsNoRegularFileIsLeftAlone) {
    const std::string notRegular = "The path names a pipe, device or socket, not a regular file.";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(makeSocketEntry(at("socket")));
    const QString device = nullDeviceAt(at("null"));
    const EntryKind deviceKind = entryKind(device);
    ASSERT_EQ(deviceKind.type, S_IFCHR);
    ASSERT_TRUE(QFile::link(QStringLiteral("fifo"), at("to-fifo")));
    ASSERT_TRUE(QFile::link(QStringLiteral("folder"), at("to-folder")));
    ASSERT_TRUE(QFile::link(device, at("to-null")));
    const QStringList entries = folderEntries(dir.path());
    std::vector<EntryKind> kinds;
    for (const QString &name : entries)
        kinds.push_back(entryKind(dir.filePath(name)));

    struct Case {
        QString path;
        std::string why;
    };
    const Case cases[] = {
        {at("folder"), "The path names a folder, not a file."},
        {at("fifo"), notRegular},
        {at("socket"), notRegular},
        {at("to-fifo"), notRegular},
        {at("to-folder"), "The path names a folder, not a file."},
        {device, notRegular},
        {at("to-null"), notRegular},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        expectRefused(save(c.path), c.why);
    }
    EXPECT_EQ(entryKind(device), deviceKind);
    EXPECT_EQ(folderEntries(dir.path()), entries);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(entryKind(dir.filePath(entries[static_cast<qsizetype>(i)])), kinds[i])
            << entries[static_cast<qsizetype>(i)].toStdString();
}

// A save killed after making its temporary file leaves it behind; a later
// save removes it once it is older than any live save, and a link planted
// under such a name leads nowhere. A fresh one may be another save's at work.
TEST_F(AtomicFileTest, TemporaryFileLeftBehindIsRemovedOnceStale) {
    const QString temporary = QString::fromStdString(temporaryPathFor(at("slots").toStdString()));
    EXPECT_TRUE(temporary.startsWith(at(".slots.")) && temporary.endsWith(".tmp"))
        << temporary.toStdString();
    EXPECT_NE(temporaryPathFor(at("slots").toStdString()), temporary.toStdString());
    const QString earlierFixedName = at(".slots.tmp");
    writeBytes(at("slots"), OLD_BYTES);
    for (const QString &leftover : {temporary, earlierFixedName}) {
        writeBytes(leftover, "half a save");
        ASSERT_TRUE(ageEntry(leftover));
    }
    writeBytes(at(".slots.live.tmp"), "a save at work");
    expectSaved(save(at("slots")), false);
    EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{".slots.live.tmp", "slots"}));
    ASSERT_TRUE(QFile::remove(at(".slots.live.tmp")));

    writeBytes(at("victim"), "not ours");
    ASSERT_TRUE(QFile::link(QStringLiteral("victim"), earlierFixedName));
    ASSERT_TRUE(ageEntry(earlierFixedName));
    expectSaved(save(at("slots")), false);
    EXPECT_EQ(readBytes(at("victim")), "not ours");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"slots", "victim"}));
}

// Three processes save one file at once. Every save is reported saved, and
// what a writer reads right after its save is a whole image: its own, or one
// another writer saved after it (last writer wins), never an older own one.
TEST_F(AtomicFileTest, ThreeProcessesSavingOneFileEachReportTheTruth) {
    constexpr int kWriters = 3;
    constexpr int kSaves = 150;
    constexpr std::size_t kSize = 352;
    const std::string path = at("lasers.laser").toStdString();
    // "writer W save S" padded to the size with the writer's own letter.
    const auto image = [&](int writer, int save) {
        std::string text = "writer " + std::to_string(writer) + " save " + std::to_string(save);
        text.resize(kSize, static_cast<char>('a' + writer));
        return text;
    };
    // 0: all true; 1: a save reported failed; 2: a torn or stale image read.
    const auto writerRun = [&](int writer) {
        for (int save = 0; save < kSaves; ++save) {
            if (!saveDataFile(path, image(writer, save)).saved)
                return 1;
            const StoredFileRead r = readStoredFile(path, kSize + 1);
            int w = -1;
            int s = -1;
            if (r.status != StoredFileStatus::Read ||
                std::sscanf(r.bytes.c_str(), "writer %d save %d", &w, &s) != 2 || w < 0 ||
                w >= kWriters || r.bytes != image(w, s) || (w == writer && s != save))
                return 2;
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            ::_exit(writerRun(writer));
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const std::string last = readStoredFile(path, kSize + 1).bytes;
    EXPECT_EQ(last.rfind("writer ", 0), 0u);
    EXPECT_NE(last.find(" save " + std::to_string(kSaves - 1)), std::string::npos) << last;
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"lasers.laser"}); // no temporary left
}

TEST_F(AtomicFileTest, FailedWriteOrSyncLeavesTheOldFile) {
    writeBytes(at("slots"), OLD_BYTES);
    {
        FileSizeLimit noWrites(0);
        ASSERT_TRUE(noWrites.ok());
        expectRefused(save(at("slots")), "The file cannot be written: File too large");
    }
    EXPECT_EQ(readBytes(at("slots")), OLD_BYTES);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});

    storage_test_seam::failNextSync(EIO);
    expectRefused(save(at("slots")),
                  "The file could not be flushed to the disk: Input/output error");
    EXPECT_EQ(readBytes(at("slots")), OLD_BYTES);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});
}

TEST_F(AtomicFileTest, UnreachablePathsNameTheirCause) {
    writeBytes(at("plain"), OLD_BYTES);
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-b"), at("loop-a")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-a"), at("loop-b")));
    expectRefused(save(at("loop-a")),
                  "The file cannot be written: Too many levels of symbolic links");
    expectRefused(save(at("plain/inside")), "The file cannot be written: Not a directory");
    expectRefused(save(at("none/slots")), "The file cannot be created: No such file or directory");
    EXPECT_EQ(readBytes(at("plain")), OLD_BYTES);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"loop-a", "loop-b", "plain"}));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    writeBytes(at("locked/slots"), OLD_BYTES);
    FileSave s;
    {
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        ASSERT_TRUE(
            QFile::setPermissions(at("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        s = save(at("locked/slots"));
    }
    unlockFolder(at("locked"));
    expectRefused(s, "The file cannot be written: Permission denied");
    EXPECT_EQ(readBytes(at("locked/slots")), OLD_BYTES);
}

// A folder that takes no new file: a writable file is written where it lies
// and cut to the new size; a file that is not writable, or none, fails.
TEST_F(AtomicFileTest, LockedFolderIsWrittenInPlaceWhenTheFileAllows) {
    writeBytes(at("slots"), OLD_BYTES);
    writeBytes(at("read-only"), OLD_BYTES);
    ASSERT_TRUE(QFile::setPermissions(at("read-only"), QFileDevice::ReadOwner));
    const EntryKind before = entryKind(at("slots"));
    FileSave inPlace, readOnly, missing;
    {
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        ASSERT_TRUE(lockFolder(dir.path()));
        inPlace = save(at("slots"));
        readOnly = save(at("read-only"));
        missing = save(at("missing"));
    }
    unlockFolder(dir.path());
    expectSaved(inPlace, true);
    EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
    EXPECT_EQ(entryKind(at("slots")), before);
    expectRefused(readOnly, "The file cannot be written: Permission denied");
    EXPECT_EQ(readBytes(at("read-only")), OLD_BYTES);
    expectRefused(missing, "The file cannot be created: Permission denied");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"read-only", "slots"}));
}

TEST_F(AtomicFileTest, OldFileIsKeptUnderTheBackupNameFirst) {
    writeBytes(at("slots"), OLD_BYTES);
    writeBytes(at("slots.bak"), "an older backup");
    const EntryKind old = entryKind(at("slots"));
    expectSaved(save(at("slots"), at("slots.bak")), false);
    EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
    EXPECT_EQ(readBytes(at("slots.bak")), OLD_BYTES);
    EXPECT_EQ(entryKind(at("slots.bak")), old); // the old file itself, linked
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"slots", "slots.bak"}));
}

// In a locked folder the backup can only be a copy written over an existing
// backup file; with none there, the file is saved all the same and the save
// says why the old one was not kept.
TEST_F(AtomicFileTest, LockedFolderCopiesTheOldFileOrSavesWithoutIt) {
    writeBytes(at("slots"), OLD_BYTES);
    writeBytes(at("slots.bak"), "an older backup");
    FileSave copied, uncopied;
    {
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        ASSERT_TRUE(lockFolder(dir.path()));
        copied = save(at("slots"), at("slots.bak"));
        EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
        EXPECT_EQ(readBytes(at("slots.bak")), OLD_BYTES);
        unlockFolder(dir.path());
        ASSERT_TRUE(QFile::remove(at("slots.bak")));
        writeBytes(at("slots"), OLD_BYTES);
        ASSERT_TRUE(lockFolder(dir.path()));
        uncopied = save(at("slots"), at("slots.bak"));
    }
    unlockFolder(dir.path());
    expectSaved(copied, true);
    EXPECT_EQ(copied.notKept, "");
    expectSaved(uncopied, true);
    EXPECT_EQ(uncopied.notKept, "The file read at start could not be kept as slots.bak. "
                                "The file cannot be created: Permission denied");
    EXPECT_EQ(readBytes(at("slots")), NEW_BYTES);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});
}

// A file without write permission is not replaced, though its folder would
// allow it: for root, held to the owner's write bit, and for any other user.
TEST_F(AtomicFileTest, FileWithoutWritePermissionIsLeftAlone) {
    for (const mode_t mode : {0444, 0400, 0555, 0044}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        writeBytes(at("slots"), OLD_BYTES);
        ASSERT_EQ(::chmod(QFile::encodeName(at("slots")).constData(), mode), 0);
        const EntryKind old = entryKind(at("slots"));
        expectRefused(save(at("slots"), at("slots.bak")),
                      "The file cannot be written: Permission denied");
        const std::string other = asBoundUser({dir.path(), at("slots")}, [this] {
            const FileSave s = save(at("slots"));
            return (s.saved ? "saved: " : "refused: ") + s.why;
        });
        EXPECT_EQ(other, "refused: The file cannot be written: Permission denied");
        EXPECT_EQ(entryKind(at("slots")), old);
        EXPECT_EQ(modeOf(at("slots")), mode);
        ASSERT_EQ(::chmod(QFile::encodeName(at("slots")).constData(), 0600), 0);
        EXPECT_EQ(readBytes(at("slots")), OLD_BYTES);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"slots"});
        ASSERT_TRUE(QFile::remove(at("slots")));
    }
}

} // namespace
