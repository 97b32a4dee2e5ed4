#pragma once
// The wire format's reads and writes over a managed stream, shared by ProtocolParser's managed
// operations and the message coder. A memory stream is read and written in place; any other
// stream goes through its virtual calls. Failures raise the texts the message classes promise.

#include "Game/Msg/Wire/Wire.tav.h"
#include "Managed/ClassLibrary/IO.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace msg::wire
{
using tavrec::vm::corlib::MemoryStream;
using tavrec::vm::corlib::Stream;

[[noreturn]] void ThrowStreamEndedTooEarly();
[[noreturn]] void ThrowInvalidFieldZero();
[[noreturn]] void ThrowUnknownWireType(uint32_t wireType);
[[noreturn]] void ThrowLargeVarint32();
[[noreturn]] void ThrowLargeVarint64();
[[noreturn]] void ThrowInvalidBool();
[[noreturn]] void ThrowEndOfStream();
[[noreturn]] void ThrowNegativeLength();
// "Expected <missing> got <read>".
[[noreturn]] void ThrowShortBytes(int64_t missing, int64_t read);

// The reads of the wire format over any byte source: a stream view below, or the in-memory cursor
// of the generated decoders (BodyReader.h). A source has ReadByte (-1 at the end),
// ReadByteOrFail, Position, Length and Skip.
namespace reads
{
template <class Source>
uint32_t UInt32(Source& source)
{
    uint32_t value = 0;
    for (int32_t shift = 0; shift < 28; shift += 7)
    {
        int32_t b = source.ReadByteOrFail();
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return value;
    }
    int32_t last = source.ReadByteOrFail();
    if (last >= 0x10)
        ThrowLargeVarint32();
    return value | static_cast<uint32_t>(last) << 28;
}

template <class Source>
uint64_t UInt64(Source& source)
{
    uint64_t value = 0;
    for (int32_t shift = 0; shift < 63; shift += 7)
    {
        int32_t b = source.ReadByteOrFail();
        value |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return value;
    }
    int32_t last = source.ReadByteOrFail();
    if (last > 1)
        ThrowLargeVarint64();
    return value | static_cast<uint64_t>(last) << 63;
}

template <class Source>
bool Bool(Source& source)
{
    int32_t b = source.ReadByteOrFail();
    if (b > 1)
        ThrowInvalidBool();
    return b == 1;
}

// Four bytes, little-endian; fewer raise EndOfStreamException.
template <class Source>
float Float(Source& source)
{
    uint32_t bits = 0;
    for (int32_t read = 0; read < 4; ++read)
    {
        int32_t b = source.ReadByte();
        if (b < 0)
            ThrowEndOfStream();
        bits |= static_cast<uint32_t>(b) << (8 * read);
    }
    return std::bit_cast<float>(bits);
}

// A length-prefixed value's length, checked against the bytes left before anything is allocated:
// a forged length costs nothing, and a short one skips what is left and fails.
template <class Source>
int32_t CheckedLength(Source& source)
{
    int32_t length = static_cast<int32_t>(UInt32(source));
    if (length < 0)
        ThrowNegativeLength();
    int64_t left = std::max<int64_t>(0, source.Length() - source.Position());
    if (length > left)
    {
        source.Skip(left);
        ThrowShortBytes(length - left, left);
    }
    return length;
}

// The key whose first byte was read: field and wire type.
template <class Source>
void Key(Source& source, uint8_t firstByte, uint32_t& field, uint32_t& wireType)
{
    wireType = firstByte & 7u;
    if (firstByte < 0x80)
    {
        field = firstByte >> 3;
        return;
    }
    field = ((firstByte >> 3) & 15u) | (UInt32(source) << 4);
}

template <class Source>
void SkipValue(Source& source, uint32_t wireType)
{
    switch (wireType)
    {
    case 0:
        while ((source.ReadByteOrFail() & 0x80) != 0)
        {
        }
        return;
    case 1:
        source.Skip(8);
        return;
    case 2:
        source.Skip(UInt32(source));
        return;
    case 5:
        source.Skip(4);
        return;
    default:
        ThrowUnknownWireType(wireType);
    }
}

// A key that no one-byte field of the class has, as field << 3 | wire type; field 0 fails.
template <class Source>
uint64_t OtherKey(Source& source, uint8_t firstByte)
{
    uint32_t field = 0, wireType = 0;
    Key(source, firstByte, field, wireType);
    if (field == 0)
        ThrowInvalidFieldZero();
    return uint64_t{field} << 3 | wireType;
}

// The value of a field the class does not know; in a whole body, one that runs past the end
// means the body was cut.
template <class Source>
void SkipUnknown(Source& source, uint64_t key, bool wholeBody)
{
    SkipValue(source, static_cast<uint32_t>(key & 7));
    if (wholeBody && source.Position() > source.Length())
        ThrowStreamEndedTooEarly();
}
}

// One coding operation's view of its stream.
class WireStream
{
public:
    explicit WireStream(Stream* stream);

    int32_t ReadByte()
    {
        if (m_Memory != nullptr)
            return m_Memory->_position < m_Memory->_length ? m_Memory->_buffer->Data()[m_Memory->_position++] : -1;
        return m_Stream->ReadByte();
    }
    int32_t ReadByteOrFail()
    {
        int32_t b = ReadByte();
        if (b < 0)
            ThrowStreamEndedTooEarly();
        return b;
    }
    int64_t Position() { return m_Memory != nullptr ? m_Memory->_position : m_Stream->get_Position(); }
    int64_t Length() { return m_Memory != nullptr ? m_Memory->_length : m_Stream->get_Length(); }
    void Skip(int64_t count);
    // Exactly count bytes into data; a short stream fails "Expected <missing> got <read>".
    void ReadExactly(uint8_t* data, int32_t count);
    void WriteByte(uint8_t value);
    void Write(const uint8_t* data, int32_t count);

    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    bool ReadBool();
    float ReadFloat();
    // A length, checked against the bytes left before anything is allocated, then the bytes.
    tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> ReadBytes();
    TavrecString* ReadString();
    // The key whose first byte was read: field and wire type.
    void ReadKey(uint8_t firstByte, uint32_t& field, uint32_t& wireType);
    void SkipValue(uint32_t wireType);

    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteBytes(const uint8_t* data, int32_t count);
    void WriteString(TavrecString* text);
    // The stream itself when it is exactly a memory stream, else null.
    MemoryStream* Memory() const { return m_Memory; }

private:
    Stream* m_Stream;       // managed-pointer-lint: allowed (a stream view lives on the stack of one coding call)
    MemoryStream* m_Memory; // managed-pointer-lint: allowed (the same stream when it is exactly a memory stream)
};
}
