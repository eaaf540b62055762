// The file dialog in save mode: the operator picks a file to replace or types
// the name of a new one.
#pragma once

// FileSelectPopup button label code for a Save button.
constexpr int VAL_SAVE_BUTTON = 2;

// Offers `defaultFileName` (may be empty) in `defaultDirectory`, listing the
// files that match `fileSpec` ("*.laser"; a name typed without an extension
// gets that one); replacing an existing file is confirmed first. pathName
// receives the chosen path, zero-terminated, in at most FILE_SELECT_PATH_MAX
// bytes. Returns 0 when nothing was chosen.
//
// An installed popup responder answers in place of the dialog: it sees a
// FileSelect event with buttonLabel VAL_SAVE_BUTTON, the default name in
// defaultFileSpec and the pattern in fileTypeList.
int FileSavePopup(const char *defaultDirectory, const char *defaultFileName, const char *fileSpec,
                  const char *title, char pathName[]);
