#pragma once
// Native memory handed out for marshalling (task and global blocks), and each thread's last
// platform error as native-call stubs store it.

#include <cstddef>
#include <cstdint>

namespace tavrec::vm
{
namespace MarshalAlloc
{
// Null when the system allocator refuses.
void* Allocate(size_t size);
void* Reallocate(void* block, size_t size);
void Free(void* block); // null is allowed
void* AllocateHGlobal(size_t size);
void* ReallocateHGlobal(void* block, size_t size);
void FreeHGlobal(void* block);
}

namespace LastError
{
// Registers the 4-byte thread-static slot once; start-up calls it.
void InitializeSlot();
// Copies errno into the calling thread's slot and returns the slot's address.
int32_t* StoreErrno();
// The calling thread's stored value; 0 before the slot exists.
int32_t Get();
}
}
