// Encoders of the controller's byte-coded commands.
//
// Every encoder allocates the command's full-size buffer first, then tests its
// arguments. Accepted: the command's bytes are written and *length receives
// the full size. Rejected: one message is recorded in LibErrors, *length
// receives 0, and the buffer (contents undefined) is still returned. The
// caller owns the buffer in both cases.
#pragma once

#include "devicelib/liberrors.h"

#include <memory>

// An encoded command; owned by whoever holds it.
using CmdBuffer = std::unique_ptr<unsigned char[]>;

// DDS system clock in MHz of the laser being programmed; read by the frequency
// encoders at every call. 0 until the first sequence build sets it. One per
// thread, like LibErrors: it belongs to the action being built on it.
extern thread_local double ddsClock;

// Fixed-code commands.
CmdBuffer cmd_powerDDS(int state, int *length);
CmdBuffer cmd_ddsReset(int *length);
CmdBuffer cmd_FUD(int *length);
CmdBuffer cmd_setProfile(int profile, int *length);
CmdBuffer cmd_waitForTrigger(int *length);
CmdBuffer cmd_setSwitchStates(int first, int second, int *length);
CmdBuffer cmd_clearEvents(int *length);
CmdBuffer cmd_setAutoConfig(int slot, int *length);
CmdBuffer cmd_exctAutoConfig(int slot, int *length);
CmdBuffer cmd_startSeq(int flag, int *length);
CmdBuffer cmd_tcpTrig(int flag, int *length);
CmdBuffer cmd_forceMonCon(int *length);

// Frequency and sweep commands (frequencies and widths in MHz at the DDS, times in ms).
CmdBuffer cmd_setFreq(int profile, double frequency, int *length);
CmdBuffer cmd_beginDDSRamp(double width, double time, int *length);
CmdBuffer cmd_ScanDDS(double width, double time, int *length);
CmdBuffer cmd_StopDDSRamp(int *length);
CmdBuffer cmd_StopDDSScan(int *length); // no encoding exists: null, length 0

// Phase-detector and charge-pump commands.
CmdBuffer cmd_setPFD_Div(int divider, int *length);
CmdBuffer cmd_powerPFD(int first, int second, int third, int *length);
CmdBuffer cmd_setCPRef(int reference, int *length);
CmdBuffer cmd_setCPCurent(int setting1, int setting2, int setting3, int *length);

// DAC commands (volts).
CmdBuffer cmd_setDac(double voltage, int *length);
CmdBuffer cmd_dacScan(double spanDivisor, double lowVoltage, double highVoltage, int *length);

// base raised to exponent by repeated multiplication; exponent <= 0 gives 1.
int int_pow(int base, int exponent);
// Sets the first count bytes of buffer to 0; count <= 0 writes nothing.
void zero(unsigned char *buffer, int count);
