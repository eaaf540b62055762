// Which fields of a laser record are flagged, and the message of each.
#include "app/core/laser_checks.h"
#include "laser_records.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using laserdata_test::usedRecord;

LaserFieldSet fields(std::initializer_list<LaserField> list) {
    LaserFieldSet s;
    for (LaserField f : list)
        s.add(f);
    return s;
}

TEST(LaserChecks, AcceptedRecordHasNoFlagAndNoMessage) {
    // The tests below start from such a record and spoil it, so they rely on it being accepted as
    // it is.
    const LaserProperty r = usedRecord("Cooler 780", 50101);
    EXPECT_TRUE(flaggedLaserFields(r).empty());
    EXPECT_TRUE(laserRecordProblems(0, r).empty());
}

TEST(LaserChecks, EachFaultFlagsItsFieldWithItsMessage) {
    struct Case {
        const char *what;
        // Spoils one field of an otherwise accepted record, so exactly one flag and one message
        // are due.
        std::function<void(LaserProperty &)> spoil;
        LaserField field;
        std::string message;
    };
    // Any comparison with NaN is false, so a check asking whether the clock is at or below 0 would
    // let it pass; it has to ask whether the clock is above 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two text cases copy 20 bytes over the whole field and leave no ending zero, so the check
    // must stop at the field's end by itself. The host also shows what is counted: its µ is one
    // byte in the record and two in the message, and the message still says 20.
    const Case cases[] = {
        {"port above", [](LaserProperty &r) { r.port = 70000; }, LaserField::Port,
         "laser 2 \"port\": 70000 is outside 1..65535"},
        {"port zero", [](LaserProperty &r) { r.port = 0; }, LaserField::Port,
         "laser 2 \"port\": 0 is outside 1..65535"},
        {"port negative", [](LaserProperty &r) { r.port = -1; }, LaserField::Port,
         "laser 2 \"port\": -1 is outside 1..65535"},
        {"clock zero", [](LaserProperty &r) { r.ddsClock = 0; }, LaserField::DdsClock,
         "laser 2 \"ddsClockMHz\": 0 is not above 0"},
        {"clock negative", [](LaserProperty &r) { r.ddsClock = -2.5; }, LaserField::DdsClock,
         "laser 2 \"ddsClockMHz\": -2.5 is not above 0"},
        {"clock nan", [nan](LaserProperty &r) { r.ddsClock = nan; }, LaserField::DdsClock,
         "laser 2 \"ddsClockMHz\": nan is not above 0"},
        {"cp1", [](LaserProperty &r) { r.cpSetting1 = 10; }, LaserField::Cp1,
         "laser 2 \"cp\" setting 1: 10 is not one of 0, 20, 40, 60"},
        {"cp2 odd", [](LaserProperty &r) { r.cpSetting2 = 3; }, LaserField::Cp2,
         "laser 2 \"cp\" setting 2: 3 is not an even number in 0..14"},
        {"cp2 above", [](LaserProperty &r) { r.cpSetting2 = 16; }, LaserField::Cp2,
         "laser 2 \"cp\" setting 2: 16 is not an even number in 0..14"},
        {"cp3", [](LaserProperty &r) { r.cpSetting3 = 9; }, LaserField::Cp3,
         "laser 2 \"cp\" setting 3: 9 is outside 0..8"},
        {"name fills its field",
         [](LaserProperty &r) { std::memcpy(r.name, "ABCDEFGHIJKLMNOPQRST", 20); },
         LaserField::Name,
         "laser 2 \"name\": \"ABCDEFGHIJKLMNOPQRST\" has 20 characters; at most 19 are accepted"},
        {"host fills its field",
         [](LaserProperty &r) { std::memcpy(r.host, "lab-controller-\xB5-001", 20); },
         LaserField::Host,
         "laser 2 \"host\": \"lab-controller-µ-001\" has 20 characters; at most 19 are accepted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LaserProperty r = usedRecord("Probe 852", 50103);
        c.spoil(r);
        // The whole set is compared, so a fault that also flagged a neighbouring field would fail
        // here.
        EXPECT_EQ(flaggedLaserFields(r), fields({c.field}));
        EXPECT_EQ(laserRecordProblems(2, r), std::vector<std::string>{c.message});
    }
}

TEST(LaserChecks, SeveralFaultsAreToldInFieldOrder) {
    LaserProperty r = usedRecord("Probe 852", 70000);
    // Setting 3 is spoiled before setting 1, yet the messages come as port, setting 1, setting 3:
    // they follow the fields, not the order of the changes.
    r.cpSetting3 = 12;
    r.cpSetting1 = 1;
    EXPECT_EQ(flaggedLaserFields(r), fields({LaserField::Port, LaserField::Cp1, LaserField::Cp3}));
    EXPECT_EQ(laserRecordProblems(1, r),
              (std::vector<std::string>{"laser 1 \"port\": 70000 is outside 1..65535",
                                        "laser 1 \"cp\" setting 1: 1 is not one of 0, 20, 40, 60",
                                        "laser 1 \"cp\" setting 3: 12 is outside 0..8"}));
    // The third argument names fields to leave out. Three are at fault, Port and Cp3 are left out,
    // and the message for Cp1 remains.
    EXPECT_EQ(laserRecordProblems(1, r, fields({LaserField::Port, LaserField::Cp3})),
              std::vector<std::string>{"laser 1 \"cp\" setting 1: 1 is not one of 0, 20, 40, 60"});
}

TEST(LaserChecks, UnusedRecordIsNeverFlaggedUntilAFieldIsSet) {
    LaserProperty r{};
    r.cpSetting1 = 7; // not looked at while unused
    // Reserved bytes do not make a record count as used, so whatever an unused record carries
    // there raises no flag.
    std::memset(r.reserved1, 0xAB, sizeof r.reserved1);
    EXPECT_TRUE(laserRecordUnused(r));
    EXPECT_TRUE(flaggedLaserFields(r).empty());
    // A name alone makes the record used, and now all its fields are looked at: port 0, clock 0
    // and setting 1 at 7 are flagged, while 0 is an accepted value for settings 2 and 3.
    setLaserText(r.name, "New laser");
    EXPECT_FALSE(laserRecordUnused(r));
    EXPECT_EQ(flaggedLaserFields(r),
              fields({LaserField::Port, LaserField::DdsClock, LaserField::Cp1}));
}

TEST(LaserChecks, ChoicesOfEachSettingAreExactlyTheAcceptedValues) {
    // Tries each number from -100 to 100 and collects the accepted ones in rising order. The
    // choices must therefore be sorted and free of duplicates, and a value added to a check but
    // not to its choices, or the other way round, fails the test.
    const auto accepted = [](bool (*check)(std::int64_t), const auto &choices) {
        std::vector<int> all;
        for (int v = -100; v <= 100; ++v)
            if (check(v))
                all.push_back(v);
        return all == std::vector<int>(std::begin(choices), std::end(choices));
    };
    EXPECT_TRUE(accepted(cpSetting1Accepted, kCpSetting1Choices));
    EXPECT_TRUE(accepted(cpSetting2Accepted, kCpSetting2Choices));
    EXPECT_TRUE(accepted(cpSetting3Accepted, kCpSetting3Choices));
}

TEST(LaserChecks, NumbersAreWrittenShortestAndExact) {
    EXPECT_EQ(laserNumberText(1000.0), "1000");
    // 0.1 has no exact binary form; the text is the shortest that reads back as the same double,
    // not its long decimal expansion.
    EXPECT_EQ(laserNumberText(0.1), "0.1");
    // The sign of a negative zero is kept, although -0.0 == 0.0.
    EXPECT_EQ(laserNumberText(-0.0), "-0");
    EXPECT_EQ(laserNumberText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(laserNumberText(1e300), "1e+300");
}

} // namespace
