#include "app/laser_field_validators.h"

#include "app/core/cp1252.h"
#include "app/core/laser_checks.h"
#include "app/core/laser_messages.h"
#include "app/laser_editor_messages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

// Longest text a number box takes: any double's shortest form fits.
constexpr qsizetype NUMBER_TEXT_MAX = 32;

// Characters that can stand in a double's text on its way to being typed:
// digits, sign, point, exponent, and the letters of "inf", "infinity", "nan".
constexpr std::string_view REAL_CHARACTERS = "0123456789+-.eEinftyaINFTYA";

} // namespace

LaserTextValidator::LaserTextValidator(const char *label, RefusalNote note, QObject *parent)
    : QValidator(parent), label_(label), note_(std::move(note)) {}

std::string LaserTextValidator::takeCutNote(const QString &shown) const {
    if (cutNote_.empty() || shown != cutTo_)
        return {};
    cutTo_.clear();
    return std::exchange(cutNote_, std::string());
}

QValidator::State LaserTextValidator::validate(QString &input, int &pos) const {
    const std::string utf8 = input.toStdString();
    const Cp1252Text text = utf8ToCp1252(utf8);
    std::string why;
    if (!text.ok)
        why = msg::editor::textNotEncodable(label_, text.refused);
    else if (text.bytes.find('\0') != std::string::npos)
        why = msg::editor::textHoldsZero(label_);
    if (!why.empty()) {
        if (note_)
            note_(why);
        return Invalid;
    }
    if (text.characters > LASER_TEXT_MAX) {
        // Every Windows-1252 character is one UTF-16 unit: the field holds the
        // first 19, and says so.
        input.truncate(static_cast<qsizetype>(LASER_TEXT_MAX));
        pos = std::min(pos, static_cast<int>(LASER_TEXT_MAX));
        cutTo_ = input;
        cutNote_ = msg::editor::textCut(label_, input.toStdString());
    }
    return Acceptable;
}

LaserNumberValidator::LaserNumberValidator(Kind kind, QObject *parent)
    : QValidator(parent), kind_(kind) {}

QValidator::State LaserNumberValidator::validate(QString &input, int &) const {
    const std::string text = input.toStdString();
    if (input.size() > NUMBER_TEXT_MAX)
        return Invalid;
    if (kind_ == Kind::Whole) {
        std::int32_t v = 0;
        if (parseWholeText(text, v))
            return Acceptable;
        // A lone sign starts a negative number; digits beyond an int32 are refused.
        return text == "-" ? Intermediate : Invalid;
    }
    double v = 0;
    if (parseRealText(text, v))
        return Acceptable;
    return text.find_first_not_of(REAL_CHARACTERS) == std::string::npos ? Intermediate : Invalid;
}

bool parseWholeText(const std::string &text, std::int32_t &value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool parseRealText(const std::string &text, double &value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}
