// Opcodes of the controller's command protocol: byte 0 of every command.
#pragma once

namespace op {

inline constexpr unsigned char kPowerDDS = 0xA0;       // DDS power state
inline constexpr unsigned char kDdsReset = 0xA1;       // reset the DDS
inline constexpr unsigned char kFUD = 0xA2;            // frequency update
inline constexpr unsigned char kSetProfile = 0xA3;     // select DDS profile
inline constexpr unsigned char kWaitForTrigger = 0xA4; // wait for a trigger
inline constexpr unsigned char kSetFreq = 0xA5;        // tuning word into a profile
inline constexpr unsigned char kPowerPFD = 0xA6;       // PFD power flags
inline constexpr unsigned char kSetCPRef = 0xA7;       // charge-pump reference
inline constexpr unsigned char kSetPFDDiv = 0xA8;      // PFD input divider
inline constexpr unsigned char kSetCPCurent = 0xA9;    // charge-pump currents
inline constexpr unsigned char kScanDDS = 0xAA;        // timed frequency scan
inline constexpr unsigned char kStopDDSRamp = 0xAB;    // stop a linear ramp
inline constexpr unsigned char kBeginDDSRamp = 0xAC;   // linear frequency ramp
inline constexpr unsigned char kSetDac = 0xAD;         // one DAC output code
inline constexpr unsigned char kDacScan = 0xAE;        // DAC scan between two codes
inline constexpr unsigned char kSwitchStates = 0xAF;   // the two CMOS switch outputs
inline constexpr unsigned char kClearEvents = 0xC0;    // clear the event list
// 0xC1 is the event marker the sequence builder puts in front of a command.
inline constexpr unsigned char kSetAutoConfig = 0xC2;  // store RAM sequence into a flash slot
inline constexpr unsigned char kExctAutoConfig = 0xC3; // run a flash slot
inline constexpr unsigned char kStartSeq = 0xC4;       // start the sequence
inline constexpr unsigned char kTcpTrig = 0xC5;        // TCP trigger
inline constexpr unsigned char kForceMonCon = 0xC6;    // force monitor connection

} // namespace op
