// Windows-1252 names: every byte has a character and comes back as itself,
// and UTF-8 text that has no byte is refused with the character named.
#include "app/core/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUnicodeAndUtf8) {
    // The counter is an int because an unsigned char would go from 255 back to 0 and the loop
    // would never end.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        const std::optional<unsigned char> back = unicodeToCp1252(cp1252ToUnicode(byte));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, byte);
        // Built from a count and a character so that byte 0 is kept as content; a C string would
        // end there.
        const std::string one(1, static_cast<char>(byte));
        const Cp1252Text again = utf8ToCp1252(cp1252ToUtf8(one));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.bytes, one);
    }
}

TEST(Cp1252, CharactersOfTheBytesThatDifferFromLatin1) {
    struct Case {
        unsigned char byte;
        char32_t character;
    };
    // Bytes 81, 8D, 8F, 90 and 9D are undefined in Windows-1252 and map to the control character
    // of the same number, which is what lets every byte come back. From A0 on, the bytes equal
    // Latin-1.
    const Case cases[] = {
        {0x41, U'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x99, 0x2122}, {0x9D, 0x009D},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB5, 0x00B5}, {0xFC, 0x00FC}, {0xFF, 0x00FF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp1252ToUnicode(c.byte), c.character);
    }
}

TEST(Cp1252, ControlCharactersOutsideTheFiveUndefinedBytesHaveNoByte) {
    // U+0080 has no byte although byte 80 exists: that byte means U+20AC. A plain cast for small
    // numbers would therefore be wrong.
    for (char32_t c :
         {char32_t{0x80}, char32_t{0x82}, char32_t{0x9F}, char32_t{0x3A9}, char32_t{0x1F600}})
        EXPECT_FALSE(unicodeToCp1252(c).has_value()) << static_cast<unsigned>(c);
}

TEST(Cp1252, NameOfTheEarlierProgramReadsAsUtf8AndBack) {
    const std::string bytes = "K\xFChler 780 \xB5W \x80";
    const std::string utf8 = cp1252ToUtf8(bytes);
    EXPECT_EQ(utf8, "Kühler 780 µW €");
    const Cp1252Text back = utf8ToCp1252(utf8);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, bytes);
    // Characters are counted, not bytes: the UTF-8 text is 19 bytes long, as ü and µ take two each
    // and € takes three.
    EXPECT_EQ(back.characters, 15u);
}

TEST(Cp1252, RefusedTextNamesItsFirstCharacterWithoutAByte) {
    // Neither Ω nor ✓ has a byte; the first one met is named.
    const Cp1252Text r = utf8ToCp1252("Laser Ωmega ✓");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refused, "Ω");
}

TEST(Cp1252, MalformedUtf8IsRefusedWithNoCharacterNamed) {
    const char *const cases[] = {
        "\xC0\xAF",         // overlong '/'
        "ab\x80",           // continuation byte alone
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xE2\x82",         // cut short
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        const Cp1252Text r = utf8ToCp1252(c);
        EXPECT_FALSE(r.ok);
        // An empty `refused` is how a caller tells malformed text from a character that has no
        // byte.
        EXPECT_TRUE(r.refused.empty());
    }
}

} // namespace
