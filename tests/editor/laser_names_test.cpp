// Laser names as the panel shows them (list, preview, review question), and laser files in the JSON
// form loaded through the panel's Load menu item.
#include "app/core/storage_messages.h"
#include "app/panel.h"
#include "app/preview.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/editor/editor_support.h"

#include <QAbstractButton>
#include <QTextEdit>

using namespace editor_test;

namespace {

// The path follows on the next line, then the cause on a line of its own; a missing file shows no
// cause.
const std::string LOAD_TEXT = "Failed to load laser data arrays. \n Filename: \n";

QString sourcePath(const char *relative) {
    return qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + "/" + QString::fromLatin1(relative);
}

QByteArray demoJson() {
    return readBytes(sourcePath("examples/demo.json"));
}

class LaserNames : public EditorPanel {};

// The record holds the name in Windows-1252, where 0xFC is ü and 0xB5 is µ, while the panel's
// texts are compared as UTF-8. The same name must come out right in three places, each reached by
// its own path: the ring's labels, the preview text and the title of the question.
TEST_F(LaserNames, Windows1252NameShowsInTheListThePreviewAndTheReviewTitle) {
    LaserProperty lasers[LASER_COUNT] = {};
    lasers[1] = testsupport::laserRecord("K\xFChler 780 \xB5W", "127.0.0.1", 50102);
    lasers[1].cpSetting1 = 70; // the RAM load refuses it, and asks to review why
    loadThroughMenu(file(QStringLiteral("names.laser"), testsupport::laserFileImage(lasers)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"", "Kühler 780 µW", "", ""}));

    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, 1), 0);
    refreshPreview(); // as choosing the laser does
    auto *preview = panelWidget(panelHandle)->findChild<QTextEdit *>(kPreviewTextName);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->toPlainText().contains(QString::fromUtf8("Kühler 780 µW (laser 1)")))
        << preview->toPlainText().toStdString();
    // Drops the load's own dialog from the log, so that events[0] below is what the click on the
    // RAM load raised.
    popups.events.clear();
    auto *ramLoad =
        qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, "RAM_LOAD_CALLBACK"));
    ASSERT_NE(ramLoad, nullptr);
    ramLoad->click();
    ASSERT_FALSE(popups.events.empty());
    EXPECT_EQ(popups.events[0].kind, PopupEvent::Kind::Confirm);
    EXPECT_EQ(popups.events[0].title, "Kühler 780 µW");
}

// The two example files hold the same table, so the same rename is made in both: as text in the
// JSON and as raw bytes in the image. The JSON load must then give the image byte for byte.
TEST_F(LaserNames, JsonLaserFileLoadsToTheSameTableAsItsImage) {
    const QByteArray json = demoJson();
    ASSERT_FALSE(json.isEmpty());
    // A name the JSON form spells in UTF-8 lands as its Windows-1252 bytes.
    QByteArray renamed = json;
    renamed.replace("\"Repumper\"", "\"Rückpumper µ\"");
    QByteArray expected = readBytes(sourcePath("examples/demo.laser"));
    ASSERT_EQ(expected.size(), 352);
    // The image is four records of 88 bytes, so laser 1 starts at 88 and its name 4 bytes later.
    // The literal is split because the "c" after \xFC would be read as another hex digit. The
    // length 14 is 12 characters and two NULs, which a string built without a length would lose.
    putText(expected, 88 + 4,
            std::string("R\xFC"
                        "ckpumper \xB5\0\0",
                        14));

    // Starts from a state other than STATE_READY, so the check at the end shows that the load set
    // it.
    controllerState = STATE_RAM_LOADED;
    loadThroughMenu(file(QStringLiteral("lab.json"), renamed));
    ASSERT_FALSE(popups.events.empty());
    EXPECT_EQ(popups.events[0].defaultFileSpec, "*.laser"); // the pattern stays
    EXPECT_TRUE(popups.messages().empty());
    EXPECT_EQ(tableImage(), expected);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Cooler 780", "Rückpumper µ", "Probe 852", "Spare"}));
    EXPECT_EQ(controllerState, STATE_READY);
}

TEST_F(LaserNames, RefusedJsonFileNamesItsFaultsAndChangesNothing) {
    const QByteArray image = testsupport::laserImage({"A", "B", "C", "D"}, {1, 2, 3, 4});
    loadThroughMenu(file(QStringLiteral("lab.laser"), image));
    // A load that succeeds sets STATE_READY, so this value still standing shows that a refused
    // load left the state alone.
    controllerState = STATE_FLASH_SAVED;
    const std::vector<std::string> before = labels();

    QByteArray bad = demoJson();
    // Turns the port of laser 2, counted from 0, into one above 65535; the rest of the file stays
    // good, so the port is the one fault to report.
    bad.replace("50103", "70000");
    struct Case {
        const char *what;
        std::string path;
        std::string shown;
    };
    // The paths are made before the table of cases because the expected texts quote them.
    const std::string badPath = file(QStringLiteral("bad.json"), bad);
    const std::string missing = dir.filePath(QStringLiteral("missing.json")).toStdString();
    const std::string nestedPath =
        file(QStringLiteral("nested.json"), testsupport::deeplyNestedLaserJson(demoJson()));
    const Case cases[] = {
        {"a port out of range", badPath,
         LOAD_TEXT + badPath + "\nlaser 2 \"port\": 70000 is outside 1..65535"},
        {"31,000 nested arrays", nestedPath,
         LOAD_TEXT + nestedPath + "\n" + testsupport::kDeeplyNestedRefusal},
        {"no such file", missing, LOAD_TEXT + missing},
    };
    // The cases share the one table loaded above, and each must leave it as it was, so the next
    // starts from the same image, labels and state.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        popups.events.clear();
        loadThroughMenu(c.path);
        // messages() leaves out the file dialog, so the one entry is the error box.
        ASSERT_EQ(popups.messages().size(), 1u);
        EXPECT_EQ(popups.messages()[0].title, "Load Error");
        EXPECT_EQ(popups.messages()[0].text, c.shown);
        EXPECT_EQ(tableImage(), image);
        EXPECT_EQ(labels(), before);
        EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    }
}

} // namespace
