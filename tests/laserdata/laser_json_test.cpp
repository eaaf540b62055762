// The JSON form of a laser file: byte-exact both ways, and every wrong field
// refused with a message naming the laser, the field and what it accepts.
#include "app/core/laser_checks.h"
#include "app/core/laser_json.h"
#include "laser_records.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

namespace {

using laserdata_test::imageBytes;
using laserdata_test::sourcePath;
using laserdata_test::usedRecord;
using nlohmann::json;
using testsupport::fileBytes;

// Reads `text` into a table that starts as the demo's, so that a refusal
// shows as the demo left whole.
struct Reading {
    bool ok = false;
    std::vector<std::string> problems;
    // The table's bytes after the call, filled in for a refusal as well as for a success.
    std::string image;
};

Reading readJson(const std::string &text) {
    LaserProperty table[LASER_COUNT] = {};
    laserdata_test::tableFromBytes(fileBytes(sourcePath("examples/demo.laser")), table);
    Reading r;
    r.ok = laserTableFromJson(text, table, r.problems);
    r.image = imageBytes(table);
    return r;
}

// A fresh copy for each caller, so a test can spoil one field without touching the next case.
json demoJson() {
    return json::parse(fileBytes(sourcePath("examples/demo.json")));
}

TEST(LaserJson, DemoFileAndItsJsonFormAreTheSameBytes) {
    const std::string laser = fileBytes(sourcePath("examples/demo.laser"));
    const std::string text = fileBytes(sourcePath("examples/demo.json"));
    ASSERT_EQ(laser.size(), LASER_FILE_SIZE);
    LaserProperty table[LASER_COUNT] = {};
    laserdata_test::tableFromBytes(laser, table);
    // Compared as text, so spacing, field order and number format of the written JSON are fixed by
    // the example file too.
    EXPECT_EQ(laserTableToJson(table), text);

    // Starts as zeros, not as the demo: a field the reader failed to set would show as a
    // difference.
    LaserProperty back[LASER_COUNT] = {};
    std::vector<std::string> problems;
    // The streamed part is evaluated only when the assertion fails, so front() is not called on
    // the empty list of a success.
    ASSERT_TRUE(laserTableFromJson(text, back, problems)) << problems.front();
    EXPECT_EQ(imageBytes(back), laser);
}

// A file an old Windows program might have left: 8-bit names, bytes after a
// name's zero byte, reserved bytes in use, doubles that are no numbers.
void fillOddTable(LaserProperty (&t)[LASER_COUNT]) {
    t[0] = usedRecord("K\xFChler 780 \xB5W", 50101);
    // These five bytes have no character assigned in Windows-1252; they have to survive as the
    // code points of the same number, U+0081 and so on.
    t[1] = usedRecord("Repumper \x81\x8D\x8F\x90\x9D", 50102);
    std::memcpy(t[1].host + 10, "\x41\x42\x00\x7F", 4); // stray bytes after "127.0.0.1"
    t[2] = usedRecord("Probe", 50103);
    // "Probe" ends with its zero byte at index 5, so the stray bytes start at index 6.
    std::memcpy(t[2].name + 6, "\xFF\x01", 2);
    t[2].spare = std::bit_cast<double>(std::uint64_t{0x7FF8000000000123}); // NaN with payload
    t[3] = usedRecord("Spare", 65535);
    t[3].spare = -std::numeric_limits<double>::infinity();
    t[3].ddsClock = 1e-300;
    for (int i = 0; i < LASER_COUNT; ++i) {
        unsigned char reserved[LASER_RESERVED_BYTES];
        // Laser i gets 16 * i + 1 up to 16 * i + 16, that is 01..10 hex for laser 0 and 31..40 hex
        // for laser 3. No value occurs twice in the table, so a swapped byte or record cannot go
        // unnoticed.
        for (std::size_t b = 0; b < sizeof reserved; ++b)
            reserved[b] = static_cast<unsigned char>(16 * i + b + 1);
        setLaserReservedBytes(t[i], reserved);
    }
}

TEST(LaserJson, EveryByteOfAnOddFileSurvivesTheRoundTrip) {
    LaserProperty table[LASER_COUNT] = {};
    fillOddTable(table);
    const std::string text = laserTableToJson(table);
    const Reading r = readJson(text);
    ASSERT_TRUE(r.ok) << r.problems.front();
    // The table that readJson() fills starts as the demo, so bytes the JSON form failed to carry
    // would come out different from the odd ones.
    EXPECT_EQ(r.image, imageBytes(table));

    const json doc = json::parse(text);
    const json &l = doc.at("lasers");
    EXPECT_EQ(l[0]["name"], "Kühler 780 µW");
    EXPECT_EQ(l[1]["name"], "Repumper \u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(l[1]["hostTail"], "41 42 00 7F 00 00 00 00 00 00");
    EXPECT_FALSE(l[1].contains("nameTail"));
    EXPECT_EQ(l[2]["nameTail"], "FF 01 00 00 00 00 00 00 00 00 00 00 00 00");
    // JSON has no notation for NaN or infinity, so such a double is written as its 8 bytes in file
    // order, lowest first: 0x7FF8000000000123 becomes 23 01 00 00 00 00 F8 7F, payload kept.
    EXPECT_EQ(l[2]["spare"], json({{"hex", "23 01 00 00 00 00 F8 7F"}}));
    EXPECT_EQ(l[3]["spare"], json({{"hex", "00 00 00 00 00 00 F0 FF"}}));
    EXPECT_EQ(l[0]["reserved"], "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
}

// A record whose checked fields hold accepted values and every other byte is
// drawn at random: texts of any non-zero bytes with anything after their
// zero byte, any spare double (NaNs, infinities, subnormals), any reserved bytes.
LaserProperty randomRecord(std::mt19937_64 &rng) {
    const auto byte = [&rng] { return static_cast<unsigned char>(rng()); };
    const auto text = [&](char(&field)[LASER_TEXT_FIELD]) {
        const std::size_t length = rng() % LASER_TEXT_FIELD; // 0..19
        // Before `length` the bytes are 1..255, because a zero there would end the text early;
        // after it any byte may stand, as a tail.
        for (std::size_t i = 0; i < LASER_TEXT_FIELD; ++i)
            field[i] = static_cast<char>(i < length ? 1 + rng() % 255 : byte());
        // Length is at most 19, so this stays inside the field and leaves each text with a zero
        // byte. A field without one would be refused on reading.
        field[length] = '\0';
    };
    LaserProperty r{};
    text(r.name);
    text(r.host);
    r.port = static_cast<std::int32_t>(1 + rng() % 65535);
    const double clock = std::abs(std::bit_cast<double>(rng()));
    // Random bits can also give NaN, infinity or zero, which are no accepted clock; those draws
    // become 1000.0 so that the record is not refused.
    r.ddsClock = std::isfinite(clock) && clock > 0 ? clock : 1000.0;
    r.spare = std::bit_cast<double>(rng());
    r.cpSetting1 = kCpSetting1Choices[rng() % std::size(kCpSetting1Choices)];
    r.cpSetting2 = kCpSetting2Choices[rng() % std::size(kCpSetting2Choices)];
    r.cpSetting3 = kCpSetting3Choices[rng() % std::size(kCpSetting3Choices)];
    unsigned char reserved[LASER_RESERVED_BYTES];
    for (unsigned char &b : reserved)
        b = byte();
    setLaserReservedBytes(r, reserved);
    return r;
}

TEST(LaserJson, RandomTablesOfAcceptedValuesComeBackByteForByte) {
    // The standard fixes this generator's sequence for a given seed, and the records use plain
    // remainders instead of library distributions, so the same tables come up in each run. One
    // generator serves all rounds: a failing round is reached again only by running those before
    // it.
    std::mt19937_64 rng(20240503);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        LaserProperty table[LASER_COUNT] = {};
        for (LaserProperty &r : table)
            r = randomRecord(rng);
        const Reading back = readJson(laserTableToJson(table));
        ASSERT_TRUE(back.ok) << back.problems.front();
        ASSERT_EQ(back.image, imageBytes(table));
    }
}

TEST(LaserJson, FieldFilledWithoutZeroByteIsShownWholeAndRefusedBack) {
    LaserProperty table[LASER_COUNT] = {};
    fillOddTable(table);
    // Copies the 20 letters without the literal's own zero byte, so the field has no end mark and
    // no room for a tail.
    std::memcpy(table[3].name, "ABCDEFGHIJKLMNOPQRST", LASER_TEXT_FIELD);
    const std::string text = laserTableToJson(table);
    const json doc = json::parse(text);
    EXPECT_EQ(doc["lasers"][3]["name"], "ABCDEFGHIJKLMNOPQRST");
    EXPECT_FALSE(doc["lasers"][3].contains("nameTail"));
    // Writing and reading differ on purpose in strictness here: the writer shows the full field,
    // the reader accepts at most 19 characters, since the zero byte needs the twentieth place.
    const Reading r = readJson(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problems, std::vector<std::string>{"laser 3 \"name\": \"ABCDEFGHIJKLMNOPQRST\" "
                                                   "has 20 characters; at most 19 are accepted"});
}

TEST(LaserJson, EachWrongFieldIsRefusedWithItsMessage) {
    struct Case {
        const char *what;
        std::function<void(json &)> change; // on laser 2 of the demo
        // The complete list in its order, so a fault that brings a second, needless message fails
        // the case as well.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"port too high",
         [](json &l) { l["port"] = 70000; },
         {"laser 2 \"port\": 70000 is outside 1..65535"}},
        {"port zero", [](json &l) { l["port"] = 0; }, {"laser 2 \"port\": 0 is outside 1..65535"}},
        {"port past 32 bits",
         [](json &l) { l["port"] = 4294967296; },
         {"laser 2 \"port\": 4294967296 is outside 1..65535"}},
        {"port text",
         [](json &l) { l["port"] = "50103"; },
         {"laser 2 \"port\" must be a whole number in 1..65535"}},
        {"port fraction",
         [](json &l) { l["port"] = 50103.5; },
         {"laser 2 \"port\" must be a whole number in 1..65535"}},
        {"clock zero",
         [](json &l) { l["ddsClockMHz"] = 0; },
         {"laser 2 \"ddsClockMHz\": 0 is not above 0"}},
        {"clock negative",
         [](json &l) { l["ddsClockMHz"] = -5.5; },
         {"laser 2 \"ddsClockMHz\": -5.5 is not above 0"}},
        {"clock nan",
         [](json &l) {
             // Doubled braces make an object, because the inner pair begins with a string; a plain
             // list of numbers, as given to "cp" below, becomes an array. These bytes are a NaN in
             // file order: the notation is accepted, and the value is then refused by the range
             // check.
             l["ddsClockMHz"] = {{"hex", "00 00 00 00 00 00 F8 7F"}};
         },
         {"laser 2 \"ddsClockMHz\": nan is not above 0"}},
        {"clock text",
         [](json &l) { l["ddsClockMHz"] = "1 GHz"; },
         {"laser 2 \"ddsClockMHz\" must be a number or {\"hex\": \"<8 bytes>\"}"}},
        {"spare hex short",
         [](json &l) {
             l["spare"] = {{"hex", "00 F8 7F"}};
         },
         {"laser 2 \"spare\": {\"hex\": ...} must hold 8 bytes of hex, as they lie in the file"}},
        {"cp 1",
         [](json &l) {
             l["cp"] = {10, 2, 1};
         },
         {"laser 2 \"cp\" setting 1: 10 is not one of 0, 20, 40, 60"}},
        {"cp 2",
         [](json &l) {
             // 3 lies within 0..14 and fails only for being odd.
             l["cp"] = {40, 3, 1};
         },
         {"laser 2 \"cp\" setting 2: 3 is not an even number in 0..14"}},
        {"cp 3",
         [](json &l) {
             l["cp"] = {40, 2, 9};
         },
         {"laser 2 \"cp\" setting 3: 9 is outside 0..8"}},
        {"cp 3 past 32 bits",
         [](json &l) {
             // This is minus 2 to the power 32. Cut to 32 bits before the check it would be 0, an
             // accepted value, so the range has to be tested on the full number.
             l["cp"] = {40, 2, -4294967296};
         },
         {"laser 2 \"cp\" setting 3: -4294967296 is outside 0..8"}},
        {"cp two",
         [](json &l) {
             l["cp"] = {40, 2};
         },
         {"laser 2 \"cp\" must be an array of 3 whole numbers"}},
        {"cp fraction",
         [](json &l) {
             // A fraction is a fault of type, so the message is about the whole array and names no
             // single setting.
             l["cp"] = {40, 2, 0.5};
         },
         {"laser 2 \"cp\" must be an array of 3 whole numbers"}},
        {"name 20",
         [](json &l) { l["name"] = "Probe 852 (cell B12)"; },
         {"laser 2 \"name\": \"Probe 852 (cell B12)\" has 20 characters; at most 19 are "
          "accepted"}},
        {"name not cp1252",
         [](json &l) { l["name"] = "Ωmega 852"; },
         {"laser 2 \"name\": \"Ωmega 852\" holds \"Ω\", which Windows-1252 cannot encode"}},
        {"name zero",
         [](json &l) { l["name"] = std::string("Pro\0be", 6); },
         {"laser 2 \"name\" holds a zero character; bytes after the text go in \"nameTail\""}},
        {"name number", [](json &l) { l["name"] = 852; }, {"laser 2 \"name\" must be a string"}},
        {"host 22",
         [](json &l) { l["host"] = "controller.example.org"; },
         {"laser 2 \"host\": \"controller.example.org\" has 22 characters; at most 19 are "
          "accepted"}},
        {"tail not hex",
         [](json &l) { l["nameTail"] = "zz"; },
         {"laser 2 \"nameTail\": \"zz\" is not hex bytes such as \"41 0A\""}},
        {"tail too long",
         [](json &l) { l["hostTail"] = "01 02 03 04 05 06 07 08 09 0A 0B"; },
         {"laser 2 \"hostTail\": 11 bytes do not fit; 10 follow the text's zero byte"}},
        {"reserved short",
         [](json &l) { l["reserved"] = "00 00"; },
         {"laser 2 \"reserved\": \"00 00\" is not 16 bytes of hex"}},
        {"unknown field", [](json &l) { l["prot"] = 50103; }, {"laser 2: unknown field \"prot\""}},
        {"missing spare", [](json &l) { l.erase("spare"); }, {"laser 2 \"spare\" is missing"}},
        {"not an object", [](json &l) { l = 7; }, {"laser 2 must be an object"}},
        {"three faults",
         [](json &l) {
             // The messages come as host, port, cp. That is neither the order of these changes nor
             // the alphabetical order in which the json object keeps its keys, so it must come
             // from the reader's own order of fields.
             l["port"] = 70000;
             l["cp"] = {40, 2, 9};
             l.erase("host");
         },
         {"laser 2 \"host\" is missing", "laser 2 \"port\": 70000 is outside 1..65535",
          "laser 2 \"cp\" setting 3: 9 is outside 0..8"}},
    };
    const std::string demoImage = fileBytes(sourcePath("examples/demo.laser"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        json doc = demoJson();
        c.change(doc["lasers"][2]);
        const Reading r = readJson(doc.dump());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.problems, c.messages);
        EXPECT_EQ(r.image, demoImage); // nothing taken
    }
}

TEST(LaserJson, WrongDocumentsAreRefusedWithTheirMessage) {
    struct Case {
        std::string text;
        std::string message;
    };
    json three = demoJson();
    three["lasers"].erase(3);
    json extra = demoJson();
    extra["version"] = 2;
    // The last text is 12 characters long, which is why its end is reported at column 13.
    const Case cases[] = {
        {"[]", "a JSON laser file is an object: {\"lasers\": [four records]}"},
        {"{}", "\"lasers\" is missing: a JSON laser file is {\"lasers\": [four records]}"},
        {"{\"lasers\": {}}", "\"lasers\" must be an array of 4 records"},
        {three.dump(), "\"lasers\" holds 3 records; a laser file holds 4"},
        {extra.dump(), "unknown field \"version\"; a JSON laser file holds only \"lasers\""},
        {"{\"lasers\": [", "not a JSON laser file: parse error at line 1, column 13: syntax "
                           "error while parsing value - unexpected end of input; expected '[', "
                           "'{', or a literal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Reading r = readJson(c.text);
        EXPECT_FALSE(r.ok);
        // A fault of the document itself gives one message alone; no record is reported on beside
        // it.
        EXPECT_EQ(r.problems, std::vector<std::string>{c.message});
    }
}

// A hostile file: nesting is refused where it passes 16 levels, and no value
// from the file reaches a message longer than 40 characters.
TEST(LaserJson, DeepNestingAndLongValuesAreRefusedWithBoundedMessages) {
    const std::string demo = fileBytes(sourcePath("examples/demo.json"));
    const QByteArray nested = testsupport::deeplyNestedLaserJson(QByteArray::fromStdString(demo));
    const Reading deep = readJson(nested.toStdString());
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.problems, std::vector<std::string>{testsupport::kDeeplyNestedRefusal});
    EXPECT_EQ(deep.image, fileBytes(sourcePath("examples/demo.laser")));

    // 16 levels parse: the record's own fault is told, its value cut short.
    json sixteen = demoJson();
    // The document, the "lasers" array and the record take levels 1 to 3, so this empty array is
    // level 4. The loop wraps it 12 times, which puts the innermost array at level 16, the deepest
    // accepted. json::array() is spelled out because braces around a single value might copy it
    // instead of wrapping it.
    json value = json::array();
    for (int level = 4; level < 16; ++level)
        value = json::array({value});
    sixteen["lasers"][1]["reserved"] = value;
    EXPECT_EQ(
        readJson(sixteen.dump()).problems,
        std::vector<std::string>{"laser 1 \"reserved\": \"[[[[[[[[[[[[[]]]]]]]]]]]]]\" is not "
                                 "16 bytes of hex"});
    // One more wrap makes 17 levels. The parser now stops, so its message replaces the one about
    // the record.
    sixteen["lasers"][1]["reserved"] = json::array({value});
    EXPECT_EQ(readJson(sixteen.dump()).problems,
              std::vector<std::string>{"not a JSON laser file: parse error at line 1, column "
                                       "283: more than 16 levels of nesting"});

    json longValues = demoJson();
    longValues["lasers"][0]["reserved"] = std::string(5000, '7');
    longValues["lasers"][0][std::string(3000, 'k')] = 1;
    std::string omegas;
    for (int i = 0; i < 100; ++i)
        omegas += "Ω";
    // The limit counts characters, not bytes: Ω takes two bytes in UTF-8, so the 80 bytes expected
    // below are 40 characters and none is cut in half. The name is also too long, but only the
    // character that cannot be encoded is reported.
    longValues["lasers"][0]["name"] = omegas;
    const std::string forty7(40, '7');
    EXPECT_EQ(readJson(longValues.dump()).problems,
              (std::vector<std::string>{
                  "laser 0: unknown field \"" + std::string(40, 'k') + "...\"",
                  "laser 0 \"name\": \"" + omegas.substr(0, 80) +
                      "...\" holds \"Ω\", which "
                      "Windows-1252 cannot encode",
                  "laser 0 \"reserved\": \"" + forty7 + "...\" is not 16 bytes of hex"}));

    // The parser's last-read text is cut as well.
    const Reading unterminated = readJson("{\"lasers\": \"" + std::string(9000, 'x') + "\x01\"}");
    ASSERT_EQ(unterminated.problems.size(), 1u);
    EXPECT_LT(unterminated.problems[0].size(), 300u) << unterminated.problems[0];
    // The parser's last-read text begins with the opening quote, which counts towards the 40
    // characters and leaves room for 39 of the x.
    EXPECT_NE(unterminated.problems[0].find("last read: '\"" + std::string(39, 'x') + "...'"),
              std::string::npos)
        << unterminated.problems[0];
    // Even where that text holds words of the parser's own message.
    const std::string mimic = "; expected " + std::string(2000, 'y');
    // The key contains "; expected ", which the parser writes after its last-read text. Ending the
    // cut at the first such words would leave part of the key in the message; the parser's real
    // ending must follow the 39 letters instead. The column adds up as 2 spaces, a quote, 50 + 11
    // + 2000 characters, then the control character at 2065.
    const Reading mimicking = readJson("{\n  \"" + std::string(50, 'M') + mimic + "\x01\"}");
    ASSERT_EQ(mimicking.problems.size(), 1u);
    EXPECT_EQ(mimicking.problems[0],
              "not a JSON laser file: parse error at line 2, column 2065: syntax error while "
              "parsing object key - invalid string: control character U+0001 (SOH) must be "
              "escaped to \\u0001; last read: '\"" +
                  std::string(39, 'M') + "...'; expected string literal");
}

TEST(LaserJson, LabWithTwoLasersMakesItsFileWithUnusedRecords) {
    json doc = demoJson();
    // Port 0 and clock 0 are refused in a record that is in use, as the cases on laser 2 show;
    // with the name and host empty and the rest zero, the same values pass as an unused laser.
    for (int i : {1, 3})
        doc["lasers"][i] = json{{"name", ""},       {"host", ""}, {"port", 0},
                                {"ddsClockMHz", 0}, {"spare", 0}, {"cp", {0, 0, 0}}};
    const Reading r = readJson(doc.dump());
    ASSERT_TRUE(r.ok) << r.problems.front();
    const std::string demo = fileBytes(sourcePath("examples/demo.laser"));
    // A record takes 88 bytes, so laser i starts at 88 * i: 0, 88, 176 and 264, ending at 352.
    EXPECT_EQ(r.image.substr(0, 88), demo.substr(0, 88));
    EXPECT_EQ(r.image.substr(88, 88), std::string(88, '\0'));
    EXPECT_EQ(r.image.substr(176, 88), demo.substr(176, 88));
    EXPECT_EQ(r.image.substr(264, 88), std::string(88, '\0'));
}

TEST(LaserJson, OptionalFieldsAbsentMeanZeroBytesAndHexIsReadInAnyCase) {
    json doc = demoJson();
    doc["lasers"][0].erase("reserved");
    // Bytes may be run together in groups and written in either case; what counts is that 16 of
    // them are given.
    doc["lasers"][1]["reserved"] = "0a0B0c0D 00000000 00000000 000000ff";
    doc["lasers"][2]["nameTail"] = "41";
    const Reading r = readJson(doc.dump());
    ASSERT_TRUE(r.ok) << r.problems.front();
    const std::string demo = fileBytes(sourcePath("examples/demo.laser"));
    EXPECT_EQ(r.image.substr(0, 88), demo.substr(0, 88));
    EXPECT_EQ(r.image.substr(88, 4), "\x0A\x0B\x0C\x0D");
    // The reserved bytes do not lie together: the first four open the record and the last four
    // close it at offset 84. The length is passed because the literal begins with zero bytes.
    EXPECT_EQ(r.image.substr(88 + 84, 4), std::string("\0\0\0\xFF", 4));
    // The name starts at offset 4, after the first reserved bytes. Its 9 characters and zero byte
    // are followed by the tail's 41, the letter A, and the rest of a short tail is filled with
    // zeros.
    EXPECT_EQ(r.image.substr(176 + 4, 12), std::string("Probe 852\0A\0", 12));
}

} // namespace
