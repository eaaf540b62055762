// Operator-interface services of the run-time layer: panel, controls, pop-ups,
// file dialog and event loop, built on Qt Widgets.
#pragma once

// Control events; every other event is ignored by the system.
constexpr int EVENT_COMMIT = 1;      // the operator changed or pressed a control
constexpr int EVENT_TIMER_TICK = 15; // a timer control fired

// Control attribute: the lit colour of a lamp, 0xRRGGBB.
constexpr int ATTR_ON_COLOR = 920;
constexpr int VAL_GREEN = 0x00FF00;
constexpr int VAL_RED = 0xFF0000;

// FileSelectPopup button label code for a Load button.
constexpr int VAL_LOAD_BUTTON = 3;

using CtrlCallbackPtr = int (*)(int panel, int control, int event, void *callbackData,
                                int eventData1, int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void *callbackData, int panel);

// Registers a callback under the name that the panel file gives it; LoadPanel
// binds controls and menu items by these names.
void RegisterCtrlCallback(const char *name, CtrlCallbackPtr callback);
void RegisterMenuCallback(const char *name, MenuCallbackPtr callback);

int InitCVIRTE(int hInstance, char *argv[], int reserved); // 0 means failure
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId); // < 0 failure
int DisplayPanel(int panel);
int RunUserInterface();
int QuitUserInterface(int returnCode);
int DiscardPanel(int panel);

int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, double *value);
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int ReplaceListItem(int panel, int control, int index, const char *label, int value);

int MessagePopup(const char *title, const char *message);
int ConfirmPopup(const char *title, const char *question); // nonzero means yes
// pathName receives the chosen path, zero-terminated, in at most
// FILE_SELECT_PATH_MAX bytes. Returns 0 when nothing was chosen.
constexpr int FILE_SELECT_PATH_MAX = 500;
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char pathName[]);
