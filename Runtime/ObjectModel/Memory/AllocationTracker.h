#pragma once
// Records memory that parts of the system obtain outside the memory manager (graphics buffers and
// the like), keyed by address or an address-like tag, and reports a key recorded twice.

#include <cstddef>
#include <cstdint>

struct AllocationRecord
{
    size_t size = 0;
    uintptr_t owner = 0;
    const char* file = "";
    int line = 0;
};

namespace AllocationTracker
{
// owner null records the address itself as the owner. A key already recorded is logged and keeps
// its first record.
void Register(const void* address, size_t size, const void* owner, const char* file, int line);
// Null and unknown keys are ignored.
void Unregister(const void* address);
bool Find(const void* address, AllocationRecord* record);
size_t Count();
}
