#include "app/core/link_cause.h"

#include "app/core/device_link.h"
#include "app/core/link_messages.h"
#include "platform/posix/system_error_text.h"

#include <cctype>

namespace {

// The system's text begins with a capital ("Connection timed out"); in the
// middle of our line it reads as the rest of it does.
std::string lowerFirst(std::string text) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Strips the ending because the phrase is placed inside a longer line.
std::string withoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Empty when no connection was made or the count is negative, which stands for unknown. With 12
// acknowledged of 30 it gives " after 12 of 30 bytes", leading space included, so callers append
// it directly.
std::string progressOf(const TcpFailure &failure, int listBytes) {
    if (!failure.connected || failure.acknowledged < 0)
        return {};
    return msg::link::bytesProgress(failure.acknowledged, listBytes);
}

std::string otherCause(const TcpFailure &failure) {
    // The errno is the more exact source, so the link's code is used only when there is none.
    if (failure.osError != 0)
        return msg::link::causeOther(lowerFirst(systemErrorText(failure.osError)));
    return msg::link::causeOther(lowerFirst(withoutLineBreak(tcp_errorlookup(failure.code))));
}

} // namespace

std::string linkCauseText(const TcpFailure &failure, int listBytes) {
    const std::string progress = progressOf(failure, listBytes);
    switch (failure.kind) {
    case TcpFailureKind::None:
        return {};
    case TcpFailureKind::BadTarget:
        return msg::link::kCauseBadTarget;
    case TcpFailureKind::HostNotFound:
        return msg::link::kCauseHostNotFound;
    case TcpFailureKind::Refused:
        return msg::link::kCauseRefused;
    case TcpFailureKind::TimedOut:
        return failure.connected ? msg::link::causeTimedOutWriting(failure.limitMs, progress)
                                 : msg::link::causeTimedOut(failure.limitMs);
    case TcpFailureKind::NotClosed:
        return msg::link::causeNotClosed(failure.limitMs);
    case TcpFailureKind::Reset:
        return msg::link::causeReset(progress);
    case TcpFailureKind::Closed:
        return msg::link::causeClosed(progress);
    case TcpFailureKind::Unreachable:
        return failure.hostUnreachable ? msg::link::kCauseHostUnreachable
                                       : msg::link::kCauseNetworkUnreachable;
    case TcpFailureKind::NoResources:
        return msg::link::kCauseNoResources;
    case TcpFailureKind::Other:
        break;
    }
    return otherCause(failure);
}
