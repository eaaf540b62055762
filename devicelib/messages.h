// Every message the encoders record in LibErrors, in one place. The texts are
// the controller tool's own and are shown to the operator as they stand:
// spelling and trailing line breaks included.
#pragma once

namespace msg {

// Fixed-code commands.
inline constexpr char kPowerDDS[] = "INVALID powerDDS Command\n";
inline constexpr char kProfile[] = "Unnaceptable Profile\n";
inline constexpr char kSwitchStates[] = "Bad CMOS Switch Setting\n";
inline constexpr char kConfigNum[] = "Invalid Config Num\n";
inline constexpr char kStartSeq[] = "Invalid startSeq parameter\n";
inline constexpr char kTcpTrig[] =
    "Bad TCP Trigger"; // no line break, as the operator has always seen it

// Frequency and sweep commands.
inline constexpr char kFrequency[] = "Unnaceptable Frequency or Profile Setting\n";
inline constexpr char kRampRange[] = "Fatal Ramp Error\n";
inline constexpr char kRampRate[] = "Max DDS Ramp rate exceeded\n";
inline constexpr char kScanRange[] = "Bad Scan Setting"; // no line break
inline constexpr char kScanRate[] = "Max DDS Scan rate exceeded\n";

// Phase-detector and charge-pump commands.
inline constexpr char kPfdDivider[] = "Bad PFD Divider Setting\n";
inline constexpr char kPfdPower[] = "Bad PFD Setting\n";
inline constexpr char kCpRef[] = "Bad CP Ref Setting\n";
inline constexpr char kCpCurrent[] = "Bad CP Current Setting\n";

// DAC commands.
inline constexpr char kDacVoltage[] = "DAC Setting Error: Bad Voltage\n";
inline constexpr char kDacScanBounds[] = "Invalid DAC Scan Voltage Bounds, use 0-4.095V\n";
inline constexpr char kDacScanShort[] = "DAC Scan Interval too short\n";
inline constexpr char kDacScanLong[] = "DAC Scan Interval too long\n";

// Exhausted memory while an encoder allocates its buffer.
inline constexpr char kMemoryTitle[] = "Memory Error";
inline constexpr char kMemoryText[] = "Insufficient Memory, Exiting";

} // namespace msg
