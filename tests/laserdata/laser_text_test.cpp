// The text form of a laser table, as `laser-file show` prints it.
#include "app/core/laser_json.h"
#include "app/core/laser_text.h"
#include "laser_records.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using laserdata_test::usedRecord;

// One table covers the kinds of block side by side: a plain laser, one with flagged and additional
// rows, an unused one, and one whose clock is no number. Flagged values are still printed as they
// are; showing a table refuses nothing.
TEST(LaserText, FourBlocksWithFlaggedFieldsMarked) {
    // Record 2 is never filled, so it stays all zero. It is headed "(unused)", and its port 0 and
    // clock 0 are not flagged although both lie outside what a used laser accepts.
    LaserProperty table[LASER_COUNT] = {};
    table[0] = usedRecord("K\xFChler 780 \xB5W", 50101);
    table[1] = usedRecord("Repumper", 70000);
    table[1].cpSetting2 = 3;
    // "Repumper" has 8 characters and its zero byte is at 8, so the tail starts at 9 and index 12
    // is its fourth byte: 00 00 00 78, then seven zeros to the field's end.
    table[1].name[12] = 'x';
    unsigned char reserved[LASER_RESERVED_BYTES] = {};
    // One byte that is not zero is enough for the "reserved" row, which then shows all 16 bytes.
    // The other lasers have zeros there and get no such row.
    reserved[15] = 0xEE;
    setLaserReservedBytes(table[1], reserved);
    table[3] = usedRecord("Spare", 50104);
    // NaN is not above 0, so the clock is flagged and printed as "nan".
    table[3].ddsClock = std::numeric_limits<double>::quiet_NaN();
    table[3].spare = 0.25;
    // The text is compared whole, so the column widths, the order of the rows and the blank line
    // between blocks, with none after the last, are fixed too.
    EXPECT_EQ(laserTableText(table), "laser 0\n"
                                     "  name         \"Kühler 780 µW\"\n"
                                     "  host         \"127.0.0.1\"\n"
                                     "  port         50101\n"
                                     "  DDS clock    1000 MHz\n"
                                     "  spare        0\n"
                                     "  cp 1         20\n"
                                     "  cp 2         6\n"
                                     "  cp 3         6\n"
                                     "\n"
                                     "laser 1\n"
                                     "  name         \"Repumper\"\n"
                                     "  name tail    00 00 00 78 00 00 00 00 00 00 00\n"
                                     "  host         \"127.0.0.1\"\n"
                                     "  port         70000   flagged: accepts 1..65535\n"
                                     "  DDS clock    1000 MHz\n"
                                     "  spare        0\n"
                                     "  cp 1         20\n"
                                     "  cp 2         3   flagged: accepts even 0..14\n"
                                     "  cp 3         6\n"
                                     "  reserved     00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                     "00 EE\n"
                                     "\n"
                                     "laser 2  (unused)\n"
                                     "  name         \"\"\n"
                                     "  host         \"\"\n"
                                     "  port         0\n"
                                     "  DDS clock    0 MHz\n"
                                     "  spare        0\n"
                                     "  cp 1         0\n"
                                     "  cp 2         0\n"
                                     "  cp 3         0\n"
                                     "\n"
                                     "laser 3\n"
                                     "  name         \"Spare\"\n"
                                     "  host         \"127.0.0.1\"\n"
                                     "  port         50104\n"
                                     "  DDS clock    nan MHz   flagged: accepts above 0\n"
                                     "  spare        0.25\n"
                                     "  cp 1         20\n"
                                     "  cp 2         6\n"
                                     "  cp 3         6\n");
}

} // namespace
