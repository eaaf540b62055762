// The cause of a failed conversation in the operator's words, from what the
// operating system told the link: "connection refused", "timed out after
// 1000 ms", "reset by the controller after 12 of 30 bytes".
#pragma once

#include "platform/posix/tcpsupport.h"

#include <string>

// `listBytes`: the bytes the conversation was to carry.
std::string linkCauseText(const TcpFailure &failure, int listBytes);
