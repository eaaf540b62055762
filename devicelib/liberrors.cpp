#include "devicelib/liberrors.h"

#include "devicelib/commands.h"

#include <cstring>

thread_local LibErrorList LibErrors = {};

void ZephelLibErr(const char *message) {
    // A full list drops the message silently; the count alone still stops a build.
    if (LibErrors.count < LIB_ERRORS_MAX) {
        LibErrors.messages[LibErrors.count] = message;
        ++LibErrors.count;
    }
}

int int_pow(int base, int exponent) {
    // Unsigned arithmetic wraps instead of overflowing; the conversion back is
    // modular, so a result that does not fit in an int wraps without UB.
    unsigned result = 1u;
    for (int i = 0; i < exponent; ++i)
        result *= static_cast<unsigned>(base);
    return static_cast<int>(result);
}

void zero(unsigned char *buffer, int count) {
    if (count > 0)
        std::memset(buffer, 0, static_cast<std::size_t>(count));
}
