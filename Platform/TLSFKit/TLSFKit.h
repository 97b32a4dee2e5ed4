#pragma once
// A two-level segregated-fit heap inside memory its caller owns. Free blocks are kept in lists by
// size: a first level by power of two, a second by kSecondLevelCount linear steps within it, each
// level with a bitmap of its non-empty lists, so that allocate and free take a constant number of
// steps whatever the pool holds. A freed block merges at once with its free physical neighbours.
// Not thread-safe: the caller serialises every call on one handle.
//
// Under the address sanitizer, every byte of a pool but the requested bytes of its live blocks is
// marked unaddressable, so that a stale pointer into a freed block is still reported.

#include <cstddef>

namespace TLSF
{
struct Control;
using Handle = Control*;

// The control structure at the start of the memory Create is given.
extern const size_t kControlOverhead;
// What a pool takes beyond its blocks' payloads: its first block's header and the end marker.
extern const size_t kPoolOverhead;
// The header in front of every block's payload.
extern const size_t kBlockOverhead;
// The largest block (and pool payload) the levels hold.
extern const size_t kMaxBlockSize;
// Every payload is aligned to this.
extern const size_t kAlignment;

// Builds the control structure at memory and one pool of the bytes after it; null when the
// memory is too small for both or misaligned (its address not a multiple of kAlignment).
Handle Create(void* memory, size_t bytes);
// A further pool over memory the caller owns; false when it is too small, too large or misaligned.
bool AddPool(Handle handle, void* memory, size_t bytes);
// Before the memory is given back: nothing of it is used afterwards.
void Destroy(Handle handle);

// Null when no free block can hold size bytes.
void* Malloc(Handle handle, size_t size);
// Alignment is a power of two; null when no free block can hold the aligned request.
void* Memalign(Handle handle, size_t alignment, size_t size);
// Null is ignored.
void Free(Handle handle, void* pointer);
// Grows or shrinks in place where the neighbours allow, else moves. Null leaves the old block as it
// was; a null pointer allocates.
void* Realloc(Handle handle, void* pointer, size_t size);
// The payload bytes of a live block (at least what was asked for).
size_t BlockSize(const void* pointer);

// Walks every list and every pool: 0 when consistent, else the number of faults found.
int Check(Handle handle);
using Walker = void (*)(void* block, size_t size, bool used, void* user);
// Calls walker for every block of every pool, in address order.
void Walk(Handle handle, Walker walker, void* user);
}
