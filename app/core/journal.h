// The operator journal: one JSON object a line, appended for every action
// that talks to a controller and every laser-file load, by every program of
// the tool, to one file of the user's data folder. Lines are only ever
// appended, each in one write under an advisory lock, so programs appending
// at once never mix their lines. A journal that cannot be written never stops
// an action: the caller is told why once.
#pragma once

#include "app/core/command_list.h"
#include "app/core/message_text.h"
#include "app/tables.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

enum class JournalAction { RamLoad, FlashSave, FlashRun, Reset, LaserFile };
// Loaded: a laser file taken in. Written: a laser file made. Built: a list
// made and not sent (a dry run; never journalled).
enum class JournalOutcome { Sent, Refused, Failed, Loaded, Written, Built };
enum class JournalMode { Const, DdsScan, DacScan };

// Who asked a device server for an action: the client's host and process.
struct JournalClient {
    std::string host;
    long process = 0;
};

struct JournalEntry {
    JournalAction action = JournalAction::RamLoad;
    JournalOutcome outcome = JournalOutcome::Sent;

    // The laser acted on (every action but a laser-file load).
    int laser = 0;
    std::string name; // Windows-1252, as in the record; written as UTF-8
    std::string host; // likewise
    int port = 0;
    std::optional<int> slot;          // flash save and flash run
    std::optional<JournalMode> mode;  // RAM load
    std::optional<double> freqMHz;    // RAM load
    std::optional<double> endFreqMHz; // RAM load
    std::optional<double> scanTimeMs; // RAM load

    // A device server's device and the client that asked for the action.
    std::optional<std::string> device;
    std::optional<JournalClient> client;

    std::vector<std::string> messages; // refusals, or the lines printed for a failure
    std::optional<std::string> hex;    // the list as built; absent when refused
    std::optional<std::string> cause;  // a failed conversation: why, from the system
    std::string file;                  // a laser-file load: the path
};

// Fills laser, name, host and port from record `laser` of a table.
void setJournalLaser(JournalEntry &entry, int laser, const LaserProperty &record);

// Entries 1 to count - 1 of a list, as they would be written: "C0 C1 A1 ...".
std::string commandListHex(const CommandList &list);

// A time as ISO-8601 local time with milliseconds and the offset from UTC:
// "2024-05-03T14:02:07.125+02:00".
std::string journalTime(std::chrono::system_clock::time_point when);

// The line of an entry, without its line break. Fields in this order: time,
// program, action, then laser, name, host, port, slot, mode, freqMHz,
// endFreqMHz, scanTimeMs (each when it applies) or file for a laser-file
// load, then device and client (a device server's), outcome, messages, hex and cause (when
// they apply).
std::string journalLine(const std::string &program, const JournalEntry &entry,
                        std::chrono::system_clock::time_point when);

// The same fields from action on, as one JSON object's text (what
// `orvendelctl --json` prints for an action).
std::string journalFieldsJson(const JournalEntry &entry);

// $XDG_DATA_HOME/orvendel/journal.jsonl, or ~/.local/share/orvendel/journal.jsonl
// when XDG_DATA_HOME is unset, empty or not absolute. Empty when there is no
// home folder either.
std::string defaultJournalPath();

class Journal {
  public:
    // `program`: "orvendel", "orvendelctl", "python" or "tango". The path is taken
    // from the environment now; the folder is made at the first append.
    explicit Journal(std::string program);
    Journal(std::string program, std::string path);

    // Off: append() writes nothing and says nothing (--no-journal).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    const std::string &path() const { return path_; }

    // Appends the entry's line. Returns why when the line could not be
    // written and this journal has not said so before; nothing otherwise.
    std::optional<std::string> append(const JournalEntry &entry);
    // The same with the line's time given, for a caller that keeps the line.
    std::optional<std::string> append(const JournalEntry &entry,
                                      std::chrono::system_clock::time_point when);

  private:
    std::string program_;
    std::string path_;
    bool enabled_ = true;
    bool told_ = false;
};
