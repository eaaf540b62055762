// What every pop-up and file dialog of the run-time shares.
#pragma once

#include <string>

class QWidget;

// The window a pop-up opens over; a hidden window (a discarded panel on its
// way out) is no parent for a pop-up.
QWidget *dialogParent();

// Copies a chosen path into the caller's buffer of FILE_SELECT_PATH_MAX
// bytes and returns 1; a path that does not fit counts as nothing chosen (0)
// rather than a cut-off path naming another file.
int deliverPath(const std::string &path, char pathName[]);
