// Panel files as Qt Designer writes them: one per widget class of Designer's
// widget box, one per element of the format, one with a value of every
// property type, and one form with all of them; and a panel file saved again
// by Designer's rules for writing the format.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace corpus {

struct Form {
    std::string name;
    QByteArray xml;
};

// One form per widget class, the class in a grid layout as Designer places it.
std::vector<Form> widgetForms();
// One form per element Designer writes outside the widgets (tabstops,
// layoutdefault, connections, ...) and inside them (zorder, attribute, ...).
std::vector<Form> elementForms();
// A value of every property type Designer writes, on one widget.
Form propertyForm();
// A main window with a menu bar, menus, actions, a tool bar, a dock widget
// and a status bar.
Form mainWindowForm();
// Every widget class, element and property type in one form.
Form wholeForm();

// The form as Designer saves it after opening it: elements of <ui> in its
// order, attributes in its order, one-space indents, the tab order, and the
// empty <resources/> and <connections/> it always writes.
QByteArray savedByDesignerRules(const QByteArray &form);

} // namespace corpus
