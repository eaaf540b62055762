/*
 * Turns the value element an XML reader stands on into a PanelValue, and enum texts into numbers.
 * readPanelValue keeps enum and set texts as they are and sends the other kinds through readPlain,
 * which passes rect, size and color on to readCompound. A reading function that returns nothing
 * has left an error raised on the shared reader, so its callers just hand the empty result up.
 * enumValue works without the reader and reports an unknown key by its empty result alone.
 */
#include "platform/panel_file_values.h"

#include "platform/ui_messages.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <array>
#include <map>

namespace {

QString text(const char *s) {
    return QString::fromUtf8(s);
}

void failValue(QXmlStreamReader &xml, const QString &value, const char *what) {
    // Both texts go into one arg() call, so a value that itself contains "%2" is not substituted
    // into.
    xml.raiseError(text(msg::ui::kPanelFileBadValue).arg(value, QLatin1String(what)));
}

std::optional<QString> elementText(QXmlStreamReader &xml) {
    // A child element inside the text raises the reader's error, yet a string still comes back,
    // hence the check below. An empty element is no error and gives an empty string.
    QString t = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError())
        return std::nullopt;
    return t;
}

// The element's text as parse reads it; a text it cannot read is not a `what`.
template <typename Parse>
auto readParsed(QXmlStreamReader &xml, const char *what, Parse parse)
    -> decltype(parse(QString())) {
    const std::optional<QString> t = elementText(xml);
    // The reader already holds its error here; raising another would replace that message.
    if (!t)
        return std::nullopt;
    // The parsers see trimmed text, so " 12 " reads as 12, while the error message quotes the text
    // as it stood in the file.
    const auto v = parse(t->trimmed());
    if (!v)
        failValue(xml, *t, what);
    return v;
}

std::optional<int> readInt(QXmlStreamReader &xml) {
    return readParsed(xml, "number", [](const QString &t) -> std::optional<int> {
        bool ok = false;
        // toInt also fails on overflow and on fractions: "3000000000" and "1.5" are both refused.
        const int v = t.toInt(&ok);
        return ok ? std::optional(v) : std::nullopt;
    });
}

std::optional<double> readDouble(QXmlStreamReader &xml) {
    return readParsed(xml, "double", [](const QString &t) -> std::optional<double> {
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? std::optional(v) : std::nullopt;
    });
}

std::optional<bool> readBool(QXmlStreamReader &xml) {
    return readParsed(xml, "bool", [](const QString &t) -> std::optional<bool> {
        if (t == QLatin1String("true") || t == QLatin1String("false"))
            return t == QLatin1String("true");
        return std::nullopt;
    });
}

// The integer fields of <rect>, <size> and <color>, in any order; a field
// left out is 0.
template <std::size_t N>
std::optional<std::map<QString, int>> readFields(QXmlStreamReader &xml,
                                                 const std::array<const char *, N> &names) {
    std::map<QString, int> fields;
    // The seeded keys are also the list of accepted names, and they ensure that at() in
    // readCompound finds its key.
    for (const char *name : names)
        fields[QLatin1String(name)] = 0;
    // The loop ends at the parent's end tag but also on an error, which is why hasError() is asked
    // afterwards. Each pass must read its child up to the end tag, as readInt does, or the next
    // call would not land on the sibling.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (fields.count(name) == 0) {
            xml.raiseError(text(msg::ui::kPanelFileElement).arg(name));
            return std::nullopt;
        }
        const std::optional<int> v = readInt(xml);
        if (!v)
            return std::nullopt;
        // If a field occurs twice, the last one counts.
        fields[name] = *v;
    }
    if (xml.hasError())
        return std::nullopt;
    return fields;
}

// kind must be rect, size or color: whatever is not one of the first two is read as a color.
std::optional<QVariant> readCompound(QXmlStreamReader &xml, const QString &kind) {
    if (kind == QLatin1String("rect")) {
        const auto f = readFields(xml, std::array{"x", "y", "width", "height"});
        if (!f)
            return std::nullopt;
        return QRect(f->at("x"), f->at("y"), f->at("width"), f->at("height"));
    }
    if (kind == QLatin1String("size")) {
        const auto f = readFields(xml, std::array{"width", "height"});
        if (!f)
            return std::nullopt;
        return QSize(f->at("width"), f->at("height"));
    }
    // <color>; its alpha is an attribute, opaque when left out.
    bool ok = true;
    // The attributes belong to the start tag, so alpha has to be fetched before readFields moves
    // the reader on.
    const QStringView alphaText = xml.attributes().value(QLatin1String("alpha"));
    const int alpha = alphaText.isEmpty() ? 255 : alphaText.toInt(&ok);
    if (!ok) {
        failValue(xml, alphaText.toString(), "number");
        return std::nullopt;
    }
    const auto f = readFields(xml, std::array{"red", "green", "blue"});
    if (!f)
        return std::nullopt;
    return QColor(f->at("red"), f->at("green"), f->at("blue"), alpha);
}

template <typename T> std::optional<QVariant> asVariant(const std::optional<T> &v) {
    if (!v)
        return std::nullopt;
    return QVariant::fromValue(*v);
}

std::optional<QVariant> readPlain(QXmlStreamReader &xml, const QString &kind) {
    if (kind == QLatin1String("string"))
        return asVariant(elementText(xml));
    if (kind == QLatin1String("cstring")) {
        const std::optional<QString> t = elementText(xml);
        // Stored as a UTF-8 QByteArray, where <string> gives a QString. Neither is trimmed, so
        // spaces in captions survive.
        return t ? std::optional<QVariant>(t->toUtf8()) : std::nullopt;
    }
    if (kind == QLatin1String("number"))
        return asVariant(readInt(xml));
    if (kind == QLatin1String("double"))
        return asVariant(readDouble(xml));
    if (kind == QLatin1String("bool"))
        return asVariant(readBool(xml));
    if (kind == QLatin1String("rect") || kind == QLatin1String("size") ||
        kind == QLatin1String("color"))
        return readCompound(xml, kind);
    xml.raiseError(text(msg::ui::kPanelFileValueKind).arg(kind));
    return std::nullopt;
}

} // namespace

std::optional<PanelValue> readPanelValue(QXmlStreamReader &xml) {
    // A copy, because name() is only a view into the reader and kind is still compared after
    // elementText has moved on.
    const QString kind = xml.name().toString();
    if (kind == QLatin1String("enum") || kind == QLatin1String("set")) {
        const std::optional<QString> t = elementText(xml);
        if (!t)
            return std::nullopt;
        return PanelValue{t->trimmed(),
                          kind == QLatin1String("set") ? PanelValue::Set : PanelValue::Enum};
    }
    std::optional<QVariant> v = readPlain(xml, kind);
    if (!v)
        return std::nullopt;
    return PanelValue{std::move(*v), PanelValue::Plain};
}

std::optional<int> enumValue(const QMetaEnum &e, const PanelValue &v) {
    const QByteArray keys = v.value.toString().toLatin1();
    bool ok = false;
    // keysToValue splits the text at "|" and ORs the keys: "Qt::AlignRight|Qt::AlignVCenter" gives
    // 0x02 | 0x80 = 0x82. keyToValue takes the whole text as one key. Success is judged by ok,
    // since the -1 returned on failure could also be an enum's value.
    const int n = v.kind == PanelValue::Set ? e.keysToValue(keys.constData(), &ok)
                                            : e.keyToValue(keys.constData(), &ok);
    if (!ok)
        return std::nullopt;
    return n;
}
