#pragma once
// Standard containers whose storage the collector scans: managed references kept in them stay
// alive wherever the container itself lives. The storage is the collector's uncollectable memory
// (scanned, never freed by the collector, freed by the container). The linter accepts managed
// pointers in standard containers only with this allocator.

#include "libtavrec/gc/GarbageCollector.h"

#include <functional>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

namespace tavrec::gc
{
template <class T>
struct ScannedAllocator
{
    using value_type = T;

    ScannedAllocator() = default;
    template <class U>
    ScannedAllocator(const ScannedAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* memory = AllocateUncollectable(count * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { FreeUncollectable(memory); }

    template <class U>
    bool operator==(const ScannedAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using ScannedVector = std::vector<T, ScannedAllocator<T>>;

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using ScannedMap = std::unordered_map<Key, Value, Hash, Equal, ScannedAllocator<std::pair<const Key, Value>>>;

template <class Key, class Value, class Less = std::less<Key>>
using ScannedOrderedMap = std::map<Key, Value, Less, ScannedAllocator<std::pair<const Key, Value>>>;
}
