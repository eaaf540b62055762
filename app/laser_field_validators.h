// What the editor's text boxes take while the operator types. A name or host
// takes Windows-1252 text of at most 19 characters; a number box takes the
// text of a number on its way to being typed. Values outside what a field
// accepts (port 0, a clock of 0) are typed freely and flagged by the page.
#pragma once

#include <QValidator>
#include <cstdint>
#include <functional>
#include <string>

// Says why a keystroke or paste was refused, for the operator's note line.
using RefusalNote = std::function<void(const std::string &why)>;

class LaserTextValidator : public QValidator {
  public:
    LaserTextValidator(int laser, const char *field, RefusalNote note, QObject *parent);
    State validate(QString &input, int &pos) const override;

  private:
    int laser_;
    const char *field_;
    RefusalNote note_;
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
