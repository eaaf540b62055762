/*
 * Drives the real panel as an operator would and hands what it shows back to the tests. SetUp
 * clears the global laser table and state, then loads the panel; loads, saves and edits go through
 * menu items, with the answer for a file dialog left in `popups.chosenPath` before the item is
 * triggered. The editor is modal, so work on it runs from a timer inside its event loop. The field
 * helpers send key events instead of setting values, so whatever a box does with a key takes part
 * in the test.
 */
#include "tests/editor/editor_support.h"

#include "app/callbacks.h"
#include "app/core/records.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/ram_record.h"
#include "app/window_title.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/support/key_press.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstring>

namespace editor_test {

namespace {

void resetGlobals() {
    std::memset(LaserProperties, 0, sizeof LaserProperties);
    controllerState = STATE_UNLOADED;
    scanMode = MODE_CONST_FREQ;
    laserFilePath.clear();
    setLaserTableEdited(false);
    forgetRamLoad(-1);
}

// EXPECT does not end the function, so a missing item is reported and null is still returned;
// callers check it before they trigger.
QAction *menuItem(const char *callback) {
    QAction *item = panelMenuItem(panelHandle, callback);
    EXPECT_NE(item, nullptr) << callback;
    return item;
}

// The character travels only as the event's text, under an unknown key code. sendEvent delivers at
// once, so the box has taken or refused it before the next one is sent.
void typeKeys(QLineEdit *box, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// The page of the laser in front, as the operator turns to its tab.
QWidget *pageOf(LaserEditorDialog &d, int laser) {
    d.tabs()->setCurrentIndex(laser);
    return d.tabs()->widget(laser);
}

} // namespace

void EditorPanel::SetUp() {
    ASSERT_TRUE(dir.isValid());
    resetGlobals();
    registerPanelCallbacks();
    const QString uir = qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + "/panels/Orvendel.uir";
    panelHandle = LoadPanel(0, uir.toLocal8Bit().constData(), PANEL);
    ASSERT_GE(panelHandle, 0);
    ring = qobject_cast<QComboBox *>(panelControl(panelHandle, PANEL_LASER));
    ASSERT_NE(ring, nullptr);
}

void EditorPanel::TearDown() {
    // googletest runs TearDown even after a fatal failure in SetUp, so there may be no panel to
    // discard.
    if (panelHandle >= 0)
        DiscardPanel(panelHandle);
    panelHandle = -1;
    resetGlobals();
}

std::string EditorPanel::file(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    writeBytes(path, bytes);
    return path.toStdString();
}

void EditorPanel::loadThroughMenu(const std::string &path) {
    popups.chosenPath = path;
    if (QAction *item = menuItem("LSET_LOAD_CALLBACK"))
        item->trigger();
    // An empty path stands for a cancelled dialog, so a later dialog cannot pick this file by
    // accident.
    popups.chosenPath.clear();
}

void EditorPanel::saveThroughMenu(const std::string &path) {
    popups.chosenPath = path;
    if (QAction *item = menuItem("LSET_SAVE_CALLBACK"))
        item->trigger();
    popups.chosenPath.clear();
}

// trigger() returns only when the modal editor has closed, so the work on it is queued first. The
// lambda also rejects a dialog that `act` left open, without which trigger() would wait on. If no
// editor is in front, `opened` stays false and the last check reports it.
void EditorPanel::withEditor(const std::function<void(LaserEditorDialog &)> &act) {
    QAction *item = menuItem("LSET_EDIT_CALLBACK");
    if (item == nullptr)
        return;
    bool opened = false;
    // Runs inside the dialog's own event loop, once it is shown; the timer
    // dies with this call, so it never fires outside it.
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        auto *d = dynamic_cast<LaserEditorDialog *>(QApplication::activeModalWidget());
        if (d == nullptr)
            return;
        opened = true;
        act(*d);
        if (d->isVisible())
            d->reject();
    });
    inside.start(0);
    item->trigger();
    EXPECT_TRUE(opened) << "the Edit menu item opened no editor";
}

std::vector<std::string> EditorPanel::labels() const {
    std::vector<std::string> out;
    for (int i = 0; i < ring->count(); ++i)
        out.push_back(ring->itemText(i).toStdString());
    return out;
}

QByteArray EditorPanel::tableImage() const {
    return laserFileImage(LaserProperties);
}

QLineEdit *box(LaserEditorDialog &d, int laser, const char *field) {
    auto *b = pageOf(d, laser)->findChild<QLineEdit *>(QString::fromLatin1(field));
    EXPECT_NE(b, nullptr) << "laser " << laser << " " << field;
    return b;
}

QComboBox *choices(LaserEditorDialog &d, int laser, const char *field) {
    auto *b = pageOf(d, laser)->findChild<QComboBox *>(QString::fromLatin1(field));
    EXPECT_NE(b, nullptr) << "laser " << laser << " " << field;
    return b;
}

void retype(QLineEdit *box, const QString &text) {
    box->setFocus();
    box->selectAll();
    // Empty text has no first character to replace the selection, so Delete clears the box
    // instead.
    if (text.isEmpty())
        testsupport::pressKey(box, Qt::Key_Delete);
    typeKeys(box, text);
}

void typeAtEnd(QLineEdit *box, const QString &text) {
    box->setFocus();
    box->end(false);
    typeKeys(box, text);
}

// The item's index is looked up again for each key, because an item that goes away shifts those
// after it. With a steady five items the loop presses at most 11 keys, and the last check fails if
// the value was not reached.
void choose(QComboBox *box, int value) {
    const int target = box->findData(value);
    ASSERT_GE(target, 0) << "no item " << value;
    // Bounded: each key moves one item, and at most one item goes away.
    for (int step = 0; step <= 2 * box->count() && box->currentData().toInt() != value; ++step)
        testsupport::pressKey(box, box->findData(value) > box->currentIndex() ? Qt::Key_Down
                                                                              : Qt::Key_Up);
    ASSERT_EQ(box->currentData().toInt(), value);
}

std::vector<int> offered(const QComboBox *box) {
    std::vector<int> out;
    for (int i = 0; i < box->count(); ++i) {
        out.push_back(box->itemData(i).toInt());
        EXPECT_EQ(box->itemText(i), QString::number(out.back())) << "item " << i;
    }
    return out;
}

bool flagged(const QWidget *field) {
    // A widget on which the property was never set gives an invalid QVariant, which reads as
    // false.
    return field->property("flagged").toBool();
}

void pressOk(LaserEditorDialog &d) {
    d.buttons()->button(QDialogButtonBox::Ok)->click();
}

void pressCancel(LaserEditorDialog &d) {
    d.buttons()->button(QDialogButtonBox::Cancel)->click();
}

} // namespace editor_test
