// A failed socket call's errno in the TCP layer's codes, by the step that
// saw it (the table of causes is at the top of tcpsupport.cpp).
#pragma once

enum class TcpStep { Connect, Write, Close };

int tcpErrorFor(TcpStep step, int error);

// The errno behind the last code tcpErrorFor gave on this thread; 0 after
// forgetMappedErrno(). The link keeps it to say why a step failed.
int lastMappedErrno();
void forgetMappedErrno();
