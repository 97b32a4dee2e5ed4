#pragma once
// The process-wide source of cryptographic random bytes: one descriptor of "/dev/urandom", opened on
// first use and kept. Every failure is reported; a fill never claims bytes it did not read.

#include <cstddef>
#include <cstdint>

namespace tavrec::os
{
class Cryptography
{
public:
    // Opens the source when it is not open; false when it cannot be opened (a later call tries again).
    static bool OpenRandom();
    // The open source's handle, or 0 when it is not open.
    static intptr_t GetRandomHandle();
    // Reads count bytes from the source; false when handle is not the open source's or a read fails
    // or ends early.
    static bool FillRandom(intptr_t handle, size_t count, uint8_t* buffer);
    // Nothing is closed: the source stays open for the process.
    static intptr_t ReleaseRandom(intptr_t handle);

    // Replaces the source by the file at path (for tests: a missing file fails to open, an empty
    // one fails to fill); null goes back to "/dev/urandom".
    static void UseRandomSource(const char* path);
};
}
