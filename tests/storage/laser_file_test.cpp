// The laser file: record layout, text fields, the menu item's dialog, and
// files that are refused without touching the table, list or state.
#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/tables.h"
#include "platform/userint.h"
#include "storage_support.h"

#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace storage_test;

// Builds small binary files in a temporary folder and checks what readLaserFile and LoadLaserData
// make of them. laserImage lays plain field values out as 352 bytes, and expectLaser compares a
// table record with the same values, so one set of numbers serves for writing and checking. Some
// tests read into a local table; the others go through LoadLaserData or the menu callback, which
// change the globals LaserProperties and controllerState. The pop-up log tells a clean load from a
// refused one.
static_assert(sizeof(LaserProperty) == 88, "the table is the file's image without gaps");

namespace {

// The path follows this text directly; a reason, where there is one, comes after it on a new line.
const char *const LOAD_TEXT = "Failed to load laser data arrays. \n Filename: \n";

struct LaserFields {
    std::string name;
    std::string host;
    std::int32_t port;
    double clock;
    double spare;
    std::int32_t cp1, cp2, cp3;
};

// A laser file built field by field at the record offsets; reserved bytes
// carry 0xEE so that a reader taking them for data shows.
QByteArray laserImage(const std::array<LaserFields, 4> &lasers) {
    // Four records of 88 bytes make 352. After the loop 0xEE is left in bytes 0-3, 48-55 and 84-87
    // of each record.
    QByteArray b(352, '\xEE');
    for (int i = 0; i < 4; ++i) {
        const qsizetype r = i * 88;
        const LaserFields &l = lasers[static_cast<std::size_t>(i)];
        // Both text fields are zeroed first, so that a text shorter than 20 bytes ends at a zero
        // byte instead of running on into 0xEE.
        for (qsizetype k = 4; k < 44; ++k)
            b[r + k] = '\0';
        putText(b, r + 4, l.name);
        putText(b, r + 24, l.host);
        putI32(b, r + 44, l.port);
        putF64(b, r + 56, l.clock);
        putF64(b, r + 64, l.spare);
        putI32(b, r + 72, l.cp1);
        putI32(b, r + 76, l.cp2);
        putI32(b, r + 80, l.cp3);
    }
    return b;
}

// The values sit at awkward places: a negative port, the largest 32-bit port, fractions and a
// negative clock. A reader that narrows, drops a sign or checks ranges would change or refuse
// them.
const std::array<LaserFields, 4> FIRST = {{
    {"Cooler", "192.168.1.10", 4000, 1000.0, 1.5, 20, 6, 6},
    {"Repumper", "ctrl-b.lab", -5, 987.654321, -2.25, 0, 0, 0},
    {"Probe", "10.0.0.2", 50102, 1.0e-3, 0.0, 60, 14, 8},
    {"Spare", "::1", 2147483647, -1000.0, 3.0, 40, 2, 1},
}};

// Name, host, port and clock differ from FIRST at the same index, so a record left over from the
// first file shows.
const std::array<LaserFields, 4> SECOND = {{
    {"Alpha", "h1", 1, 500.0, 0.0, 0, 0, 0},
    {"Beta", "h2", 2, 600.0, 0.0, 20, 2, 2},
    {"Gamma", "h3", 3, 700.0, 0.0, 40, 4, 4},
    {"Delta", "h4", 4, 800.0, 0.0, 60, 6, 6},
}};

// Doubles are compared exactly because the loader should pass their bits through unchanged.
// Reserved bytes are not compared here.
void expectLaser(const LaserProperty &p, const LaserFields &l) {
    EXPECT_EQ(laserText(p.name), l.name);
    EXPECT_EQ(laserText(p.host), l.host);
    EXPECT_EQ(p.port, l.port);
    EXPECT_EQ(p.ddsClock, l.clock);
    EXPECT_EQ(p.spare, l.spare);
    EXPECT_EQ(p.cpSetting1, l.cp1);
    EXPECT_EQ(p.cpSetting2, l.cp2);
    EXPECT_EQ(p.cpSetting3, l.cp3);
}

// GoogleTest makes a new fixture object for each test, so folder and pop-up log start fresh; the
// table and the state are globals and have to be reset by hand.
class LaserFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::memset(LaserProperties, 0, sizeof LaserProperties);
        controllerState = STATE_UNLOADED;
    }
    void TearDown() override {
        std::memset(LaserProperties, 0, sizeof LaserProperties);
        controllerState = STATE_UNLOADED;
    }

    // Returns the path by value; a c_str() taken from it inside a call stays valid until that
    // call's full expression ends.
    std::string file(const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeBytes(path, bytes);
        return path.toStdString();
    }

    QTemporaryDir dir;
    PopupLog popups;
};

TEST_F(LaserFileTest, FieldsLieAtTheirOffsetsInEachRecord) {
    const std::string path = file("first.laser", laserImage(FIRST));
    LaserProperty table[4] = {};
    std::string why;
    ASSERT_TRUE(readLaserFile(path, table, why)) << why;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectLaser(table[i], FIRST[i]);
    }
}

TEST_F(LaserFileTest, HostOfLaserTwoAtByte200AndPortAt220) {
    QByteArray b(352, '\0');
    putText(b, 200, "10.1.2.3");
    // Record 2 starts at 2 * 88 = 176, so its host is at 176 + 24 = 200 and its port at 176 + 44 =
    // 220. The four port bytes all differ, so a swapped order or a shifted offset gives another
    // number.
    putI32(b, 220, 0x01020304);
    LoadLaserData(file("two.laser", b).c_str());
    EXPECT_EQ(laserText(LaserProperties[2].host), "10.1.2.3");
    EXPECT_EQ(LaserProperties[2].port, 0x01020304);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(laserText(LaserProperties[i].host), "");
        EXPECT_EQ(LaserProperties[i].port, 0);
    }
    EXPECT_TRUE(popups.events.empty());
}

TEST_F(LaserFileTest, TextEndsAtZeroByteOrAfterTwentyBytes) {
    QByteArray b(352, '\0');
    putText(b, 4, "Nineteen characters");             // 19 characters and the zero
    putText(b, 88 + 4, "TwentyCharactersName");       // fills the field, no zero
    putText(b, 88 + 24, "HostFollowsRightHere");      // fills the host field, no zero
    putI32(b, 88 + 44, 0x41414141);                   // "AAAA" right after the host
    // The explicit length 5 keeps the zero and the "cd" behind it; a string made from the bare
    // literal would already stop at "ab" and test nothing.
    putText(b, 2 * 88 + 4, std::string("ab\0cd", 5)); // text ends at the first zero
    LaserProperty table[4] = {};
    std::string why;
    ASSERT_TRUE(readLaserFile(file("text.laser", b), table, why)) << why;
    EXPECT_EQ(laserText(table[0].name), "Nineteen characters");
    EXPECT_EQ(laserText(table[1].name), "TwentyCharactersName");
    EXPECT_EQ(laserText(table[1].host), "HostFollowsRightHere");
    EXPECT_EQ(laserText(table[2].name), "ab");
}

TEST_F(LaserFileTest, LoadingMakesStateReadyFromEveryState) {
    const std::string path = file("first.laser", laserImage(FIRST));
    for (int state : {STATE_UNLOADED, STATE_READY, STATE_RAM_LOADED, STATE_FLASH_SAVED}) {
        SCOPED_TRACE(state);
        // Set again on each pass, since the load before it left STATE_READY.
        controllerState = state;
        LoadLaserData(path.c_str());
        EXPECT_EQ(controllerState, STATE_READY);
    }
    EXPECT_TRUE(popups.events.empty());
}

TEST_F(LaserFileTest, SecondFileReplacesAllFourRecords) {
    LoadLaserData(file("first.laser", laserImage(FIRST)).c_str());
    controllerState = STATE_FLASH_SAVED;
    LoadLaserData(file("second.laser", laserImage(SECOND)).c_str());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectLaser(LaserProperties[i], SECOND[i]);
    }
    EXPECT_EQ(controllerState, STATE_READY);
    EXPECT_TRUE(popups.events.empty());
}

TEST_F(LaserFileTest, MenuItemOpensTheDialogAndLoadsTheChoice) {
    // This path is the answer the dialog will give. A single logged event afterwards means that no
    // error pop-up followed the dialog.
    popups.chosenPath = file("first.laser", laserImage(FIRST));
    LSET_LOAD_CALLBACK(0, 0, nullptr, 0);
    ASSERT_EQ(popups.events.size(), 1u);
    const PopupEvent &d = popups.events[0];
    EXPECT_EQ(d.kind, PopupEvent::Kind::FileSelect);
    EXPECT_EQ(d.defaultDirectory,
              "E:\\User Data\\Ferrow\\National Instruments\\Test Panels\\LaserTests");
    EXPECT_EQ(d.defaultFileSpec, "*.laser");
    EXPECT_EQ(d.fileTypeList, "");
    EXPECT_EQ(d.title, "Load Settings");
    EXPECT_EQ(d.buttonLabel, VAL_LOAD_BUTTON);
    EXPECT_EQ(d.restrictDirectory, 0);
    EXPECT_EQ(d.restrictExtension, 0);
    EXPECT_EQ(d.allowCancel, 1);
    EXPECT_EQ(d.allowMakeDirectory, 1);
    expectLaser(LaserProperties[3], FIRST[3]);
    EXPECT_EQ(controllerState, STATE_READY);
}

TEST_F(LaserFileTest, CancelledDialogSaysSoAndChangesNothing) {
    LoadLaserData(file("first.laser", laserImage(FIRST)).c_str());
    controllerState = STATE_RAM_LOADED;
    LaserProperty before[4];
    std::memcpy(before, LaserProperties, sizeof before);
    popups.events.clear();

    // chosenPath was not set in this test, so the dialog returns without a choice.
    LSET_LOAD_CALLBACK(0, 0, nullptr, 0);
    ASSERT_EQ(popups.events.size(), 2u);
    EXPECT_EQ(popups.events[0].kind, PopupEvent::Kind::FileSelect);
    EXPECT_EQ(popups.events[1].kind, PopupEvent::Kind::Message);
    EXPECT_EQ(popups.events[1].title, "File Error");
    EXPECT_EQ(popups.events[1].text, "No file was selected");
    // Compares whole records, reserved bytes included, which expectLaser would pass over.
    EXPECT_EQ(std::memcmp(before, LaserProperties, sizeof before), 0);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
}

// A file that is present but cannot serve is refused whole: the operator
// reads the path and why, the table keeps the earlier file, the state stays.
struct Refusal {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture; the folder comes in as
    // an argument because it exists only while a test runs.
    std::string (*make)(const QTemporaryDir &dir); // returns the path to load
    std::string why; // empty: the file cannot be opened, the plain text alone
};

std::string sized(const QTemporaryDir &dir, const char *name, qint64 size) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // Growing the file by resize leaves it zero-filled, which is enough where the size alone
    // decides. ADD_FAILURE is used because the ASSERT macros need a function that returns void.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        ADD_FAILURE() << "cannot make " << name;
    return path.toStdString();
}

// The sizes lie on both sides of 352, and 2^31 + 1 = 2147483649 would turn negative in a signed
// 32-bit count. /dev/zero hands out as many bytes as are asked for, so a reader that only counted
// the bytes it got could take it for a laser file.
const Refusal REFUSALS[] = {
    {"missing", [](const QTemporaryDir &d) { return d.filePath("none.laser").toStdString(); }, ""},
    {"short", [](const QTemporaryDir &d) { return sized(d, "short.laser", 300); },
     "The file holds 300 bytes; a laser file holds 352."},
    {"empty", [](const QTemporaryDir &d) { return sized(d, "empty.laser", 0); },
     "The file holds 0 bytes; a laser file holds 352."},
    {"longer", [](const QTemporaryDir &d) { return sized(d, "long.laser", 353); },
     "The file holds 353 bytes; a laser file holds 352."},
    {"huge", [](const QTemporaryDir &d) { return sized(d, "huge.laser", (qint64{1} << 31) + 1); },
     "The file holds 2147483649 bytes; a laser file holds 352."},
    {"folder",
     [](const QTemporaryDir &d) {
         const QString path = d.filePath("folder.laser");
         QDir().mkpath(path);
         return path.toStdString();
     },
     "The path names a folder, not a file."},
    {"fifo",
     [](const QTemporaryDir &d) {
         // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the
         // test; the kind of entry has to be known before that.
         const std::string path = d.filePath("fifo.laser").toStdString();
         if (::mkfifo(path.c_str(), 0600) != 0)
             ADD_FAILURE() << "mkfifo failed";
         return path;
     },
     "The path names a pipe, device or socket, not a regular file."},
    {"device", [](const QTemporaryDir &) { return std::string("/dev/zero"); },
     "The path names a pipe, device or socket, not a regular file."},
};

TEST_F(LaserFileTest, RefusedFileLeavesTableListAndStateAlone) {
    LoadLaserData(file("first.laser", laserImage(FIRST)).c_str());
    for (const Refusal &c : REFUSALS) {
        SCOPED_TRACE(c.name);
        controllerState = STATE_RAM_LOADED;
        popups.events.clear();
        const std::string path = c.make(dir);

        LoadLaserData(path.c_str());
        ASSERT_EQ(popups.events.size(), 1u);
        EXPECT_EQ(popups.events[0].title, "Load Error");
        // For "short" the text ends with the path, a line break and the 300-byte reason; for
        // "missing" it ends with the path.
        EXPECT_EQ(popups.events[0].text, LOAD_TEXT + path + (c.why.empty() ? "" : "\n" + c.why));
        for (std::size_t i = 0; i < 4; ++i)
            expectLaser(LaserProperties[i], FIRST[i]);
        EXPECT_EQ(controllerState, STATE_RAM_LOADED);

        LaserProperty scratch[4];
        // A known filling shows whether a refused read touched the caller's table: each port must
        // still be 0xABABABAB afterwards.
        std::memset(scratch, 0xAB, sizeof scratch);
        std::string why;
        EXPECT_FALSE(readLaserFile(path, scratch, why));
        // readLaserFile gives a reason even for the missing file, although the pop-up checked
        // above shows none.
        EXPECT_FALSE(why.empty());
        if (!c.why.empty()) {
            EXPECT_EQ(why, c.why);
        }
        for (const LaserProperty &p : scratch)
            EXPECT_EQ(p.port, static_cast<std::int32_t>(0xABABABAB));
    }
}

TEST_F(LaserFileTest, UnreadableFileKeepsThePlainPopup) {
    LoadLaserData(file("first.laser", laserImage(FIRST)).c_str());
    controllerState = STATE_RAM_LOADED;
    // Holds SECOND in full length, so only the missing read permission can stop it, and a load by
    // mistake would show in record 0.
    const std::string path = file("locked.laser", laserImage(SECOND));
    // A named object, so that it lives until the test ends; a temporary would be gone before the
    // load.
    const PermissionBitsBind bits;
    // A user whom permission bits do not hold back could read the file, and the refusal would
    // never come.
    if (!permissionsBind(dir.path()))
        GTEST_SKIP() << "permission bits cannot be made to bind for this user";
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), QFileDevice::WriteOwner));
    LoadLaserData(path.c_str());
    ASSERT_EQ(popups.events.size(), 1u);
    EXPECT_EQ(popups.events[0].title, "Load Error");
    EXPECT_EQ(popups.events[0].text, LOAD_TEXT + path);
    expectLaser(LaserProperties[0], FIRST[0]);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
}

} // namespace
