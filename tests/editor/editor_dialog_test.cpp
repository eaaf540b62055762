// The laser-settings editor on the real panel: what it shows of a loaded
// table, what its fields take, when OK takes the records and what Cancel
// leaves alone; edits saved and loaded again change only the edited field.
#include "app/core/laser_messages.h"
#include "app/laser_editor_messages.h"
#include "app/panel.h"
#include "tests/editor/editor_support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <cstring>

using namespace editor_test;

namespace {

// Within a record the tests use these offsets: name 4, host 24, port 44, clock 56, spare 64 and
// the charge pump settings 72, 76 and 80. Every offset in this file is a record number times REC
// plus one of these.
constexpr qsizetype REC = 88; // one record in the file

// Builds the expected popup text: the fixed lead, the first fault straight after it, then the
// others each on a new line.
std::string refusal(const std::vector<std::string> &lines) {
    std::string text = msg::editor::kRefusedText;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

// Four records a controller can drive, holding every kind of byte the editor
// must keep as it was: reserved bytes, bytes after a name's zero byte, a NaN
// spare value with a payload, a Windows-1252 name.
QByteArray richImage() {
    LaserProperty lasers[LASER_COUNT];
    // Written as single Windows-1252 bytes, as the record stores them. The tests that read widgets
    // or labels expect the same names in UTF-8.
    const char *const names[] = {"Cooler 780", "K\xFChler 780 \xB5W", "Probe 852", "Spare"};
    const int cp[LASER_COUNT][3] = {{20, 6, 6}, {0, 0, 0}, {40, 2, 1}, {60, 14, 8}};
    for (int i = 0; i < LASER_COUNT; ++i) {
        lasers[i] = testsupport::laserRecord(names[i], "10.0.0." + std::to_string(i + 1), 50101 + i,
                                             1000.0 + i);
        lasers[i].spare = i - 1.5;
        lasers[i].cpSetting1 = cp[i][0];
        lasers[i].cpSetting2 = cp[i][1];
        lasers[i].cpSetting3 = cp[i][2];
    }
    QByteArray b = testsupport::laserFileImage(lasers);
    // Marks bytes outside the edited fields, so that a record rebuilt from its fields alone would
    // differ. The value depends on record and offset: byte 51 of laser 1 gets E0 + 10 + 3 = F3 in
    // hex. From laser 2 on the sum passes FF and its low byte is kept.
    for (qsizetype i = 0; i < LASER_COUNT; ++i)
        for (qsizetype at : {0, 1, 2, 3, 48, 51, 55, 84, 87})
            b[i * REC + at] = static_cast<char>(0xE0 + i * 16 + at % 16);
    putText(b, 4 + 11, "tail");          // after "Cooler 780" and its zero byte
    // The low half goes first, as in a little-endian double. These two writes replace the 0.5 set
    // above, and the tests compare bytes because a NaN does not equal itself.
    putI32(b, 2 * REC + 64, 0x00C0FFEE); // a quiet NaN with a payload
    putI32(b, 2 * REC + 68, 0x7FF80000);
    return b;
}

// Clears the whole field before writing, as the editor does with a text it changes. Without this,
// the 13-byte "Kühler 780 µW" would leave the last two letters of "tail" behind it in laser 0's
// name.
void putField(QByteArray &b, qsizetype at, const std::string &text) {
    for (qsizetype k = 0; k < LASER_TEXT_FIELD; ++k)
        b[at + k] = '\0';
    putText(b, at, text);
}

class EditorDialog : public EditorPanel {};

// One edit through the dialog, and the file bytes it must change.
struct Edit {
    const char *what;
    std::function<void(LaserEditorDialog &)> act;
    std::function<void(QByteArray &)> change;
};

// Takes each edit through load, OK, save and load again, and compares the whole image at each
// stage, so a change to any other byte fails the test too.
TEST_F(EditorDialog, EditSavedAndLoadedAgainChangesOnlyThatField) {
    // Offsets are written out by hand rather than taken from the struct, so the table also pins
    // the file layout. The charge pump edit stores the chosen value 10, not its place in the list.
    const Edit edits[] = {
        {"port of laser 2", [](LaserEditorDialog &d) { retype(box(d, 2, "port"), "50123"); },
         [](QByteArray &b) { putI32(b, 2 * REC + 44, 50123); }},
        {"name of laser 0",
         [](LaserEditorDialog &d) {
             retype(box(d, 0, "name"), QString::fromUtf8("Kühler 780 µW"));
         },
         [](QByteArray &b) { putField(b, 4, "K\xFChler 780 \xB5W"); }},
        {"host of laser 1", [](LaserEditorDialog &d) { retype(box(d, 1, "host"), "ctrl-b.lab"); },
         [](QByteArray &b) { putField(b, REC + 24, "ctrl-b.lab"); }},
        {"clock of laser 3", [](LaserEditorDialog &d) { retype(box(d, 3, "ddsClock"), "999.5"); },
         [](QByteArray &b) { putF64(b, 3 * REC + 56, 999.5); }},
        {"spare of laser 2", [](LaserEditorDialog &d) { retype(box(d, 2, "spare"), "-0.25"); },
         [](QByteArray &b) { putF64(b, 2 * REC + 64, -0.25); }},
        {"charge pump 2 of laser 1", [](LaserEditorDialog &d) { choose(choices(d, 1, "cp2"), 10); },
         [](QByteArray &b) { putI32(b, REC + 76, 10); }},
    };
    const QByteArray original = richImage();
    const std::string loaded = file("lab.laser", original);
    int n = 0;
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        // Loading the original again undoes the previous edit, so the edits do not add up.
        loadThroughMenu(loaded);
        ASSERT_EQ(tableImage(), original);
        // Set away from STATE_READY, so that the READY expected below must come from pressing OK.
        // The events are cleared to leave out whatever loading recorded.
        controllerState = STATE_RAM_LOADED;
        popups.events.clear();

        withEditor([&](LaserEditorDialog &d) {
            e.act(d);
            pressOk(d);
            EXPECT_FALSE(d.isVisible());
        });
        QByteArray expected = original;
        e.change(expected);
        EXPECT_TRUE(popups.messages().empty());
        EXPECT_EQ(tableImage(), expected);
        EXPECT_EQ(controllerState, STATE_READY);

        const std::string saved =
            dir.filePath(QStringLiteral("saved-%1.laser").arg(n++)).toStdString();
        saveThroughMenu(saved);
        EXPECT_EQ(readBytes(QString::fromStdString(saved)), expected);
        // Wipes the table so that the next comparison can pass only if the saved file really fills
        // it again.
        std::memset(LaserProperties, 0, sizeof LaserProperties);
        loadThroughMenu(saved);
        EXPECT_EQ(tableImage(), expected);
        EXPECT_TRUE(popups.messages().empty());
    }
}

TEST_F(EditorDialog, ChargePumpBoxesOfferOnlyAcceptedValues) {
    const std::vector<int> cp1 = {0, 20, 40, 60};
    const std::vector<int> cp2 = {0, 2, 4, 6, 8, 10, 12, 14};
    const std::vector<int> cp3 = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Repeats the charge pump settings of richImage and must be changed together with them.
    const int shown[LASER_COUNT][3] = {{20, 6, 6}, {0, 0, 0}, {40, 2, 1}, {60, 14, 8}};
    // The pass without a file has to come first, since loading fills the table. There the boxes
    // must all stand at 0.
    for (bool load : {false, true}) {
        SCOPED_TRACE(load ? "loaded table" : "before any file");
        if (load)
            loadThroughMenu(file("lab.laser", richImage()));
        withEditor([&](LaserEditorDialog &d) {
            for (int i = 0; i < LASER_COUNT; ++i) {
                SCOPED_TRACE(i);
                QComboBox *boxes[] = {choices(d, i, "cp1"), choices(d, i, "cp2"),
                                      choices(d, i, "cp3")};
                EXPECT_EQ(offered(boxes[0]), cp1);
                EXPECT_EQ(offered(boxes[1]), cp2);
                EXPECT_EQ(offered(boxes[2]), cp3);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(boxes[k]->currentData().toInt(), load ? shown[i][k] : 0);
                    EXPECT_FALSE(flagged(boxes[k]));
                }
            }
        });
    }
}

TEST_F(EditorDialog, FlaggedLoadedValuesShowAsTheyAreAndBlockOkNamingTheField) {
    QByteArray image = richImage();
    // Lasers 1 and 2 get real faults, while laser 3 becomes unused and so is not checked. Its
    // spare value 1.5 and its charge pump settings stay in place, which shows that they do not
    // count as use.
    putI32(image, REC + 44, 70000);                      // laser 1 port
    putI32(image, REC + 72, 70);                         // laser 1 charge pump 1
    // Twenty characters fill the 20-byte field to its end, one more than the editor accepts.
    putText(image, 2 * REC + 4, "TwentyCharactersName"); // laser 2 name, no zero byte
    for (qsizetype k = 4; k < 48; ++k)                   // laser 3 unused: no name, host, port
        image[3 * REC + k] = '\0';
    putF64(image, 3 * REC + 56, 0.0); // nor clock,
    putI32(image, 3 * REC + 80, 99);  // so its odd charge pump is not flagged
    loadThroughMenu(file("odd.laser", image));
    ASSERT_EQ(tableImage(), image);
    controllerState = STATE_RAM_LOADED;

    withEditor([&](LaserEditorDialog &d) {
        EXPECT_EQ(box(d, 1, "port")->text(), "70000");
        EXPECT_TRUE(flagged(box(d, 1, "port")));
        QComboBox *cp1 = choices(d, 1, "cp1");
        EXPECT_EQ(cp1->currentText(), "70");
        // A loaded value outside the list is put in front of the regular choices, so the box can
        // show it unchanged. It goes away once a regular value is chosen, as checked further down.
        EXPECT_EQ(offered(cp1), (std::vector<int>{70, 0, 20, 40, 60}));
        EXPECT_TRUE(flagged(cp1));
        EXPECT_EQ(box(d, 2, "name")->text(), "TwentyCharactersName");
        EXPECT_TRUE(flagged(box(d, 2, "name")));
        for (const char *f : {"name", "host", "port", "ddsClock", "spare"})
            EXPECT_FALSE(flagged(box(d, 3, f))) << f;
        EXPECT_EQ(choices(d, 3, "cp3")->currentText(), "99");
        EXPECT_FALSE(flagged(choices(d, 3, "cp3")));
        EXPECT_FALSE(flagged(box(d, 0, "name")));

        // A refused OK keeps the dialog open, reports the three faults in one warning and writes
        // nothing to the table, not even for the lasers without faults.
        pressOk(d);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(popups.messages().size(), 1u);
        EXPECT_EQ(popups.messages()[0].title, "Edit Error");
        EXPECT_TRUE(popups.messages()[0].warning);
        // Each fault in the dialog's own words, led by its tab's name.
        EXPECT_EQ(
            popups.messages()[0].text,
            refusal({"Kühler 780 µW: Port must be a whole number from 1 to 65535 (it "
                     "holds 70000)",
                     "Kühler 780 µW: Charge pump 1 must be one of 0, 20, 40, 60 (it holds 70)",
                     "TwentyCharactersName: Name must be at most 19 characters (it holds 20 "
                     "characters: \"TwentyCharactersName\")"}));
        EXPECT_EQ(box(d, 1, "port")->toolTip(),
                  "Port must be a whole number from 1 to 65535 (it holds 70000)");
        EXPECT_EQ(d.tabs()->currentIndex(), 1); // the first fault is in front
        EXPECT_EQ(tableImage(), image);
        EXPECT_EQ(controllerState, STATE_RAM_LOADED);

        retype(box(d, 1, "port"), "50102");
        choose(cp1, 20);
        EXPECT_EQ(offered(cp1), (std::vector<int>{0, 20, 40, 60}));
        // The loaded name is kept at 20 characters until it is edited. Typing makes it 21, and the
        // cut to 19 drops both the "!" and the final "e".
        typeAtEnd(box(d, 2, "name"), "!"); // the field keeps its first 19 characters
        EXPECT_EQ(box(d, 2, "name")->text(), "TwentyCharactersNam");
        EXPECT_FALSE(flagged(box(d, 2, "name")));
        retype(box(d, 2, "name"), "Probe 852");
        for (QWidget *w : {static_cast<QWidget *>(box(d, 1, "port")), static_cast<QWidget *>(cp1),
                           static_cast<QWidget *>(box(d, 2, "name"))})
            EXPECT_FALSE(flagged(w)) << w->objectName().toStdString();
        pressOk(d);
        EXPECT_FALSE(d.isVisible());
    });
    // Still the one message from the refused OK: the accepted one adds none.
    EXPECT_EQ(popups.messages().size(), 1u);
    // Starts from the odd image, so laser 3's charge pump value 99 and the marked bytes must come
    // through OK unchanged.
    QByteArray expected = image;
    putI32(expected, REC + 44, 50102);
    putI32(expected, REC + 72, 20);
    putField(expected, 2 * REC + 4, "Probe 852");
    EXPECT_EQ(tableImage(), expected);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Cooler 780", "Kühler 780 µW", "Probe 852", ""}));
    EXPECT_EQ(controllerState, STATE_READY);
}

// Each tab carries its laser's name (its number while the name is empty), and
// the dialog is wide enough for the four to show whole, side by side.
TEST_F(EditorDialog, TabsCarryTheLasersNamesAndShowWhole) {
    loadThroughMenu(file("lab.laser", richImage()));
    withEditor([&](LaserEditorDialog &d) {
        QTabBar *bar = d.tabs()->tabBar();
        const auto tabTexts = [bar] {
            std::vector<std::string> out;
            for (int i = 0; i < bar->count(); ++i)
                out.push_back(bar->tabText(i).toStdString());
            return out;
        };
        // Pending events are handled first so that a tab text just changed has reached the layout
        // before the widths are read. The second test catches a last tab that runs past the
        // dialog's edge.
        const auto fitsWhole = [&d, bar] {
            QCoreApplication::processEvents();
            // The bar's hint is its tabs side by side, whole.
            return bar->sizeHint().width() <= bar->width() &&
                   bar->tabRect(bar->count() - 1).right() < d.width();
        };
        EXPECT_EQ(tabTexts(),
                  (std::vector<std::string>{"Cooler 780", "Kühler 780 µW", "Probe 852", "Spare"}));
        EXPECT_TRUE(fitsWhole());

        // Laser 2 falls back to its number, which counts from 0. The other two get names of the
        // full 19 characters in wide letters, the hard case for the width.
        retype(box(d, 2, "name"), "");
        retype(box(d, 1, "name"), QString(19, QLatin1Char('W')));
        retype(box(d, 3, "name"), QString(19, QLatin1Char('M')));
        EXPECT_EQ(tabTexts(), (std::vector<std::string>{"Cooler 780", std::string(19, 'W'),
                                                        "Laser 2", std::string(19, 'M')}));
        EXPECT_TRUE(fitsWhole());
    });
}

TEST_F(EditorDialog, CancelLeavesTableListAndStateAsTheyWere) {
    const QByteArray image = richImage();
    loadThroughMenu(file("lab.laser", image));
    // A state other than the STATE_READY that OK leaves, so taking the edits by mistake would show
    // here as well.
    controllerState = STATE_FLASH_SAVED;
    const std::vector<std::string> before = labels();
    popups.events.clear();

    withEditor([&](LaserEditorDialog &d) {
        // These edits are all acceptable values, so nothing but Cancel keeps them out of the
        // table.
        retype(box(d, 0, "name"), "Changed");
        retype(box(d, 0, "port"), "1234");
        choose(choices(d, 2, "cp1"), 60);
        pressCancel(d);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(tableImage(), image);
    EXPECT_EQ(labels(), before);
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
}

TEST_F(EditorDialog, BeforeAnyFileStartsFromFourUnusedRecords) {
    withEditor([&](LaserEditorDialog &d) {
        for (int i = 0; i < LASER_COUNT; ++i) {
            SCOPED_TRACE(i);
            // A port and a clock of 0 would be faults in a laser that is in use; here they are not
            // flagged because the record is unused.
            const std::pair<const char *, const char *> shown[] = {
                {"name", ""}, {"host", ""}, {"port", "0"}, {"ddsClock", "0"}, {"spare", "0"}};
            for (const auto &[field, text] : shown) {
                EXPECT_EQ(box(d, i, field)->text().toStdString(), text) << field;
                EXPECT_FALSE(flagged(box(d, i, field))) << field;
            }
            // isVisibleTo asks whether the note would show if its page did. Plain isVisible would
            // be false for the pages behind the current tab.
            EXPECT_TRUE(d.page(i)->findChild<QLabel *>("unusedNote")->isVisibleTo(d.page(i)));
        }

        // Named, the laser is in use: port and clock are flagged until set.
        retype(box(d, 0, "name"), "Cooler");
        EXPECT_FALSE(d.page(0)->findChild<QLabel *>("unusedNote")->isVisibleTo(d.page(0)));
        EXPECT_TRUE(flagged(box(d, 0, "port")));
        EXPECT_TRUE(flagged(box(d, 0, "ddsClock")));
        EXPECT_FALSE(flagged(box(d, 0, "name")));
        // Use is judged per record: naming laser 0 does not make laser 1's port 0 a fault.
        EXPECT_FALSE(flagged(box(d, 1, "port")));
        pressOk(d);
        ASSERT_EQ(popups.messages().size(), 1u);
        // The host is still empty here and is not listed, so an empty host does not block OK.
        EXPECT_EQ(popups.messages()[0].text,
                  refusal({"Cooler: Port must be a whole number from 1 to 65535 (it holds 0)",
                           "Cooler: DDS clock (MHz) must be a number above 0 (it holds 0)"}));

        retype(box(d, 0, "port"), "50101");
        retype(box(d, 0, "ddsClock"), "1e"); // on its way to 1e3: not a number yet
        EXPECT_TRUE(flagged(box(d, 0, "ddsClock")));
        pressOk(d);
        // Messages add up over the test, so the second refusal is the entry at index 1.
        ASSERT_EQ(popups.messages().size(), 2u);
        EXPECT_EQ(popups.messages()[1].text,
                  refusal({"Cooler: DDS clock (MHz) must be a number above 0 (\"1e\" is not a "
                           "number)"}));

        // Completes "1e" to "1e3", which is the 1000.0 expected in the record below.
        typeAtEnd(box(d, 0, "ddsClock"), "3");
        retype(box(d, 0, "host"), "127.0.0.1");
        EXPECT_FALSE(flagged(box(d, 0, "ddsClock")));
        pressOk(d);
        EXPECT_FALSE(d.isVisible());
    });
    // The braces zero the four records, so lasers 1 to 3 must still be unused after OK.
    LaserProperty expected[LASER_COUNT] = {};
    expected[0] = testsupport::laserRecord("Cooler", "127.0.0.1", 50101, 1000.0);
    EXPECT_EQ(tableImage(), testsupport::laserFileImage(expected));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Cooler", "", "", ""}));
    EXPECT_EQ(controllerState, STATE_READY);
}

TEST_F(EditorDialog, NamesTakeWindows1252TextOfAtMost19Characters) {
    loadThroughMenu(file("lab.laser", richImage()));
    withEditor([&](LaserEditorDialog &d) {
        // Pairs the name used to find the field with the label its notes begin with. Name and host
        // must follow the same rules, so both go through the same steps.
        const std::pair<const char *, const char *> fields[] = {{"name", "Name"}, {"host", "Host"}};
        for (const auto &[field, label] : fields) {
            SCOPED_TRACE(field);
            QLineEdit *b = box(d, 0, field);
            // Only the arrow is dropped; the ü exists in Windows-1252 and stays with the rest of
            // the word.
            retype(b, QString::fromUtf8("Kühler→"));
            EXPECT_EQ(b->text(), QString::fromUtf8("Kühler"));
            EXPECT_EQ(d.note()->text().toStdString(),
                      std::string(label) +
                          ": \"→\" is not a Windows-1252 character and was not taken");
            EXPECT_TRUE(d.noteIcon()->isVisibleTo(&d));

            const QString nineteen(19, QLatin1Char('A'));
            // Text that is taken whole clears the earlier note and hides its icon, so the notes
            // checked next must be new ones.
            retype(b, nineteen);
            EXPECT_TRUE(d.note()->text().isEmpty());
            EXPECT_FALSE(d.noteIcon()->isVisibleTo(&d));
            // A twentieth character is cut, and the note shows what the field holds.
            typeAtEnd(b, "B");
            EXPECT_EQ(b->text(), nineteen);
            EXPECT_EQ(d.note()->text().toStdString(),
                      std::string(label) + " holds at most 19 characters: it holds \"" +
                          std::string(19, 'A') + "\"");
            // A longer paste keeps its first 19 characters.
            b->selectAll();
            // Inserting over a selection replaces it, as a paste does. Of these 26 characters the
            // ten digits and the letters a to i remain.
            b->insert(QStringLiteral("0123456789abcdefghijKLMNOP"));
            EXPECT_EQ(b->text(), QStringLiteral("0123456789abcdefghi"));
            EXPECT_EQ(d.note()->text().toStdString(),
                      std::string(label) +
                          " holds at most 19 characters: it holds \"0123456789abcdefghi\"");
            // The first three signs lie outside Latin-1 but have single-byte codes in
            // Windows-1252, so a plain Latin-1 conversion would lose them.
            retype(b, QString::fromUtf8("€ ‰ Œ ÿ"));
        }
        pressOk(d);
    });
    // The table holds one byte per character, 80, 89, 8C and FF with spaces between, while the
    // list label below is turned back into UTF-8.
    EXPECT_EQ(laserText(LaserProperties[0].name), "\x80 \x89 \x8C \xFF");
    EXPECT_EQ(laserText(LaserProperties[0].host), "\x80 \x89 \x8C \xFF");
    EXPECT_EQ(labels()[0], "€ ‰ Œ ÿ");
}

} // namespace
