// A flash save that the controller confirms writes the slot file at once,
// through the real panel's button with the simulator as the controller; a
// slot file that cannot be written is reported after the flash save stands.
#include "app/actions.h"
#include "app/panel.h"
#include "app/slot_file.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "storage_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

constexpr int kSimLaser = 0;
constexpr int kUnreachableLaser = 1;
const QString CFG = QStringLiteral("ConfigSaves.cfg");
const QString BAK = QStringLiteral("ConfigSaves.cfg.bak");

// A slot file whose every byte is set: lock 100*l+s MHz, end 200*l+s MHz,
// scan time s ms, mode s, reserved bytes 0xC0+l.
QByteArray slotFile() {
    QByteArray b(640, '\0');
    for (int l = 0; l < 4; ++l)
        for (int s = 0; s < 5; ++s) {
            const qsizetype at = l * 160 + s * 32;
            putF64(b, at, 100.0 * l + s);
            putF64(b, at + 8, 200.0 * l + s);
            putF64(b, at + 16, s);
            putI32(b, at + 24, s);
            for (int k = 28; k < 32; ++k)
                b[at + k] = static_cast<char>(0xC0 + l);
        }
    return b;
}

class FlashSaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        std::memset(LaserScans, 0, sizeof LaserScans);
        RegisterCtrlCallback("FLASH_LOAD_CALLBACK", FLASH_LOAD_CALLBACK);
        const QString uir = qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + "/panels/Orvendel.uir";
        panelHandle = LoadPanel(0, uir.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
        LaserProperties[kSimLaser] = testsupport::laserRecord("Probe", "127.0.0.1", sim.port(0));
        LaserProperties[kUnreachableLaser] =
            testsupport::laserRecord("Nowhere", "127.0.0.1", refusing.port());
        setStdioSink([this](std::string_view text) { printed += text; });
        setPopupResponder([this](const PopupEvent &e) {
            popups.push_back(e.title + "|" + e.text);
            stateAtPopup.push_back(controllerState);
            return PopupAnswer{};
        });
    }
    void TearDown() override {
        clearPopupResponder();
        resetStdioSink();
        if (panelHandle >= 0)
            DiscardPanel(panelHandle);
        panelHandle = -1;
        controllerState = STATE_UNLOADED;
        scanMode = MODE_CONST_FREQ;
        for (LaserProperty &laser : LaserProperties)
            laser = LaserProperty{};
        std::memset(LaserScans, 0, sizeof LaserScans);
        QDir::setCurrent(previous);
    }

    // The operator's values on the panel, a RAM load done, then the flash-save button.
    void flashSave(int laser, int slot) {
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, laser), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONFIG_NUM, slot), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, 3000.0), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_END_FREQ, 3500.0), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_SCAN_TIME, 100.0), 0);
        scanMode = MODE_DDS_SCAN;
        controllerState = STATE_RAM_LOADED;
        auto *button = qobject_cast<QAbstractButton *>(
            panelCallbackSource(panelHandle, "FLASH_LOAD_CALLBACK"));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // The slot file as it must be after a flash save of laser 0, slot 2.
    static QByteArray savedFile(QByteArray before) {
        const qsizetype at = 2 * 32;
        putF64(before, at, 3000.0);
        putF64(before, at + 8, 3500.0);
        putF64(before, at + 16, 100.0);
        putI32(before, at + 24, MODE_DDS_SCAN);
        return before;
    }

    QTemporaryDir dir;
    QString previous;
    testsupport::SimProcess sim{{"--dds-clock", "1000"}};
    testsupport::RefusingLoopbackPort refusing; // the unreachable laser's port
    std::string printed;
    std::vector<std::string> popups;
    std::vector<int> stateAtPopup;
};

TEST_F(FlashSaveFile, ConfirmedFlashSaveWritesTheSlotFileAtOnce) {
    writeBytes(CFG, slotFile());
    LoadScanData();
    flashSave(kSimLaser, 2);
    ASSERT_TRUE(sim.waitForConnectionClosed(1)) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commandHex(), QStringList{"C2 02"});
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_EQ(readBytes(CFG), savedFile(slotFile()));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{CFG});
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(printed, "");
}

TEST_F(FlashSaveFile, FailedFlashSaveLeavesTheSlotFileAlone) {
    writeBytes(CFG, slotFile());
    LoadScanData();
    flashSave(kUnreachableLaser, 2);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    EXPECT_EQ(readBytes(CFG), slotFile());
    EXPECT_TRUE(popups.empty());
    EXPECT_NE(printed.find("Error saving config to flash.\n"), std::string::npos) << printed;
}

// The flash holds the new configuration whatever becomes of the file: the
// state and the table change first, then the pop-up says the file was not.
TEST_F(FlashSaveFile, UnwritableSlotFileIsReportedAfterTheFlashSaveStands) {
    ASSERT_TRUE(QDir().mkdir(CFG));
    flashSave(kSimLaser, 2);
    ASSERT_TRUE(sim.waitForConnectionClosed(1)) << sim.diagnostics().toStdString();
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_EQ(LaserScans[kSimLaser][2].lockFreq, 3000.0);
    EXPECT_EQ(LaserScans[kSimLaser][2].mode, MODE_DDS_SCAN);
    EXPECT_EQ(popups,
              std::vector<std::string>{"Save Error|Failed to save configuration. \n Filename: \n"
                                       "ConfigSaves.cfg\nThe path names a folder, not a file."});
    EXPECT_EQ(stateAtPopup, std::vector<int>{STATE_FLASH_SAVED});
    EXPECT_TRUE(QFileInfo(CFG).isDir());
}

TEST_F(FlashSaveFile, FirstFlashSaveKeepsAShortSlotFileAsBackup) {
    const QByteArray shortFile = slotFile().left(100);
    writeBytes(CFG, shortFile);
    LoadScanData();
    popups.clear();
    flashSave(kSimLaser, 2);
    ASSERT_TRUE(sim.waitForConnectionClosed(1)) << sim.diagnostics().toStdString();
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(readBytes(BAK), shortFile);
    QByteArray read(640, '\0');
    read.replace(0, 96, shortFile.left(96)); // the three whole records of the file
    const QByteArray expected = savedFile(read);
    EXPECT_EQ(readBytes(CFG), expected);

    SaveScanData(); // at exit: the same bytes, and the backup stays as it is
    EXPECT_EQ(readBytes(CFG), expected);
    EXPECT_EQ(readBytes(BAK), shortFile);
}

} // namespace
