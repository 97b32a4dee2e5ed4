#pragma once
// System.Security.Cryptography.RNGCryptoServiceProvider's native side over the operating-system
// layer's random source. A source that cannot be opened or read raises CryptographicException:
// callers never receive unfilled bytes as random ones.

#include <cstdint>

struct TavrecArray;

namespace tavrec::icalls::RandomCalls
{
bool RngOpen();
// The source's handle; the seed does not influence it.
intptr_t RngInitialize(TavrecArray* seed);
// Fills the whole array; a failed fill is retried once on a fresh handle. Returns the handle used.
intptr_t RngGetBytes(intptr_t handle, TavrecArray* bytes);
void RngClose(intptr_t handle);
}
