#include "platform/window_placement.h"

#include <algorithm>

namespace {

// The top of the main window, moved up just enough that the whole height
// stays on the screen.
int topBeside(const QRect &mainFrame, const QRect &screen, int height) {
    const int lowest = std::max(screen.top(), screen.bottom() + 1 - height);
    return std::clamp(mainFrame.top(), screen.top(), lowest);
}

} // namespace

QRect placeBeside(const QRect &mainFrame, const QRect &screen, const QSize &frameSize,
                  int minWidth) {
    const int height = std::min(frameSize.height(), screen.height());
    const int top = topBeside(mainFrame, screen, height);
    const int rightRoom = screen.right() - mainFrame.right();
    const int leftRoom = mainFrame.left() - screen.left();
    const int width = frameSize.width();
    if (rightRoom >= width)
        return {mainFrame.right() + 1, top, width, height};
    if (leftRoom >= width)
        return {mainFrame.left() - width, top, width, height};
    if (std::max(rightRoom, leftRoom) >= minWidth) {
        if (rightRoom >= leftRoom)
            return {mainFrame.right() + 1, top, rightRoom, height};
        return {screen.left(), top, leftRoom, height};
    }
    // Over the panel as little as may be: the narrowest window, at the screen's
    // edge on the roomier side.
    const int shown = std::min(std::max(minWidth, std::max(rightRoom, leftRoom)), screen.width());
    if (rightRoom >= leftRoom)
        return {screen.right() + 1 - shown, top, shown, height};
    return {screen.left(), top, shown, height};
}
