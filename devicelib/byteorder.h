// Little-endian fields, written and read byte by byte so that the result never
// depends on the host's byte order or on type punning.
#pragma once

#include <bit>
#include <cstdint>

inline void putLE16(unsigned char *p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFFu);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void putLE32(unsigned char *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}

inline void putLE64(unsigned char *p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}

inline std::uint16_t getLE16(const unsigned char *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getLE32(const unsigned char *p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline std::uint64_t getLE64(const unsigned char *p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Signed fields are two's complement.
inline void putLEInt32(unsigned char *p, std::int32_t v) {
    putLE32(p, static_cast<std::uint32_t>(v));
}
inline std::int32_t getLEInt32(const unsigned char *p) {
    return static_cast<std::int32_t>(getLE32(p));
}

// Doubles are IEEE-754 binary64.
inline void putLEDouble(unsigned char *p, double v) {
    putLE64(p, std::bit_cast<std::uint64_t>(v));
}
inline double getLEDouble(const unsigned char *p) {
    return std::bit_cast<double>(getLE64(p));
}
