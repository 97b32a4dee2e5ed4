#pragma once
// The engine's growable array: data pointer, memory label, 32-bit size and 32-bit capacity whose
// bit 31 marks storage the array does not own (borrowed storage is copied out on the first growth
// and never freed). Growth doubles the capacity (1 from 0), or takes the needed size when larger.
// Storage comes from the memory manager under the array's label; when it is exhausted (reported
// by the manager) the array keeps its old storage and the growing call does nothing. Erasing from
// the front half moves the elements before the erased one instead of those after it, so a list
// emptied from either end costs linear time in all.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class DynamicArray
{
public:
    static const uint32_t kBorrowedBit = 0x80000000u;
    static const uint32_t kMaxCapacity = kBorrowedBit - 1;

    explicit DynamicArray(int32_t label = kMemDynamicArray) : m_Label(label) {}
    DynamicArray(const DynamicArray& other) : m_Label(other.m_Label) { Assign(other.begin(), other.end()); }
    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity),
          m_Front(other.m_Front)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
        other.m_Front = 0;
    }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            Assign(other.begin(), other.end());
        return *this;
    }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            ReleaseStorage();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            m_Front = other.m_Front;
            m_Label = other.m_Label;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
            other.m_Front = 0;
        }
        return *this;
    }
    ~DynamicArray() { ReleaseStorage(); }

    uint32_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    uint32_t Capacity() const { return m_Capacity & kMaxCapacity; }
    bool OwnsStorage() const { return (m_Capacity & kBorrowedBit) == 0; }
    int32_t GetLabel() const { return m_Label; }
    // Only while the array is empty and owns no storage, so that nothing is accounted twice.
    void SetLabel(int32_t label) { m_Label = label; }

    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    T& operator[](uint32_t index) { return m_Data[index]; }
    const T& operator[](uint32_t index) const { return m_Data[index]; }
    T& Back() { return m_Data[m_Size - 1]; }
    const T& Back() const { return m_Data[m_Size - 1]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }

    // The standard-library forms the serialization transfers use on any contiguous array.
    using value_type = T;
    size_t size() const { return m_Size; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    void resize(size_t size) { Resize(size > kMaxCapacity ? kMaxCapacity : static_cast<uint32_t>(size)); }

    // Uses size elements at data without owning them; capacity elements may be written there.
    void Borrow(T* data, uint32_t size, uint32_t capacity)
    {
        // Elements are moved out of borrowed storage on growth and destroyed in place; the storage
        // itself is never freed.
        static_assert(std::is_trivially_destructible_v<T>, "borrowed storage is never freed");
        ReleaseStorage();
        m_Data = data;
        m_Size = size;
        m_Capacity = (capacity & kMaxCapacity) | kBorrowedBit;
    }

    // Makes the capacity exactly count when it is smaller; borrowed storage is then copied into
    // owned storage. False when memory is exhausted.
    bool Reserve(uint32_t count)
    {
        if (Capacity() >= count)
            return true;
        return Reallocate(count);
    }

    // Appends a copy of value; false (and nothing appended) when memory is exhausted.
    bool PushBack(const T& value) { return EmplaceBack(value) != nullptr; }
    template <class... Arguments> T* EmplaceBack(Arguments&&... arguments)
    {
        if (m_Front + m_Size == Capacity())
            MoveToStorageStart();
        if (m_Size == Capacity() && !Grow(m_Size + 1))
            return nullptr;
        T* slot = new (m_Data + m_Size) T(std::forward<Arguments>(arguments)...);
        ++m_Size;
        return slot;
    }
    void PopBack()
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    // New elements are value-initialised (zero for numbers and pointers).
    bool Resize(uint32_t size)
    {
        if (size > m_Size)
            MoveToStorageStart();
        if (size > Capacity() && !Grow(size))
            return false;
        while (m_Size > size)
            PopBack();
        for (; m_Size < size; ++m_Size)
            new (m_Data + m_Size) T();
        return true;
    }

    bool Assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count > kMaxCapacity)
            return false;
        Clear();
        if (!Reserve(static_cast<uint32_t>(count)))
            return false;
        for (const T* element = first; element != last; ++element)
            new (m_Data + m_Size++) T(*element);
        return true;
    }

    // Inserts before position; false when memory is exhausted.
    bool Insert(uint32_t position, const T& value)
    {
        if (position > m_Size)
            return false;
        T copy = value; // value may live in this array
        if (EmplaceBack(std::move(copy)) == nullptr)
            return false;
        for (uint32_t i = m_Size - 1; i > position; --i)
            std::swap(m_Data[i], m_Data[i - 1]);
        return true;
    }
    void Erase(uint32_t position)
    {
        if (position < m_Size / 2 && OwnsStorage())
        {
            for (uint32_t i = position; i > 0; --i)
                m_Data[i] = std::move(m_Data[i - 1]);
            m_Data[0].~T();
            ++m_Data;
            ++m_Front;
            --m_Size;
            return;
        }
        for (uint32_t i = position; i + 1 < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + 1]);
        PopBack();
    }

    // Destroys the elements; owned storage stays for reuse.
    void Clear()
    {
        while (m_Size > 0)
            PopBack();
        m_Data -= m_Front;
        m_Front = 0;
    }
    // Destroys the elements and gives owned storage back.
    void ClearAndRelease() { ReleaseStorage(); }

private:
    bool Grow(uint32_t needed)
    {
        const uint64_t doubled = Capacity() == 0 ? 1 : uint64_t(Capacity()) * 2;
        const uint64_t capacity = needed > doubled ? needed : doubled;
        return Reallocate(static_cast<uint32_t>(capacity > kMaxCapacity ? kMaxCapacity : capacity)) &&
               Capacity() >= needed;
    }

    // Moves the elements into owned storage of exactly count elements (count >= size).
    bool Reallocate(uint32_t count)
    {
        if (count < m_Size || count > kMaxCapacity)
            return false;
        MoveToStorageStart();
        const size_t alignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment;
        const size_t bytes = size_t(count) * sizeof(T);
        T* data = nullptr;
        if (std::is_trivially_copyable_v<T> && OwnsStorage())
        {
            data = static_cast<T*>(
                ReallocLabelled(m_Data, bytes, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            if (data == nullptr && bytes != 0)
                return false;
        }
        else
        {
            data = static_cast<T*>(AllocLabelled(bytes, m_Label, alignment, __FILE__, __LINE__));
            if (data == nullptr && bytes != 0)
                return false;
            for (uint32_t i = 0; i < m_Size; ++i)
            {
                new (data + i) T(std::move(m_Data[i]));
                m_Data[i].~T();
            }
            if (OwnsStorage())
                FreeLabelled(m_Data, m_Label);
        }
        m_Data = data;
        m_Capacity = count;
        return true;
    }

    void ReleaseStorage()
    {
        Clear();
        // An array that never held a block frees nothing: a local list (an inline one borrowing its
        // own storage, or one left empty) is then made and dropped without a call.
        if (OwnsStorage() && m_Data != nullptr)
            FreeLabelled(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }

    // Slides the elements back to the start of the storage after erasures from the front.
    void MoveToStorageStart()
    {
        if (m_Front == 0)
            return;
        T* start = m_Data - m_Front;
        for (uint32_t i = 0; i < m_Size; ++i)
        {
            new (start + i) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        m_Data = start;
        m_Front = 0;
    }

    T* m_Data = nullptr; // the first element; m_Front erased slots of owned storage lie before it
    int32_t m_Label;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0; // counts the storage from its start, erased front slots included
    uint32_t m_Front = 0;
};

// A DynamicArray whose first N elements are stored inside it, so that a short list made on every
// call (a local) allocates nothing. It refers to its own storage: neither copied nor moved.
template <class T, uint32_t N> class InlineDynamicArray : public DynamicArray<T>
{
public:
    explicit InlineDynamicArray(int32_t label = kMemTempAlloc) : DynamicArray<T>(label)
    {
        this->Borrow(reinterpret_cast<T*>(m_Inline), 0, N);
    }
    InlineDynamicArray(const InlineDynamicArray&) = delete;
    InlineDynamicArray& operator=(const InlineDynamicArray&) = delete;

private:
    alignas(T) unsigned char m_Inline[N * sizeof(T)];
};
