// The operating system's reason for an error number, as the tool's texts
// carry it.
#pragma once

#include <cstring>
#include <string>

// The same English words whatever the user's locale: the texts around the
// reason are English, and a journal line or a status line must read alike on
// a German lab PC and in a script's log. strerror() would follow the locale
// that the panel's toolkit sets from the environment.
inline std::string systemErrorText(int error) {
    if (const char *text = strerrordesc_np(error))
        return text;
    return "Unknown error " + std::to_string(error);
}
