#pragma once
// Allocation for the LZMA decoders of streams. Two process-wide buffers each serve one stream at a
// time and are kept between streams, each at the largest size a stream needed: the dictionary (up
// to the common 8 MB; a dictionary grows with its output, so a short body keeps it small) and the
// probability table (up to 6 MB for the largest literal contexts). Fresh memory costs a page fault
// per page on first touch, far more than decoding a short stream. Everything else is an ordinary
// 16-byte aligned allocation.

#include <cstddef>

inline constexpr size_t kCachedLzmaDictionarySize = 8388608;

// A dictionary of up to the cached size is the kept buffer when it is free.
void* LzmaAllocForStreams(size_t size);
// A dictionary from LzmaAllocForStreams grown to size with its first used bytes: the kept buffer
// grows in place of a new block (in place when it has the room). Null when out of memory; the
// dictionary then stays as it was.
void* LzmaGrowForStreams(void* pointer, size_t used, size_t size);
void LzmaFreeForStreams(void* pointer);
// The probability table of a decoder: the cached table when it is free (grown to size first when
// smaller), else an ordinary allocation.
void* LzmaAllocProbabilities(size_t size);
void LzmaFreeProbabilities(void* pointer);
// Frees the cached buffers at shutdown (those in use stay).
void FreeCachedLzmaDictionary();
// Whether a stream holds the cached dictionary, or the cached probability table, now.
bool IsCachedLzmaDictionaryInUse();
bool IsCachedLzmaProbabilityTableInUse();
