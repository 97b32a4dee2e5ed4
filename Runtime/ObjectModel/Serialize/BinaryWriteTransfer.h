#pragma once
// The binary write transfer: values little-endian at their natural width, strings and arrays as a
// signed 32-bit count followed by the elements, object references as m_FileID then m_PathID, and
// no padding except where the class routine calls Align.

#include "Runtime/ObjectModel/Serialize/CachedWriter.h"
#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <string_view>

// Written as a string is: a view of a name another table holds is written without copying it.
template <class T>
concept SerializeWrittenString = SerializeString<T> || std::same_as<T, std::string_view>;

class BinaryWriteTransfer
{
public:
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapping() { return false; }
    static constexpr bool IsBuildingTypeTree() { return false; }

    // Attach GetCachedWriter() to a writer cacher before transferring.
    explicit BinaryWriteTransfer(uint32_t options, int32_t targetPlatform = -2, uint32_t reserved = 0)
        : m_Options(options), m_TargetPlatform(targetPlatform), m_Reserved(reserved)
    {
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone);
    void Align() { m_Writer.Align(); }
    void SetVersion(int32_t) {}

    // Opaque bytes: count, bytes, zero padding to 4.
    template <class Bytes>
    void TransferTypelessData(Bytes& bytes, const char* name, uint32_t metaFlags = kMetaNone);
    void WriteTypelessDataSize(uint32_t size) { m_Writer.WriteValue(size); }
    void WriteTypelessDataBytes(const void* bytes, uint32_t size);

    uint32_t GetOptions() const { return m_Options; }
    bool ConvertsFileReferences() const { return (m_Options & kTransferFileReferences) != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetReserved() const { return m_Reserved; }
    CachedWriter& GetCachedWriter() { return m_Writer; }

private:
    template <class T>
    void WriteValue(const T& data);
    template <class T>
    void WriteElement(const T& data);

    uint32_t m_Options;
    CachedWriter m_Writer;
    int32_t m_TargetPlatform;
    uint32_t m_Reserved;
};

template <class T>
inline void BinaryWriteTransfer::Transfer(T& data, const char*, uint32_t)
{
    WriteValue(data);
}

template <class T>
void BinaryWriteTransfer::WriteValue(const T& data)
{
    if constexpr (SerializeScalar<T>)
        m_Writer.WriteValue(data);
    else if constexpr (SerializeWrittenString<T>)
    {
        m_Writer.WriteValue(int32_t(data.size()));
        m_Writer.Write(data.data(), data.size());
    }
    else if constexpr (SerializeArray<T>)
    {
        using Element = typename T::value_type;
        m_Writer.WriteValue(int32_t(data.size()));
        if constexpr (SerializePlainElement<Element>)
            m_Writer.Write(data.data(), data.size() * sizeof(Element));
        else
            for (const Element& element : data)
                WriteElement(element);
    }
    else if constexpr (SerializeMap<T>)
    {
        m_Writer.WriteValue(int32_t(data.size()));
        for (const auto& entry : data)
        {
            WriteElement(entry.first);
            WriteElement(entry.second);
        }
    }
    else if constexpr (SerializePair<T>)
    {
        WriteElement(data.first);
        WriteElement(data.second);
    }
    else if constexpr (SerializeReference<T>)
    {
        int32_t fileID = data.GetInstanceID();
        int32_t pathID = 0;
        if (ConvertsFileReferences())
            InstanceIDToSerializedLocation(data.GetInstanceID(), fileID, pathID);
        m_Writer.WriteValue(fileID);
        m_Writer.WriteValue(pathID);
    }
    else
    {
        static_assert(SerializeStruct<T>, "a field must be a scalar, string, array, map, pair, reference or struct");
        const_cast<T&>(data).Transfer(*this);
    }
}

template <class T>
void BinaryWriteTransfer::WriteElement(const T& data)
{
    WriteValue(data);
    // A string inside a container is aligned on its own, as its type tree marks it.
    if constexpr (SerializeWrittenString<T>)
        m_Writer.Align();
}

template <class Bytes>
void BinaryWriteTransfer::TransferTypelessData(Bytes& bytes, const char*, uint32_t)
{
    WriteTypelessDataSize(uint32_t(bytes.size()));
    WriteTypelessDataBytes(bytes.data(), uint32_t(bytes.size()));
}

inline void BinaryWriteTransfer::WriteTypelessDataBytes(const void* bytes, uint32_t size)
{
    m_Writer.Write(bytes, size);
    m_Writer.Align();
}
