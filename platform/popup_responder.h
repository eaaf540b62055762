// Answers pop-ups and the file dialog without showing them, and records each
// one. Tests and scripted runs install a responder; with none installed the
// real modal dialogs are shown. The responder belongs to the run-time: it is
// installed after InitCVIRTE and goes with CloseCVIRTE.
#pragma once

#include <functional>
#include <string>

struct PopupEvent {
    enum class Kind { Message, Confirm, FileSelect, Choice };
    Kind kind;
    std::string title;
    std::string text; // message or question; empty for the file dialog
    // The file dialog's arguments, as passed.
    std::string defaultDirectory;
    std::string defaultFileSpec;
    std::string fileTypeList;
    int buttonLabel = 0;
    int restrictDirectory = 0;
    int restrictExtension = 0;
    int allowCancel = 0;
    int allowMakeDirectory = 0;
    bool warning = false;            // a message shown with a warning sign (WarningPopup)
    std::string extraFileTypes = {}; // the file dialog: SetFileSelectExtraTypes's patterns
};

struct PopupAnswer {
    // ConfirmPopup: nonzero yes; FileSelectPopup: 0 nothing chosen; ChoicePopup:
    // the button, 1 to 3 (the buttons' labels are in the event's fileTypeList,
    // one a line).
    int result = 0;
    std::string path; // FileSelectPopup: the chosen path
};

using PopupResponder = std::function<PopupAnswer(const PopupEvent &)>;

void setPopupResponder(PopupResponder responder);
void clearPopupResponder();
// The installed responder; empty when none is.
const PopupResponder &installedPopupResponder();
// False without a window system, or once a termination signal is ending the
// program: a pop-up or dialog is then not shown.
bool popupsCanShow();
