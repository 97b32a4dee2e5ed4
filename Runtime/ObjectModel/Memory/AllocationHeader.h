#pragma once
// The header in front of every block of the general and pooled heaps. A request for size bytes at
// alignment A takes a raw block of size + A + 7 bytes; the padding P is the smallest that makes
// raw + P + 8 a multiple of A. The word at raw + P holds size * 4, bit 0 set when P is not 0 (and
// then the word at raw + P - 8 holds P), bit 1 set for a block its allocator carved from a run of
// its own. The caller receives raw + P + 8.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
const size_t kHeaderSize = sizeof(size_t);

// Bytes a block takes beyond the requested size.
inline size_t Overhead(size_t alignment)
{
    return alignment + kHeaderSize - 1;
}

// False when size + overhead does not fit a size_t.
inline bool RawSizeFor(size_t size, size_t alignment, size_t* rawSize)
{
    if (size > SIZE_MAX - Overhead(alignment))
        return false;
    *rawSize = size + Overhead(alignment);
    return true;
}

// Alignments are multiples of 16 but need not be powers of two (48 is one the rounding gives).
inline size_t PaddingFor(const void* raw, size_t alignment)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
    // Nearly every request is at a power of two: a mask, not a division, on every allocation.
    const size_t remainder = (alignment & (alignment - 1)) == 0 ? static_cast<size_t>(first & (alignment - 1))
                                                                : static_cast<size_t>(first % alignment);
    return remainder == 0 ? 0 : alignment - remainder;
}

inline size_t* HeaderOf(const void* pointer)
{
    return reinterpret_cast<size_t*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
}

// Writes the header into raw (whose padding for the alignment is given) and answers the caller pointer.
inline void* WriteAt(void* raw, size_t padding, size_t size, bool inRun = false)
{
    char* header = static_cast<char*>(raw) + padding;
    *reinterpret_cast<size_t*>(header) = (size << 2) | (inRun ? 2 : 0) | (padding != 0 ? 1 : 0);
    if (padding != 0)
        *reinterpret_cast<size_t*>(header - kHeaderSize) = padding;
    return header + kHeaderSize;
}

inline void* Write(void* raw, size_t size, size_t alignment, bool inRun = false)
{
    return WriteAt(raw, PaddingFor(raw, alignment), size, inRun);
}

// The header again once the level below resized raw, a block whose old padding was oldPadding: the
// content (the smaller of the two sizes) moves with the padding. Answers the caller pointer.
inline void* Rewrite(void* raw, size_t oldPadding, size_t oldSize, size_t size, size_t alignment)
{
    const size_t padding = PaddingFor(raw, alignment);
    char* first = static_cast<char*>(raw) + kHeaderSize;
    if (padding != oldPadding)
        memmove(first + padding, first + oldPadding, oldSize < size ? oldSize : size);
    return WriteAt(raw, padding, size);
}

inline size_t GetSize(const void* pointer)
{
    return *HeaderOf(pointer) >> 2;
}

inline bool IsInRun(const void* pointer)
{
    return (*HeaderOf(pointer) & 2) != 0;
}

inline size_t GetPadding(const void* pointer)
{
    const size_t* header = HeaderOf(pointer);
    return (*header & 1) != 0 ? header[-1] : 0;
}

inline void* GetRaw(const void* pointer)
{
    return reinterpret_cast<char*>(HeaderOf(pointer)) - GetPadding(pointer);
}
}
