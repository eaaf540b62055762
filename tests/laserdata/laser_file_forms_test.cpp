// Laser files on disk in both forms: the image written whole or not at all,
// and either form loaded through the same checks, from real files.
#include "app/core/laser_file_forms.h"
#include "app/core/laser_json.h"
#include "app/core/storage_messages.h"
#include "laser_records.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using laserdata_test::imageBytes;
using laserdata_test::sourcePath;
using testsupport::fileBytes;
using testsupport::putFileBytes;
using testsupport::TempFolder;

// A folder is listed in no set order, hence the sort. Names beginning with a dot are included, so
// a temporary file left behind would show even if hidden.
std::vector<std::string> folderNames(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Takes a reference to an array of exactly LASER_COUNT records, so the compiler refuses a table of
// another size.
void demoTable(LaserProperty (&table)[LASER_COUNT]) {
    laserdata_test::tableFromBytes(fileBytes(sourcePath("examples/demo.laser")), table);
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal is ignored before the limit is lowered; the other way round, a write in
        // between could end the process, which is what SIGXFSZ does by default.
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        // Just the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again in the destructor.
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // Undone in reverse: the limit is back before the signal regains its old handling.
        std::signal(SIGXFSZ, old_signal_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit old_{};
    void (*old_signal_)(int) = SIG_DFL;
};

TEST(LaserFileSave, WritesTheImageOverTheOldFileKeepingItsPermissions) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("lab.laser");
    ASSERT_TRUE(putFileBytes(path, "an older file"));
    // chmod is not subject to the umask, so the mode is exactly 0640. It differs from the 0600 and
    // 0644 that new files often get, so a save that did not carry the old mode over would be
    // noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    LaserProperty table[LASER_COUNT] = {};
    demoTable(table);
    const FileSave save = saveLaserFile(path, table);
    ASSERT_TRUE(save.saved) << save.why;
    EXPECT_FALSE(save.inPlace);
    EXPECT_EQ(fileBytes(path), fileBytes(sourcePath("examples/demo.laser")));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds too, and keeps the permission, set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"lab.laser"});
}

TEST(LaserFileSave, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("lab.laser");
    // As long as a real image, so a file cut short or partly overwritten shows in the comparison
    // of bytes.
    const std::string old(LASER_FILE_SIZE, 'o');
    ASSERT_TRUE(putFileBytes(path, old));
    LaserProperty table[LASER_COUNT] = {};
    demoTable(table);
    FileSave save;
    {
        // The limit holds for the whole process, so the inner block ends it before the checks, and
        // `save` is declared outside to outlive it. It is lower than an image needs, so the write
        // fails partway.
        FileSizeLimit limit(100);
        save = saveLaserFile(path, table);
    }
    EXPECT_FALSE(save.saved);
    EXPECT_EQ(save.why, "The file cannot be written: File too large");
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"lab.laser"});
}

TEST(LaserFileSave, FolderThatCannotExistIsSaid) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // A path that leads through a regular file fails with ENOTDIR, for root as well.
    ASSERT_TRUE(putFileBytes(dir.file("plain"), "a file, not a folder"));
    LaserProperty table[LASER_COUNT] = {};
    const FileSave save = saveLaserFile(dir.file("plain/lab.laser"), table);
    EXPECT_FALSE(save.saved);
    EXPECT_EQ(save.why, "The file cannot be written: Not a directory");
}

TEST(LaserFileLoad, JsonTwinLoadsTheSameTableAsTheImage) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // The extension in capitals has to be recognised as JSON too.
    const std::string upper = dir.file("DEMO.JSON");
    ASSERT_TRUE(putFileBytes(upper, fileBytes(sourcePath("examples/demo.json"))));
    const std::string demo = fileBytes(sourcePath("examples/demo.laser"));
    for (const std::string &path :
         {sourcePath("examples/demo.json"), upper, sourcePath("examples/demo.laser")}) {
        SCOPED_TRACE(path);
        LaserProperty table[LASER_COUNT] = {};
        std::vector<std::string> problems;
        ASSERT_EQ(loadLaserFileAnyForm(path, table, problems), LaserLoad::Loaded);
        EXPECT_TRUE(problems.empty());
        // The table is turned back into an image and compared byte for byte, so a difference in
        // any part of it shows, not just in the fields a user sees.
        EXPECT_EQ(imageBytes(table), demo);
    }
}

TEST(LaserFileLoad, FaultsOfAJsonFileAreToldAndNothingIsTaken) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    std::string text = fileBytes(sourcePath("examples/demo.json"));
    // If the example no longer held this text, find would return npos and replace would throw,
    // failing the test instead of quietly changing nothing.
    text.replace(text.find("50102"), 5, "70000");
    // Replaces all 11 characters of the list; 15 is odd and past 14, so setting 2 is refused.
    text.replace(text.find("[60, 14, 8]"), 11, "[60, 15, 8]");
    const std::string path = dir.file("lab.json");
    ASSERT_TRUE(putFileBytes(path, text));
    LaserProperty table[LASER_COUNT] = {};
    std::string why;
    EXPECT_EQ(loadLaserFileAnyForm(path, table, why), LaserLoad::Refused);
    // Both faults are told in one go, one to a line; loading does not stop at the first.
    EXPECT_EQ(why, "laser 1 \"port\": 70000 is outside 1..65535\n"
                   "laser 3 \"cp\" setting 2: 15 is not an even number in 0..14");
    // The table was zero before and has to stay so, even for the lasers of the file that had no
    // fault.
    EXPECT_EQ(imageBytes(table), std::string(LASER_FILE_SIZE, '\0'));
}

TEST(LaserFileLoad, JsonFileIsReadOnlyUpToItsLimit) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string demo = fileBytes(sourcePath("examples/demo.json"));
    // JSON allows blanks after its value, so the padding brings the file to exactly the limit
    // without changing what it says.
    const std::string full = demo + std::string(JSON_LASER_FILE_LIMIT - demo.size(), ' ');
    ASSERT_TRUE(putFileBytes(dir.file("full.json"), full));
    ASSERT_TRUE(putFileBytes(dir.file("over.json"), full + " "));
    LaserProperty table[LASER_COUNT] = {};
    std::string why;
    EXPECT_EQ(loadLaserFileAnyForm(dir.file("full.json"), table, why), LaserLoad::Loaded) << why;
    // One blank more and the file is refused for its size alone, as its JSON is still valid. The
    // limit itself is included.
    EXPECT_EQ(loadLaserFileAnyForm(dir.file("over.json"), table, why), LaserLoad::Refused);
    EXPECT_EQ(why, "The file holds more than 65536 bytes; a JSON laser file holds at most 65536.");
}

TEST(LaserFileLoad, WhatIsNoRegularJsonFileIsNeverRead) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // loader that did so would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("pipe.json").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.json")));
    struct Case {
        std::string path;
        LaserLoad result;
        std::string why;
    };
    // Things that are there but are no regular file are Refused; a name that is not there is
    // CannotOpen, so callers can tell the two apart.
    const Case cases[] = {
        {dir.file("pipe.json"), LaserLoad::Refused, msg::storage::kWhyNotRegular},
        {dir.file("folder.json"), LaserLoad::Refused, msg::storage::kWhyFolder},
        {dir.file("missing.json"), LaserLoad::CannotOpen, msg::storage::kWhyMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        LaserProperty table[LASER_COUNT] = {};
        std::string why;
        EXPECT_EQ(loadLaserFileAnyForm(c.path, table, why), c.result);
        EXPECT_EQ(why, c.why);
    }
}

} // namespace
