// The four handle tables. Handles are made, freed and retargeted from several threads (thread
// attach, asynchronous calls, reflection, the engine), so every table operation holds one lock.

#include "libtavrec/gc/GCHandle.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/RootRanges.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tavrec::gc
{
namespace
{
// Turns handle numbers into object references through one table per kind, each a bitmap of used
// slots beside an array of entries. AllocateSlot claims a free slot and packs its index and kind
// into the number; TableOf and a shift unpack it, and InUse is checked under the lock before an
// entry is touched. Strong entries are plain pointers, while weak ones hold a complemented address
// that the collector zeroes, so they are read through GetWeakLink. Tables start empty and double
// when full.
struct HandleTable
{
    uint32_t* bitmap;
    void** entries;
    // Slots, a multiple of 32 so that the bitmap is whole words; 0 until the first handle of the
    // kind.
    uint32_t size;
    uint8_t kind;
    // The bitmap word where the next search starts. Free does not lower it; the search wraps round
    // instead.
    uint32_t searchHint;

    bool IsWeak() const { return kind == kHandleWeak || kind == kHandleWeakTrackResurrection; }
    // The bound comes first: it rejects made-up indexes and covers an unused table, whose bitmap
    // is null.
    bool InUse(uint32_t index) const { return index < size && (bitmap[index / 32] & (1u << (index % 32))) != 0; }
};

// Indexed by kind + 1, so the low three bits of a handle select the table.
HandleTable s_Tables[5] = {{}, {nullptr, nullptr, 0, kHandleWeak, 0}, {nullptr, nullptr, 0, kHandleWeakTrackResurrection, 0},
                           {nullptr, nullptr, 0, kHandleNormal, 0}, {nullptr, nullptr, 0, kHandlePinned, 0}};
std::mutex s_TablesMutex;

constexpr uint32_t kInitialSize = 32;

void** NewEntries(const HandleTable& table, uint32_t size)
{
    // Strong entries are uncollectable so their objects stay alive; weak ones are invisible to it.
    if (table.IsWeak())
        return static_cast<void**>(std::calloc(size, sizeof(void*)));
    return static_cast<void**>(AllocateUncollectable(size * sizeof(void*)));
}

void FreeEntries(const HandleTable& table, void** entries)
{
    if (table.IsWeak())
        std::free(entries);
    else
        FreeUncollectable(entries);
}

// Called with s_TablesMutex held and a non-zero size. Used indexes keep their place, so handles
// already given out stay valid.
void Grow(HandleTable& table)
{
    uint32_t oldSize = table.size;
    uint32_t newSize = oldSize * 2;
    uint32_t* bitmap = static_cast<uint32_t*>(std::calloc(newSize / 32, sizeof(uint32_t)));
    std::memcpy(bitmap, table.bitmap, oldSize / 32 * sizeof(uint32_t));
    std::free(table.bitmap);
    table.bitmap = bitmap;

    void** entries = NewEntries(table, newSize);
    if (!table.IsWeak())
    {
        std::memcpy(entries, table.entries, oldSize * sizeof(void*));
    }
    else
    {
        // Links are registered by slot address: move each live one to its new slot.
        Disable();
        bool track = table.kind == kHandleWeakTrackResurrection;
        for (uint32_t i = 0; i < oldSize; ++i)
        {
            // Read before RemoveWeakLink nulls the slot. The local also holds the object strongly
            // until its new link is registered.
            TavrecObjectHeader* object = GetWeakLink(&table.entries[i]);
            if (table.entries[i] != nullptr)
                RemoveWeakLink(&table.entries[i]);
            // A slot whose object is gone stays null but keeps its used bit, so its handle still
            // reads as null.
            if (object != nullptr)
                RegisterWeakLink(&entries[i], object, track);
        }
        Enable();
    }
    // Only after the links are removed: the collector would otherwise clear slots inside freed
    // memory.
    FreeEntries(table, table.entries);
    table.entries = entries;
    table.size = newSize;
}

uint32_t AllocateSlot(HandleTable& table, TavrecObjectHeader* object, bool track)
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    if (table.size == 0)
    {
        table.size = kInitialSize;
        table.entries = NewEntries(table, kInitialSize);
        table.bitmap = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
        table.searchHint = 0;
    }
    uint32_t words = table.size / 32;
    uint32_t found = words;
    for (uint32_t w = table.searchHint; w < words && found == words; ++w)
        if (table.bitmap[w] != ~0u)
            found = w;
    for (uint32_t w = 0; w < table.searchHint && found == words; ++w)
        if (table.bitmap[w] != ~0u)
            found = w;
    uint32_t index;
    if (found == words)
    {
        // The first slot of the new half: a full table of 32 gives index 32, bit 0 of word 1.
        index = table.size;
        Grow(table);
        table.searchHint = 0;
    }
    else
    {
        // The lowest clear bit: if word 1 ends in binary 1011, bit 2 is free and the index is 34.
        index = found * 32 + static_cast<uint32_t>(__builtin_ctz(~table.bitmap[found]));
        table.searchHint = found;
    }
    table.bitmap[index / 32] |= 1u << (index % 32);
    table.entries[index] = object;
    // Registering overwrites the plain pointer with its hidden form. A null target gets no link,
    // and its zero slot reads as null.
    if (table.IsWeak() && object != nullptr)
        RegisterWeakLink(&table.entries[index], object, track);
    // Slot 5 of the normal table (kind 2) gives 5 * 8 + 3 = 43.
    return (index << 3) | (table.kind + 1u);
}

HandleTable* TableOf(uint32_t handle)
{
    uint32_t type = handle & 7;
    if (type < 1 || type > 4)
        return nullptr;
    return &s_Tables[type];
}
}

void VisitStrongHandleTables(RootRangeVisitor visit, void* data)
{
    // Whole arrays are passed, free slots included; those are null in strong tables.
    for (const HandleTable& table : s_Tables)
        if (table.entries != nullptr && !table.IsWeak())
            visit(RootRangeKind::StrongHandles, table.entries, table.entries + table.size, data);
}

namespace GCHandle
{
uint32_t New(TavrecObjectHeader* object, bool pinned)
{
    return AllocateSlot(s_Tables[(pinned ? kHandlePinned : kHandleNormal) + 1], object, false);
}

uint32_t NewWeak(TavrecObjectHeader* object, bool trackResurrection)
{
    GCHandleType kind = trackResurrection ? kHandleWeakTrackResurrection : kHandleWeak;
    return AllocateSlot(s_Tables[kind + 1], object, trackResurrection);
}

GCHandleType GetHandleType(uint32_t handle)
{
    // Decodes the bits without checking the slot: 43 gives 2 (normal), 0 gives -1.
    return static_cast<GCHandleType>(static_cast<int32_t>(handle & 7) - 1);
}

TavrecObjectHeader* GetTarget(uint32_t handle)
{
    HandleTable* table = TableOf(handle);
    if (table == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    uint32_t index = handle >> 3;
    if (!table->InUse(index))
        return nullptr;
    if (table->IsWeak())
        return GetWeakLink(&table->entries[index]);
    return static_cast<TavrecObjectHeader*>(table->entries[index]);
}

void Free(uint32_t handle)
{
    HandleTable* table = TableOf(handle);
    if (table == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    uint32_t index = handle >> 3;
    if (!table->InUse(index))
        return;
    if (table->IsWeak())
    {
        if (table->entries[index] != nullptr)
            RemoveWeakLink(&table->entries[index]);
    }
    else
    {
        // The collector scans free slots too, so a pointer left here would keep the object alive.
        table->entries[index] = nullptr;
    }
    // From here the slot can be claimed again, and a new handle in it has the same number.
    table->bitmap[index / 32] &= ~(1u << (index % 32));
}

uint32_t GetTargetHandle(TavrecObjectHeader* object, uint32_t handle, int32_t kind)
{
    if (kind >= kHandleWeak && kind <= kHandlePinned)
        return AllocateSlot(s_Tables[kind + 1], object, kind == kHandleWeakTrackResurrection);
    if (kind != -1)
        return 0;
    HandleTable* table = TableOf(handle);
    if (table == nullptr)
        return handle;
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    uint32_t index = handle >> 3;
    if (!table->InUse(index))
        return handle;
    if (table->IsWeak())
    {
        // The old link goes first. With a null object the slot then stays empty and the handle
        // stays in use.
        if (table->entries[index] != nullptr)
            RemoveWeakLink(&table->entries[index]);
        if (object != nullptr)
            RegisterWeakLink(&table->entries[index], object, table->kind == kHandleWeakTrackResurrection);
    }
    else
    {
        table->entries[index] = object;
    }
    return handle;
}
}
}
