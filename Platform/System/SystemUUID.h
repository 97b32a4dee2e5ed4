#pragma once
// Fresh unique identifiers from the machine's random source.

#include <cstdint>

// Fills 16 bytes with a new random (version 4) UUID in its standard byte order.
void GenerateSystemUUID(uint8_t bytes[16]);
