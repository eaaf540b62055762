// Usage, help and refusal texts of the controller-action verbs.
#pragma once

namespace action_text {

// Square brackets mark what may be left out. The pieces join into one line, so each but the last
// ends in a space.
inline constexpr char LOAD_USAGE[] =
    "orvendelctl load --laser-file FILE --laser N --mode const|dds-scan|dac-scan --freq MHZ "
    "[--end-freq MHZ] [--scan-time MS] [--dry-run] [--verbose]";
inline constexpr char RESET_USAGE[] = "orvendelctl reset --laser-file FILE --laser N";
inline constexpr char FLASH_RUN_USAGE[] =
    "orvendelctl flash-run --laser-file FILE --laser N --slot S";
inline constexpr char FLASH_SAVE_USAGE[] =
    "orvendelctl flash-save --laser-file FILE --laser N --slot S";

// Option defaults and exit statuses are plain text here: nothing ties them to the code that parses
// or returns them, so a change there has to be repeated by hand.
inline constexpr char LOAD_HELP[] =
    "RAM load: builds the sequence of one laser exactly as the panel's RAM-load button\n"
    "does, checks it, and writes it to that laser's controller over one connection.\n"
    "\n"
    "  --laser-file FILE  laser properties file (352 bytes: four lasers)\n"
    "  --laser N          laser 0..3 of the file\n"
    "  --mode MODE        const, dds-scan or dac-scan (dac-scan is not available yet)\n"
    "  --freq MHZ         lock frequency; the start of a scan; negative locks below\n"
    "  --end-freq MHZ     end frequency of a scan (default 0)\n"
    "  --scan-time MS     duration of a scan in milliseconds (default 0)\n"
    "  --dry-run          connect to nothing; print the commands that would be written\n"
    "  --verbose          print the commands written\n"
    "  -h, --help         show this help\n"
    "\n"
    "Numbers use the C locale ('.' as the decimal point); '--freq -3000' and\n"
    "'--freq=-3000' both work. Printed commands: one line each, upper-case hex pairs\n"
    "separated by single spaces, in the order written (standard output).\n"
    "\n"
    "Exit status: 0 written (or built, with --dry-run); 1 the sequence was refused\n"
    "(its messages on standard error) or dac-scan was asked for; 2 bad usage or an\n"
    "unusable laser file; 3 the connection, a write or the close failed.\n";

// Opens with a line break to leave a blank line after the command's own description. The %1 has no
// line break after it, so its replacement must bring one, or be empty for a command without a
// slot.
inline constexpr char ONE_COMMAND_HELP_TAIL[] =
    "\n"
    "  --laser-file FILE  laser properties file (352 bytes: four lasers)\n"
    "  --laser N          laser 0..3 of the file\n"
    "%1"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 sent; 2 bad usage or an unusable laser file; 3 the connection,\n"
    "the write or the close failed (the reasons on standard error).\n";
// Carries its own line break, and its description starts after 21 characters, the same column as
// the options in ONE_COMMAND_HELP_TAIL.
inline constexpr char SLOT_OPTION_HELP[] = "  --slot S           flash slot 0..4\n";

inline constexpr char RESET_HELP[] = "Resets the DDS of one laser's controller. Takes no --slot.\n";
inline constexpr char FLASH_RUN_HELP[] =
    "Makes one laser's controller run the configuration stored in a flash slot.\n";
// The slot receives whatever the controller's RAM holds at that moment, so the wanted sequence has
// to be loaded before this command is sent.
inline constexpr char FLASH_SAVE_HELP[] =
    "Makes one laser's controller save the sequence held in its RAM (the last RAM\n"
    "load) into a flash slot. Only the command is sent: this tool keeps no slot table.\n";

} // namespace action_text
