// One laser's record in the laser-settings editor: a form of its fields over
// the record as it was loaded. The record is read back from the form, so a
// field the operator leaves as it was shown keeps its loaded bytes (the bytes
// after a name's zero byte, the bits of a NaN), and the reserved bytes are
// never touched.
#pragma once

#include "app/core/laser_checks.h"
#include "app/laser_field_validators.h"
#include "app/tables.h"
#include "platform/posix/tcpsupport.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class LaserRecordPage : public QWidget {
  public:
    LaserRecordPage(int laser, const LaserProperty &loaded, RefusalNote note,
                    QWidget *parent = nullptr);

    // The record as the form holds it.
    LaserProperty record() const;
    // The faults of the record, each naming the field as the page labels it:
    // number boxes whose text is no number, then what the checks flag
    // (nothing for an unused record).
    std::vector<std::string> problems() const;
    // The name as the field shows it, for the tab.
    std::string shownName() const;
    bool flagged() const { return !problems().empty(); }
    // The first field with a fault, to take the focus; nullptr when none.
    QWidget *firstFlaggedField() const;

    // How the operator says the controller ends a conversation.
    TcpEnding ending() const;

    // Called after each change of a field, once its flags are shown.
    std::function<void()> changed;

  private:
    struct Reading {
        LaserProperty record;
        LaserFieldSet unreadable; // number boxes whose text is no number
    };
    Reading read() const;
    std::string unreadableProblem(LaserField f) const;
    std::string fieldProblem(LaserField f, const LaserProperty &r) const;
    std::vector<std::string> fieldProblems(LaserField f, const Reading &r) const;
    QWidget *fieldWidget(LaserField f) const;
    void addEndings();
    void followController();
    // Shows the ending controllers.json holds for the record's host:port.
    void showFileEnding(const LaserProperty &r);
    void addChoices(QComboBox *box, const int *choices, std::size_t count, int loaded);
    void showFlags();

    int laser_;
    LaserProperty loaded_;
    QLineEdit *name_;
    QLineEdit *host_;
    QLineEdit *port_;
    QLineEdit *clock_;
    QLineEdit *spare_;
    QComboBox *cp1_;
    QComboBox *cp2_;
    QComboBox *cp3_;
    QComboBox *ending_;
    // The operator picked an ending on this page; until then it follows the
    // host and port, showing what the file holds for the controller named.
    bool endingPicked_ = false;
    bool following_ = false;
    QLabel *unusedNote_;
};
