// Reach into loaded panels so tests can operate the real widgets and drive
// timer ticks deterministically. Each returns nullptr when nothing matches.
#pragma once

class QAction;
class QObject;
class QWidget;

QWidget *panelWidget(int panel);
QWidget *panelControl(int panel, int control);
// The menu item bound to the callback of that name.
QAction *panelMenuItem(int panel, const char *callbackName);
// The control or menu item bound to the callback of that name.
QObject *panelCallbackSource(int panel, const char *callbackName);
// One EVENT_TIMER_TICK from each timer of the panel, now, whether the timer
// runs or not.
void fireTimerTick(int panel);
