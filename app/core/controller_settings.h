// The operator's settings of each controller, shared by every program of the
// tool: $XDG_CONFIG_HOME/orvendel/controllers.json (~/.config/orvendel/ when
// XDG_CONFIG_HOME is unset), keyed by host:port:
//   {"10.0.0.7:5000": {"ending": "close"}}
// "ending" says how the controller ends a conversation, which decides what
// the link counts as delivered (TcpEnding): "acknowledged" (the default),
// "close" or "reset". Fields the tool does not know are kept when it saves.
#pragma once

#include "platform/posix/tcpsupport.h"

#include <optional>
#include <string>
#include <string_view>

// The settings file's path; empty when there is no home folder.
std::string controllerSettingsPath();

// "host:port", the key of a controller: the host as the laser record holds
// it, in UTF-8.
std::string controllerKey(std::string_view host, int port);

// "acknowledged", "close" or "reset".
const char *endingName(TcpEnding ending);
std::optional<TcpEnding> endingNamed(std::string_view name);

// The ending set for the controller at host:port (host in the laser record's
// Windows-1252), Acknowledged when none is. A file that cannot be read as
// settings is named, with its line, on the printed lines once for each
// version of it, and ignored (an entry at fault alone is ignored); it never
// stops an action. Threads may call it at once.
TcpEnding deliveryEndingFor(std::string_view host, int port);

// Sets the ending of the controller at host:port (host as above), keeping
// every other entry and field of the file. Empty when saved, else one line
// for the operator; a file that cannot be read as settings is not replaced.
std::string saveDeliveryEnding(std::string_view host, int port, TcpEnding ending);
