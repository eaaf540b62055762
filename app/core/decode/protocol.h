// The controller's command formats: opcode, name and length of every command,
// and the event marker, as the controller reads them. A connection's byte
// stream is split by these alone, since the wire carries no framing of its
// own. Kept apart from the encoders on purpose: the decoder is a second,
// independent reading of the protocol that checks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sim {

// Prefixes one command that is to be appended to the controller's event list.
constexpr std::uint8_t EVENT_MARKER = 0xC1;

// The longest command, ScanDDS, is 12 bytes; with its event marker 13.
constexpr std::size_t MAX_COMMAND_SIZE = 12;
constexpr std::size_t MAX_FRAME_SIZE = MAX_COMMAND_SIZE + 1;

enum Opcode : std::uint8_t {
    OP_POWER_DDS = 0xA0,        // DDS power state, 1 data byte
    OP_DDS_RESET = 0xA1,        // reset the DDS
    OP_FUD = 0xA2,              // frequency update
    OP_SET_PROFILE = 0xA3,      // select DDS profile 0..3
    OP_WAIT_TRIGGER = 0xA4,     // wait for a trigger
    OP_SET_FREQ = 0xA5,         // profile + 32-bit tuning word
    OP_POWER_PFD = 0xA6,        // PFD flags byte
    OP_SET_CP_REF = 0xA7,       // charge-pump reference 0/1
    OP_SET_PFD_DIV = 0xA8,      // PFD input divider 1, 2 or 4
    OP_SET_CP_CURRENT = 0xA9,   // charge-pump current byte + range byte
    OP_SCAN_DDS = 0xAA,         // timed DDS frequency scan
    OP_STOP_DDS_RAMP = 0xAB,    // stop a ramp
    OP_BEGIN_DDS_RAMP = 0xAC,   // linear DDS ramp
    OP_SET_DAC = 0xAD,          // 12-bit DAC code
    OP_DAC_SCAN = 0xAE,         // DAC scan between two codes
    OP_SET_SWITCHES = 0xAF,     // two CMOS switch outputs
    OP_CLEAR_EVENTS = 0xC0,     // clear the event list in RAM
    OP_SET_AUTO_CONFIG = 0xC2,  // save the RAM list into a flash slot
    OP_EXCT_AUTO_CONFIG = 0xC3, // load a flash slot into RAM and start it
    OP_START_SEQ = 0xC4,        // start (1) the sequence held in RAM
    OP_TCP_TRIG = 0xC5,         // TCP trigger flag
    OP_FORCE_MON_CON = 0xC6,    // no data
};

// The controller keeps five configuration slots in flash, numbered 0 to 4.
constexpr int FLASH_SLOT_COUNT = 5;

struct CommandFormat {
    std::uint8_t opcode;
    std::string_view name; // the encoder's name without its cmd_ prefix
    std::size_t length;    // opcode included, event marker not
};

// The format of an opcode; nullptr for a byte that starts no command (the
// event marker included, which is no command by itself).
const CommandFormat *findFormat(std::uint8_t opcode);

} // namespace sim
