// Where a second window opens beside a main window on the same screen.
#pragma once

#include <QRect>
#include <QSize>

// The frame a window of `frameSize` takes beside `mainFrame` within `screen`:
// to its right, else to its left, each at the main window's top. With room on
// neither side for the whole width, the wider side takes a narrower window if
// at least `minWidth` fits there; failing that a window `minWidth` wide lies
// at that side's screen edge, over as little of the main window as it can.
QRect placeBeside(const QRect &mainFrame, const QRect &screen, const QSize &frameSize,
                  int minWidth);
