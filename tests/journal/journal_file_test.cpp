// The journal file: where it lies, lines only ever appended, a journal that
// cannot be written said once, and programs appending at once.
#include "app/core/journal.h"
#include "platform/posix/unique_fd.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;
using testsupport::fileBytes;
using testsupport::putFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Lines are split at '\n', which std::getline drops, so a text ending in a newline gives no empty
// entry after it: "a\nb\n" is two lines. A last line without its newline counts as well.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Entries differ in the laser number alone, so a test can tell by "laser" which append a line came
// from.
JournalEntry resetEntry(int laser) {
    JournalEntry e;
    e.action = JournalAction::Reset;
    e.laser = laser;
    e.name = "Cooler 780";
    e.host = "127.0.0.1";
    e.port = 50101;
    e.hex = "A1";
    return e;
}

TEST(JournalFile, LinesGoToTheDataFolderWhichIsMadeWhenMissing) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // The folder "data" is not made here; the first append has to make it and "orvendel" below it.
    // The variable is set before the Journal exists, since that constructor is given no path.
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    Journal journal("orvendelctl");
    EXPECT_EQ(journal.path(), dir.file("data/orvendel/journal.jsonl"));
    EXPECT_EQ(journal.append(resetEntry(0)), std::nullopt);
    EXPECT_EQ(journal.append(resetEntry(3)), std::nullopt);
    const std::vector<std::string> lines = linesOf(fileBytes(journal.path()));
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json o = json::parse(lines[i]);
        EXPECT_EQ(o["program"], "orvendelctl");
        EXPECT_EQ(o["action"], "reset");
        // Laser 0 was appended first and laser 3 second, so this checks the order of the lines as
        // well as their content.
        EXPECT_EQ(o["laser"], i == 0 ? 0 : 3);
        EXPECT_EQ(o["hex"], "A1");
    }
}

TEST(JournalFile, HomeFolderServesWhenTheDataFolderIsUnsetOrRelative) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    ScopedEnv home("HOME", dir.path());
    const std::string expected = dir.file(".local/share/orvendel/journal.jsonl");
    // A relative folder must not be taken as it stands: the journal would then lie wherever the
    // program happened to be started.
    for (const std::optional<std::string> &data :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/data")}) {
        ScopedEnv xdg("XDG_DATA_HOME", data);
        EXPECT_EQ(defaultJournalPath(), expected);
    }
}

TEST(JournalFile, EarlierLinesStayAsTheyWere) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("journal.jsonl");
    // The newline at the end matters: without it the appended line would join this one, and the
    // count below would be 1 instead of 2.
    const std::string earlier = "{\"earlier\": true}\n";
    ASSERT_TRUE(putFileBytes(path, earlier));
    Journal journal("orvendel", path);
    EXPECT_EQ(journal.append(resetEntry(1)), std::nullopt);
    const std::string now = fileBytes(path);
    // Compares just the first 18 bytes, the length of the earlier line, since the new line follows
    // them.
    ASSERT_EQ(now.compare(0, earlier.size(), earlier), 0);
    const std::vector<std::string> lines = linesOf(now);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[1])["laser"], 1);
}

TEST(JournalFile, JournalThatCannotBeWrittenIsSaidOnce) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // A regular file where a folder is needed stops the making of "plain/data" with ENOTDIR.
    // Unlike a folder without write permission, this also stops root.
    ASSERT_TRUE(putFileBytes(dir.file("plain"), "a file, not a folder"));
    ScopedEnv data("XDG_DATA_HOME", dir.file("plain/data"));
    struct Case {
        std::string path;
        std::string message;
    };
    // The two cases fail at different steps: the first while making the folder, the second at the
    // write, since /dev/full can be opened but answers each write with ENOSPC.
    const Case cases[] = {
        {dir.file("plain/data/orvendel/journal.jsonl"),
         "The journal " + dir.file("plain/data/orvendel/journal.jsonl") +
             " cannot be written: cannot make the folder " + dir.file("plain/data") +
             ": Not a directory"},
        {"/dev/full",
         "The journal /dev/full cannot be written: cannot write to it: No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Journal journal("orvendel", c.path);
        EXPECT_EQ(journal.append(resetEntry(0)), c.message);
        // No message does not mean the line was written. The Journal object remembers that it has
        // spoken, and the new object of the next case speaks again.
        EXPECT_EQ(journal.append(resetEntry(0)), std::nullopt);
        EXPECT_EQ(journal.append(resetEntry(1)), std::nullopt);
    }
}

// A small tmpfs of its own, unmounted when the test ends. Mounting needs
// CAP_SYS_ADMIN (CI runs as root); without it the test is skipped, and says so.
class SmallFileSystem {
  public:
    SmallFileSystem(const std::string &at, const char *size) : at_(at) {
        std::filesystem::create_directory(at_);
        const std::string options = std::string("size=") + size;
        // errno is read directly after the failed mount, before another call can change it. The
        // constructor does not throw, so the caller has to ask mounted() before using the folder.
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    // MNT_DETACH takes the mount out of the folder tree at once, even if a file on it is still
    // open; a plain unmount would fail with EBUSY.
    ~SmallFileSystem() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool mounted() const { return mounted_; }
    const std::string &why() const { return why_; }

  private:
    std::string at_;
    bool mounted_ = false;
    std::string why_;
};

// Writes to `path` until the file system refuses more.
void fillUp(const std::string &path) {
    // A failed ASSERT here leaves fillUp alone, not the test that called it.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    const std::string block(4096, 'f');
    // The bound keeps a wrong mount from filling a real disk without end: 100000 blocks of 4096
    // bytes are about 410 MB, while a 64k file system takes at most 16. A short write counts as
    // full, too.
    for (int i = 0; i < 100000; ++i)
        if (::write(fd.get(), block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            return;
    FAIL() << "the file system never filled";
}

TEST(JournalFile, LineCutShortByAFullDiskIsTakenBackAndSaidOnce) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // Declared after `dir`, so it is destroyed first and the mount is gone before the TempFolder's
    // destructor runs.
    const SmallFileSystem fs(dir.file("fs"), "64k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.why()
                     << "); the README names this skip";
    const std::string path = dir.file("fs/journal.jsonl");
    Journal journal("orvendelctl", path);
    // This line has to come before the filler: it gives the journal a page of its own, whose
    // unused rest stays open to the journal when no new page can be had.
    ASSERT_EQ(journal.append(resetEntry(0)), std::nullopt);
    const std::string before = fileBytes(path);
    fillUp(dir.file("fs/filler"));

    // Longer than the room left in the journal's last page: part of it fits.
    JournalEntry big = resetEntry(1);
    // Six messages of 1000 bytes make more than 6000 bytes, which cannot fit in what is left of a
    // 4096-byte page, however short the first line is.
    big.messages.assign(6, std::string(1000, 'm'));
    const std::optional<std::string> said = journal.append(big);
    ASSERT_TRUE(said.has_value());
    // The message is checked at its two ends. The number of bytes between them depends on how long
    // the first line came out.
    const std::string head = "The journal " + path + " cannot be written: only ";
    EXPECT_EQ(said->rfind(head, 0), 0u) << *said;
    EXPECT_TRUE(said->ends_with(" bytes of a line were written; they were removed again")) << *said;
    EXPECT_EQ(fileBytes(path), before);
    // The second failure is silent, but its partial line must be taken back just the same, as the
    // next check shows.
    EXPECT_EQ(journal.append(big), std::nullopt); // said once
    EXPECT_EQ(fileBytes(path), before);

    // A line that fits follows the last whole line, as every reader expects.
    EXPECT_EQ(journal.append(resetEntry(2)), std::nullopt);
    // Lasers 0 and 2 remain and laser 1 left no trace, so a failed append does not stop later ones
    // from being written.
    const std::vector<std::string> lines = linesOf(fileBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["laser"], 0);
    EXPECT_EQ(json::parse(lines[1])["laser"], 2);
}

TEST(JournalFile, JournalTurnedOffWritesAndSaysNothing) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    // Each path would betray a journal that is still on: the first by a new folder "off", the
    // second by a message about the full device.
    for (const std::string &path : {dir.file("off/journal.jsonl"), std::string("/dev/full")}) {
        Journal journal("orvendelctl", path);
        journal.setEnabled(false);
        EXPECT_EQ(journal.append(resetEntry(0)), std::nullopt);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("off")));
}

TEST(JournalFile, LockHeldByAnotherProgramGivesTheLineUp) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("journal.jsonl");
    ASSERT_TRUE(putFileBytes(path, ""));
    // flock locks belong to the open file, not to the process, so this second open of the same
    // path stands in for another program. A read-only descriptor is enough for LOCK_EX.
    UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    Journal journal("orvendel", path);
    // The append waits for the lock before giving up, so this test takes about two seconds.
    EXPECT_EQ(journal.append(resetEntry(0)),
              "The journal " + path +
                  " cannot be written: another program held its lock for more than 2 seconds");
    EXPECT_EQ(fileBytes(path), "");
}

// A child process appending `count` lines, each long enough that a line
// split into several writes would show.
int appendFromChild(const std::string &path, int child, int count) {
    // Made after the fork, so no child shares a Journal object or its descriptors with another.
    Journal journal("python", path);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        JournalEntry e = resetEntry(child);
        e.slot = i;
        // Child 0 writes 'a', child 1 'b' and child 2 'c', so bytes of a foreign line stand out
        // inside a message.
        e.messages = {std::string(3000, static_cast<char>('a' + child))};
        // Counts messages, not lost lines: a Journal says its failure once and is silent
        // afterwards. Lines lost later show in the parent's count.
        failures += journal.append(e) ? 1 : 0;
    }
    // An exit status keeps 8 bits, so a bare count of 256 would read as 0; hence plain 0 or 1.
    return failures == 0 ? 0 : 1;
}

// Waits for a child with a limit; a child still running then is killed.
int exitOf(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can look at the
    // clock between calls.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The child has been killed and reaped by now. -1 cannot be mistaken for an exit
            // status, which lies in 0..255.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JournalFile, ProgramsAppendingAtOnceNeverMixTheirLines) {
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("journal.jsonl");
    constexpr int kChildren = 3;
    constexpr int kLines = 300;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running destructors or exit handlers. A normal return would
        // go on through the test in the child, with its copy of `dir` destroyed there too.
        if (pid == 0)
            ::_exit(appendFromChild(path, c, kLines));
        children.push_back(pid);
    }
    for (pid_t pid : children)
        EXPECT_EQ(exitOf(pid), 0);

    // 900 lines of a little over 3000 bytes make about 3 MB; 16 << 20 is 16,777,216 and leaves
    // ample room.
    const std::vector<std::string> lines = linesOf(fileBytes(path, 16 << 20));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kChildren * kLines));
    // Holds the slot expected next from each child. Lines of different children may alternate
    // freely, but each child's own must run 0, 1, 2 and so on.
    std::vector<int> next(kChildren, 0);
    for (const std::string &line : lines) {
        const json o = json::parse(line); // throws, failing the test, on a mixed line
        const int child = o["laser"];
        // Checked with ASSERT because `child` is the index into `next` below.
        ASSERT_GE(child, 0);
        ASSERT_LT(child, kChildren);
        EXPECT_EQ(o["slot"], next[child]++);
        EXPECT_EQ(o["messages"][0], std::string(3000, static_cast<char>('a' + child)));
    }
    EXPECT_EQ(next, std::vector<int>(kChildren, kLines));
}

} // namespace
