// Delivers a command list to one laser's controller over TCP: connect, one
// write per command, close. Failures are printed to the standard I/O window.
#pragma once

#include "app/tables.h"
#include "devicelib/commands.h"

// Limit of a connection attempt, in milliseconds.
constexpr unsigned int TCP_CONNECT_TIMEOUT_MS = 1000;

// Opens a conversation to the controller of laser 0..3 of LaserProperties;
// returns the handle (failures are printed and show in the results of the
// next two calls). `result`, when given, receives the connect's result: 0 or
// the error code.
unsigned int tcpConnect(int laser, int *result = nullptr);
// The same for the controller of a laser record the caller holds: programs
// that serve several lasers at once read no shared table.
unsigned int tcpConnect(const LaserProperty &laser, int *result = nullptr);
// Writes entries 1..count-1; 0 when every write succeeded, negative otherwise.
int tcpSendCmdList(unsigned int handle, const CmdBuffer buffers[], const int lengths[], int count);
// 0 when closed, otherwise the negative error code.
int tcpDisconnect(unsigned int handle);
// Operator text of a TCP error code, ending in a line break.
const char *tcp_errorlookup(int code);
// Conversation event callback: closes our side when the controller hangs up.
int TCP_Comm_Callback(unsigned int handle, int event, int errorCode, void *callbackData);
