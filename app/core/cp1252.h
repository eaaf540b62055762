// Windows-1252, the 8-bit character set of laser names and hosts: the earlier
// Windows program wrote them so, and every laser file keeps them so. Our own
// table, byte for byte, so that no text codec of the platform is needed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character of a byte. The five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number, so that every byte has a character and comes back as itself.
char32_t cp1252ToUnicode(unsigned char byte);

// The byte of a character, none when Windows-1252 cannot encode it.
std::optional<unsigned char> unicodeToCp1252(char32_t character);

// 8-bit text as UTF-8: every byte becomes one character.
std::string cp1252ToUtf8(std::string_view bytes);

// UTF-8 text as 8-bit text: one byte per character.
struct Cp1252Text {
    bool ok = false;
    std::string bytes;          // the encoded text when ok
    std::string refused;        // when not ok: the first character (UTF-8) with no byte,
                                // empty when the input is not valid UTF-8
    std::size_t characters = 0; // characters read (all of them when ok)
};
Cp1252Text utf8ToCp1252(std::string_view utf8);
