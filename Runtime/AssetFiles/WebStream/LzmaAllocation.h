#pragma once
// Allocation for the LZMA decoders of streams. The common 8 MB dictionary is one process-wide buffer
// that serves one stream at a time and is kept between downloads; everything else is an ordinary
// 16-byte aligned allocation.

#include <cstddef>

inline constexpr size_t kCachedLzmaDictionarySize = 8388608;

void* LzmaAllocForStreams(size_t size);
void LzmaFreeForStreams(void* pointer);
// Frees the cached dictionary at shutdown (it must not be in use).
void FreeCachedLzmaDictionary();
// Whether a stream holds the cached dictionary now.
bool IsCachedLzmaDictionaryInUse();
