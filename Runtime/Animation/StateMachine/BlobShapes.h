#pragma once
// The shapes of relocatable blob records: offset pointers, blob arrays and fixed-capacity arrays.
// A blob links its records by distances from each link to its target, so its bytes can be moved
// or copied anywhere (16-byte aligned) and stay valid. In files the links leave no trace: a target
// stands where its pointer is, a blob array is its count and its elements.
//
// The binary passes create the records they need from the allocator of the innermost
// BlobTransferScope on the thread. A stored count is believed only when its elements can fit the
// bytes left in the object's range: a damaged count never allocates more than the stream holds.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace corvalt
{
// What the blob transfers of one object's pass allocate from, and whom their errors name.
class BlobTransferScope
{
public:
    BlobTransferScope(memory::Allocator* allocator, int32_t instanceID, const char* objectName);
    ~BlobTransferScope();
    BlobTransferScope(const BlobTransferScope&) = delete;
    BlobTransferScope& operator=(const BlobTransferScope&) = delete;

    static BlobTransferScope* Current();
    memory::Allocator* GetAllocator() const { return m_Allocator; }
    // count default-constructed Ts from the allocator; null without one or when it is full.
    template <class T>
    T* Create(size_t count = 1)
    {
        if (m_Allocator == nullptr || count == 0)
            return nullptr;
        return memory::NewRecords<T>(*m_Allocator, count);
    }
    // Logs, once per scope, that a stored count of fieldName cannot fit the stream.
    void ReportDamagedCount(const char* fieldName, uint32_t count);

private:
    memory::Allocator* m_Allocator;
    int32_t m_InstanceID;
    const char* m_ObjectName;
    bool m_Reported = false;
    BlobTransferScope* m_Outer;
};

// Null is the offset 0 (a pointer at itself reads as null). The offset is kept as two 32-bit words
// so that records keep their 4-byte alignment, and covers 64 bits because the blocks of one chained
// allocator may lie anywhere in the address space.
template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    // Copying a link would aim the copy elsewhere; blobs are copied as whole bytes.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        const int64_t offset = GetOffset();
        return offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(offset));
    }
    void Set(T* target)
    {
        const int64_t offset =
            target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
        const uint64_t bits = uint64_t(offset);
        m_Words[0] = uint32_t(bits);
        m_Words[1] = uint32_t(bits >> 32);
    }
    int64_t GetOffset() const { return int64_t(uint64_t(m_Words[0]) | (uint64_t(m_Words[1]) << 32)); }
    bool IsNull() const { return GetOffset() == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    static const char* GetTypeString() { return "OffsetPtr"; }
    // Both binary passes give a null pointer a default target first; without an allocator the
    // pass goes through a default record, so the stream stays in step.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return;
        else if constexpr (TransferFunction::IsBuildingTypeTree())
        {
            T scratch{};
            transfer.Transfer(scratch, "data");
        }
        else
        {
            if (IsNull())
                if (BlobTransferScope* scope = BlobTransferScope::Current())
                    Set(scope->Create<T>());
            if (T* target = Get())
                transfer.Transfer(*target, "data");
            else
            {
                T scratch{};
                transfer.Transfer(scratch, "data");
            }
        }
    }

private:
    uint32_t m_Words[2] = {0, 0};
};

// The fewest stream bytes of one element: its own kMinimumStreamSize when it says, else 4 (every
// record starts with a 4-byte field).
template <class T>
constexpr size_t BlobElementStreamSize()
{
    if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (requires { T::kMinimumStreamSize; })
        return T::kMinimumStreamSize;
    else
        return 4;
}

// Reads a stored element count and answers whether count elements can fit the bytes left; one
// that cannot is reported, marks the reader corrupt (fields after it read as zeros, as at the end
// of a stream) and reads as 0.
template <class Element>
uint32_t ReadBlobCount(BinaryReadTransfer& transfer, const char* fieldName)
{
    uint32_t count = 0;
    transfer.Transfer(count, "size");
    CachedReader& reader = transfer.GetCachedReader();
    const uint64_t claimed = uint64_t(count) * BlobElementStreamSize<Element>();
    if (claimed <= reader.GetBytesLeftInRange())
        return count;
    if (BlobTransferScope* scope = BlobTransferScope::Current())
        scope->ReportDamagedCount(fieldName, count);
    reader.SetPosition(reader.GetRangeEnd());
    return 0;
}

// The "Array" node of an array shape: its size and one element described over a default record
// (with the element type's kElementMetaFlags when it has them).
template <class T>
void DescribeBlobElements(TypeTreeBuilder& transfer)
{
    transfer.BeginArray("Array", "Array", nullptr, kMetaNone);
    T scratch{};
    if constexpr (requires { T::kElementMetaFlags; })
        transfer.Transfer(scratch, "data", T::kElementMetaFlags);
    else
        transfer.Transfer(scratch, "data");
    transfer.EndArray();
}

// Reads count elements into out, or consumes them through a default record when out is null;
// ends with the element in which the reader went corrupt.
template <class T>
void ReadBlobElements(BinaryReadTransfer& transfer, T* out, uint32_t count)
{
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    {
        if (out != nullptr)
            transfer.ReadDirect(out, size_t(count) * sizeof(T));
        else
            transfer.GetCachedReader().Skip(size_t(count) * sizeof(T));
    }
    else
    {
        T scratch{};
        for (uint32_t i = 0; i < count && !transfer.GetCachedReader().IsCorrupt(); ++i)
            transfer.Transfer(out != nullptr ? out[i] : scratch, "data");
    }
}

// The count, then the elements.
template <class T>
void WriteBlobElements(BinaryWriteTransfer& transfer, T* elements, uint32_t count)
{
    transfer.Transfer(count, "size");
    for (uint32_t i = 0; i < count; ++i)
        transfer.Transfer(elements[i], "data");
}

// Count and offset pointer; the pointer is null when the count is 0.
template <class T>
struct BlobArray
{
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Data;

    uint32_t Size() const { return m_Count; }
    T* Begin() const { return m_Data.Get(); }
    T* End() const { return m_Data.Get() + (m_Data.IsNull() ? 0 : m_Count); }
    T& operator[](uint32_t index) const { return m_Data.Get()[index]; }
    // New storage from the scope's allocator (the old stays there until the allocator resets).
    // False, and the array empty, when it cannot be had.
    bool Allocate(uint32_t count)
    {
        BlobTransferScope* scope = BlobTransferScope::Current();
        T* storage = scope != nullptr ? scope->Create<T>(count) : nullptr;
        m_Data.Set(storage);
        m_Count = storage != nullptr ? count : 0;
        return storage != nullptr || count == 0;
    }

    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return;
        else if constexpr (TransferFunction::IsBuildingTypeTree())
            DescribeBlobElements<T>(transfer);
        else if constexpr (TransferFunction::IsReading())
        {
            const uint32_t count = ReadBlobCount<T>(transfer, "blob array");
            m_Data.Set(nullptr);
            m_Count = 0;
            if (count == 0)
                return;
            // Without storage the elements are consumed all the same.
            ReadBlobElements<T>(transfer, Allocate(count) ? m_Data.Get() : nullptr, count);
        }
        else
        {
            WriteBlobElements(transfer, m_Data.Get(), m_Data.IsNull() ? 0 : m_Count);
        }
    }
};

// N elements inline, no count in memory. Files hold a count (written as N); a stored count above N
// keeps N elements and consumes the others, so the fields after them stay in step.
template <class T, uint32_t N>
struct staticvector
{
    T m_Data[N];

    static constexpr uint32_t Capacity() { return N; }
    T& operator[](uint32_t index) { return m_Data[index]; }
    const T& operator[](uint32_t index) const { return m_Data[index]; }
    T* Begin() { return m_Data; }
    T* End() { return m_Data + N; }

    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return;
        else if constexpr (TransferFunction::IsBuildingTypeTree())
            DescribeBlobElements<T>(transfer);
        else if constexpr (TransferFunction::IsReading())
        {
            const uint32_t count = ReadBlobCount<T>(transfer, "fixed-capacity array");
            const uint32_t kept = std::min(count, N);
            ReadBlobElements<T>(transfer, m_Data, kept);
            ReadBlobElements<T>(transfer, static_cast<T*>(nullptr), count - kept);
        }
        else
        {
            WriteBlobElements(transfer, m_Data, N);
        }
    }
};
} // namespace corvalt

namespace corvalt
{
// The root record of an object's blob, in the object's own chained allocator. Without a root the
// binary passes first reserve one block of the stored size, believed only as far as the stream
// could fill it (each stored byte a few in memory, plus what an empty root takes), then create a
// default root; so a write without one writes the default. The type tree describes a default.
template <class T, class TransferFunction>
void TransferBlobRoot(TransferFunction& transfer, memory::ChainedAllocator& allocator, T*& root, size_t storedSize,
                      int32_t instanceID, const char* objectName, const char* fieldName)
{
    constexpr size_t kBytesPerStreamByte = 4;
    constexpr size_t kEmptyRootBytes = 256 + sizeof(T);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        BlobTransferScope scope(&allocator, instanceID, objectName);
        if (root == nullptr)
        {
            size_t reserved = storedSize;
            if constexpr (TransferFunction::IsReading())
                reserved = std::min(reserved, kEmptyRootBytes + kBytesPerStreamByte *
                                                                    transfer.GetCachedReader().GetBytesLeftInRange());
            else
                reserved = std::min(reserved, kEmptyRootBytes);
            allocator.Reserve(reserved);
            root = scope.Create<T>();
        }
        if (root != nullptr)
            transfer.Transfer(*root, fieldName);
        else
        {
            T standIn{};
            transfer.Transfer(standIn, fieldName);
        }
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        T standIn{};
        transfer.Transfer(standIn, fieldName);
    }
}
} // namespace corvalt
