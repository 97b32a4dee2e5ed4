#pragma once
// Reads an object's stored form from bytes that lie whole in memory (the block a whole-file read
// keeps locked), for classes whose form is a short sequence of plain fields, counted runs and
// aligned strings. Each read is tested against the end of the bytes only. A class parses its whole
// form first and changes the object only once the form has proved to fill the bytes exactly: a
// form that does not leaves the object to the class's transfer, which reads and reports it.

#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class ConstantStringPool;
class Object;
class StoredFormReader;

// A class's read of its stored form into an object of exactly that class just made for the read;
// false, and the object unchanged, when the form does not fill the reader's bytes exactly.
using StoredFormRead = bool (*)(Object& object, StoredFormReader& reader);
// Each class registers its own, at start-up.
void RegisterStoredFormRead(int classID, StoredFormRead read);
// Null for a class read only through its transfer.
StoredFormRead FindStoredFormRead(int classID);

// An object reference as stored: (m_FileID, m_PathID).
struct StoredReference
{
    int32_t fileID;
    int32_t pathID;
};
static_assert(sizeof(StoredReference) == 8);

class StoredFormReader
{
public:
    // bytes hold the object's size bytes, which start at streamPosition of their stream (strings
    // are aligned to the stream's multiples of 4). References convert through references, then
    // the translation; names are carved from namePool (null: each allocated alone). options are
    // those of the transfer the read stands for.
    StoredFormReader(const uint8_t* bytes, size_t size, size_t streamPosition, const LocalReferenceTable& references,
                     ConstantStringPool* namePool, uint32_t options)
        : m_Begin(bytes), m_Position(bytes), m_End(bytes + size), m_StreamPosition(streamPosition),
          m_References(references), m_NamePool(namePool), m_Options(options)
    {
    }

    // A value stored as its own bytes (a scalar or a struct of its bytes).
    template <class T>
    bool Read(T& value)
    {
        if (size_t(m_End - m_Position) < sizeof(T))
            return false;
        std::memcpy(&value, m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }
    // A bool: any byte other than 0 is true, as the transfer reads it.
    bool ReadBool(bool& value)
    {
        uint8_t byte = 0;
        if (!Read(byte))
            return false;
        value = byte != 0;
        return true;
    }
    // A count and its elements of elementSize bytes each, left in place at elements.
    bool ReadRun(uint32_t& count, const uint8_t*& elements, size_t elementSize)
    {
        int32_t stored = 0;
        if (!Read(stored) || stored < 0 || size_t(stored) > size_t(m_End - m_Position) / elementSize)
            return false;
        count = uint32_t(stored);
        elements = m_Position;
        m_Position += size_t(count) * elementSize;
        return true;
    }
    // A string's characters, viewed in place, and the alignment after it.
    bool ReadAlignedString(std::string_view& text)
    {
        uint32_t length = 0;
        const uint8_t* characters = nullptr;
        if (!ReadRun(length, characters, 1))
            return false;
        text = {reinterpret_cast<const char*>(characters), length};
        const size_t position = m_StreamPosition + size_t(m_Position - m_Begin);
        const size_t padding = ((position + 3) & ~size_t(3)) - position;
        if (size_t(m_End - m_Position) < padding)
            return false;
        m_Position += padding;
        return true;
    }
    // Whether the form read so far fills the bytes exactly.
    bool AtEnd() const { return m_Position == m_End; }

    // The instance ID of the reference stored at bytes, as the binary read transfer converts it.
    int32_t InstanceIDOf(const uint8_t* bytes) const
    {
        StoredReference reference;
        std::memcpy(&reference, bytes, sizeof reference);
        return InstanceIDOf(reference);
    }
    int32_t InstanceIDOf(const StoredReference& reference) const
    {
        return FileReferenceToInstanceID(m_References, reference.fileID, reference.pathID);
    }
    ConstantStringPool* GetNamePool() const { return m_NamePool; }
    uint32_t GetOptions() const { return m_Options; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
    size_t m_StreamPosition; // of m_Begin
    LocalReferenceTable m_References;
    ConstantStringPool* m_NamePool;
    uint32_t m_Options;
};
