#pragma once
// A growable array in pages of its own, for the walks that run with the world stopped (the
// reachable-object search, heap inspection): a stopped thread may hold the C allocator's lock, so
// growing takes memory straight from the kernel. No collection runs meanwhile, so the collector
// need not see what the array holds.

#include <sys/mman.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace tavrec::gc
{
template <class T>
class PagedArray
{
public:
    explicit PagedArray(size_t capacity = 4096) { Reserve(capacity); }
    ~PagedArray() { munmap(m_Data, m_Capacity * sizeof(T)); }
    PagedArray(const PagedArray&) = delete;
    PagedArray& operator=(const PagedArray&) = delete;

    void Push(const T& value)
    {
        if (m_Size == m_Capacity)
            Reserve(m_Capacity * 2);
        m_Data[m_Size++] = value;
    }
    T Pop() { return m_Data[--m_Size]; }
    bool Empty() const { return m_Size == 0; }
    size_t Size() const { return m_Size; }
    void Clear() { m_Size = 0; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }

private:
    void Reserve(size_t capacity)
    {
        const size_t bytes = capacity * sizeof(T);
        void* memory = m_Data == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                         : mremap(m_Data, m_Capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
        if (memory == MAP_FAILED)
        {
            std::fputs("fatal: a walk of the stopped heap ran out of memory for its lists\n", stderr);
            std::abort();
        }
        m_Data = static_cast<T*>(memory);
        m_Capacity = capacity;
    }

    T* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Size = 0;
};
}
