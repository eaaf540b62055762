#include "app/core/device_link.h"

#include "app/core/controller_settings.h"
#include "app/core/link_messages.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/posix/tcpsupport.h"

#include <iterator>
#include <string>

namespace {

// Timeout argument of every command write: 0 leaves the bound to the TCP layer.
constexpr unsigned int kWriteTimeoutArgument = 0;

void printConnectionError(int code) {
    StdioPrintf(msg::link::kConnectionErrorFormat, code);
    StdioPrintf("%s", tcp_errorlookup(code));
}

// One command, one write. A negative length (no encoder makes one) would reach
// the write as a size of some 4 GB and read far past the buffer; that command
// fails instead, like any other failed write.
int writeCommand(unsigned int handle, const CmdBuffer &buffer, int length) {
    if (length < 0)
        return kTCP_InvalidParameter;
    return ClientTCPWrite(handle, buffer.get(), static_cast<unsigned int>(length),
                          kWriteTimeoutArgument);
}

} // namespace

unsigned int tcpConnect(int laser, int *result) {
    // The table has four records; any other index would read outside it.
    if (laser < 0 || laser >= LASER_COUNT) {
        printConnectionError(kTCP_InvalidParameter);
        if (result != nullptr)
            *result = kTCP_InvalidParameter;
        return 0;
    }
    return tcpConnect(LaserProperties[laser], result);
}

unsigned int tcpConnect(const LaserProperty &record, int *result) {
    unsigned int handle = 0;
    const std::string host = laserText(record.host);
    // A negative port becomes a number above 65535, which the connect refuses.
    const int connected =
        ConnectToTCPServer(&handle, static_cast<unsigned int>(record.port), host.c_str(),
                           TCP_Comm_Callback, nullptr, TCP_CONNECT_TIMEOUT_MS);
    if (connected < 0)
        printConnectionError(connected);
    else
        tcpSetConversationEnding(handle, deliveryEndingFor(host, record.port));
    if (result != nullptr)
        *result = connected < 0 ? connected : 0;
    return handle;
}

int tcpSendCmdList(unsigned int handle, const CmdBuffer buffers[], const int lengths[], int count) {
    int firstFailure = 0;
    for (int i = 1; i < count; ++i) {
        const int result = writeCommand(handle, buffers[i], lengths[i]);
        if (result < 0 && firstFailure == 0)
            firstFailure = result;
    }
    if (firstFailure == 0)
        return 0;
    StdioPrintf("%s", msg::link::kSendError);
    return firstFailure;
}

int tcpDisconnect(unsigned int handle) {
    const int result = DisconnectFromTCPServer(handle);
    if (result >= 0)
        return 0;
    StdioPrintf("%s", msg::link::kCloseError);
    StdioPrintf("%s", tcp_errorlookup(result));
    return result;
}

const char *tcp_errorlookup(int code) {
    constexpr int lowestKnown = 1 - static_cast<int>(std::size(msg::link::kErrorTexts));
    if (code > 0 || code < lowestKnown)
        return msg::link::kUnknownError;
    return msg::link::kErrorTexts[-code];
}

int TCP_Comm_Callback(unsigned int handle, int event, int /*errorCode*/, void * /*callbackData*/) {
    if (event == TCP_DISCONNECT)
        tcpDisconnect(handle);
    return 0;
}
