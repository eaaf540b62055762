// Standard input read whole, but never more than a limit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct BoundedInput {
    bool ok = false;      // read to its end within the limit
    bool tooLong = false; // more than the limit was there; reading stopped
    std::string bytes;    // when ok
};

BoundedInput readBounded(std::FILE *stream, std::size_t limit);
