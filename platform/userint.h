// Operator-interface services of the run-time layer: panel, controls, pop-ups,
// file dialog and event loop, built on Qt Widgets.
#pragma once

// Control events; every other event is ignored by the system.
constexpr int EVENT_COMMIT = 1;      // the operator changed or pressed a control
constexpr int EVENT_TIMER_TICK = 15; // a timer control fired

// Control attribute: the lit colour of a lamp, 0xRRGGBB.
constexpr int ATTR_ON_COLOR = 920;
// A ring, read during its commit: 1 when the operator's pick moved it, 0 when
// the item picked was the one already selected.
constexpr int ATTR_PICK_MOVED = 921;
constexpr int VAL_GREEN = 0x00FF00;
constexpr int VAL_RED = 0xFF0000;

// FileSelectPopup button label code for a Load button.
constexpr int VAL_LOAD_BUTTON = 3;

// Failure results of the panel operations; callers test only for a negative
// value.
constexpr int UIE_NO_APPLICATION = -1; // no run-time: InitCVIRTE was not called
constexpr int UIE_NO_PANEL_FILE = -2;  // the panel file was not found or not readable
constexpr int UIE_BAD_PANEL_FILE = -3; // not a loadable panel file
constexpr int UIE_NO_SUCH_PANEL = -4;  // the file holds no panel of that number
constexpr int UIE_BAD_HANDLE = -5;     // no panel with that handle
constexpr int UIE_BAD_CONTROL = -6;    // no control with that number on the panel
constexpr int UIE_BAD_KIND = -7;       // the operation does not apply to that kind of control
constexpr int UIE_BAD_VALUE = -8;      // no list item carries the value, or not a number
constexpr int UIE_BAD_ATTRIBUTE = -9;  // attribute unknown or not for that control
constexpr int UIE_BAD_INDEX = -10;     // list item index outside the list

using CtrlCallbackPtr = int (*)(int panel, int control, int event, void *callbackData,
                                int eventData1, int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void *callbackData, int panel);

// Registers a callback under the name that the panel file gives it; LoadPanel
// binds controls and menu items by these names. The table belongs to the
// run-time: register after InitCVIRTE.
void RegisterCtrlCallback(const char *name, CtrlCallbackPtr callback);
void RegisterMenuCallback(const char *name, MenuCallbackPtr callback);

// Starts the run-time: one object that holds the panels, the callback table,
// the pop-up responder and the standard I/O window. With no application yet
// it makes the QApplication (keeping its own copy of the argument vector),
// installs the standard I/O window as the StdioPrintf sink and makes SIGTERM,
// SIGINT and SIGHUP end the event loop as an Exit button would (an open
// pop-up is closed first, and no pop-up is shown after). A host that made
// its own QApplication keeps its sink and its signals. Fails (0) after one
// line on stderr when there is no display to show a panel on, or the X
// display named cannot be reached. A further call while started returns 1
// and must be matched by its own CloseCVIRTE.
int InitCVIRTE(int hInstance, char *argv[], int reserved); // 0 means failure
// Ends what the matching InitCVIRTE started; the last one discards every
// panel, removes the standard I/O window, restores the signals and destroys
// the QApplication that InitCVIRTE made. Call it last thing in main, after
// RunUserInterface has returned; from inside the event loop it does nothing.
// A process that ends without it (exit() from a callback included) leaves
// the run-time's objects to the end of the process, undestroyed but safe.
void CloseCVIRTE();
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId); // < 0 failure
int DisplayPanel(int panel);
// Returns the code passed to QuitUserInterface; closing a panel window with
// the window manager also ends the loop (code 0), so the program's shut-down
// still runs.
int RunUserInterface();
int QuitUserInterface(int returnCode);
int DiscardPanel(int panel);

int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, double *value);
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
// Texts shown to the operator (list labels, pop-up titles and messages) are
// UTF-8; a laser name is turned from its file's Windows-1252 bytes first.
int ReplaceListItem(int panel, int control, int index, const char *label, int value);

int MessagePopup(const char *title, const char *message);
// MessagePopup with a warning sign: for a refusal the operator must mend.
int WarningPopup(const char *title, const char *message);
int ConfirmPopup(const char *title, const char *question); // nonzero means yes
// A question with three buttons, labelled in order; returns 1, 2 or 3 for the
// button pressed, 3 when the box is closed otherwise, and 0 when no pop-up can
// be shown (no window system, or a termination signal is ending the program).
int ChoicePopup(const char *title, const char *question, const char *first, const char *second,
                const char *third);
// pathName receives the chosen path, zero-terminated, in at most
// FILE_SELECT_PATH_MAX bytes. Returns 0 when nothing was chosen.
constexpr int FILE_SELECT_PATH_MAX = 500;
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char pathName[]);
// The folder a file dialog opens in when its default folder does not exist on
// this machine; empty: the working folder.
void SetFileSelectFallbackFolder(const char *folder);
// Patterns the next file dialogs offer beside the default one, separated by
// ';' ("*.json"); empty: none.
void SetFileSelectExtraTypes(const char *patterns);
