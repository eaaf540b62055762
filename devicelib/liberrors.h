// The list of validation messages recorded by rejected encoder arguments.
#pragma once

// The list holds at most this many messages; later ones are dropped.
constexpr int LIB_ERRORS_MAX = 10;

struct LibErrorList {
    const char *messages[LIB_ERRORS_MAX]; // constant texts, neither copied nor freed
    int count;                            // filled slots: messages[0 .. count-1]
};

// Emptied only by the sequence builder (count = 0). Each thread has its own
// list: an action runs on one thread from its build to its report, so actions
// on several threads at once never see each other's messages. The panel's
// thread sees its own action's list under this name.
extern thread_local LibErrorList LibErrors;

// Records one message; an eleventh and later message is dropped silently.
void ZephelLibErr(const char *message);

// Called when an encoder's buffer cannot be allocated. The hook shows the
// operator the failure; the process then exits with status 1 whatever the
// hook does. Without a hook the text goes to standard error.
using OutOfMemoryHook = void (*)(const char *title, const char *text);
void setOutOfMemoryHook(OutOfMemoryHook hook);
