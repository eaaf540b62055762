// Host names are resolved on a thread of their own because the system
// resolver has no time limit that we control. The caller waits for the answer
// only until its deadline; a resolver thread that is still busy then is left
// to finish on its own (it owns its share of the result), so a slow name
// server never holds the calling thread beyond the connect limit.
#include "platform/posix/host_lookup.h"

#include "platform/posix/tcpsupport.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <system_error>
#include <thread>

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

bool sameAddress(const sockaddr_storage &a, const sockaddr_storage &b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET)
        return std::memcmp(&reinterpret_cast<const sockaddr_in &>(a).sin_addr,
                           &reinterpret_cast<const sockaddr_in &>(b).sin_addr,
                           sizeof(in_addr)) == 0;
    const auto &a6 = reinterpret_cast<const sockaddr_in6 &>(a);
    const auto &b6 = reinterpret_cast<const sockaddr_in6 &>(b);
    return a6.sin6_scope_id == b6.sin6_scope_id &&
           std::memcmp(&a6.sin6_addr, &b6.sin6_addr, sizeof(in6_addr)) == 0;
}

// Each address once: a name listed twice must not cost a second handshake.
void addDistinct(std::vector<sockaddr_storage> &addresses, const sockaddr_storage &address) {
    for (const sockaddr_storage &known : addresses)
        if (sameAddress(known, address))
            return;
    addresses.push_back(address);
}

std::vector<sockaddr_storage> copyAddresses(const addrinfo *list) {
    std::vector<sockaddr_storage> addresses;
    for (const addrinfo *entry = list; entry && addresses.size() < kMaxAddresses;
         entry = entry->ai_next) {
        if (!entry->ai_addr || entry->ai_addrlen > sizeof(sockaddr_storage) ||
            (entry->ai_family != AF_INET && entry->ai_family != AF_INET6))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        addDistinct(addresses, address);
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

bool literalAddress(const char *host, sockaddr_storage &address) {
    address = sockaddr_storage{};
    auto &v4 = reinterpret_cast<sockaddr_in &>(address);
    if (::inet_pton(AF_INET, host, &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        return true;
    }
    address = sockaddr_storage{};
    auto &v6 = reinterpret_cast<sockaddr_in6 &>(address);
    if (::inet_pton(AF_INET6, host, &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        return true;
    }
    return false;
}

} // namespace

HostLookup lookUpHost(const char *host, std::chrono::steady_clock::time_point deadline) {
    HostLookup result;
    sockaddr_storage literal{};
    if (literalAddress(host, literal)) {
        result.addresses.push_back(literal);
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
    if (!pending->finishedSignal.wait_until(lock, deadline,
                                            [&pending] { return pending->finished; })) {
        result.error = kTCP_TimeOutErr;
        return result;
    }
    result.error = resolverError(pending->status);
    result.addresses = pending->addresses;
    if (result.error == 0 && result.addresses.empty())
        result.error = kTCP_HostAddressNotFound;
    return result;
}
