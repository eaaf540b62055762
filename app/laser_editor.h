// The laser-settings editor: the four records of the laser table, one tab a
// laser. OK takes the records only while no used record has a flagged field;
// Cancel leaves everything as it was.
#pragma once

#include "app/tables.h"

#include <QDialog>
#include <string>
#include <vector>

class LaserRecordPage;
class QDialogButtonBox;
class QLabel;
class QTabWidget;

class LaserEditorDialog : public QDialog {
  public:
    explicit LaserEditorDialog(const LaserProperty (&table)[LASER_COUNT],
                               QWidget *parent = nullptr);

    // The four records as the form holds them.
    void records(LaserProperty (&table)[LASER_COUNT]) const;
    // The faults of all four records, in laser order.
    std::vector<std::string> problems() const;

    LaserRecordPage *page(int laser) const { return pages_[laser]; }
    QTabWidget *tabs() const { return tabs_; }
    QDialogButtonBox *buttons() const { return buttons_; }
    // The line that tells why the last keystroke was refused or cut, and the
    // warning sign beside it.
    QLabel *note() const { return note_; }
    QLabel *noteIcon() const { return noteIcon_; }

    // Writes to controllers.json the ending of each used laser whose choice
    // differs from what the file holds for its host:port in `table` (the
    // records as taken); the lines of the endings not saved, for the operator.
    std::vector<std::string> saveEndings(const LaserProperty (&table)[LASER_COUNT]) const;

    // Refused, naming each fault in a pop-up, while a record has one.
    void accept() override;

  private:
    void showTabFlags();
    void fitTabs();

    QTabWidget *tabs_;
    LaserRecordPage *pages_[LASER_COUNT];
    QLabel *noteIcon_; // a warning sign beside a note
    QLabel *note_;
    QDialogButtonBox *buttons_;
};

// Shows the editor over `table`, modal. True, with `table` holding the
// edited records, when the operator's OK was taken; false on Cancel, with
// `table` as it was and controllers.json untouched. An ending that cannot be
// saved is told in a pop-up; the edited records stand.
bool editLaserTable(LaserProperty (&table)[LASER_COUNT]);
