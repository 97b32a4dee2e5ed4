#pragma once
// A standard allocator over glibc's malloc and free, for containers that stand as a benchmark's
// peer: the global operator new is the engine's, which a user of the standard library would not get.

#include <cstddef>
#include <cstdlib>
#include <new>

template <class T>
struct GlibcAllocator
{
    using value_type = T;

    GlibcAllocator() = default;
    template <class U>
    GlibcAllocator(const GlibcAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        void* memory = std::malloc(count * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { std::free(memory); }

    template <class U>
    bool operator==(const GlibcAllocator<U>&) const
    {
        return true;
    }
};
