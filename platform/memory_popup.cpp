/*
 * Passes the library's out-of-memory title and text unchanged to a modal popup once installed.
 */
#include "platform/memory_popup.h"

#include "devicelib/liberrors.h"
#include "platform/userint.h"

void showOutOfMemoryPopup(const char *title, const char *text) {
    MessagePopup(title, text);
}

void installOutOfMemoryPopup() {
    setOutOfMemoryHook(showOutOfMemoryPopup);
}
