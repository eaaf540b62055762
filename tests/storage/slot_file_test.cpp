// The slot file ConfigSaves.cfg in the working directory: layout, round trip,
// the earlier program's text-mode files, damaged and missing files, and saves
// that fail without harming the old file.
#include "app/core/storage_test_seam.h"
#include "app/slot_file.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "storage_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace storage_test;

static_assert(sizeof(ScanSlot) == 32, "the table is the file's image without gaps");

namespace {

const std::string LOAD_TEXT = "Failed to load configuration. \n Filename: \nConfigSaves.cfg";
const std::string SAVE_TEXT = "Failed to save configuration. \n Filename: \nConfigSaves.cfg";
const QString CFG = QStringLiteral("ConfigSaves.cfg");
const QString BAK = QStringLiteral("ConfigSaves.cfg.bak");

// A slot image whose every record tells where it lies: laser l, slot s holds
// lock l*100+s, end -(l*100+s)-0.5, time s*1000+l, mode l*5+s.
QByteArray numberedImage() {
    QByteArray b(640, '\0');
    for (int l = 0; l < 4; ++l)
        for (int s = 0; s < 5; ++s) {
            const qsizetype at = l * 160 + s * 32;
            putF64(b, at, l * 100.0 + s);
            putF64(b, at + 8, -(l * 100.0 + s) - 0.5);
            putF64(b, at + 16, s * 1000.0 + l);
            putI32(b, at + 24, l * 5 + s);
            putI32(b, at + 28, 0x5A5A0000 + l * 5 + s);
        }
    return b;
}

QByteArray randomBytes(qsizetype n, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>(gen() & 0xFFu);
    return b;
}

QByteArray tableBytes() {
    return QByteArray(reinterpret_cast<const char *>(LaserScans), sizeof LaserScans);
}

class SlotFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        std::memset(LaserScans, 0, sizeof LaserScans);
    }
    void TearDown() override {
        QDir::setCurrent(previous);
        std::memset(LaserScans, 0, sizeof LaserScans);
    }

    void expectOnlyLoadError(const std::string &why) {
        ASSERT_EQ(popups.events.size(), 1u);
        EXPECT_EQ(popups.events[0].title, "Load Error");
        EXPECT_EQ(popups.events[0].text, LOAD_TEXT + (why.empty() ? "" : "\n" + why));
    }
    // The save's pop-up: the long-standing text, then the reason on a line of its own.
    void expectOnlySaveError(const std::string &why) {
        ASSERT_EQ(popups.events.size(), 1u);
        EXPECT_EQ(popups.events[0].title, "Save Error");
        EXPECT_EQ(popups.events[0].text, SAVE_TEXT + "\n" + why);
    }
    // Nothing but the named entries is left in the folder (no temporary files).
    void expectFolderHolds(const QStringList &names) {
        QStringList want = names;
        want.sort();
        EXPECT_EQ(folderEntries(dir.path()), want);
    }

    QTemporaryDir dir;
    QString previous;
    PopupLog popups;
};

TEST_F(SlotFileTest, RecordsLieAtLaserTimes160PlusSlotTimes32) {
    QByteArray b = numberedImage();
    putF64(b, 416, 4321.25); // laser 2, slot 3
    writeBytes(CFG, b);
    LoadScanData();
    EXPECT_TRUE(popups.events.empty());
    for (int l = 0; l < 4; ++l)
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE(testing::Message() << "laser " << l << " slot " << s);
            const ScanSlot &slot = LaserScans[l][s];
            const double lock = (l == 2 && s == 3) ? 4321.25 : l * 100.0 + s;
            EXPECT_EQ(slot.lockFreq, lock);
            EXPECT_EQ(slot.endFreq, -(l * 100.0 + s) - 0.5);
            EXPECT_EQ(slot.scanTime, s * 1000.0 + l);
            EXPECT_EQ(slot.mode, l * 5 + s);
            std::int32_t reserved = 0;
            std::memcpy(&reserved, slot.reserved, 4);
            EXPECT_EQ(reserved, 0x5A5A0000 + l * 5 + s);
        }
}

TEST_F(SlotFileTest, RunWithoutFlashSaveWritesBackTheSameBytes) {
    // Random bytes: NaN patterns, odd modes and reserved bytes all come back.
    const QByteArray original = randomBytes(640, 7);
    writeBytes(CFG, original);
    LoadScanData();
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(CFG), original);
    expectFolderHolds({CFG});
}

TEST_F(SlotFileTest, LongerFileIsCutTo640AtSave) {
    QByteArray longer = numberedImage() + QByteArray(100, '\x77');
    writeBytes(CFG, longer);
    LoadScanData();
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(CFG), numberedImage());
}

TEST_F(SlotFileTest, HugeFileGivesItsFirst640Bytes) {
    writeBytes(CFG, numberedImage());
    {
        QFile f(CFG);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize((qint64{1} << 32) + 5)); // sparse: no disk used
    }
    LoadScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(tableBytes(), numberedImage());
}

TEST_F(SlotFileTest, TextModeImageOfTheEarlierProgramIsRead) {
    QByteArray table = numberedImage();
    putI32(table, 24, 10); // a mode of 0x0A
    table[32] = '\n';      // 0x0A in a double's low byte
    table[60] = '\r';      // a CR already before an LF in the table:
    table[61] = '\n';      // stored as CR CR LF, read back as CR LF
    table[639] = '\n';     // the very last byte
    QByteArray stored = table;
    stored.replace("\n", "\r\n");
    ASSERT_GT(stored.size(), 640);
    writeBytes(CFG, stored);

    LoadScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(tableBytes(), table);
    EXPECT_EQ(LaserScans[0][0].mode, 10);
    SaveScanData();
    EXPECT_EQ(readBytes(CFG), table); // saved as the plain image from now on
    // Reading it as a text-mode image is a guess: the first save keeps it.
    EXPECT_EQ(readBytes(BAK), stored);
    LaserScans[0][0].mode = 1;
    SaveScanData();
    EXPECT_EQ(readBytes(BAK), stored);
    expectFolderHolds({CFG, BAK});
}

TEST_F(SlotFileTest, LongerFileThatIsNoTextImageIsCut) {
    // Two CR LF pairs in 642 bytes would be an image; three in 650 are not.
    QByteArray b = numberedImage() + QByteArray(10, '\0');
    for (qsizetype at : {100, 300, 500}) {
        b[at] = '\r';
        b[at + 1] = '\n';
    }
    writeBytes(CFG, b);
    LoadScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(tableBytes(), b.left(640));
}

TEST_F(SlotFileTest, MissingFileShowsPopupKeepsZerosAndIsCreatedAtSave) {
    LoadScanData();
    expectOnlyLoadError("");
    EXPECT_EQ(tableBytes(), QByteArray(640, '\0'));
    popups.events.clear();

    LaserScans[1][4].lockFreq = 123.5; // a flash save during the run
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    QByteArray expected(640, '\0');
    putF64(expected, 160 + 4 * 32, 123.5);
    EXPECT_EQ(readBytes(CFG), expected);
    expectFolderHolds({CFG}); // nothing damaged, so no backup
}

TEST_F(SlotFileTest, ShortFileFillsWholeRecordsAndIsKeptAsBackup) {
    const QByteArray shortFile = numberedImage().left(100); // 3 records and 4 bytes
    writeBytes(CFG, shortFile);
    LaserScans[0][3].lockFreq = 77.0; // the fourth record keeps what it held
    LoadScanData();
    expectOnlyLoadError("The file holds 100 bytes of 640; only its first 3 whole slots were read.");
    EXPECT_EQ(tableBytes().left(96), numberedImage().left(96));
    EXPECT_EQ(LaserScans[0][3].lockFreq, 77.0);
    EXPECT_EQ(LaserScans[0][3].mode, 0);
    popups.events.clear();

    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(BAK), shortFile);
    EXPECT_EQ(readBytes(CFG), tableBytes());
    // Only the first save keeps the damaged file; a later one leaves the backup.
    SaveScanData();
    EXPECT_EQ(readBytes(BAK), shortFile);
    expectFolderHolds({CFG, BAK});
}

TEST_F(SlotFileTest, EmptyFileReadsNoSlotAndReplacesAnOlderBackup) {
    writeBytes(BAK, "older backup");
    writeBytes(CFG, QByteArray());
    LoadScanData();
    expectOnlyLoadError("The file holds 0 bytes of 640; only its first 0 whole slots were read.");
    SaveScanData();
    EXPECT_TRUE(QFileInfo(BAK).isFile());
    EXPECT_EQ(QFileInfo(BAK).size(), 0);
    EXPECT_EQ(readBytes(CFG), QByteArray(640, '\0'));
}

TEST_F(SlotFileTest, DamagedFileBehindALinkIsCopiedAndTheLinkKept) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("store")));
    const QByteArray shortFile = numberedImage().left(64);
    writeBytes(QStringLiteral("store/slots.cfg"), shortFile);
    ASSERT_TRUE(QFile::link(QStringLiteral("store/slots.cfg"), CFG));
    LoadScanData();
    SaveScanData();
    EXPECT_EQ(readBytes(BAK), shortFile);
    EXPECT_TRUE(QFileInfo(CFG).isSymLink());
    EXPECT_EQ(readBytes(QStringLiteral("store/slots.cfg")), tableBytes());
}

TEST_F(SlotFileTest, FolderOrPipeInPlaceOfTheFileIsReportedNotOpened) {
    const QByteArray table = numberedImage();
    std::memcpy(LaserScans, table.constData(), 640);
    ASSERT_EQ(::mkfifo("ConfigSaves.cfg", 0600), 0);
    LoadScanData(); // opening the pipe would wait for a writer forever
    expectOnlyLoadError("The path names a pipe, device or socket, not a regular file.");
    EXPECT_EQ(tableBytes(), table);

    ASSERT_TRUE(QFile::remove(CFG));
    ASSERT_TRUE(QDir().mkpath(CFG));
    popups.events.clear();
    LoadScanData();
    expectOnlyLoadError("The path names a folder, not a file.");
    EXPECT_EQ(tableBytes(), table);

    popups.events.clear();
    SaveScanData();
    expectOnlySaveError("The path names a folder, not a file.");
    EXPECT_TRUE(QFileInfo(CFG).isDir());
}

TEST_F(SlotFileTest, UnreadableFileIsKeptAsBackupAtSave) {
    const QByteArray original = numberedImage();
    writeBytes(CFG, original);
    {
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        ASSERT_TRUE(QFile::setPermissions(CFG, QFileDevice::WriteOwner));
        LoadScanData();
    }
    expectOnlyLoadError("");
    EXPECT_EQ(tableBytes(), QByteArray(640, '\0'));
    popups.events.clear();

    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    ASSERT_TRUE(QFile::setPermissions(BAK, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readBytes(BAK), original);
    EXPECT_EQ(readBytes(CFG), QByteArray(640, '\0'));
}

// A locked folder takes no temporary file; a writable slot file there is
// written where it lies, and one that is not writable either keeps its bytes.
TEST_F(SlotFileTest, SaveIntoReadOnlyFolderWritesTheFileInPlace) {
    const QByteArray original = numberedImage();
    writeBytes(CFG, original);
    const EntryKind before = entryKind(CFG);
    LoadScanData();
    LaserScans[3][4].mode = 2;
    {
        const PermissionBitsBind bits;
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user; "
                            "SaveThatCannotWriteKeepsTheOldFile still makes the save fail";
        ASSERT_TRUE(
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SaveScanData();
        EXPECT_TRUE(popups.events.empty());
        EXPECT_EQ(readBytes(CFG), tableBytes());
        EXPECT_EQ(entryKind(CFG), before); // the same file, not a new one

        LaserScans[3][4].mode = 1;
        ASSERT_TRUE(QFile::setPermissions(CFG, QFileDevice::ReadOwner));
        SaveScanData();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
    expectOnlySaveError("The file cannot be written: Permission denied");
    QByteArray firstSave = original;
    putI32(firstSave, 3 * 160 + 4 * 32 + 24, 2);
    EXPECT_EQ(readBytes(CFG), firstSave);
    expectFolderHolds({CFG});
}

// A slot file of another size in a folder that takes no new file (not even
// the copy of it) is saved where it lies all the same: the flash saves are
// not lost, and the Standard I/O window says once what was not kept.
TEST_F(SlotFileTest, FileOfAnotherSizeInALockedFolderIsSavedInPlaceAndSaidOnce) {
    writeBytes(CFG, numberedImage() + QByteArray(10, '\x77'));
    const EntryKind before = entryKind(CFG);
    const std::string report = asBoundUser({dir.path(), dir.filePath(CFG)}, [this] {
        std::string printed;
        setStdioSink([&printed](std::string_view text) { printed += text; });
        if (::chmod(".", 0555) != 0)
            return std::string("cannot lock the folder");
        LoadScanData();
        LaserScans[1][1].mode = 3;
        SaveScanData();
        LaserScans[1][1].mode = 4;
        SaveScanData();
        return printed + "pop-ups: " + std::to_string(popups.events.size());
    });
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    EXPECT_EQ(report, "ConfigSaves.cfg was saved, but the bytes of the file read at start that "
                      "the slots do not hold were not kept. The file read at start could not be "
                      "kept as ConfigSaves.cfg.bak. The file cannot be created: Permission "
                      "denied\npop-ups: 0");
    QByteArray saved = numberedImage();
    putI32(saved, 160 + 32 + 24, 4);
    EXPECT_EQ(readBytes(CFG), saved);
    EXPECT_EQ(entryKind(CFG), before);
    expectFolderHolds({CFG});
}

// A slot file the lab made read-only keeps its bytes and its mode, and each
// save says why, for root (held to the owner's write bit) as for any user.
TEST_F(SlotFileTest, ReadOnlyFileIsLeftAloneAndTheSaveSaysWhy) {
    const QByteArray original = numberedImage();
    writeBytes(CFG, original);
    ASSERT_TRUE(QFile::setPermissions(CFG, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    const EntryKind before = entryKind(CFG);
    LoadScanData();
    LaserScans[2][0].mode = 1;
    SaveScanData();
    expectOnlySaveError("The file cannot be written: Permission denied");
    const std::string other = asBoundUser({dir.path(), dir.filePath(CFG)}, [] {
        const FileSave s = writeSlotFile(SLOT_FILE_NAME, LaserScans);
        return (s.saved ? "saved: " : "refused: ") + s.why;
    });
    EXPECT_EQ(other, "refused: The file cannot be written: Permission denied");
    EXPECT_EQ(readBytes(CFG), original);
    EXPECT_EQ(entryKind(CFG), before);
    struct stat st {};
    ASSERT_EQ(::stat("ConfigSaves.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    expectFolderHolds({CFG});
}

TEST_F(SlotFileTest, SaveThatCannotWriteKeepsTheOldFile) {
    const QByteArray original = numberedImage();
    writeBytes(CFG, original);
    LoadScanData();
    LaserScans[3][4].mode = 2;
    {
        FileSizeLimit noWrites(0);
        ASSERT_TRUE(noWrites.ok());
        SaveScanData();
    }
    expectOnlySaveError("The file cannot be written: File too large");
    EXPECT_EQ(readBytes(CFG), original);
    expectFolderHolds({CFG});
}

TEST_F(SlotFileTest, FailedSaveOfADamagedFileLeavesItInPlace) {
    const QByteArray shortFile = numberedImage().left(200);
    writeBytes(CFG, shortFile);
    LoadScanData();
    popups.events.clear();
    {
        FileSizeLimit noWrites(0);
        ASSERT_TRUE(noWrites.ok());
        SaveScanData();
    }
    expectOnlySaveError("The file cannot be written: File too large");
    EXPECT_EQ(readBytes(CFG), shortFile);
    expectFolderHolds({CFG});

    // The next save that works still keeps the damaged file first.
    popups.events.clear();
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(BAK), shortFile);
    EXPECT_EQ(readBytes(CFG), tableBytes());
}

// A binary table with 0x0D 0x0A inside a double and one appended line end is
// no text-mode image: not every 0x0A follows a 0x0D. It reads as any longer
// file, and the first save keeps the original before cutting it.
TEST_F(SlotFileTest, LongerBinaryFileWithALineEndInsideIsCutAndKeptAsBackup) {
    QByteArray table = numberedImage();
    table[200] = '\r';
    table[201] = '\n';
    const QByteArray stored = table + "\n"; // 641 bytes
    writeBytes(CFG, stored);

    LoadScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(tableBytes(), table);
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(BAK), stored);
    EXPECT_EQ(readBytes(CFG), table);
    // Only the first save keeps it: a later one leaves the backup as it is.
    LaserScans[0][0].mode = 1;
    SaveScanData();
    EXPECT_EQ(readBytes(BAK), stored);
    expectFolderHolds({CFG, BAK});
}

// Which longer files are text-mode images of the earlier program.
TEST(SlotImage, TextModeOnlyWhenEveryLineEndFollowsACarriageReturnAndOneTableRemains) {
    QByteArray table = numberedImage();
    table[10] = '\n';
    table[300] = '\n';
    QByteArray text = table;
    text.replace("\n", "\r\n"); // 642 bytes
    QByteArray bareLineEnd = text;
    bareLineEnd.insert(500, '\n'); // one 0x0A without its 0x0D
    QByteArray oneByteMore = text;
    oneByteMore.insert(500, 'x'); // pairs undone leave 641 bytes
    QByteArray pairsTooMany = text;
    pairsTooMany.insert(500, "\r\n"); // pairs undone leave 641 bytes

    struct Case {
        const char *name;
        QByteArray file;
        QByteArray image;
        bool textMode;
        bool cut;
    };
    const Case cases[] = {
        {"exact table", table, table, false, false},
        {"text-mode image", text, table, true, false},
        {"a bare line end", bareLineEnd, bareLineEnd.left(640), false, true},
        {"one byte more", oneByteMore, oneByteMore.left(640), false, true},
        {"one pair more", pairsTooMany, pairsTooMany.left(640), false, true},
        {"short", table.left(100), table.left(100), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SlotImage image = slotImageOf(
            std::string_view(c.file.constData(), static_cast<std::size_t>(c.file.size())));
        EXPECT_EQ(QByteArray::fromStdString(image.bytes), c.image);
        EXPECT_EQ(image.textMode, c.textMode);
        EXPECT_EQ(image.cut, c.cut);
    }
}

// `ln -s /dev/null ConfigSaves.cfg` turns saving off: the device stays a
// device, and each save says why it did not write.
TEST_F(SlotFileTest, LinkToADeviceIsNeverReplaced) {
    const QString node = nullDeviceAt(QStringLiteral("null"));
    ASSERT_TRUE(QFile::link(node, CFG));
    const EntryKind link = entryKind(CFG);
    const EntryKind device = entryKind(node);
    ASSERT_EQ(device.type, S_IFCHR);

    LoadScanData();
    expectOnlyLoadError("The path names a pipe, device or socket, not a regular file.");
    popups.events.clear();
    SaveScanData();
    expectOnlySaveError("The path names a pipe, device or socket, not a regular file.");
    EXPECT_EQ(entryKind(CFG), link);
    EXPECT_EQ(entryKind(node), device);
    if (node == QStringLiteral("null"))
        expectFolderHolds({CFG, node});
    else
        expectFolderHolds({CFG});
}

TEST_F(SlotFileTest, TemporaryFileLeftByAKilledSaveIsRemovedByTheNext) {
    writeBytes(CFG, numberedImage());
    const QString leftover = QString::fromStdString(temporaryPathFor(SLOT_FILE_NAME));
    writeBytes(leftover, "half a save");
    ASSERT_TRUE(ageEntry(leftover));
    LoadScanData();
    LaserScans[2][2].scanTime = 9.5;
    SaveScanData();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(readBytes(CFG), tableBytes());
    expectFolderHolds({CFG});
}

// A sync that fails means the new bytes may never reach the disk: the old
// file is not replaced, and the operator is told.
TEST_F(SlotFileTest, FailedSyncKeepsTheOldFile) {
    const QByteArray original = numberedImage();
    writeBytes(CFG, original);
    LoadScanData();
    LaserScans[0][1].lockFreq = 5.0;
    storage_test_seam::failNextSync(EIO);
    SaveScanData();
    expectOnlySaveError("The file could not be flushed to the disk: Input/output error");
    EXPECT_EQ(readBytes(CFG), original);
    expectFolderHolds({CFG});
}

TEST_F(SlotFileTest, LinkLoopIsNamedAsTheCause) {
    ASSERT_TRUE(QFile::link(QStringLiteral("other.cfg"), CFG));
    ASSERT_TRUE(QFile::link(CFG, QStringLiteral("other.cfg")));
    LoadScanData();
    expectOnlyLoadError(""); // the long-standing pop-up of a file that cannot be opened
    popups.events.clear();
    SaveScanData();
    expectOnlySaveError("The file cannot be written: Too many levels of symbolic links");
    EXPECT_TRUE(QFileInfo(CFG).isSymLink());
    expectFolderHolds({CFG, QStringLiteral("other.cfg")});
}

} // namespace
