/*
 * Answers host name and address queries through a table of four functions, by default the
 * platform's, which SetBackend can replace. Addresses travel as host-order integers inside and
 * become dotted text when a HostEntry is filled. GetHostByName treats this device specially: it
 * looks up a given name for its canonical form, but prefers the interface addresses over the
 * looked-up ones. The aliases of an entry stay empty.
 */
#include "libtavrec/os/Dns.h"

#include "libtavrec/os/Environment.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace tavrec::os
{
namespace
{
// An empty machine name counts as unreadable.
bool PlatformHostName(std::string& name)
{
    name = Environment::GetMachineName();
    return !name.empty();
}

bool PlatformLookUpName(const std::string& name, std::string& canonical, std::vector<uint32_t>& addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one answer per address, not one per socket type
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return false;
    // getaddrinfo puts the canonical name in the first entry, so the later ones are not asked.
    canonical = found->ai_canonname != nullptr ? found->ai_canonname : name;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        // Repeated addresses are dropped while the resolver's order is kept.
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    freeaddrinfo(found);
    // A name that resolves without yielding an IPv4 address counts as not found.
    return !addresses.empty();
}

bool PlatformLookUpAddress(uint32_t address, std::string& name)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail. Otherwise the digits would come back as if
    // they were a registered name.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof(in), host, sizeof(host), nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}

std::vector<InterfaceAddress> PlatformInterfaces()
{
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, so null is tested before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        result.push_back(InterfaceAddress{address, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return result;
}

const DnsBackend s_Platform{&PlatformHostName, &PlatformLookUpName, &PlatformLookUpAddress, &PlatformInterfaces};
// Atomic because queries may run on several threads while the backend is swapped. The pointer is
// not owned, so an installed backend must outlive its use.
std::atomic<const DnsBackend*> s_Backend{&s_Platform};

const DnsBackend& Backend()
{
    return *s_Backend.load();
}

std::vector<std::string> Texts(const std::vector<uint32_t>& addresses)
{
    std::vector<std::string> texts;
    for (uint32_t address : addresses)
        texts.push_back(Dns::FormatAddress(address));
    return texts;
}

// The addresses of the interfaces that are up; loop-back ones only when nothing else is up.
std::vector<uint32_t> InterfaceAddresses()
{
    const std::vector<InterfaceAddress> interfaces = Backend().interfaces();
    const bool outsideReachable =
        std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceAddress& entry) { return !entry.loopback; });
    std::vector<uint32_t> addresses;
    for (const InterfaceAddress& entry : interfaces)
        if (!outsideReachable || (entry.address >> 24) != 127)
            addresses.push_back(entry.address);
    return addresses;
}
}

std::string Dns::FormatAddress(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

int32_t Dns::GetHostName(std::string& name)
{
    return Backend().hostName(name) ? 0 : 1;
}

int32_t Dns::GetHostByAddr(const std::string& addressText, HostEntry& entry)
{
    in_addr parsed{};
    // c_str ends at the first zero byte, so text with one inside could pass on its front part; it
    // is refused first. On failure entry is left untouched.
    if (addressText.find('\0') != std::string::npos || inet_pton(AF_INET, addressText.c_str(), &parsed) != 1)
        return 1;
    const uint32_t address = ntohl(parsed.s_addr);
    entry = HostEntry{};
    if (!Backend().lookUpAddress(address, entry.name))
        entry.name = addressText;
    entry.addresses.push_back(FormatAddress(address));
    return 0;
}

int32_t Dns::GetHostByName(const std::string& name, HostEntry& entry)
{
    entry = HostEntry{};
    if (name.find('\0') != std::string::npos)
        return 1;
    std::string hostName;
    // The empty name is local without asking for the host name. The comparison is exact, including
    // case.
    const bool local = name.empty() || (Backend().hostName(hostName) && name == hostName);
    std::vector<uint32_t> found;
    if (!name.empty())
    {
        // A local name is looked up too, because this fills in the canonical name; if the lookup
        // fails, the query fails.
        if (!Backend().lookUpName(name, entry.name, found))
            return 1;
        if (!local)
        {
            entry.addresses = Texts(found);
            return 0;
        }
    }
    else if (!Backend().hostName(entry.name))
        entry.name.clear(); // the empty name names this device even when its name cannot be read
    std::vector<uint32_t> addresses = InterfaceAddresses();
    if (addresses.empty())
        addresses = name.empty() ? std::vector<uint32_t>{0x7F000001u} : found;
    entry.addresses = Texts(addresses);
    return 0;
}

void Dns::SetBackend(const DnsBackend* backend)
{
    // Queries load the pointer afresh at each backend call, so a swap can take effect in the
    // middle of a running query.
    s_Backend.store(backend != nullptr ? backend : &s_Platform);
}
}
