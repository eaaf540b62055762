// Tooltips of the controller buttons while their action would do nothing,
// and of the two lamps in each state.
#pragma once

#include "app/panel.h"

namespace msg::looks {

// The escape puts a non-ASCII character in the text, so whoever shows it must decode it as UTF-8,
// as showButton does.
inline constexpr char kNeedsLaserFile[] =
    "No laser file loaded: load one (Laser Settings \u203A Load...) to reach a controller.";
// Shown in STATE_READY, the state in which a laser file is loaded but there is no RAM load to
// store.
inline constexpr char kFlashSaveNeedsRam[] =
    "Flash Save stores the sequence of a RAM load: press RAM Load first. A change of laser or "
    "slot, a DDS reset or a flash run asks for a new one.";
inline constexpr char kFlashSaveDone[] =
    "This RAM load is stored in flash already; press RAM Load before saving again.";

// Returns a string literal, so the caller neither frees nor copies it. STATE_RAM_LOADED and
// STATE_FLASH_SAVED both take the default branch: this lamp tells only whether a laser file is
// loaded and whether a RAM load has followed.
inline const char *readyLampTip(int state) {
    switch (state) {
    case STATE_UNLOADED:
        return "Ready, red: no laser file loaded; the controller actions do nothing.";
    case STATE_READY:
        return "Ready, blinking green: a laser file is loaded; the controller actions are "
               "available.";
    default:
        return "Ready, lit: a laser file is loaded.";
    }
}

// Unlike the Ready lamp, this one has a text for each of the four states. A value outside them
// gives an empty string, which in Qt means no tooltip.
inline const char *runLampTip(int state) {
    switch (state) {
    case STATE_UNLOADED:
        return "Run, red: no laser file loaded.";
    case STATE_READY:
        return "Run, red: no RAM load from this panel since the laser file, the last change of "
               "laser or slot, DDS reset or flash run. After a flash run the controller runs "
               "that flash slot; the panel does not know what it holds.";
    case STATE_RAM_LOADED:
        return "Run, blinking green: the RAM load was sent and the controller runs it; Flash "
               "Save can store it in the selected slot.";
    case STATE_FLASH_SAVED:
        return "Run, lit: the RAM load runs and is stored in the selected flash slot.";
    default:
        return "";
    }
}

} // namespace msg::looks
