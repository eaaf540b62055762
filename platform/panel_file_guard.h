// What a panel file must not do before Qt's form loader builds it: a file
// that is no XML, or not a form, or that names a widget class the loader
// cannot make, or whose size would cost the loader far more than any panel
// (nesting, rows and columns) or whose images would block the loader (a pipe
// or device named as an image) is refused with the line it stands on.
// Everything else in Designer's format is the loader's to build.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Far deeper than any panel; bounds the loader's recursion on widgets and
// layouts.
constexpr int kMaxPanelNesting = 64;
// Far deeper than any form; bounds its recursion on any element (tree items,
// action groups, ...).
constexpr int kMaxPanelElementNesting = 256;
// Rows and columns of a layout, table or tree, and spans, stay below this:
// far more than a panel has, and few enough that the room made for them
// stays small.
constexpr int kMaxPanelCells = 1000;

// Empty when the loader may build the file; else "line N: why". Widget
// classes are those of `widgetClasses` and the file's own custom widgets
// whose base class is one of them.
QString panelFileFault(const QByteArray &bytes, const QStringList &widgetClasses);
