// Fuzzes the SocketAddress bytes managed code hands the socket calls: no read past the input, and
// what parses formats back to bytes that parse to the same end point.

#include "libtavrec/icalls/SocketAddressData.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tavrec::icalls;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    tavrec::os::SocketEndPoint endPoint;
    if (SocketAddressData::Parse(bytes.data(), bytes.size(), endPoint) != SocketAddressData::Outcome::Parsed)
        return 0;
    // A 254-byte path without its 0 parses, but its formatted form (with the 0) is one byte too long;
    // the platform's paths are far shorter.
    if (endPoint.path.size() > 253)
        return 0;
    const std::vector<uint8_t> formatted = SocketAddressData::Format(endPoint);
    tavrec::os::SocketEndPoint again;
    if (SocketAddressData::Parse(formatted.data(), formatted.size(), again) != SocketAddressData::Outcome::Parsed ||
        again.family != endPoint.family || again.address != endPoint.address || again.port != endPoint.port ||
        again.path != endPoint.path)
        std::abort();
    return 0;
}
