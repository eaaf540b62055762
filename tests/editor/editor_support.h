// Shared pieces of the editor tests: the real panel with the program's
// callbacks, laser files loaded and saved through its menu items, the editor
// dialog opened from its menu item, and the operator's hands on its fields.
#pragma once

#include "app/laser_editor.h"
#include "app/laser_record_page.h"
#include "app/tables.h"
#include "tests/storage/storage_support.h"

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace editor_test {

using namespace storage_test;

class EditorPanel : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` as `name` in the test folder; the path.
    std::string file(const QString &name, const QByteArray &bytes);
    // Picks `path` in the dialog of the Load menu item.
    void loadThroughMenu(const std::string &path);
    // Types `path` into the dialog of the Save menu item.
    void saveThroughMenu(const std::string &path);
    // Opens the editor from its menu item and hands the open dialog to
    // `act`; a dialog that `act` leaves open is cancelled.
    void withEditor(const std::function<void(LaserEditorDialog &)> &act);

    std::vector<std::string> labels() const;
    QByteArray tableImage() const; // LaserProperties as a laser file's bytes

    QTemporaryDir dir;
    PopupLog popups;
    QComboBox *ring = nullptr;
};

// The fields of laser `laser` in the dialog, by name: "name", "host",
// "port", "ddsClock", "spare"; "cp1", "cp2", "cp3".
QLineEdit *box(LaserEditorDialog &d, int laser, const char *field);
QComboBox *choices(LaserEditorDialog &d, int laser, const char *field);

// The operator selects the box's text and types `text` key by key; a key the
// box refuses leaves its text as it was.
void retype(QLineEdit *box, const QString &text);
// Appends `text` key by key at the end of the box's text.
void typeAtEnd(QLineEdit *box, const QString &text);
// Steps the box with arrow keys onto the item of `value`.
void choose(QComboBox *box, int value);
// The values the box offers, in order.
std::vector<int> offered(const QComboBox *box);
bool flagged(const QWidget *field);

void pressOk(LaserEditorDialog &d);
void pressCancel(LaserEditorDialog &d);

} // namespace editor_test
