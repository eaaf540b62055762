// The operator's notice of exhausted memory: the command library calls the
// hook with its title and text, then ends the program with status 1.
#pragma once

// Makes the library's out-of-memory hook show a modal MessagePopup.
void installOutOfMemoryPopup();
// The hook itself: MessagePopup(title, text).
void showOutOfMemoryPopup(const char *title, const char *text);
