#pragma once
// The class library's socket numbers and System.Net.SocketAddress bytes, and their socket-layer
// forms. The bytes come from managed code: every length is checked before it is read.
//
//   bytes 0-1  address family, little-endian
//   IPv4 (2):  bytes 2-3 port, 4-7 address, both big-endian (at least 8 bytes)
//   local (1): bytes 2.. the path (fewer than 255 bytes)

#include "libtavrec/os/Socket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrec::icalls::SocketAddressData
{
enum class Outcome
{
    Parsed,
    Malformed,          // too short for its family, or a path too long: System.SystemException
    FamilyNotSupported, // neither IPv4 nor local: 10047
};

Outcome Parse(const uint8_t* data, size_t length, os::SocketEndPoint& endPoint);
// The bytes of an end point; empty for a family other than IPv4 and local.
std::vector<uint8_t> Format(const os::SocketEndPoint& endPoint);

// The socket layer's family and type indexes and the protocol of the class library's numbers; -1
// for a number without one.
int32_t FamilyIndex(int32_t addressFamily);
int32_t TypeIndex(int32_t socketType);
int32_t Protocol(int32_t protocolType);
}
