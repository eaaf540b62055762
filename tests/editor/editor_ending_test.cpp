// The conversation ending of each laser's controller in the laser-settings
// editor: the box shows what controllers.json holds for the laser's
// host:port, OK writes a changed choice into it beside everything else it
// holds, Cancel writes nothing, and a save that fails is told while the
// edited table stands.
#include "app/core/controller_settings.h"
#include "app/laser_editor_messages.h"
#include "app/panel.h"
#include "tests/editor/editor_support.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <nlohmann/json.hpp>

using namespace editor_test;
using nlohmann::json;

namespace {

// The ending boxes carry each choice as an int in their item data, so the enum values are cast
// once here for choose() and for comparing with currentData().
constexpr int kClose = static_cast<int>(TcpEnding::Close);
constexpr int kReset = static_cast<int>(TcpEnding::Reset);
constexpr int kAcknowledged = static_cast<int>(TcpEnding::Acknowledged);

// Three lasers in use, one on a controller whose host has a Windows-1252
// character; laser 3 unused.
QByteArray labImage() {
    LaserProperty lasers[LASER_COUNT] = {};
    lasers[0] = testsupport::laserRecord("Cooler 780", "10.0.0.1", 50101, 1000.0);
    lasers[1] = testsupport::laserRecord("Repump 780", "10.0.0.2", 50102, 1000.0);
    // FC is the single Windows-1252 byte for ü, as a laser file holds it; the settings file spells
    // the same host in UTF-8, so the key for this laser is "kühl.lab:50103". The h after it is no
    // hex digit, which ends the escape.
    lasers[2] = testsupport::laserRecord("Probe 852", "k\xFChl.lab", 50103, 1000.0);
    return testsupport::laserFileImage(lasers);
}

// Every test has a config folder of its own, so that it reads no other
// test's settings.
class EditorEnding : public EditorPanel {
  protected:
    void SetUp() override {
        EditorPanel::SetUp();
        ASSERT_TRUE(config.isValid());
        useConfig(config.path().toStdString());
    }

    void useConfig(const std::string &folder) {
        // The old object goes before the new one is made. A plain assignment would construct first
        // and destroy the old one after, and a destructor that puts the variable back would then
        // undo the new value.
        env.reset();
        env = std::make_unique<testsupport::ScopedEnv>("XDG_CONFIG_HOME", folder);
    }
    // Asked on each call instead of kept, because a test may move the config folder with
    // useConfig() halfway through.
    QString settingsPath() const { return QString::fromStdString(controllerSettingsPath()); }
    // Writes under the fixture's own folder only; a test that has called useConfig() with another
    // folder makes "orvendel" there and writes the bytes itself.
    void writeSettings(const json &doc) {
        ASSERT_TRUE(QDir().mkpath(config.filePath("orvendel")));
        writeBytes(settingsPath(), QByteArray::fromStdString(doc.dump(2) + "\n"));
    }
    json readSettings() const {
        // With exceptions off, text that does not parse gives a discarded value, so the comparison
        // in the test fails instead of an exception ending it.
        return json::parse(readBytes(settingsPath()).toStdString(), nullptr, false);
    }
    void loadLab() {
        loadThroughMenu(file("lab.laser", labImage()));
        ASSERT_EQ(tableImage(), labImage());
        // The state is set by hand so that a later STATE_READY can only come from what the test
        // does after loading. The popups of the load itself are dropped for the same reason: tests
        // count from an empty log.
        controllerState = STATE_RAM_LOADED;
        popups.events.clear();
    }

    // Members are destroyed in reverse order, so env lets go of the variable before this folder is
    // removed.
    QTemporaryDir config;
    std::unique_ptr<testsupport::ScopedEnv> env;
};

TEST_F(EditorEnding, BoxShowsWhatTheFileHoldsForEachLasersController) {
    writeSettings({{"10.0.0.1:50101", {{"ending", "close"}}},
                   {"10.0.0.2:50199", {{"ending", "reset"}}}, // another port of laser 1's host
                   {"kühl.lab:50103", {{"ending", "reset"}, {"owner", "bench 3"}}}});
    loadLab();
    withEditor([&](LaserEditorDialog &d) {
        // Laser 1 shows the default because the file knows its host only with port 50199, and the
        // key is host and port together. Laser 2 is found although its host is stored in another
        // encoding than the key. Unused laser 3 shows the default too.
        const int shown[LASER_COUNT] = {kClose, kAcknowledged, kReset, kAcknowledged};
        for (int i = 0; i < LASER_COUNT; ++i) {
            SCOPED_TRACE(i);
            QComboBox *ending = choices(d, i, "ending");
            ASSERT_EQ(ending->count(), 3);
            const char *const texts[] = {"acknowledged (default)", "close", "reset"};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(ending->itemText(k).toStdString(), texts[k]);
                EXPECT_EQ(ending->itemData(k, Qt::ToolTipRole).toString().toStdString(),
                          msg::editor::kEndingItems[k].tip);
            }
            EXPECT_EQ(ending->currentData().toInt(), shown[i]);
            // The closed box repeats the tip of its current item; kEndingItems must therefore stay
            // in the order of the box's items.
            EXPECT_EQ(ending->toolTip().toStdString(),
                      msg::editor::kEndingItems[ending->currentIndex()].tip);
        }
    });
}

// One OK with choices made, and the file it must leave.
struct Choice {
    const char *what;
    std::function<void(LaserEditorDialog &)> act;
    json expected; // null: the file as it was, byte for byte
};

TEST_F(EditorEnding, OkWritesAChangedChoiceKeepingEverythingElseInTheFile) {
    const json before = {{"10.0.0.9:7000", {{"ending", "reset"}}},
                         {"10.0.0.2:50102", {{"owner", "bench 2"}}}};
    // Laid out unlike a save, so that any rewrite shows in its bytes.
    const QByteArray bytes = QByteArray::fromStdString(before.dump());
    const Choice cases[] = {
        {"close for laser 1",
         [](LaserEditorDialog &d) { choose(choices(d, 1, "ending"), kClose); },
         {{"10.0.0.9:7000", {{"ending", "reset"}}},
          {"10.0.0.2:50102", {{"ending", "close"}, {"owner", "bench 2"}}}}},
        {"close for laser 1 moved to another controller",
         [](LaserEditorDialog &d) {
             retype(box(d, 1, "host"), "ctrl-b.lab");
             retype(box(d, 1, "port"), "6000");
             choose(choices(d, 1, "ending"), kClose);
         },
         {{"10.0.0.9:7000", {{"ending", "reset"}}},
          {"10.0.0.2:50102", {{"owner", "bench 2"}}},
          {"ctrl-b.lab:6000", {{"ending", "close"}}}}},
        {"reset for the Windows-1252 host of laser 2",
         [](LaserEditorDialog &d) { choose(choices(d, 2, "ending"), kReset); },
         {{"10.0.0.9:7000", {{"ending", "reset"}}},
          {"10.0.0.2:50102", {{"owner", "bench 2"}}},
          {"kühl.lab:50103", {{"ending", "reset"}}}}},
        {"reset for laser 1 moved to a controller the file has as reset",
         [](LaserEditorDialog &d) {
             // Once this address is typed the box already stands at reset, as the file has it, so
             // choosing reset changes nothing and the file must not be rewritten.
             retype(box(d, 1, "host"), "10.0.0.9");
             retype(box(d, 1, "port"), "7000");
             choose(choices(d, 1, "ending"), kReset);
         },
         nullptr},
        {"laser 1 moved to a controller the file has as reset, its box left alone",
         [](LaserEditorDialog &d) {
             retype(box(d, 1, "host"), "10.0.0.9");
             retype(box(d, 1, "port"), "7000");
             // The box follows the typed address without a choice being made. Such a shown value
             // is not an edit, so OK leaves the file alone.
             EXPECT_EQ(choices(d, 1, "ending")->currentData().toInt(), kReset);
         },
         nullptr},
        {"close for the unused laser 3",
         [](LaserEditorDialog &d) { choose(choices(d, 3, "ending"), kClose); }, nullptr},
        {"a choice put back as it was",
         [](LaserEditorDialog &d) {
             // Laser 0 has no entry and starts as acknowledged. What counts is the choice at OK
             // against the one held before, not whether the box was touched: no entry with the
             // default may appear.
             choose(choices(d, 0, "ending"), kReset);
             choose(choices(d, 0, "ending"), kAcknowledged);
         },
         nullptr},
    };
    for (const Choice &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        // The folder must be switched before settingsPath() is used below, and the file must be in
        // place before the editor opens. loadLab() then puts the table back, undoing the edits of
        // the case before.
        useConfig(own.path().toStdString());
        ASSERT_TRUE(QDir().mkpath(own.filePath("orvendel")));
        writeBytes(settingsPath(), bytes);
        loadLab();

        withEditor([&](LaserEditorDialog &d) {
            c.act(d);
            pressOk(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(popups.messages().empty());
        // Parsed documents would compare equal even after a rewrite, so an untouched file is
        // checked by its raw bytes; a changed one is checked by content, whatever its layout.
        if (c.expected.is_null()) {
            EXPECT_EQ(readBytes(settingsPath()), bytes);
        } else {
            EXPECT_EQ(readSettings(), c.expected);
        }
    }
}

TEST_F(EditorEnding, CancelWritesNothing) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "file present" : "no file");
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        useConfig(own.path().toStdString());
        if (present) {
            ASSERT_TRUE(QDir().mkpath(own.filePath("orvendel")));
            writeBytes(settingsPath(), "{\"10.0.0.1:50101\": {\"ending\": \"reset\"}}");
        }
        const QByteArray bytes = readBytes(settingsPath());
        loadLab();

        withEditor([&](LaserEditorDialog &d) {
            choose(choices(d, 0, "ending"), kClose);
            choose(choices(d, 1, "ending"), kReset);
            pressCancel(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(popups.events.empty());
        // Presence is checked apart from the bytes, so that a file created where there was none is
        // noticed even if it is empty.
        EXPECT_EQ(QFile::exists(settingsPath()), present);
        EXPECT_EQ(readBytes(settingsPath()), bytes);
        EXPECT_EQ(tableImage(), labImage());
    }
}

// A settings file that cannot be written, and what it must hold after.
struct Unsaved {
    const char *what;
    std::function<void(const QTemporaryDir &)> make; // sets XDG_CONFIG_HOME
};

TEST_F(EditorEnding, SaveThatFailsIsToldAndTheTableEditStands) {
    const Unsaved cases[] = {
        {"config folder inside a regular file",
         [this](const QTemporaryDir &own) {
             // A path through a regular file cannot be made into a folder whatever the user's
             // rights, so this save fails for an administrator as well.
             writeBytes(own.filePath("plain"), "not a folder");
             useConfig(own.filePath("plain/config").toStdString());
         }},
        {"settings file that is no JSON",
         [this](const QTemporaryDir &own) {
             useConfig(own.path().toStdString());
             ASSERT_TRUE(QDir().mkpath(own.filePath("orvendel")));
             // The text stops after a colon. A choice cannot be merged into content that does not
             // parse, and the broken file must stay byte for byte instead of being replaced.
             writeBytes(settingsPath(), "{\"10.0.0.1:50101\": {\"ending\": ");
         }},
    };
    for (const Unsaved &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        c.make(own);
        const bool present = QFile::exists(settingsPath());
        const QByteArray bytes = readBytes(settingsPath());
        loadLab();

        withEditor([&](LaserEditorDialog &d) {
            retype(box(d, 0, "port"), "50111");
            choose(choices(d, 0, "ending"), kClose);
            pressOk(d);
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_EQ(popups.messages().size(), 1u);
        EXPECT_EQ(popups.messages()[0].title, "Controller Settings Not Saved");
        // The message names the laser by its address as edited, port 50111 and not the loaded
        // 50101. Only this beginning is compared, since the reason that follows differs between
        // the two cases.
        const std::string told = std::string(msg::editor::kEndingNotSavedText) +
                                 "Cooler 780 (10.0.0.1:50111, close): The controller settings " +
                                 settingsPath().toStdString() + " were not saved: ";
        EXPECT_EQ(popups.messages()[0].text.substr(0, told.size()), told);
        EXPECT_GT(popups.messages()[0].text.size(), told.size()); // and why
        EXPECT_EQ(QFile::exists(settingsPath()), present);
        EXPECT_EQ(readBytes(settingsPath()), bytes);

        QByteArray edited = labImage();
        // Offset 44 is the port of laser 0: 4 reserved bytes, 20 of name and 20 of host come
        // before it. All other bytes must be as loaded.
        putI32(edited, 44, 50111);
        EXPECT_EQ(tableImage(), edited);
        EXPECT_EQ(controllerState, STATE_READY);
    }
}

} // namespace
