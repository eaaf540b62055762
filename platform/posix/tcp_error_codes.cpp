/*
 * Turns the errno of a failed socket call into the layer's negative code, since one errno can mean
 * different things to a connect, a write and a close. The lookup scans a table with one column per
 * step and falls back to a general code for that step. It also leaves the errno in a per-thread
 * variable, which the connect, write and close calls clear before they start, so that a stale
 * value is not taken for the cause of a later failure.
 */
#include "platform/posix/tcp_error_codes.h"

#include "platform/posix/tcpsupport.h"

#include <cerrno>

namespace {

struct ErrnoCodes {
    int error;
    int onConnect;
    int onWrite;
    int onClose;
};

// ENETUNREACH, for example, gives -2 on a connect, -8 on a write and -13 on a close.
constexpr ErrnoCodes kErrnoCodes[] = {
    {ECONNREFUSED, kTCP_UnableToEstablishConnection, kTCP_ConnectionClosed, kTCP_ConnectionClosed},
    {ENETUNREACH, kTCP_UnableToEstablishConnection, kTCP_WriteFailed, kTCP_GeneralIOErr},
    {EHOSTUNREACH, kTCP_UnableToEstablishConnection, kTCP_WriteFailed, kTCP_GeneralIOErr},
    {ENETDOWN, kTCP_UnableToEstablishConnection, kTCP_WriteFailed, kTCP_GeneralIOErr},
    {EHOSTDOWN, kTCP_UnableToEstablishConnection, kTCP_WriteFailed, kTCP_GeneralIOErr},
    {ETIMEDOUT, kTCP_TimeOutErr, kTCP_TimeOutErr, kTCP_TimeOutErr},
    {ECONNRESET, kTCP_ConnectionClosed, kTCP_ConnectionClosed, kTCP_ConnectionClosed},
    {EPIPE, kTCP_ConnectionClosed, kTCP_ConnectionClosed, kTCP_ConnectionClosed},
    {ECONNABORTED, kTCP_ConnectionClosed, kTCP_ConnectionClosed, kTCP_ConnectionClosed},
    {EMFILE, kTCP_TooManyConnections, kTCP_OutOfMemory, kTCP_GeneralIOErr},
    {ENFILE, kTCP_TooManyConnections, kTCP_OutOfMemory, kTCP_GeneralIOErr},
    {ENOBUFS, kTCP_TooManyConnections, kTCP_OutOfMemory, kTCP_GeneralIOErr},
    {ENOMEM, kTCP_TooManyConnections, kTCP_OutOfMemory, kTCP_GeneralIOErr},
};

thread_local int mappedErrno = 0;

} // namespace

int lastMappedErrno() {
    return mappedErrno;
}

void forgetMappedErrno() {
    mappedErrno = 0;
}

int tcpErrorFor(TcpStep step, int error) {
    // Stored before the search, so an errno without a row is still kept: EACCES on a connect
    // returns -4, and lastMappedErrno() then gives EACCES.
    mappedErrno = error;
    for (const ErrnoCodes &entry : kErrnoCodes) {
        if (entry.error != error)
            continue;
        switch (step) {
        case TcpStep::Connect:
            return entry.onConnect;
        case TcpStep::Write:
            return entry.onWrite;
        case TcpStep::Close:
            return entry.onClose;
        }
    }
    switch (step) {
    case TcpStep::Connect:
        return kTCP_FailedToConnect;
    case TcpStep::Write:
        return kTCP_WriteFailed;
    case TcpStep::Close:
        return kTCP_GeneralIOErr;
    }
    return kTCP_GeneralIOErr;
}
