// The values of a panel file's <property> elements, and the enum and flag
// texts ("Qt::AlignRight|Qt::AlignVCenter") that name them.
#pragma once

#include <QMetaEnum>
#include <QString>
#include <QVariant>
#include <QXmlStreamReader>
#include <optional>

struct PanelValue {
    enum Kind { Plain, Enum, Set };
    QVariant value; // for Enum and Set: the text, resolved by the target
    Kind kind = Plain;
};

// Reads the value element the reader stands on (<string>, <number>, ...) up
// to its end tag. On a value it cannot read it raises the reader's error and
// returns nothing.
std::optional<PanelValue> readPanelValue(QXmlStreamReader &xml);

// The number that an Enum or Set text names in e, or nothing if a key in it
// is not one of e's.
std::optional<int> enumValue(const QMetaEnum &e, const PanelValue &v);
