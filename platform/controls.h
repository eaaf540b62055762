// Values and attributes of the panel's controls, by the kind of widget:
// ring (QComboBox: the current item's data), whole-number field (QSpinBox),
// double field (QDoubleSpinBox), lamp (LampWidget, 0/1) and on/off button
// (checkable QAbstractButton, 0/1). Programmatic changes raise no events.
// A whole-number field keeps the program's value within its limits; the
// panel's double fields show any value exactly (see ExactDoubleSpinBox).
// Each returns 0 or a negative UIE_ code.
#pragma once

class QWidget;

// Dynamic property of a ring while the operator's pick is committed: whether
// the pick moved it. Absent otherwise.
inline constexpr char kPickMovedProperty[] = "pickMoved";

int controlGetInt(const QWidget *control, int *value);
int controlGetDouble(const QWidget *control, double *value);
int controlSetInt(QWidget *control, int value);
int controlSetDouble(QWidget *control, double value);
int controlSetAttribute(QWidget *control, int attribute, int value);
int controlGetAttribute(const QWidget *control, int attribute, int *value);
int controlReplaceListItem(QWidget *control, int index, const char *label, int value);
