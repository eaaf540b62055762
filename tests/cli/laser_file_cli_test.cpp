// `orvendelctl laser-file show|make` as real processes: every byte of a laser
// file survives show --json and make, refused JSON fields are named with what
// they accept and leave nothing written, and a JSON laser file drives the
// other verbs exactly as its 352-byte twin does.
#include "app/core/laser_text.h"
#include "app/core/records.h"
#include "tests/cli/ctl_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using cli_test::Outcome;
using cli_test::runCtl;
using nlohmann::json;

// Checks the laser-file verb, which turns the 352-byte binary file into text or JSON and builds it
// again from JSON. Round-trip tests send a table through show --json and make and compare bytes;
// refusal tests break one field of the demo JSON and compare the message. fillOddTable supplies
// values that a careless conversion would lose. The fixture gives each test its own temporary
// folder, while the committed demo pair is only read and serves as the reference for both forms.
const QString kDemoJson = cli_test::sourceFile(QStringLiteral("examples/demo.json"));
const QString kDemoLaser = cli_test::sourceFile(QStringLiteral("examples/demo.laser"));

// Puts raw bytes into a 20-byte text field: text, zero byte and tail as given.
template <std::size_t N> void putField(char (&field)[LASER_TEXT_FIELD], const char (&bytes)[N]) {
    // N counts the literal's closing zero, which is left off, so 20 given bytes may fill the field
    // with no terminator. Taking the length from the array and not from strlen is what lets zero
    // bytes lie in the middle.
    static_assert(N - 1 <= LASER_TEXT_FIELD);
    // Clears the whole field first, so bytes past the given ones are zero whatever the record held
    // before.
    std::memset(field, 0, LASER_TEXT_FIELD);
    std::memcpy(field, bytes, N - 1);
}

// Copies the bit pattern unchanged, which keeps a NaN's payload; a cast would convert the
// integer's value instead.
double fromBits(std::uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A file whose every odd byte must survive: Windows-1252 names (an undefined
// byte included), bytes after the names' and hosts' zero bytes, reserved bytes
// that are not zero, a NaN with a payload and an infinity, an unused record.
void fillOddTable(LaserProperty (&t)[LASER_COUNT]) {
    // The record is filled first and single fields are overwritten after it; in the other order
    // this assignment would wipe them.
    t[0] = testsupport::laserRecord("", "127.0.0.1", 50101);
    // The name ends at the first zero, after 13 characters. The 41 0A behind it is the tail that
    // show has to report apart from the name.
    putField(t[0].name, "K\xFChler 780 \xB5W\0\x41\x0A");
    std::memcpy(t[0].reserved0, "\xDE\xAD\xBE\xEF", 4);
    std::memcpy(t[0].reserved1, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    std::memcpy(t[0].reserved2, "\xFF\xFF\xFF\xFF", 4);
    // A quiet NaN with 0x123 in its low bits. Stored lowest byte first it reads 23 01 00 00 00 00
    // F8 7F, the hex the round-trip test expects for this field.
    t[0].spare = fromBits(0x7FF8000000000123ull);
    t[0].cpSetting1 = 60;
    t[0].cpSetting2 = 14;
    t[0].cpSetting3 = 8;
    t[1] = testsupport::laserRecord("", "", 50102, 400.0);
    putField(t[1].name, "Probe \x80\x81\x8D\x8F\x90\x9D");
    // The tail itself begins with zeros, so a conversion that took the first of them for its end
    // would lose the 7F.
    putField(t[1].host, "lab-host\0\0\0\x7F");
    t[1].spare = -2.5;
    t[2] = testsupport::laserRecord("Repumper", "10.0.0.7", 65535, 1e3);
    t[3] = LaserProperty{};
    // The record has no name and no host but holds bytes that are not zero, so writing unused
    // records back as blanks would fail the round trip.
    t[3].spare = -std::numeric_limits<double>::infinity();
    std::memcpy(t[3].reserved2, "\x00\x00\x00\x01", 4);
}

class LaserFileCli : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A std::string keeps zero bytes and its full length, so EXPECT_EQ compares entire files.
    static std::string bytesOf(const QString &file) {
        return testsupport::readBytes(file).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(LaserFileCli, MakeFromTheDemoJsonGivesTheCommittedDemoFile) {
    const Outcome o = runCtl({"laser-file", "make", "--from", kDemoJson, "--out", path("d.laser")});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // Success is silent; joining the streams checks both at once.
    EXPECT_EQ(o.out + o.err, "");
    // Guards the comparison below, which would mean little if the reference were missing or short.
    ASSERT_EQ(bytesOf(kDemoLaser).size(), LASER_FILE_SIZE);
    EXPECT_EQ(bytesOf(path("d.laser")), bytesOf(kDemoLaser));
}

TEST_F(LaserFileCli, ShowJsonThenMakeIsByteExact) {
    LaserProperty odd[LASER_COUNT] = {};
    fillOddTable(odd);
    cli_test::writeLaserFile(path("odd.laser"), odd);
    // The demo stands for an ordinary file, the odd table for bytes that plain text and JSON
    // numbers cannot carry.
    for (const QString &file : {kDemoLaser, path("odd.laser")}) {
        SCOPED_TRACE(file.toStdString());
        const Outcome shown = runCtl({"laser-file", "show", file, "--json"});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // With exceptions turned off, parse returns a discarded value for bad text. That is not an
        // object, so the check fails and shows the output instead of throwing.
        EXPECT_TRUE(json::parse(shown.out, nullptr, false).is_object()) << shown.out;
        // The dash takes the JSON from standard input. Both passes write the same x.laser, so the
        // second also shows that make replaces an existing file.
        const Outcome made = runCtl({"laser-file", "make", "--from", "-", "--out", path("x.laser")},
                                    QByteArray::fromStdString(shown.out));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(bytesOf(path("x.laser")), bytesOf(file));
    }
    // The names come out as UTF-8 of their Windows-1252 bytes, tails as hex.
    const json odd0 = json::parse(runCtl({"laser-file", "show", "--json", path("odd.laser")}).out);
    EXPECT_EQ(odd0["lasers"][0]["name"], "Kühler 780 µW");
    EXPECT_EQ(odd0["lasers"][0]["nameTail"].get<std::string>().substr(0, 5), "41 0A");
    // Byte 80 is the euro sign in Windows-1252, while 81, 8D, 8F, 90 and 9D are undefined there.
    // They come out as the code points of the same number, which lets make map them back.
    EXPECT_EQ(odd0["lasers"][1]["name"], "Probe €\u0081\u008D\u008F\u0090\u009D");
    // JSON has no NaN, so the double is given as its 8 stored bytes.
    EXPECT_EQ(odd0["lasers"][0]["spare"], json({{"hex", "23 01 00 00 00 00 F8 7F"}}));
}

TEST_F(LaserFileCli, ShowTextIsTheCoresTextOfTheFile) {
    LaserProperty odd[LASER_COUNT] = {};
    fillOddTable(odd);
    odd[2].port = 0; // a used laser with a port no controller has: flagged
    cli_test::writeLaserFile(path("odd.laser"), odd);
    const Outcome o = runCtl({"laser-file", "show", path("odd.laser")});
    EXPECT_EQ(o.exitCode, 0);
    LaserProperty read[LASER_COUNT] = {};
    // The string from bytesOf is a temporary that lives until this full expression ends; a pointer
    // kept from it for later use would dangle.
    decodeLaserFile(reinterpret_cast<const unsigned char *>(bytesOf(path("odd.laser")).data()),
                    read);
    EXPECT_EQ(o.out, laserTableText(read));
    // The equality above would also hold if the core's text lost the flag, so the flag is looked
    // for by itself.
    EXPECT_NE(o.out.find("flagged: accepts 1..65535"), std::string::npos) << o.out;
}

TEST_F(LaserFileCli, RefusedFieldsAreNamedAndNothingIsWritten) {
    using Edit = std::function<void(json &)>;
    // An edit breaks one thing in a good file. The expected message is what follows the verb and
    // the file name on standard error, and it must match to the last character.
    const struct {
        Edit edit;
        std::string message;
    } rows[] = {
        {[](json &d) { d["lasers"][2]["port"] = 70000; },
         "laser 2 \"port\": 70000 is outside 1..65535"},
        {[](json &d) { d["lasers"][0]["port"] = "50101"; },
         "laser 0 \"port\" must be a whole number in 1..65535"},
        {[](json &d) {
             // A braced list of numbers becomes a JSON array. In the hex row below, a pair that
             // begins with a string becomes an object instead, holding one byte where 8 are
             // needed.
             d["lasers"][1]["cp"] = {10, 6, 6};
         },
         "laser 1 \"cp\" setting 1: 10 is not one of 0, 20, 40, 60"},
        {[](json &d) {
             d["lasers"][0]["cp"] = {20, 7, 6};
         },
         "laser 0 \"cp\" setting 2: 7 is not an even number in 0..14"},
        {[](json &d) {
             d["lasers"][3]["cp"] = {20, 6, 9};
         },
         "laser 3 \"cp\" setting 3: 9 is outside 0..8"},
        {[](json &d) {
             d["lasers"][0]["cp"] = {20, 6};
         },
         "laser 0 \"cp\" must be an array of 3 whole numbers"},
        {[](json &d) { d["lasers"][0]["ddsClockMHz"] = -5; },
         "laser 0 \"ddsClockMHz\": -5 is not above 0"},
        {[](json &d) {
             d["lasers"][0]["ddsClockMHz"] = {{"hex", "00"}};
         },
         "laser 0 \"ddsClockMHz\": {\"hex\": ...} must hold 8 bytes of hex, as they lie in the "
         "file"},
        {[](json &d) { d["lasers"][0]["spare"] = "x"; },
         "laser 0 \"spare\" must be a number or {\"hex\": \"<8 bytes>\"}"},
        {[](json &d) { d["lasers"][0]["name"] = "Twenty characters ok"; },
         "laser 0 \"name\": \"Twenty characters ok\" has 20 characters; at most 19 are accepted"},
        {[](json &d) { d["lasers"][1]["host"] = "Ωmega"; },
         "laser 1 \"host\": \"Ωmega\" holds \"Ω\", which Windows-1252 cannot encode"},
        {[](json &d) { d["lasers"][0]["nameTail"] = "zz"; },
         "laser 0 \"nameTail\": \"zz\" is not hex bytes such as \"41 0A\""},
        {[](json &d) { d["lasers"][0]["reserved"] = "00 11"; },
         "laser 0 \"reserved\": \"00 11\" is not 16 bytes of hex"},
        {[](json &d) { d["lasers"][0].erase("host"); }, "laser 0 \"host\" is missing"},
        {[](json &d) { d["lasers"][2]["colour"] = "red"; }, "laser 2: unknown field \"colour\""},
        {[](json &d) { d["lasers"].erase(3); }, "\"lasers\" holds 3 records; a laser file holds 4"},
        {[](json &d) { d["extra"] = 1; },
         "unknown field \"extra\"; a JSON laser file holds only \"lasers\""},
    };
    const json demo = json::parse(bytesOf(kDemoJson));
    const QString from = path("lab.json");
    const QString out = path("lab.laser");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        // Each row starts from a fresh copy, so no edit builds on the one before.
        json edited = demo;
        row.edit(edited);
        testsupport::writeBytes(from, QByteArray::fromStdString(edited.dump(2)));
        const Outcome o = runCtl({"laser-file", "make", "--from", from, "--out", out});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err,
                  "orvendelctl laser-file make: " + from.toStdString() + ": " + row.message + "\n");
        // The rows share this path, so a file written by one would also fail the rows after it.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(LaserFileCli, UnusedLasersAreAccepted) {
    json lab = json::parse(bytesOf(kDemoJson));
    // The record is replaced whole. Port 0 and clock 0 lie outside what a used laser accepts, but
    // they pass here because the record is empty throughout. The reserved and tail fields are left
    // out and must come out as zeros.
    for (int i : {2, 3})
        lab["lasers"][i] = {{"name", ""},       {"host", ""}, {"port", 0},
                            {"ddsClockMHz", 0}, {"spare", 0}, {"cp", {0, 0, 0}}};
    testsupport::writeBytes(path("two.json"), QByteArray::fromStdString(lab.dump()));
    const Outcome o =
        runCtl({"laser-file", "make", "--from", path("two.json"), "--out", path("two.laser")});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const std::string bytes = bytesOf(path("two.laser"));
    ASSERT_EQ(bytes.size(), LASER_FILE_SIZE);
    // With 88-byte records, 2 and 3 begin at 176 and run to the end at 352, so 176 zero bytes are
    // expected.
    EXPECT_EQ(bytes.substr(2 * LASER_RECORD_SIZE), std::string(2 * LASER_RECORD_SIZE, '\0'));
    const Outcome shown = runCtl({"laser-file", "show", path("two.laser")});
    EXPECT_NE(shown.out.find("laser 3  (unused)\n"), std::string::npos) << shown.out;
}

TEST_F(LaserFileCli, MakeRefusesWhatItCannotWrite) {
    // The name ending in .json is refused as bad usage with code 2, whereas the blocked path
    // further down is a failed write with code 4.
    const Outcome toJson =
        runCtl({"laser-file", "make", "--from", kDemoJson, "--out", path("a.json")});
    EXPECT_EQ(toJson.exitCode, 2);
    EXPECT_FALSE(QFile::exists(path("a.json")));
    EXPECT_EQ(toJson.err.rfind("orvendelctl laser-file make: --out names a JSON file", 0), 0u)
        << toJson.err;

    testsupport::writeBytes(path("plain"), "not a folder");
    // The parent is a regular file, so nothing can be created below it.
    const QString under = path("plain") + "/lab.laser";
    const Outcome blocked = runCtl({"laser-file", "make", "--from", kDemoJson, "--out", under});
    EXPECT_EQ(blocked.exitCode, 4);
    EXPECT_EQ(blocked.err.rfind(
                  "orvendelctl laser-file make: " + under.toStdString() + ": not written: ", 0),
              0u)
        << blocked.err;
    EXPECT_EQ(testsupport::readBytes(path("plain")), "not a folder");
}

// Every verb that takes a laser file takes the JSON form: the same list, byte
// for byte, as from the 352-byte file it was made into.
TEST_F(LaserFileCli, JsonLaserFileLoadsTheSameListAsItsTwin) {
    // The value -4500 checks that a negative number after --freq is taken as its value and not as
    // an option.
    const QStringList settings[] = {
        {"--mode", "const", "--freq", "3000"},
        {"--mode", "const", "--freq", "-4500"},
        {"--mode", "dds-scan", "--freq", "5000", "--end-freq", "6000", "--scan-time", "200"},
    };
    for (int laser = 0; laser < LASER_COUNT; ++laser) {
        for (const QStringList &setting : settings) {
            SCOPED_TRACE(std::to_string(laser) + " " + setting.join(' ').toStdString());
            // The list ends with --laser-file because the file name must follow it directly; each
            // run appends its own. With --dry-run the list is printed and no controller is needed.
            const QStringList head{"load", "--dry-run", "--laser", QString::number(laser),
                                   "--laser-file"};
            const Outcome fromJson = runCtl(head + QStringList{kDemoJson} + setting);
            const Outcome fromImage = runCtl(head + QStringList{kDemoLaser} + setting);
            EXPECT_EQ(fromJson.exitCode, 0) << fromJson.err;
            // Two empty outputs would be equal too, so this makes sure there is a list to compare.
            EXPECT_FALSE(fromJson.out.empty());
            EXPECT_EQ(fromJson.out, fromImage.out);
        }
    }
    // A refused JSON file is refused by every verb, with its reason.
    testsupport::writeBytes(path("bad.json"), "{\"lasers\": []}");
    // The file is valid JSON, so the refusal rests on the count: 0 records where 4 are needed.
    const Outcome bad = runCtl({"reset", "--laser-file", path("bad.json"), "--laser", "0"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "orvendelctl reset: " + path("bad.json").toStdString() +
                           ": \"lasers\" holds 0 records; a laser file holds 4\n");

    // So is a hostile one, at the line where its nesting passes the bound.
    testsupport::writeBytes(path("nested.json"),
                            testsupport::deeplyNestedLaserJson(testsupport::readBytes(kDemoJson)));
    const Outcome nested = runCtl({"laser-file", "show", path("nested.json")});
    EXPECT_EQ(nested.exitCode, 2);
    // No part of the table may be printed before the refusal.
    EXPECT_EQ(nested.out, "");
    EXPECT_EQ(nested.err, "orvendelctl laser-file show: " + path("nested.json").toStdString() +
                              ": " + testsupport::kDeeplyNestedRefusal + "\n");
}

} // namespace
