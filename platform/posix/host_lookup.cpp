// Host names are resolved on a thread of their own because the system
// resolver has no time limit of its own that we control, and Qt's synchronous
// connect resolves names without one. The caller waits for the answer only
// until its deadline; a resolver thread that is still busy then is left to
// finish on its own (it owns its share of the result), so a slow name server
// never holds the program's one thread beyond the connect limit.
#include "platform/posix/host_lookup.h"

#include "platform/posix/tcpsupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A name may list many addresses; all of them share one connect deadline.
constexpr std::size_t kMaxAddresses = 16;

// Shared by the waiting caller and the resolver thread, which may outlive it.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    int status = 0; // getaddrinfo's result
    std::vector<sockaddr_storage> addresses;
};

std::vector<sockaddr_storage> copyAddresses(const addrinfo *list) {
    std::vector<sockaddr_storage> addresses;
    for (const addrinfo *entry = list; entry && addresses.size() < kMaxAddresses;
         entry = entry->ai_next) {
        if (!entry->ai_addr || entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(address);
    }
    return addresses;
}

void resolve(const std::shared_ptr<PendingLookup> &pending, const std::string &host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
    std::vector<sockaddr_storage> addresses;
    if (status == 0)
        addresses = copyAddresses(found);

    const std::lock_guard lock(pending->mutex);
    pending->status = status;
    pending->addresses = std::move(addresses);
    pending->finished = true;
    pending->finishedSignal.notify_all();
}

// Resolver outcomes in the TCP layer's codes (the full table of causes is in
// tcpsupport.cpp).
int resolverError(int status) {
    switch (status) {
    case 0:
        return 0;
    case EAI_MEMORY:
        return kTCP_OutOfMemory;
    default: // no such name, no address for it, or no name server reachable
        return kTCP_HostAddressNotFound;
    }
}

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

HostLookup lookUpHost(const char *host, QDeadlineTimer deadline) {
    HostLookup result;
    QHostAddress literal;
    if (literal.setAddress(QString::fromLatin1(host))) {
        result.addresses.append(literal);
        return result;
    }

    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread(resolve, pending, std::string(host)).detach();
    } catch (const std::system_error &) {
        result.error = kTCP_OutOfMemory;
        return result;
    }

    std::unique_lock lock(pending->mutex);
    if (!pending->finishedSignal.wait_for(lock, remaining(deadline),
                                          [&pending] { return pending->finished; })) {
        result.error = kTCP_TimeOutErr;
        return result;
    }
    result.error = resolverError(pending->status);
    for (const sockaddr_storage &address : pending->addresses)
        result.addresses.append(QHostAddress(reinterpret_cast<const sockaddr *>(&address)));
    if (result.error == 0 && result.addresses.isEmpty())
        result.error = kTCP_HostAddressNotFound;
    return result;
}
