// Builds a panel's widgets from a panel file: Qt Designer's XML form format,
// in the part of it that panels use.
//
// Widgets: the Qt classes in the reader's table and the layer's own
// (LampWidget, PlanPlot; QDoubleSpinBox is made as ExactDoubleSpinBox).
// Structure: a QMainWindow's central widget and menu bar, grid, form and box
// layouts with their items and spacers, menus, actions and their addaction
// entries, combo box items. Values: string, cstring, number, double, bool,
// enum, set, rect, size and color. A property that the class does not have
// becomes a dynamic property, as the panel's own (panel, control, ...) are.
//
// Anything else in the file is refused with the line it stands on, rather
// than left out of the panel unnoticed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

// The top-level widget, or null with *error saying why ("line N: ...").
std::unique_ptr<QWidget> readPanelWidgets(const QByteArray &bytes, QString *error);
