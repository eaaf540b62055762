// Save from the laser-settings menu: the dialog it opens, the 352 bytes it
// writes, the JSON form for a ".json" name, and failures that leave the old
// file whole.
#include "app/core/laser_json.h"
#include "app/core/storage_messages.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "platform/posix/system_error_text.h"
#include "platform/save_dialog.h"
#include "platform/userint.h"
#include "tests/editor/editor_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cerrno>
#include <cstring>

using namespace editor_test;

namespace {

// The target path comes on the next line and the reason on the line under it.
const std::string SAVE_TEXT = "Failed to save laser data arrays. \n Filename: \n";

// Gives each laser values of its own, so that a lost or swapped record shows in a byte comparison:
// ports 50101 to 50104, cpSetting1 0, 20, 40 and 60, and a reserved byte 0xA0 to 0xA3. The
// reserved byte also shows whether a save carries bytes that have no meaning to the operator, and
// the second name holds characters outside ASCII.
QByteArray labImage() {
    LaserProperty lasers[LASER_COUNT];
    const char *const names[] = {"Cooler 780", "K\xFChler 780 \xB5W", "Probe 852", "Spare"};
    for (int i = 0; i < LASER_COUNT; ++i) {
        lasers[i] = testsupport::laserRecord(names[i], "127.0.0.1", 50101 + i);
        lasers[i].cpSetting1 = 20 * i;
        lasers[i].reserved1[3] = static_cast<unsigned char>(0xA0 + i);
    }
    return testsupport::laserFileImage(lasers);
}

class LaserSave : public EditorPanel {
  protected:
    // The table of `image` loaded from `name`, as the operator would.
    std::string loadImage(const QString &name, const QByteArray &image) {
        const std::string path = file(name, image);
        loadThroughMenu(path);
        EXPECT_EQ(tableImage(), image);
        // Forgets the load's dialog, so a test counts only the popups of its own steps.
        popups.events.clear();
        return path;
    }
};

TEST_F(LaserSave, DialogOffersTheLoadedFileAndTheFileHoldsTheTable) {
    const QByteArray image = labImage();
    loadImage(QStringLiteral("lab.laser"), image);
    const std::string copy = dir.filePath(QStringLiteral("copy.laser")).toStdString();
    // The copy gets another name, so the bytes read back cannot be those of the file that was
    // loaded.
    saveThroughMenu(copy);

    ASSERT_EQ(popups.events.size(), 1u); // the dialog alone
    const PopupEvent &d = popups.events[0];
    EXPECT_EQ(d.kind, PopupEvent::Kind::FileSelect);
    EXPECT_EQ(d.title, "Save Settings");
    EXPECT_EQ(d.buttonLabel, VAL_SAVE_BUTTON);
    EXPECT_EQ(d.defaultDirectory, dir.path().toStdString());
    EXPECT_EQ(d.defaultFileSpec, "lab.laser");
    EXPECT_EQ(d.fileTypeList, "*.laser");
    EXPECT_EQ(d.allowCancel, 1);
    const QByteArray saved = readBytes(QString::fromStdString(copy));
    EXPECT_EQ(saved.size(), 352);
    EXPECT_EQ(saved, image);

    // The file saved last is the one offered next.
    popups.events.clear();
    // An empty path cancels this dialog; it is opened only to see which name it offers after the
    // save.
    saveThroughMenu("");
    ASSERT_EQ(popups.events.size(), 1u);
    EXPECT_EQ(popups.events[0].defaultFileSpec, "copy.laser");
}

TEST_F(LaserSave, CancelledSaveAndEditShowNothingAndChangeNothing) {
    const QByteArray image = labImage();
    loadImage(QStringLiteral("lab.laser"), image);
    // Neither the cleared state nor the one a load sets, so a cancelled step that touched the
    // state would show.
    controllerState = STATE_RAM_LOADED;
    const QStringList entries = folderEntries(dir.path());

    saveThroughMenu("");
    withEditor([](LaserEditorDialog &d) { pressCancel(d); });
    // The editor does not appear in the popup log, so cancelling it adds no event and the count
    // stays at one.
    ASSERT_EQ(popups.events.size(), 1u); // the save dialog, cancelled
    EXPECT_EQ(popups.events[0].kind, PopupEvent::Kind::FileSelect);
    EXPECT_EQ(folderEntries(dir.path()), entries);
    EXPECT_EQ(tableImage(), image);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
}

// A save that cannot be made: the operator reads the path and why, and the
// file that was there stays as it was.
struct Failure {
    const char *what;
    QString target;     // relative to the test folder
    std::string why;    // the line under the path
    bool limitFileSize; // writes past 100 bytes fail
};

// The table to be saved comes from lab.laser and differs from the one in old.laser, so a save that
// reached the old file, even in part, would change the bytes compared. The first case uses
// old.laser as if it were a folder, which the system refuses with ENOTDIR.
TEST_F(LaserSave, FailedSaveSaysWhyAndLeavesTheOldFileWhole) {
    const Failure failures[] = {
        {"folder path under a regular file", QStringLiteral("old.laser/new.laser"),
         msg::storage::whyCannotWrite(systemErrorText(ENOTDIR)), false},
        {"a folder in the file's place", QStringLiteral("folder.laser"), msg::storage::kWhyFolder,
         false},
        {"the disk takes no more bytes", QStringLiteral("old.laser"),
         msg::storage::whyCannotWrite(systemErrorText(EFBIG)), true},
    };
    loadImage(QStringLiteral("lab.laser"), labImage());
    const QByteArray old = laserImage({"Old", "Old", "Old", "Old"});
    writeBytes(dir.filePath(QStringLiteral("old.laser")), old);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.laser")));
    // Listed once the files and the folder of all the cases are in place, so any difference later
    // comes from a save.
    const QStringList entries = folderEntries(dir.path());
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        popups.events.clear();
        const std::string target = dir.filePath(f.target).toStdString();
        if (f.limitFileSize) {
            // The image is 352 bytes, so the write runs past the limit of 100 and fails with
            // EFBIG. The limit object is confined to this block, around the save and nothing else.
            const FileSizeLimit limit(100);
            ASSERT_TRUE(limit.ok());
            saveThroughMenu(target);
        } else {
            saveThroughMenu(target);
        }
        const std::vector<PopupEvent> shown = popups.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Save Error");
        EXPECT_EQ(shown[0].text, SAVE_TEXT + target + "\n" + f.why);
        EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("old.laser"))), old);
        EXPECT_EQ(folderEntries(dir.path()), entries); // no temporary file left
    }
}

// Makes two saves into a folder that takes no new files. In the first the target is writable, so
// the save has to write into the file itself; in the second the target is read-only too, so no way
// is left and the save must report EACCES with the old bytes intact.
TEST_F(LaserSave, ReadOnlyFolderTakesTheFileInPlaceOrLeavesItWhole) {
    const QByteArray image = labImage();
    loadImage(QStringLiteral("lab.laser"), image);
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/lab.laser");
    const QByteArray old = laserImage({"Old", "Old", "Old", "Old"});
    writeBytes(target, old);
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    {
        const PermissionBitsBind bits;
        // A superuser passes permission checks whatever the mode bits say; both halves would then
        // prove nothing, so the test is skipped.
        if (!permissionsBind(dir.path()))
            GTEST_SKIP() << "permission bits cannot be made to bind for this user";
        ASSERT_TRUE(QFile::setPermissions(folder, rx));
        // The folder takes no temporary file, but the file itself is writable.
        saveThroughMenu(target.toStdString());
        EXPECT_TRUE(popups.messages().empty());
        EXPECT_EQ(readBytes(target), image);

        // Opens the folder again to put the old bytes back, since the first save replaced them;
        // then the file and the folder are both closed to writing for the second half.
        ASSERT_TRUE(QFile::setPermissions(folder, rx | QFileDevice::WriteOwner));
        writeBytes(target, old);
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
        ASSERT_TRUE(QFile::setPermissions(folder, rx));
        saveThroughMenu(target.toStdString());
        ASSERT_EQ(popups.messages().size(), 1u);
        EXPECT_EQ(popups.messages()[0].title, "Save Error");
        EXPECT_EQ(popups.messages()[0].text,
                  SAVE_TEXT + target.toStdString() + "\n" +
                      msg::storage::whyCannotWrite(systemErrorText(EACCES)));
        EXPECT_EQ(readBytes(target), old);
        // The target alone is listed, so neither save left a temporary file beside it.
        EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("lab.laser")});
    }
    // Removing a file needs write permission on its folder, so it is given back before
    // QTemporaryDir deletes the tree.
    QFile::setPermissions(folder, rw | QFileDevice::ExeOwner);
    QFile::setPermissions(target, rw);
}

TEST_F(LaserSave, JsonNameGetsTheJsonFormWhenItWouldLoadAgain) {
    const QByteArray image = labImage();
    loadImage(QStringLiteral("lab.laser"), image);
    const std::string json = dir.filePath(QStringLiteral("lab.json")).toStdString();
    saveThroughMenu(json);
    EXPECT_TRUE(popups.messages().empty());
    EXPECT_EQ(readBytes(QString::fromStdString(json)).toStdString(),
              laserTableToJson(LaserProperties));
    // Empties the table first, so the match after the load can only come from the JSON file and
    // not from what was still in memory.
    std::memset(LaserProperties, 0, sizeof LaserProperties);
    loadThroughMenu(json);
    EXPECT_EQ(tableImage(), image);

    // A port no controller listens on: the image form takes it, the JSON
    // form, read through the checks, does not.
    QByteArray odd = image;
    // Laser 1 starts at byte 88 and its port lies 44 bytes into the record, so this writes at byte
    // 132. 70000 fits the 32-bit field but is above 65535.
    putI32(odd, 88 + 44, 70000);
    loadImage(QStringLiteral("odd.laser"), odd);
    const std::string refused = dir.filePath(QStringLiteral("odd.json")).toStdString();
    saveThroughMenu(refused);
    ASSERT_EQ(popups.messages().size(), 1u);
    EXPECT_EQ(popups.messages()[0].title, "Save Error");
    EXPECT_EQ(popups.messages()[0].text, SAVE_TEXT + refused + "\n" + msg::storage::kWhyJsonChecks +
                                             "\nlaser 1 \"port\": 70000 is outside 1..65535");
    // A refused save must not leave an empty or partial file under the new name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(refused)));
    const std::string copy = dir.filePath(QStringLiteral("odd-copy.laser")).toStdString();
    // The same table goes out in the image form, with the odd port kept byte for byte, so the
    // operator's data can still be saved.
    saveThroughMenu(copy);
    EXPECT_EQ(readBytes(QString::fromStdString(copy)), odd);
}

// The real dialog, with no responder installed: it offers the name and the
// pattern, and a name typed without an extension gets the pattern's.
TEST(SaveDialog, OffersTheNameAndPatternAndAddsTheExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool opened = false;
    QTimer inside;
    inside.setSingleShot(true);
    // FileSavePopup does not return while its dialog is open, so the checks are queued beforehand
    // and run inside the dialog's event loop. If no file dialog is in front they are passed over,
    // and `opened` makes the test fail instead of going by unnoticed.
    QObject::connect(&inside, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (d == nullptr)
            return;
        opened = true;
        EXPECT_EQ(d->windowTitle(), "Save Settings");
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->nameFilters().value(0), "*.laser (*.laser)");
        EXPECT_EQ(d->selectedFiles().value(0), dir.filePath(QStringLiteral("lab.laser")));
        d->selectFile(QStringLiteral("typed"));
        // QFileDialog overrides accept() as a protected member, while it is public in QDialog; the
        // call through the base is virtual and still runs the override.
        static_cast<QDialog *>(d)->accept(); // the Save button's own slot
        // accept() can leave the dialog open when it does not take the name; without this reject()
        // the popup would never return.
        if (d->isVisible())
            d->reject();
    });
    inside.start(0);
    char path[FILE_SELECT_PATH_MAX];
    const int chosen = FileSavePopup(dir.path().toLocal8Bit().constData(), "lab.laser", "*.laser",
                                     "Save Settings", path);
    EXPECT_TRUE(opened);
    EXPECT_EQ(chosen, 1);
    // The bare name "typed" is resolved in the dialog's folder and gets ".laser" from the pattern
    // "*.laser".
    EXPECT_EQ(std::string(path), dir.filePath(QStringLiteral("typed.laser")).toStdString());
}

} // namespace
