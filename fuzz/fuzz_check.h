// The harnesses' one way to fail: a broken property is a crash, so that
// libFuzzer keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

// Checked in every build type; an assert() would vanish under NDEBUG.
inline void fuzzRequire(bool holds, const char *property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}
