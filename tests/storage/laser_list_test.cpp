// Loading a laser file through the real panel: the menu item of the panel
// file, the file dialog's answer, and the four items of the laser list.
#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "storage_support.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace storage_test;

namespace {

// Triggers the menu action of a loaded panel and reads the result back from the combo box behind
// PANEL_LASER. loadThroughMenu writes a file, sets it as the dialog's answer and fires the action;
// expectLabels then checks text and value of the items. ring and loadItem are looked up after
// LoadPanel and serve only while that panel exists. The panel handle, laser table and state are
// globals, which TearDown puts back.
class LaserListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::memset(LaserProperties, 0, sizeof LaserProperties);
        controllerState = STATE_UNLOADED;
        RegisterMenuCallback("LSET_LOAD_CALLBACK", LSET_LOAD_CALLBACK);
        // With the variable unset the path starts at "/panels", and the check of the handle below
        // is likely to stop the test.
        const QString uir = qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + "/panels/Orvendel.uir";
        panelHandle = LoadPanel(0, uir.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        ring = qobject_cast<QComboBox *>(panelControl(panelHandle, PANEL_LASER));
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(ring->count(), 4);
        loadItem = panelMenuItem(panelHandle, "LSET_LOAD_CALLBACK");
        ASSERT_NE(loadItem, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT ended SetUp early, so there may be no panel to
        // discard.
        if (panelHandle >= 0)
            DiscardPanel(panelHandle);
        panelHandle = -1;
        std::memset(LaserProperties, 0, sizeof LaserProperties);
        controllerState = STATE_UNLOADED;
    }

    // Picks the file in the dialog that the menu item opens.
    void loadThroughMenu(const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("chosen.laser"));
        writeBytes(path, bytes);
        popups.chosenPath = path.toStdString();
        // The tests look at the list straight afterwards, so the load has to be finished when
        // trigger returns.
        loadItem->trigger();
    }

    // Needs four labels, as the index is not checked. Each item's data must stay its laser number,
    // whatever its text.
    void expectLabels(const std::vector<std::string> &labels) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ring->itemText(i).toStdString(), labels[static_cast<std::size_t>(i)]);
            EXPECT_EQ(ring->itemData(i).toInt(), i);
        }
    }

    QTemporaryDir dir;
    PopupLog popups;
    QComboBox *ring = nullptr;
    QAction *loadItem = nullptr;
};

TEST_F(LaserListTest, MenuItemNamesTheFourItemsAndKeepsTheSelection) {
    // An index other than 0 shows a list that is rebuilt and falls back to its first item.
    ring->setCurrentIndex(2);
    QByteArray b = laserImage({"Nineteen characters", "TwentyCharactersName", "", "Probe"});
    putText(b, 88 + 24, "HostRightAfterName"); // no zero byte ends laser 1's name
    loadThroughMenu(b);

    ASSERT_EQ(popups.events.size(), 1u); // the dialog alone
    expectLabels({"Nineteen characters", "TwentyCharactersName", "", "Probe"});
    EXPECT_EQ(ring->currentIndex(), 2);
    int value = -1;
    ASSERT_EQ(GetCtrlVal(panelHandle, PANEL_LASER, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(controllerState, STATE_READY);
}

TEST_F(LaserListTest, SecondFileRenamesAllItemsAndRefusedFileRenamesNone) {
    loadThroughMenu(laserImage({"A", "B", "C", "D"}));
    controllerState = STATE_RAM_LOADED;
    loadThroughMenu(laserImage({"Cooler", "Repumper", "Probe", "Spare"}));
    expectLabels({"Cooler", "Repumper", "Probe", "Spare"});
    EXPECT_EQ(controllerState, STATE_READY);

    controllerState = STATE_FLASH_SAVED;
    popups.events.clear();
    // The last name starts at 3 * 88 + 4 = 268, so all four names lie within the 300 bytes; a list
    // filled before the size check would show them.
    loadThroughMenu(laserImage({"W", "X", "Y", "Z"}).left(300));
    ASSERT_EQ(popups.events.size(), 2u);
    EXPECT_EQ(popups.events[1].title, "Load Error");
    expectLabels({"Cooler", "Repumper", "Probe", "Spare"});
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
}

} // namespace
