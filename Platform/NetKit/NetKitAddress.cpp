/*
 * Turns host text into IPv4 addresses and addresses back into text. Text with a port is split
 * first, then the host is tried as localhost, as dotted numbers and last as a DNS name through a
 * replaceable resolver. The address stays in network byte order throughout, while the port is a
 * plain host-order number.
 */
#include "Platform/NetKit/NetKitAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace
{
bool NetKitSystemResolve(const char* name, uint32_t& binaryAddress)
{
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    binaryAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// Never null, since the setter puts the system resolver back for null; FromHost calls it without a
// check.
NetKitHostResolver s_NetKitHostResolver = &NetKitSystemResolve;
} // namespace

void NetKitSetHostResolver(NetKitHostResolver resolver)
{
    s_NetKitHostResolver = resolver != nullptr ? resolver : &NetKitSystemResolve;
}

bool NetKitSystemAddress::FromHost(const char* host, uint16_t port, NetKitSystemAddress& address)
{
    if (host == nullptr || *host == '\0')
        return false;
    in_addr parsed{};
    if (std::strcmp(host, "localhost") == 0)
    {
        parsed.s_addr = htonl(INADDR_LOOPBACK);
    }
    else if (inet_pton(AF_INET, host, &parsed) != 1)
    {
        uint32_t resolved = 0;
        if (!s_NetKitHostResolver(host, resolved))
            return false;
        parsed.s_addr = resolved;
    }
    address.binaryAddress = parsed.s_addr;
    address.port = port;
    address.systemIndex = kUnassignedIndex;
    return true;
}

bool NetKitParseHostText(const char* text, uint16_t defaultPort, NetKitSystemAddress& address)
{
    if (text == nullptr)
        return false;
    std::string host = text;
    uint16_t port = defaultPort;
    // Splits at the last colon: "host:7777" gives port 7777 and "host". "host:", "host:77x" and
    // "host:70000" are refused, and ":7777" leaves an empty host, which FromHost refuses.
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos)
    {
        const std::string portText = host.substr(colon + 1);
        char* end = nullptr;
        const unsigned long value = std::strtoul(portText.c_str(), &end, 10);
        if (portText.empty() || *end != '\0' || value > 0xFFFF)
            return false;
        port = uint16_t(value);
        host.resize(colon);
    }
    return NetKitSystemAddress::FromHost(host.c_str(), port, address);
}

std::string NetKitSystemAddress::ToString(bool withPort) const
{
    if (IsUnassigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    in_addr raw{};
    raw.s_addr = binaryAddress;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &raw, text, sizeof text);
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

std::string NetKitGUID::ToString() const
{
    if (g == kUnassigned)
        return "UNASSIGNED_RAKNET_GUID";
    return std::to_string(g);
}
