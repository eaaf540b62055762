// What the editor's text boxes take while the operator types. A name or host
// takes Windows-1252 text, cut to its first 19 characters; a number box takes
// the text of a number on its way to being typed. Values outside what a field
// accepts (port 0, a clock of 0) are typed freely and flagged by the page.
#pragma once

#include <QValidator>
#include <cstdint>
#include <functional>
#include <string>

// Says why a keystroke or paste was refused, for the operator's note line.
using RefusalNote = std::function<void(const std::string &why)>;

// `label` names the field in the notes, as the dialog labels it. A refused
// text is told through `note` at once; a text that was cut is kept for the
// field to tell once it shows it (takeCutNote).
class LaserTextValidator : public QValidator {
  public:
    LaserTextValidator(const char *label, RefusalNote note, QObject *parent);
    State validate(QString &input, int &pos) const override;

    // The note of the last cut when the field now shows its result, once;
    // empty otherwise (a check of the text that changed nothing, say).
    std::string takeCutNote(const QString &shown) const;

  private:
    const char *label_;
    RefusalNote note_;
    mutable QString cutTo_;
    mutable std::string cutNote_;
};

class LaserNumberValidator : public QValidator {
  public:
    enum class Kind { Whole, Real };
    LaserNumberValidator(Kind kind, QObject *parent);
    State validate(QString &input, int &pos) const override;

  private:
    Kind kind_;
};

// The value of a number box's text; an empty box holds 0. False when the text
// is no number (yet).
bool parseWholeText(const std::string &text, std::int32_t &value);
bool parseRealText(const std::string &text, double &value);
