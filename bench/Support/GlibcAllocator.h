#pragma once
// glibc's malloc and free for a benchmark's peer: the global operator new is the engine's, which a
// user of the standard library would not get.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The standard containers and strings over it.
template <class T>
using GlibcVector = std::vector<T, GlibcAllocator<T>>;
template <class Char>
using GlibcBasicString = std::basic_string<Char, std::char_traits<Char>, GlibcAllocator<Char>>;
using GlibcString = GlibcBasicString<char>;
// std::hash knows only the standard allocator's strings: a GlibcString hashes as its characters.
struct GlibcStringHash
{
    size_t operator()(const GlibcString& text) const noexcept { return std::hash<std::string_view>()(text); }
};
template <class Key, class Value, class Hash = std::hash<Key>>
using GlibcUnorderedMap = std::unordered_map<Key, Value, Hash, std::equal_to<Key>, GlibcAllocator<std::pair<const Key, Value>>>;
template <class Key, class Value>
using GlibcMap = std::map<Key, Value, std::less<Key>, GlibcAllocator<std::pair<const Key, Value>>>;

// A base whose new and delete take them, for a peer's classes, as new and delete of a class over
// malloc and free would place its objects.
struct GlibcHeapObject
{
    static void* operator new(size_t size) { return GlibcAllocate(size); }
    static void operator delete(void* memory) { std::free(memory); }
};
