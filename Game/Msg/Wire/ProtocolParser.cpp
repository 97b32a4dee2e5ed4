/*
 * Reads and writes varints, floats, texts and length-prefixed values over a managed stream,
 * raising failures as managed exceptions. A WireStream is a short-lived view for one coding call;
 * its constructor settles whether the bytes are reached in place in a memory stream or through the
 * stream's virtual calls. Reads go to the templates of WireFormat.h, which call back into the view
 * for bytes, position and skipping, while writes build small runs of bytes here and hand them on
 * together. The ProtocolParser operations wrap a fresh view around their stream, so progress
 * between calls lives in the stream's own position.
 */
#include "Game/Msg/Wire/WireFormat.h"

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace msg::wire
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::FormatInt32;
using tavrec::vm::corlib::SeekOrigin;
using tavrec::vm::corlib::ThrowIOException;

void ThrowStreamEndedTooEarly()
{
    ThrowIOException(u"Stream ended too early");
}

void ThrowInvalidFieldZero()
{
    ThrowIOException(u"Invalid field id: 0, something went wrong in the stream");
}

// A NotImplementedException, not an IOException, so a handler for stream failures alone does not
// catch it. Of the eight values three key bits can hold, SkipValue sends 3, 4, 6 and 7 here.
void ThrowUnknownWireType(uint32_t wireType)
{
    StringRef text = Concat(u"Unknown wire type: "_managed, FormatInt32(static_cast<int32_t>(wireType)));
    tavrec::vm::Exception::Throw(New<tavrec::vm::corlib::NotImplementedException>(text));
}

void ThrowLargeVarint32()
{
    ThrowIOException(u"Got larger VarInt than 32bit unsigned");
}

void ThrowLargeVarint64()
{
    ThrowIOException(u"Got larger VarInt than 64 bit unsigned");
}

void ThrowInvalidBool()
{
    ThrowIOException(u"Invalid boolean value");
}

// The float read ends here when cut short, while a varint cut short raises "Stream ended too
// early" instead.
void ThrowEndOfStream()
{
    tavrec::vm::Exception::Throw(New<tavrec::vm::corlib::EndOfStreamException>());
}

// Lengths are read as unsigned varints and then seen as signed: the bytes FF FF FF FF 0F give
// 0xFFFFFFFF, which is -1 and fails here.
void ThrowNegativeLength()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateOverflow("Arithmetic operation resulted in an overflow."));
}

// The first number is what is still lacking, not what was asked for: 10 bytes wanted with 4 left
// reads "Expected 6 got 4".
void ThrowShortBytes(int64_t missing, int64_t read)
{
    StringRef text = Concat(u"Expected "_managed, FormatInt32(static_cast<int32_t>(missing)), u" got "_managed,
                            FormatInt32(static_cast<int32_t>(read)));
    tavrec::vm::Exception::Throw(New<tavrec::vm::corlib::IOException>(text));
}

WireStream::WireStream(Stream* stream)
    : m_Stream(stream)
    , m_Memory(nullptr)
{
    if (stream == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    // The class is compared exactly, so a class derived from MemoryStream keeps its own overrides
    // and goes through the virtual calls.
    if (stream->klass == tavrec::vm::ClassOf<MemoryStream>())
        m_Memory = static_cast<MemoryStream*>(stream);
}

// Past the end is allowed: the next read finds nothing, and the decoders test the position.
void WireStream::Skip(int64_t count)
{
    if (m_Memory != nullptr)
        m_Memory->_position += count;
    else
        m_Stream->Seek(count, SeekOrigin::Current);
}

void WireStream::ReadExactly(uint8_t* data, int32_t count)
{
    int32_t read = 0;
    if (m_Memory != nullptr)
    {
        // Skip may have left the position past the end; without the clamp to 0 a negative count
        // would turn into a huge size in the copy below.
        int64_t left = std::max<int64_t>(0, int64_t{m_Memory->_length} - m_Memory->_position);
        read = static_cast<int32_t>(std::min<int64_t>(left, count));
        std::memcpy(data, m_Memory->_buffer->Data() + m_Memory->_position, static_cast<size_t>(read));
        m_Memory->_position += read;
    }
    else
    {
        // The stream's Read fills a managed array, hence the detour through a buffer. It may
        // return fewer bytes than asked, so the loop goes on until count is reached or a read of 0
        // marks the end.
        Ref<ArrayOf<uint8_t>> buffer = ArrayOf<uint8_t>::New(count);
        while (read < count)
        {
            int32_t got = m_Stream->Read(buffer, read, count - read);
            if (got == 0)
                break;
            read += got;
        }
        std::memcpy(data, buffer->Data(), static_cast<size_t>(read));
    }
    // Thrown after the bytes that did arrive were copied and the position moved past them.
    if (read < count)
        ThrowShortBytes(count - read, read);
}

void WireStream::WriteByte(uint8_t value)
{
    if (m_Memory != nullptr)
        m_Memory->WriteRaw(&value, 1);
    else
        m_Stream->WriteByte(value);
}

void WireStream::Write(const uint8_t* data, int32_t count)
{
    if (m_Memory != nullptr)
    {
        m_Memory->WriteRaw(data, count);
        return;
    }
    Ref<ArrayOf<uint8_t>> buffer = ArrayOf<uint8_t>::New(count);
    std::memcpy(buffer->Data(), data, static_cast<size_t>(count));
    m_Stream->Write(buffer, 0, count);
}

uint32_t WireStream::ReadUInt32()
{
    return reads::UInt32(*this);
}

uint64_t WireStream::ReadUInt64()
{
    return reads::UInt64(*this);
}

bool WireStream::ReadBool()
{
    return reads::Bool(*this);
}

float WireStream::ReadFloat()
{
    return reads::Float(*this);
}

Ref<ArrayOf<uint8_t>> WireStream::ReadBytes()
{
    int32_t length = reads::CheckedLength(*this);
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(length);
    ReadExactly(bytes->Data(), length);
    return bytes;
}

TavrecString* WireStream::ReadString()
{
    int32_t length = reads::CheckedLength(*this);
    if (m_Memory != nullptr)
    {
        // CheckedLength has made sure that length bytes lie ahead, so the text is decoded straight
        // from the stream's buffer. The address is taken before the position moves on.
        const uint8_t* at = m_Memory->_buffer->Data() + m_Memory->_position;
        m_Memory->_position += length;
        return tavrec::vm::corlib::Utf8ToString(at, static_cast<size_t>(length));
    }
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(length);
    ReadExactly(bytes->Data(), length);
    return tavrec::vm::corlib::Utf8ToString(bytes->Data(), static_cast<size_t>(length));
}

void WireStream::ReadKey(uint8_t firstByte, uint32_t& field, uint32_t& wireType)
{
    reads::Key(*this, firstByte, field, wireType);
}

void WireStream::SkipValue(uint32_t wireType)
{
    reads::SkipValue(*this, wireType);
}

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02,
// and 0 still takes one byte. Five bytes hold 32 bits.
void WireStream::WriteUInt32(uint32_t value)
{
    uint8_t bytes[5];
    int32_t count = 0;
    for (; value >= 0x80; value >>= 7)
        bytes[count++] = static_cast<uint8_t>(value | 0x80);
    bytes[count++] = static_cast<uint8_t>(value);
    Write(bytes, count);
}

// Nine bytes carry 63 bits, so the highest bit needs a tenth.
void WireStream::WriteUInt64(uint64_t value)
{
    uint8_t bytes[10];
    int32_t count = 0;
    for (; value >= 0x80; value >>= 7)
        bytes[count++] = static_cast<uint8_t>(value | 0x80);
    bytes[count++] = static_cast<uint8_t>(value);
    Write(bytes, count);
}

void WireStream::WriteFloat(float value)
{
    // Shifting the bits out lowest byte first gives the same order on any host: 1.0 is 0x3F800000
    // and goes out as 00 00 80 3F.
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                        static_cast<uint8_t>(bits >> 24)};
    Write(bytes, 4);
}

void WireStream::WriteBytes(const uint8_t* data, int32_t count)
{
    WriteUInt32(static_cast<uint32_t>(count));
    Write(data, count);
}

void WireStream::WriteString(TavrecString* text)
{
    // The prefix counts UTF-8 bytes, not UTF-16 units, so the text is converted before its length
    // is written: one Chinese character of three bytes gets the prefix 3.
    Ref<ArrayOf<uint8_t>> bytes = tavrec::vm::corlib::Utf16ToUtf8Array(text->chars, text->length);
    WriteBytes(bytes->Data(), bytes->Length());
}

// The managed operations: each one stream view over the shared reads and writes.
void Key::CtorBody(uint32_t field, Wire wireType)
{
    Field = field;
    WireType = wireType;
}

// The caller has already taken firstByte off the stream, and just the rest of a longer key is read
// here: 0x82 followed by 0x01 is field 16 with wire type 2. Field 0 is not refused here but in
// reads::OtherKey.
Ref<Key> ProtocolParser::ReadKeyBody(uint8_t firstByte, Ref<Stream> stream)
{
    uint32_t field = 0, wireType = 0;
    WireStream(stream).ReadKey(firstByte, field, wireType);
    return New<Key>(field, static_cast<Wire>(wireType));
}

void ProtocolParser::SkipKeyBody(Ref<Stream> stream, Ref<Key> key)
{
    WireStream wire(stream);
    wire.SkipValue(static_cast<uint32_t>(key->WireType));
}

uint32_t ProtocolParser::ReadUInt32Body(Ref<Stream> stream)
{
    return WireStream(stream).ReadUInt32();
}

uint64_t ProtocolParser::ReadUInt64Body(Ref<Stream> stream)
{
    return WireStream(stream).ReadUInt64();
}

bool ProtocolParser::ReadBoolBody(Ref<Stream> stream)
{
    return WireStream(stream).ReadBool();
}

Ref<ArrayOf<uint8_t>> ProtocolParser::ReadBytesBody(Ref<Stream> stream)
{
    return WireStream(stream).ReadBytes();
}

StringRef ProtocolParser::ReadStringBody(Ref<Stream> stream)
{
    return WireStream(stream).ReadString();
}

void ProtocolParser::WriteUInt32Body(Ref<Stream> stream, uint32_t value)
{
    WireStream(stream).WriteUInt32(value);
}

void ProtocolParser::WriteUInt64Body(Ref<Stream> stream, uint64_t value)
{
    WireStream(stream).WriteUInt64(value);
}

void ProtocolParser::WriteBoolBody(Ref<Stream> stream, bool value)
{
    // One byte of 0 or 1 is also the varint of that value, and ReadBool refuses anything larger.
    WireStream(stream).WriteByte(value ? 1 : 0);
}

void ProtocolParser::WriteBytesBody(Ref<Stream> stream, Ref<ArrayOf<uint8_t>> bytes)
{
    WireStream(stream).WriteBytes(bytes->Data(), bytes->Length());
}
}
