/*
 * Reads and writes ReqServer messages in the Protocol Buffers wire format, where a varint key
 * carries the field number and wire type of the value after it. The Deserialize overloads end in
 * the two that take a stream and an instance; these loop over keys and pass each to ReadField,
 * which stores a known field or skips the rest through ProtocolParser. The stream position is the
 * only link between the steps, so a reader must consume exactly its own value or the next key is
 * misread.
 */
#include "tests/ClassLibrary/GameForms/ReqServer.tav.h"
#include "tests/ClassLibrary/GameForms/StandIns.h"

namespace gameforms
{
Ref<ReqServer> ReqServer::DeserializeBody(Ref<Stream> stream)
{
    return Deserialize(stream, New<ReqServer>());
}

Ref<ReqServer> ReqServer::DeserializeLengthDelimitedBody(Ref<Stream> stream)
{
    return DeserializeLengthDelimited(stream, New<ReqServer>());
}

Ref<ReqServer> ReqServer::DeserializeBody(Ref<ArrayOf<uint8_t>> buffer)
{
    return Deserialize(buffer, New<ReqServer>());
}

// Merges into the given instance: fields absent from the buffer keep their values.
Ref<ReqServer> ReqServer::DeserializeBody(Ref<ArrayOf<uint8_t>> buffer, Ref<ReqServer> instance)
{
    Deserialize(New<MemoryStream>(buffer), instance);
    return instance;
}

Ref<ReqServer> ReqServer::DeserializeBody(Ref<Stream> stream, Ref<ReqServer> instance)
{
    while (true)
    {
        int32_t keyByte = stream->ReadByte();
        // The end of the stream is a normal finish only here, between fields; inside a key or
        // number it throws.
        if (keyByte == -1)
            return instance;
        ReadField(stream, instance, keyByte);
    }
}

Ref<ReqServer> ReqServer::DeserializeLengthDelimitedBody(Ref<Stream> stream, Ref<ReqServer> instance)
{
    int64_t limit = ProtocolParser::ReadUInt32(stream);
    // Turns the length into an absolute end position: a length of 12 read from a one-byte prefix
    // at position 0 gives 13. The prefix must be read first, since that moves the position.
    limit += stream->get_Position();
    while (stream->get_Position() < limit)
    {
        int32_t keyByte = stream->ReadByte();
        // The prefix promised more bytes, so the end of the stream is an error here.
        if (keyByte == -1)
            Throw<EndOfStreamException>();
        ReadField(stream, instance, keyByte);
    }
    // The last field can run beyond the limit, which the loop condition alone would accept as
    // finished.
    if (stream->get_Position() != limit)
        Throw<InvalidOperationException>(u"Read past max limit"_managed);
    return instance;
}

void ReqServer::ReadFieldBody(Ref<Stream> stream, Ref<ReqServer> instance, int32_t keyByte)
{
    // A key is the field number times 8 plus the wire type: 10 is field 1 with type 2, while 16
    // and 24 are fields 2 and 3 with type 0. A known field number with another wire type matches
    // no case and is skipped below.
    switch (keyByte)
    {
    case 10:
        instance->set_Ip(ProtocolParser::ReadString(stream));
        instance->hasIp = true;
        return;
    case 16:
        instance->set_Port(ProtocolParser::ReadUInt32(stream));
        instance->hasPort = true;
        return;
    case 24:
        instance->set_Flag(ProtocolParser::ReadBool(stream));
        instance->hasFlag = true;
        return;
    }
    Ref<Key> key = ProtocolParser::ReadKey(static_cast<uint8_t>(keyByte), stream);
    if (key->Field == 0)
        Throw<IOException>(u"Invalid field id: 0, something went wrong in the stream"_managed);
    ProtocolParser::SkipKey(stream, key);
}

void ReqServer::SerializeBody(Ref<Stream> stream, Ref<ReqServer> instance)
{
    // A null Ip is left out, while an empty one is written with length 0. Port and Flag are
    // written even when zero or false, and the has flags are not consulted.
    if (instance->Ip != nullptr)
    {
        stream->WriteByte(uint8_t{10});
        ProtocolParser::WriteBytes(stream, Encoding::UTF8->GetBytes(instance->Ip));
    }
    stream->WriteByte(uint8_t{16});
    ProtocolParser::WriteUInt32(stream, instance->Port);
    stream->WriteByte(uint8_t{24});
    ProtocolParser::WriteBool(stream, instance->Flag);
}

Ref<ArrayOf<uint8_t>> ReqServer::SerializeToBytesBody(Ref<ReqServer> instance)
{
    Ref<MemoryStream> stream = New<MemoryStream>();
    Serialize(stream, instance);
    return stream->ToArray();
}

void Key::CtorBody(uint32_t field, Wire wireType)
{
    Field = field;
    WireType = wireType;
}

Ref<Key> ProtocolParser::ReadKeyBody(uint8_t firstByte, Ref<Stream> stream)
{
    if (firstByte < 0x80)
        return New<Key>(static_cast<uint32_t>(firstByte >> 3), static_cast<Wire>(firstByte & 7));
    uint32_t rest = ReadUInt32(stream);
    // The first byte gives the low four bits of the field number and the following varint the
    // higher ones: 0x82 0x01 gives 0 | (1 << 4), field 16 with wire type 2.
    return New<Key>(static_cast<uint32_t>((firstByte >> 3) & 15) | (rest << 4), static_cast<Wire>(firstByte & 7));
}

void ProtocolParser::SkipKeyBody(Ref<Stream> stream, Ref<Key> key)
{
    switch (key->WireType)
    {
    case Wire::Varint:
        // The byte with a clear high bit ends the varint and is consumed too.
        while ((ReadByteOrFail(stream) & 0x80) != 0)
        {
        }
        return;
    case Wire::Fixed64:
        stream->Seek(8, SeekOrigin::Current);
        return;
    case Wire::LengthDelimited:
        // The length is read before the seek starts, so the offset counts from the first byte
        // after the prefix.
        stream->Seek(ReadUInt32(stream), SeekOrigin::Current);
        return;
    case Wire::Fixed32:
        stream->Seek(4, SeekOrigin::Current);
        return;
    }
    Throw<NotImplementedException>(Concat(u"Unknown wire type: "_managed, FormatInt32(static_cast<int32_t>(key->WireType))));
}

uint32_t ProtocolParser::ReadUInt32Body(Ref<Stream> stream)
{
    uint32_t value = 0;
    for (int32_t shift = 0; shift < 35; shift += 7)
    {
        int32_t b = ReadByteOrFail(stream);
        // Four groups fill 28 bits, so the fifth byte has room for four more. A value of 0x10 or
        // above would overflow or announce a sixth byte.
        if (shift == 28 && b >= 0x10)
            break;
        // Low groups come first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return value;
    }
    Throw<IOException>(u"Got larger VarInt than 32bit unsigned"_managed);
}

bool ProtocolParser::ReadBoolBody(Ref<Stream> stream)
{
    int32_t b = ReadByteOrFail(stream);
    if (b == 1)
        return true;
    if (b == 0)
        return false;
    Throw<IOException>(u"Invalid boolean value"_managed);
}

Ref<ArrayOf<uint8_t>> ProtocolParser::ReadBytesBody(Ref<Stream> stream)
{
    int32_t length = static_cast<int32_t>(ReadUInt32(stream));
    Ref<ArrayOf<uint8_t>> buffer = ArrayOf<uint8_t>::New(length);
    int32_t read = 0;
    while (read < length)
    {
        // Read may deliver less than asked, so the loop goes on until the buffer is full; zero
        // means the stream has ended.
        int32_t count = stream->Read(buffer, read, length - read);
        if (count == 0)
            Throw<IOException>(Concat(u"Expected "_managed, FormatInt32(length - read), u" got "_managed, FormatInt32(read)));
        read += count;
    }
    return buffer;
}

StringRef ProtocolParser::ReadStringBody(Ref<Stream> stream)
{
    Ref<ArrayOf<uint8_t>> bytes = ReadBytes(stream);
    return Encoding::UTF8->GetString(bytes, 0, bytes->Length());
}

void ProtocolParser::WriteUInt32Body(Ref<Stream> stream, uint32_t value)
{
    // Five groups of seven bits hold 35 bits, enough for any 32-bit value.
    Ref<ArrayOf<uint8_t>> buffer = ArrayOf<uint8_t>::New(5);
    int32_t count = 0;
    // Each byte but the last has its high bit set: 300 is written as 0xAC 0x02.
    while (value >= 0x80)
    {
        (*buffer)[count++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    (*buffer)[count++] = static_cast<uint8_t>(value);
    stream->Write(buffer, 0, count);
}

void ProtocolParser::WriteBoolBody(Ref<Stream> stream, bool value)
{
    stream->WriteByte(uint8_t{value});
}

void ProtocolParser::WriteBytesBody(Ref<Stream> stream, Ref<ArrayOf<uint8_t>> bytes)
{
    WriteUInt32(stream, static_cast<uint32_t>(bytes->Length()));
    stream->Write(bytes, 0, bytes->Length());
}

// Turns the end marker -1 into an exception. Its high bit is set, so a varint loop would otherwise
// take it for a byte with more to follow.
int32_t ProtocolParser::ReadByteOrFailBody(Ref<Stream> stream)
{
    int32_t b = stream->ReadByte();
    if (b < 0)
        Throw<IOException>(u"Stream ended too early"_managed);
    return b;
}
}
