#pragma once
// The system's LZMA decoder compiled once more, under other names and without the sanitizers and
// coverage: a fuzz target's reference for what the engine's decoder must produce. Decoding in the
// reference costs a fraction of the instrumented decoding and adds no edges the fuzzer would chase.

#include <cstddef>
#include <cstdint>

extern "C" {
// Decodes coded bytes at once with the 5 properties bytes into out, at most outSize bytes, as the
// engine does: nothing past outSize is decoded, and input that runs out ends the decoding. Answers
// whether the decoder reported no error; *produced is what it decoded.
bool LzmaReferenceDecode(const uint8_t* properties, const uint8_t* coded, size_t codedSize, uint8_t* out,
                         size_t outSize, size_t* produced);
}
