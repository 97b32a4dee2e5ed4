#pragma once
// The kit's system address (an IPv4 address, a port and the kit's index of the remote system) and
// its 64-bit GUID, with their text forms.

#include <cstdint>
#include <string>

struct NetKitSystemAddress
{
    static constexpr uint16_t kUnassignedIndex = 0xFFFF;

    // The IPv4 address in network byte order; every bit set (with the port) for the unassigned one.
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    // The kit's slot of the remote system, for its own look-ups; no part of equality.
    uint16_t systemIndex = kUnassignedIndex;

    static NetKitSystemAddress Unassigned() { return {}; }
    // An address from its dotted text (or "localhost"), or a DNS name resolved to its first IPv4
    // address; false (the address untouched) when the text names none.
    static bool FromHost(const char* host, uint16_t port, NetKitSystemAddress& address);
    // "a.b.c.d" or "a.b.c.d:port"; "UNASSIGNED_SYSTEM_ADDRESS" for the unassigned address.
    std::string ToString(bool withPort = true) const;
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }

    bool operator==(const NetKitSystemAddress& other) const { return binaryAddress == other.binaryAddress && port == other.port; }
    bool operator!=(const NetKitSystemAddress& other) const { return !(*this == other); }
};

// Resolves a DNS name to its first IPv4 address (network byte order). The system's resolver
// unless one is put in place (null restores it): tests resolve without a network.
using NetKitHostResolver = bool (*)(const char* name, uint32_t& binaryAddress);
void NetKitSetHostResolver(NetKitHostResolver resolver);

// Host text with an optional ":port" (which overrides defaultPort): dotted numbers, "localhost" or
// a DNS name.
bool NetKitParseHostText(const char* text, uint16_t defaultPort, NetKitSystemAddress& address);

struct NetKitGUID
{
    static constexpr uint64_t kUnassigned = ~uint64_t(0);
    uint64_t g = kUnassigned;

    // The decimal number; "UNASSIGNED_RAKNET_GUID" for the unassigned GUID.
    std::string ToString() const;
    bool operator==(const NetKitGUID& other) const { return g == other.g; }
    bool operator!=(const NetKitGUID& other) const { return g != other.g; }
};
