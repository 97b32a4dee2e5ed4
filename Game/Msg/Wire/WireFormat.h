#pragma once
// The wire format's reads and writes over a managed stream, shared by ProtocolParser's managed
// operations and the message coder. A memory stream is read and written in place; any other
// stream goes through its virtual calls. Failures raise the texts the message classes promise.

#include "Game/Msg/Wire/Wire.tav.h"
#include "Managed/ClassLibrary/IO.h"

#include <cstdint>

namespace msg::wire
{
using tavrec::vm::corlib::MemoryStream;
using tavrec::vm::corlib::Stream;

[[noreturn]] void ThrowStreamEndedTooEarly();
[[noreturn]] void ThrowInvalidFieldZero();
[[noreturn]] void ThrowUnknownWireType(uint32_t wireType);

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
