// Every text the simulator prints about bad input, model changes and its own
// start-up, in one place.
#pragma once

#include "tools/orvendel-sim/fixed_text.h"
#include "tools/orvendel-sim/line_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace msg::sim {

// Stream errors themselves are the decoder's texts (app/core/decode/messages.h).
inline constexpr char kDroppingRest[] = "the rest of the connection is dropped";

// Model changes. The two of every RAM load are written over a string kept,
// through one writer: a piece is a copy, with no call into the library for
// each.
inline void cleared(std::string &out, std::size_t dropped) {
    ::sim::writeParts(out, "event list cleared (", dropped, " events dropped)");
}
// A frequency to the Hz (six decimals), trailing zeros dropped: "3000",
// "2000.099998".
inline std::string_view mhzText(double value, std::array<char, 48> &room) {
    std::size_t length = ::sim::fixedText(value, 6, room).size();
    if (length == 0)
        return {};
    while (length > 0 && room[length - 1] == '0')
        --length;
    if (length > 0 && room[length - 1] == '.')
        --length;
    const std::string_view text(room.data(), length);
    return text == "-0" ? std::string_view("0") : text;
}

// What a started sequence does at the lock: the lock frequency, and the
// change of it a scan sweeps over its time.
struct LockSide {
    double lockMHz = 0;
    std::optional<double> scanMHz;
    std::uint32_t scanMs = 0;
    int divider = 0;
};

// "sequence started: 8 events", and once clock, word and divider are known
// what it does at the lock: "; locks to 3000 MHz at divider 2" or "; locks to
// 3000 MHz, scans 465.66 MHz over 100 ms at divider 2", in one writer.
inline void started(std::string &out, std::size_t events, const std::optional<LockSide> &lock) {
    std::array<char, 48> lockRoom;
    std::array<char, 48> spanRoom;
    std::string_view lockText;
    std::string_view spanText;
    if (lock) {
        lockText = mhzText(lock->lockMHz, lockRoom);
        if (lock->scanMHz)
            spanText = ::sim::fixedText(*lock->scanMHz, 2, spanRoom);
    }
    out.clear();
    ::sim::LineWriter w(out, 96 + lockText.size() + spanText.size() +
                                 3 * ::sim::LineWriter::NUMBER_ROOM);
    w.text("sequence started: ");
    w.integer(static_cast<std::int64_t>(events));
    w.text(" events");
    if (!lock)
        return;
    w.text("; locks to ");
    w.text(lockText);
    w.text(" MHz");
    if (lock->scanMHz) {
        w.text(", scans ");
        w.text(spanText);
        w.text(" MHz over ");
        w.integer(lock->scanMs);
        w.text(" ms");
    }
    w.text(" at divider ");
    w.integer(lock->divider);
}
inline constexpr char kStopped[] = "sequence stopped (start flag 0)";
// The slot notes of a flash save or run, written over a string kept as the
// two of every RAM load are.
inline void saved(std::string &out, int slot, std::size_t events) {
    ::sim::writeParts(out, "RAM event list saved to flash slot ", slot, ": ", events, " events");
}
inline void loaded(std::string &out, int slot, std::size_t events) {
    ::sim::writeParts(out, "flash slot ", slot, " loaded into RAM: ", events, " events");
}
inline std::string emptySlot(int slot) {
    return "flash slot " + std::to_string(slot) + " holds nothing; nothing run";
}
inline std::string invalidSlot(unsigned slot) {
    return "flash slot " + std::to_string(slot) + " does not exist (slots 0 to 4); ignored";
}
inline std::string ignoredCommand(std::string_view name, const std::string &problem) {
    return std::string(name) + " ignored: " + problem;
}
inline void executed(std::string &out, std::string_view name) {
    ::sim::writeParts(out, "executed at once: ", name);
}
inline void skippedInSequence(std::string &out, std::string_view name) {
    ::sim::writeParts(out, name, " inside the event list is not run");
}
inline std::string eventListFull(std::size_t capacity) {
    return "event list full (" + std::to_string(capacity) + " events); " + kDroppingRest;
}

// Close reasons.
inline constexpr char kPeerClosed[] = "peer closed";
inline constexpr char kStreamError[] = "stream error";
inline constexpr char kCloseAfter[] = "close-after";
inline constexpr char kListFull[] = "event list full";
inline constexpr char kShutdown[] = "shutdown";
inline constexpr char kIdleTimeout[] = "idle timeout";
inline constexpr char kResetAfterRead[] = "reset after read";

// A listener that found no descriptor for a new connection, with the system's reason.
inline std::string acceptBackOff(int listener, const std::string &why, int ms) {
    return "listener " + std::to_string(listener) + ": cannot accept (" + why +
           "); accepting again in " + std::to_string(ms) + " ms";
}

} // namespace msg::sim

// Start-up: command line and laser file. These go to standard error with exit status 2.
namespace msg::sim {

inline constexpr char kNothingToListenOn[] =
    "nothing to listen on: give --listen HOST:PORT or --laser-file FILE";
inline std::string badListen(const std::string &value) {
    return "--listen " + value +
           ": expected HOST:PORT, [IPv6]:PORT or PORT with a port of 0 to 65535";
}
inline std::string badListenHost(const std::string &host) {
    return "--listen: \"" + host + "\" is not an IP address (or localhost)";
}
inline std::string badNumber(const char *option, const std::string &value, const char *expected) {
    return std::string(option) + " " + value + ": expected " + expected;
}
inline constexpr char kRefuseExclusive[] =
    "--refuse cannot be combined with --stall, --close-after, --accept-delay, --close-delay or "
    "--reset-after-read";
inline constexpr char kStallExclusive[] =
    "--stall cannot be combined with --close-after, --close-delay or --reset-after-read";
inline std::string unexpectedArgument(const std::string &arg) {
    return "unexpected argument \"" + arg + "\"";
}

// Laser names and hosts reach these already made printable.
inline std::string laserFileUnreadable(const std::string &path, const std::string &why) {
    return "laser file " + path + ": cannot be read (" + why + ")";
}
inline std::string laserFileSize(const std::string &path, const std::string &size) {
    return "laser file " + path + ": " + size + " bytes; a laser file is exactly 352 bytes";
}
inline std::string laserBadPort(int laser, const std::string &name, long long port) {
    return "laser " + std::to_string(laser) + " \"" + name + "\": port " + std::to_string(port) +
           " is outside 0 to 65535";
}
inline std::string laserSamePort(int first, int second, long long port) {
    return "lasers " + std::to_string(first) + " and " + std::to_string(second) +
           " both use port " + std::to_string(port) +
           "; the simulator needs a port of its own for each laser on 127.0.0.1";
}
inline std::string laserOtherHost(int laser, const std::string &name, const std::string &host) {
    return "laser " + std::to_string(laser) + " \"" + name + "\" names host \"" + host +
           "\"; the simulator listens on 127.0.0.1 instead";
}
inline std::string laserNoClock(int laser, const std::string &name, double clock) {
    return "laser " + std::to_string(laser) + " \"" + name + "\": DDS clock " +
           std::to_string(clock) + " MHz is not usable; DDS frequencies are not decoded";
}
inline std::string cannotListen(const std::string &where, const std::string &why) {
    return "cannot listen on " + where + ": " + why;
}

// Why the simulator stopped.
inline std::string stoppedBySignal(int signal) {
    return "signal " + std::to_string(signal);
}
inline std::string stoppedAfter(int connections) {
    return "served " + std::to_string(connections) + " connection(s)";
}

} // namespace msg::sim
