#pragma once
// The binary read transfer: the mirror of BinaryWriteTransfer. It reads by position only, so the
// class routine must make exactly the calls that wrote the data. Counts read from the data are
// checked against the bytes left in the object's range before anything is allocated; a count that
// cannot fit marks the reader corrupt and leaves the container empty. Elements end with the one in
// which the reader went corrupt: those after it could only hold zeros, and a struct count is only
// checked at a byte per element, so they would be many.

#include "Runtime/ObjectModel/Serialize/CachedReader.h"
#include "Runtime/ObjectModel/Serialize/PackedStrings.h"
#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"
#include "Platform/System/CountBound.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

class ConstantStringPool;

class BinaryReadTransfer
{
public:
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    static constexpr bool IsBuildingTypeTree() { return false; }

    // Attach GetCachedReader() to a reader cacher before transferring.
    explicit BinaryReadTransfer(uint32_t options) : m_Options(options) {}
    // The translation's table of the file read (see LocalReferenceTable), for converted references.
    void SetLocalReferences(const LocalReferenceTable& table) { m_LocalReferences = table; }
    // Where names read are carved from (see ConstantStringPool); null: each allocated alone.
    void SetNamePool(ConstantStringPool* pool) { m_NamePool = pool; }
    ConstantStringPool* GetNamePool() const { return m_NamePool; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone);
    void Align() { m_Reader.Align(); }
    void SetVersion(int32_t) {}

    // Opaque bytes: count, bytes, alignment to 4.
    template <class Bytes>
    void TransferTypelessData(Bytes& bytes, const char* name, uint32_t metaFlags = kMetaNone);
    // The count, checked against the bytes left (0 when it cannot fit).
    uint32_t ReadTypelessDataSize();
    // Copies size bytes to destination, or skips them when it is null; then aligns.
    void ReadTypelessDataBytes(void* destination, uint32_t size);
    // One block copy of a run of plain values.
    void ReadDirect(void* destination, size_t size) { m_Reader.ReadBlock(destination, size); }
    // A string field whose bytes lie in one piece of memory, the reader's block or a contiguous
    // stream (and not in a resource image): text views its characters there and the reader moves
    // past it, as reading it would. Else false and nothing read: the caller reads the field.
    bool ReadStringInPlace(std::string_view& text);

    uint32_t GetOptions() const { return m_Options; }
    bool ConvertsFileReferences() const { return (m_Options & kTransferFileReferences) != 0; }
    CachedReader& GetCachedReader() { return m_Reader; }

private:
    template <class T>
    void ReadValue(T& data);
    template <class T>
    void ReadElement(T& data);
    // Reads a count and checks count × minimumElementSize against the bytes left in the range.
    bool ReadCount(uint32_t& count, size_t minimumElementSize);
    // Consumes a pending resource-image mark: count and offset instead of the elements.
    template <class T>
    void ReadFromResourceImage(T& data);
    // A string list into packed strings, string by string as into a std::vector<std::string>.
    void ReadPackedStrings(PackedStrings& strings);

    uint32_t m_Options;
    CachedReader m_Reader;
    LocalReferenceTable m_LocalReferences;
    ConstantStringPool* m_NamePool = nullptr;
};

[[gnu::always_inline]] inline bool BinaryReadTransfer::ReadCount(uint32_t& count, size_t minimumElementSize)
{
    int32_t stored = 0;
    m_Reader.ReadValue(stored);
    if (m_Reader.CountFitsInBounds(stored, minimumElementSize))
    {
        count = uint32_t(stored);
        return true;
    }
    // The bounds check names the bytes the count claims and marks the reader corrupt; a negative
    // count claims more than 2 GB there.
    m_Reader.CheckBounds(m_Reader.GetPosition(), size_t(uint32_t(stored)) * minimumElementSize);
    count = 0;
    return false;
}

inline bool BinaryReadTransfer::ReadStringInPlace(std::string_view& text)
{
    if (m_Reader.HasPendingResourceImage())
        return false;
    int32_t length = 0;
    const uint8_t* count = m_Reader.PeekWithinBlock(sizeof length);
    if (count == nullptr)
        return false;
    std::memcpy(&length, count, sizeof length);
    const uint8_t* field = length >= 0 ? m_Reader.TakeInOnePiece(sizeof length + size_t(length)) : nullptr;
    if (field == nullptr)
        return false;
    text = {reinterpret_cast<const char*>(field + sizeof length), size_t(length)};
    return true;
}

template <class T>
inline void BinaryReadTransfer::Transfer(T& data, const char*, uint32_t)
{
    if constexpr (std::same_as<T, PackedStrings>)
        ReadPackedStrings(data);
    else
        ReadValue(data);
}

inline void BinaryReadTransfer::ReadPackedStrings(PackedStrings& strings)
{
    if (m_Reader.HasPendingResourceImage())
    {
        // The image's count and offset are consumed and the list stays as it was, as a vector does.
        std::vector<std::string> none;
        ReadFromResourceImage(none);
        return;
    }
    strings.Clear();
    uint32_t count = 0;
    ReadCount(count, MinimumEncodedSize<std::string>());
    std::string acrossBlocks;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string_view text;
        if (!ReadStringInPlace(text))
        {
            ReadValue(acrossBlocks);
            text = acrossBlocks;
        }
        strings.Append(text);
        m_Reader.Align();
        if (m_Reader.IsCorrupt())
            break;
    }
}

template <class T>
void BinaryReadTransfer::ReadFromResourceImage(T& data)
{
    using Element = typename T::value_type;
    int32_t count = 0;
    uint32_t offset = 0;
    m_Reader.ReadValue(count);
    m_Reader.ReadValue(offset);
    const uint8_t* bytes = m_Reader.GetResourceImageData(offset, size_t(uint32_t(count)) * sizeof(Element));
    m_Reader.ClearPendingResourceImage();
    // A string or a standard vector cannot point into the image and stays as it was.
    if constexpr (SerializeExternalArray<T> && SerializePlainElement<Element>)
    {
        if (bytes != nullptr)
            data.AssignExternal(reinterpret_cast<Element*>(const_cast<uint8_t*>(bytes)), size_t(count));
    }
}

template <class T>
void BinaryReadTransfer::ReadValue(T& data)
{
    if constexpr (SerializeScalar<T>)
    {
        if constexpr (std::same_as<T, bool>)
        {
            // Any byte other than 0 is true; a bool must never hold another bit pattern.
            uint8_t byte = 0;
            m_Reader.ReadValue(byte);
            data = byte != 0;
        }
        else
            m_Reader.ReadValue(data);
    }
    else if constexpr (SerializeString<T>)
    {
        // A string that lies in one piece is copied from there at once: one bounds test for the
        // length and the characters together. Else through the checks of each.
        std::string_view text;
        if (ReadStringInPlace(text))
        {
            data.assign(text);
            return;
        }
        if (m_Reader.HasPendingResourceImage())
        {
            ReadFromResourceImage(data);
            return;
        }
        uint32_t length = 0;
        ReadCount(length, 1);
        data.resize(length);
        m_Reader.ReadBlock(data.data(), length);
    }
    else if constexpr (SerializeArray<T>)
    {
        using Element = typename T::value_type;
        if (m_Reader.HasPendingResourceImage())
        {
            ReadFromResourceImage(data);
            return;
        }
        uint32_t count = 0;
        ReadCount(count, MinimumEncodedSize<Element>());
        data.resize(count);
        if constexpr (SerializePlainElement<Element>)
            m_Reader.ReadBlock(data.data(), size_t(count) * sizeof(Element));
        else if (SerializeStructOfItsBytes<Element> && size_t(count) * sizeof(Element) <= m_Reader.GetBytesLeftInRange())
            m_Reader.ReadBlock(data.data(), size_t(count) * sizeof(Element)); // structs that are their bytes, as one run
        else
        {
            size_t read = 0;
            for (Element& element : data)
            {
                ReadElement(element);
                ++read;
                if (m_Reader.IsCorrupt())
                    break;
            }
            data.resize(read);
        }
    }
    else if constexpr (SerializeMap<T>)
    {
        using Key = typename T::key_type;
        using Mapped = typename T::mapped_type;
        uint32_t count = 0;
        ReadCount(count, MinimumEncodedSize<Key>() + MinimumEncodedSize<Mapped>());
        data.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            std::pair<Key, Mapped> entry{};
            ReadElement(entry.first);
            ReadElement(entry.second);
            data.emplace(std::move(entry.first), std::move(entry.second));
            if (m_Reader.IsCorrupt())
                break;
        }
    }
    else if constexpr (SerializePair<T>)
    {
        ReadElement(data.first);
        ReadElement(data.second);
    }
    else if constexpr (SerializeReference<T>)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        m_Reader.ReadValue(fileID);
        m_Reader.ReadValue(pathID);
        data.SetInstanceID(ConvertsFileReferences() ? FileReferenceToInstanceID(m_LocalReferences, fileID, pathID)
                                                     : fileID);
    }
    else
    {
        static_assert(SerializeStruct<T>, "a field must be a scalar, string, array, map, pair, reference or struct");
        // Whole when the block holds it; else field by field, through the checks of each.
        if constexpr (SerializeStructOfItsBytes<T>)
        {
            if (m_Reader.ReadWithinBlock(&data, sizeof(T)))
                return;
        }
        data.Transfer(*this);
    }
}

template <class T>
void BinaryReadTransfer::ReadElement(T& data)
{
    ReadValue(data);
    // A string inside a container is aligned on its own, as its type tree marks it.
    if constexpr (SerializeString<T>)
        m_Reader.Align();
}

template <class Bytes>
void BinaryReadTransfer::TransferTypelessData(Bytes& bytes, const char*, uint32_t)
{
    const uint32_t size = ReadTypelessDataSize();
    bytes.resize(size);
    ReadTypelessDataBytes(bytes.data(), size);
}

inline uint32_t BinaryReadTransfer::ReadTypelessDataSize()
{
    uint32_t size = 0;
    ReadCount(size, 1);
    return size;
}

inline void BinaryReadTransfer::ReadTypelessDataBytes(void* destination, uint32_t size)
{
    if (size == 0)
        return;
    if (destination != nullptr)
        m_Reader.ReadBlock(destination, size);
    else
        m_Reader.Skip(size);
    m_Reader.Align();
}
