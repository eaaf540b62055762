/*
 * Reads a stream in chunks of up to 4096 bytes, refusing it once the total passes the limit;
 * exactly the limit is still accepted.
 */
#include "tools/orvendelctl/bounded_input.h"

#include <array>

BoundedInput readBounded(std::FILE *stream, std::size_t limit) {
    BoundedInput in;
    std::array<char, 4096> chunk{};
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stream);
        if (in.bytes.size() + got > limit) {
            in.tooLong = true;
            return in;
        }
        in.bytes.append(chunk.data(), got);
        if (got < chunk.size())
            break;
    }
    // A short read ends the loop at end of input and on an error alike; ferror() tells them apart.
    in.ok = std::ferror(stream) == 0;
    return in;
}
