/*
 * Translates both ways between the class library's socket numbers and address bytes and what the
 * socket layer takes. Parse turns bytes into an end point and Format does the reverse, while three
 * lookups map family, type and protocol numbers. The code keeps no state, so calls may come in any
 * order.
 */
#include "libtavrec/icalls/SocketAddressData.h"

#include <cstring>

namespace tavrec::icalls::SocketAddressData
{
namespace
{
// AddressFamily numbers by socket-layer index.
constexpr int32_t kFamilies[] = {0, 1, 2, 6, 11, 12, 16, 23, 26};
constexpr size_t kLocalPathRoom = 255; // the path must fit with its terminating 0
}

int32_t FamilyIndex(int32_t addressFamily)
{
    // The position in the table is the result, so the order of its entries matters: 23 gives 7.
    for (size_t index = 0; index < sizeof(kFamilies) / sizeof(kFamilies[0]); ++index)
        if (kFamilies[index] == addressFamily)
            return int32_t(index);
    return -1;
}

int32_t TypeIndex(int32_t socketType)
{
    return socketType >= 1 && socketType <= 5 ? socketType - 1 : -1;
}

int32_t Protocol(int32_t protocolType)
{
    switch (protocolType)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 12:
    case 17:
    case 22:
    case 41:
        return protocolType;
    default:
        return -1;
    }
}

Outcome Parse(const uint8_t* data, size_t length, os::SocketEndPoint& endPoint)
{
    // Reset first, so a failed parse leaves a default end point rather than the caller's old
    // values.
    endPoint = os::SocketEndPoint{};
    if (data == nullptr || length < 2)
        return Outcome::Malformed;
    const int32_t family = FamilyIndex(data[0] | data[1] << 8);
    if (family == os::kEndPointLocal)
    {
        // The subtraction cannot wrap, since length is at least 2 here; a length of 257 leaves 255
        // path bytes and is refused.
        if (length - 2 >= kLocalPathRoom)
            return Outcome::Malformed;
        // The platform reads the path up to its first 0.
        const char* path = reinterpret_cast<const char*>(data + 2);
        endPoint.family = os::kEndPointLocal;
        endPoint.path.assign(path, strnlen(path, length - 2));
        return Outcome::Parsed;
    }
    if (family == os::kEndPointIPv4)
    {
        if (length < 8)
            return Outcome::Malformed;
        endPoint.family = os::kEndPointIPv4;
        endPoint.port = data[2] << 8 | data[3];
        endPoint.address = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
        return Outcome::Parsed;
    }
    return Outcome::FamilyNotSupported;
}

std::vector<uint8_t> Format(const os::SocketEndPoint& endPoint)
{
    if (endPoint.family == os::kEndPointIPv4)
    {
        const uint32_t address = endPoint.address;
        // The layer's index doubles as the family number, which holds because 1 and 2 sit at their
        // own index in kFamilies.
        return {uint8_t(os::kEndPointIPv4), 0, uint8_t(endPoint.port >> 8), uint8_t(endPoint.port), uint8_t(address >> 24),
                uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    }
    if (endPoint.family == os::kEndPointLocal)
    {
        // The family and the path with its terminating 0: path length + 3 bytes.
        std::vector<uint8_t> bytes{uint8_t(os::kEndPointLocal), 0};
        bytes.insert(bytes.end(), endPoint.path.begin(), endPoint.path.end());
        bytes.push_back(0);
        return bytes;
    }
    return {};
}
}
