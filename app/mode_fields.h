// The end frequency and scan time as the selected mode uses them: greyed but
// readable in constant-frequency mode, which does not read them.
#pragma once

// Greys (read-only, grey text on the window's colour, property "greyed")
// or restores the two fields of `panel` for `mode`; their values stay.
void showModeFields(int panel, int mode);
