// Whether the server could listen on HOST:PORT, asked before Tango starts,
// so that a taken port ends the start with one clear line.
#pragma once

#include <optional>
#include <string>

// None when a listening socket could be bound there now; else why.
std::optional<std::string> portUnusable(const std::string &host, int port);
