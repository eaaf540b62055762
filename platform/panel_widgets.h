// Builds a panel's widgets from a panel file with Qt's own form loader, so
// that whatever Qt Designer saves is built as Qt builds it. The loader loads
// no Designer plugin, and makes the layer's own classes: LampWidget,
// PlanPlot, and QDoubleSpinBox as ExactDoubleSpinBox. The file passes the
// checks of panel_file_guard.h first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

// The top-level widget, or null with *error saying why: "line N: ..." from
// the checks, or Qt's loader's own reason for what it refuses (an element
// that is no part of the format, which it names with its line).
std::unique_ptr<QWidget> buildPanelWidgets(const QByteArray &bytes, QString *error);
