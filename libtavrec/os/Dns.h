#pragma once
// Name resolution for the class library (IPv4 only) over getaddrinfo and getnameinfo, which keep
// no static buffers, so pool threads resolving at once do not overwrite each other's results.
// Addresses are dotted text ("%u.%u.%u.%u"). Each query returns 0 on success and 1 on failure.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrec::os
{
struct HostEntry
{
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::string> addresses;
};

// One IPv4 address of a network interface that is up.
struct InterfaceAddress
{
    uint32_t address; // host byte order
    bool loopback;
};

// What the queries ask of the platform; tests install scripted answers.
struct DnsBackend
{
    // The host name; false when it cannot be read.
    bool (*hostName)(std::string& name) = nullptr;
    // The canonical name and IPv4 addresses (host order, in order) of a name; false when none.
    bool (*lookUpName)(const std::string& name, std::string& canonical, std::vector<uint32_t>& addresses) = nullptr;
    // The name registered for an IPv4 address (host order); false when none.
    bool (*lookUpAddress)(uint32_t address, std::string& name) = nullptr;
    // The IPv4 addresses of the interfaces that are up, in interface order.
    std::vector<InterfaceAddress> (*interfaces)() = nullptr;
};

class Dns
{
public:
    static int32_t GetHostName(std::string& name);
    // Text that is not an IPv4 address fails; an address without a registered name succeeds with
    // the text as the name and as the one address.
    static int32_t GetHostByAddr(const std::string& addressText, HostEntry& entry);
    // The empty name and the local host name answer with the addresses of the interfaces that are
    // up (without loop-back ones when another is up).
    static int32_t GetHostByName(const std::string& name, HostEntry& entry);

    static std::string FormatAddress(uint32_t address);
    // Null restores the platform's.
    static void SetBackend(const DnsBackend* backend);
};
}
