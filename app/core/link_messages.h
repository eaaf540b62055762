// Texts that the device link prints to the standard input/output window.
// They are read by operators of the controllers, byte for byte.
#pragma once

namespace msg::link {

// printf format of a failed connection; %d is the TCP error code.
inline constexpr char kConnectionErrorFormat[] = "TCP Connection Error: %d\n";
inline constexpr char kSendError[] = "Error sending Data\n";
inline constexpr char kCloseError[] = "Error Closing Socket\n";

// Text of each TCP error code, at index -code (0 to -21).
inline constexpr const char *kErrorTexts[] = {
    "No Error\n",
    "Unable To Register Service\n",
    "Unable To Establish Connection\n",
    "Existing Server\n",
    "Failed To Connect\n",
    "Server Not Registered\n",
    "Too Many Connections\n",
    "Read Failed\n",
    "Write Failed\n",
    "Invalid Parameter\n",
    "Out Of Memory\n",
    "Time Out Err\n",
    "No Connection Established\n",
    "General IO Err\n",
    "Connection Closed\n",
    "Unable To Load WinsockDLL\n",
    "Incorrect WinsockDLL Version\n",
    "Network Subsystem Not Ready\n",
    "Connections Still Open\n",
    "Disconnect Pending\n",
    "Info Not Available\n",
    "Host Address Not Found\n",
};
// Any code outside 0 to -21.
inline constexpr char kUnknownError[] = "Unknown Error\n";

} // namespace msg::link
