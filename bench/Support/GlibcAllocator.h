#pragma once
// glibc's malloc and free for a benchmark's peer: the global operator new is the engine's, which a
// user of the standard library would not get.

#include <cstddef>
#include <cstdlib>
#include <new>

inline void* GlibcAllocate(size_t size)
{
    void* memory = std::malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// A standard allocator over them, for containers and strings that stand as a peer.
template <class T>
struct GlibcAllocator
{
    using value_type = T;

    GlibcAllocator() = default;
    template <class U>
    GlibcAllocator(const GlibcAllocator<U>&)
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(GlibcAllocate(count * sizeof(T))); }
    void deallocate(T* memory, size_t) { std::free(memory); }

    template <class U>
    bool operator==(const GlibcAllocator<U>&) const
    {
        return true;
    }
};

// A base whose new and delete take them, for a peer's classes, as new and delete of a class over
// malloc and free would place its objects.
struct GlibcHeapObject
{
    static void* operator new(size_t size) { return GlibcAllocate(size); }
    static void operator delete(void* memory) { std::free(memory); }
};
