#pragma once
// The native layer under the class library's deflate and gzip streams: one zlib stream and one
// 4096-byte buffer per managed stream, with the managed side's read or write method as a callback
// that moves compressed bytes. Results: a byte count or 0; kBadArgument; kCallbackFailed; else the
// negative zlib status that stopped the operation (Z_DATA_ERROR for corrupt input).

#include <cstdint>

namespace tavrec::icalls::DeflateStream
{
// Decompressing: fill buffer with up to length compressed bytes, answer the count (0 or less ends
// the data). Compressing: take length bytes from buffer, answer a count, negative on failure.
using Callback = int32_t (*)(uint8_t* buffer, int32_t length, intptr_t userHandle);

struct ZStream;

constexpr int32_t kBadArgument = -10;
constexpr int32_t kCallbackFailed = -11;
constexpr int32_t kBufferSize = 4096;

// Null when callback is null or zlib refuses; gzip selects the gzip wrapper, else raw deflate.
ZStream* CreateZStream(bool compress, bool gzip, Callback callback, intptr_t userHandle);
// Finishes a compressing stream (nothing at all when it never took input) and frees everything.
int32_t CloseZStream(ZStream* stream);
// Decompresses up to length bytes; after the end of the data, 0.
int32_t ReadZStream(ZStream* stream, uint8_t* destination, int32_t length);
// Compresses length bytes, handing every full buffer to the callback; returns length.
int32_t WriteZStream(ZStream* stream, const uint8_t* source, int32_t length);
// Hands pending compressed output to the callback; no effect on a decompressing stream.
int32_t FlushZStream(ZStream* stream);

// The five functions under the names the managed stream binds to.
const void* FindFunction(const char* name);
}
