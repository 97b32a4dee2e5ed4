/*
 * Turns message objects into wire bytes and back, guided by a MessageLayout that describes each
 * class's fields. There are two routes: the class's own read, measure and put functions work on
 * bytes in memory, while DecodeFields and EncodeFields walk the field table over a WireStream.
 * Decoding picks the first route for arrays and memory streams and the second for other streams.
 * Encoding measures first and then writes the body in one piece, falling back to the field table
 * when the measure refuses the message. Both routes must agree on bytes, merging and failures, so
 * a change to one needs its match in the other. The measured sizes live in one record per thread,
 * which is valid only until the next body is measured there.
 */
#include "Game/Msg/Wire/MessageLayout.h"

#include "Game/Msg/Wire/BodyReader.h"
#include "Game/Msg/Wire/BodyWriter.h"

#include "Managed/ClassLibrary/Collections.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace msg::wire
{
namespace body
{
// Texts beyond ASCII often hold ASCII runs (markup, digits, Latin names): a run is taken a block
// at a time, the rest a unit at a time.
uint32_t Utf8SizeBeyondAscii(const TavrecString* text)
{
    const int32_t length = text->length;
    const char16_t* chars = text->chars;
    uint32_t size = 0;
    for (int32_t i = 0; i < length;)
    {
        char16_t unit = chars[i];
        // The block test is tried only on an ASCII unit with a full block left, so it never reads
        // past the text. A block with one unit beyond ASCII is counted a unit at a time up to that
        // unit.
        if (unit < 0x80 && i + ascii::kBlock <= length && IsAscii(chars + i, ascii::kBlock))
            size += ascii::kBlock, i += ascii::kBlock;
        else if (unit < 0x80)
            size += 1, ++i;
        else if (unit < 0x800)
            size += 2, ++i;
        else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            size += 4, i += 2;
        else
            size += 3, ++i;
    }
    // This must equal what PutUtf8BeyondAscii writes for the same text, since it becomes the
    // length prefix and part of the measured body size. For example, U+00E9 counts 2, U+20AC
    // counts 3 and a surrogate pair counts 4.
    return size;
}

// Writes exactly the bytes Utf8SizeBeyondAscii counted, with no terminator, and returns the
// position after them. The caller must have that much room at out, as nothing here tests for the
// end.
uint8_t* PutUtf8BeyondAscii(uint8_t* out, const TavrecString* text)
{
    const int32_t length = text->length;
    const char16_t* chars = text->chars;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t code = chars[i];
        if (code < 0x80)
        {
            if (i + ascii::kBlock <= length && IsAscii(chars + i, ascii::kBlock))
            {
                ascii::NarrowBlock(out, chars + i);
                out += ascii::kBlock;
                // One less than the block, because the loop's own ++i adds the last unit.
                i += ascii::kBlock - 1;
            }
            else
                *out++ = static_cast<uint8_t>(code);
            continue;
        }
        // The low half is consumed by the ++i inside the sum. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, written as F0 9F 98 80. A half without its partner falls to the
        // next case and is written as EF BF BD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (chars[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        // The branches write the lead byte and the middle bytes; the final six bits are the same
        // step for two, three and four byte forms, so it stands once after them.
        if (code < 0x800)
            *out++ = static_cast<uint8_t>(0xC0 | (code >> 6));
        else
        {
            if (code < 0x10000)
                *out++ = static_cast<uint8_t>(0xE0 | (code >> 12));
            else
            {
                *out++ = static_cast<uint8_t>(0xF0 | (code >> 18));
                *out++ = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            }
            *out++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
    }
    return out;
}

// Runs when m_Next meets m_End, which includes the very first Add, when all three pointers are
// null and used is 0. The room goes 256, 512, 1024 and so on.
void MeasuredSizes::Grow()
{
    const size_t used = static_cast<size_t>(m_Next - m_Begin);
    m_Storage.resize(std::max<size_t>(256, m_Storage.size() * 2));
    // The resize may move the storage, so all three pointers are set again. This is also why
    // Reserve hands out an index and not a pointer: a slot stays good while nested sizes are added
    // after it.
    m_Begin = m_Storage.data();
    m_Next = m_Begin + used;
    m_End = m_Begin + m_Storage.size();
}

// The cursor passes the text before it is converted, so a failing conversion leaves the position
// after the text. The length must already fit the bytes left when it comes from CheckedLength, as
// nothing below tests it.
TavrecString* Reader::ReadString()
{
    int32_t length = reads::CheckedLength(*this);
    const uint8_t* at = m_Data + m_Position;
    m_Position += length;
    return tavrec::vm::corlib::Utf8ToString(at, static_cast<size_t>(length));
}

// Raises the same exception and text as the limit test at the end of DecodeFields, so a caller
// sees no difference between the two decoders.
void Reader::ThrowReadPastLimit()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("Read past max limit"));
}
}

namespace
{
using body::At;
using body::ReferenceList;
using body::WordList;

// Gives each absent list field an empty list, which ReadField's list cases rely on when they add
// without a null test. A list already there is kept, so decoding into a used object appends to it.
// The comparison needs the list kinds to stay last in FieldKind, from UInt32List on.
void EnsureLists(TavrecObjectHeader* instance, const MessageLayout& layout)
{
    if (!layout.hasLists)
        return;
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const FieldLayout& field = layout.fields[i];
        if (field.kind >= FieldKind::UInt32List && At<TavrecObjectHeader*>(instance, field.valueOffset) == nullptr)
            At<TavrecObjectHeader*>(instance, field.valueOffset) = field.newList();
    }
}

// Declared ahead because nested messages make the calls circular: DecodeFields, ReadKeyedField,
// ReadField and DecodeFields again.
void DecodeFields(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout, bool lengthDelimited);

// Reads one value whose key has already been consumed and stores it by the field's offset. The
// flag at hasOffset is set last, so a read that throws leaves it as it was.
void ReadField(WireStream& wire, TavrecObjectHeader* instance, const FieldLayout& field)
{
    switch (field.kind)
    {
    case FieldKind::UInt32:
        At<uint32_t>(instance, field.valueOffset) = wire.ReadUInt32();
        break;
    case FieldKind::Int32:
        // Read at 64 bits and cut to 32, because negative values travel sign-extended: -1 arrives
        // as ten bytes holding 64 one bits, and the low 32 are -1 again.
        At<int32_t>(instance, field.valueOffset) = static_cast<int32_t>(wire.ReadUInt64());
        break;
    case FieldKind::UInt64:
        At<uint64_t>(instance, field.valueOffset) = wire.ReadUInt64();
        break;
    case FieldKind::Bool:
        At<bool>(instance, field.valueOffset) = wire.ReadBool();
        break;
    case FieldKind::Float:
        At<float>(instance, field.valueOffset) = wire.ReadFloat();
        break;
    case FieldKind::String:
        At<TavrecString*>(instance, field.valueOffset) = wire.ReadString();
        break;
    case FieldKind::Message:
    {
        // A field that occurs twice is merged: the second occurrence decodes into the object the
        // first one stored, overwriting single values and appending to lists.
        TavrecObjectHeader* nested = At<TavrecObjectHeader*>(instance, field.valueOffset);
        bool fresh = nested == nullptr;
        if (fresh)
            nested = field.nested->create();
        DecodeFields(wire, nested, *field.nested, true);
        // A fresh object is stored only once it is whole, as the nested class's constructing form does.
        if (fresh)
            At<TavrecObjectHeader*>(instance, field.valueOffset) = nested;
        break;
    }
    case FieldKind::UInt32List:
    {
        // One key carries one element, so a list of three values arrives as three keyed fields and
        // passes here three times.
        uint32_t value = wire.ReadUInt32();
        field.addToList(At<TavrecObjectHeader*>(instance, field.valueOffset), &value);
        break;
    }
    case FieldKind::StringList:
    {
        TavrecObjectHeader* text = wire.ReadString();
        field.addToList(At<TavrecObjectHeader*>(instance, field.valueOffset), &text);
        break;
    }
    case FieldKind::MessageList:
    {
        // The element joins the list only after it has been decoded whole; if its body fails, the
        // list keeps just the earlier elements.
        TavrecObjectHeader* element = field.nested->create();
        DecodeFields(wire, element, *field.nested, true);
        field.addToList(At<TavrecObjectHeader*>(instance, field.valueOffset), &element);
        break;
    }
    }
    At<bool>(instance, field.hasOffset) = true;
}

// Finds a field numbered 16 or above by its full key, or returns null. Field 16 with wire type 2
// has the key 16 << 3 | 2 = 130, which takes two bytes (82 01), so the one-byte table cannot hold
// it.
const FieldLayout* FindLongKey(const MessageLayout& layout, uint64_t key)
{
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
        if (layout.fields[i].number >= 16 && (uint64_t{layout.fields[i].number} << 3 | layout.fields[i].wireType) == key)
            return &layout.fields[i];
    return nullptr;
}

// Takes a key from its first byte to the end of its value. Keys below 0x80 are looked up directly:
// 0x0A is field 1 with wire type 2. Whatever matches no field is skipped, so unknown fields do not
// stop the decode.
void ReadKeyedField(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout, int32_t keyByte, bool topLevel)
{
    if (keyByte < 0x80 && layout.byKeyByte[keyByte] >= 0)
    {
        ReadField(wire, instance, layout.fields[layout.byKeyByte[keyByte]]);
        return;
    }
    // Only fields 16 and above are known by a longer key; a longer form of a short key is unknown.
    uint64_t key = reads::OtherKey(wire, static_cast<uint8_t>(keyByte));
    if (keyByte >= 0x80)
        if (const FieldLayout* field = FindLongKey(layout, key))
        {
            ReadField(wire, instance, *field);
            return;
        }
    reads::SkipUnknown(wire, key, topLevel);
}

// A length-delimited message reads its length first and stops there; a body reads to the stream's end.
void DecodeFields(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout, bool lengthDelimited)
{
    EnsureLists(instance, layout);
    if (!lengthDelimited)
    {
        // Without a length of its own, the body ends wherever the stream does, provided that falls
        // between two fields.
        for (int32_t keyByte = wire.ReadByte(); keyByte != -1; keyByte = wire.ReadByte())
            ReadKeyedField(wire, instance, layout, keyByte, true);
        return;
    }
    int64_t limit = wire.ReadUInt32();
    // The length becomes an absolute position: 5 read with the stream then at 10 gives a limit of
    // 15. Both are 64 bits wide, so the largest 32-bit length cannot wrap. A length of 0 skips the
    // loop and leaves an empty message.
    limit += wire.Position();
    for (int64_t position = wire.Position(); position < limit; position = wire.Position())
    {
        int32_t keyByte = wire.ReadByte();
        if (keyByte == -1)
            tavrec::vm::Exception::Throw(New<tavrec::vm::corlib::EndOfStreamException>());
        ReadKeyedField(wire, instance, layout, keyByte, false);
    }
    // The loop tests the limit only between fields, so a last value that runs over it is caught
    // here. Fields decoded up to then stay in the instance.
    if (wire.Position() != limit)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("Read past max limit"));
}

// A memory stream's bytes are read by the class's own decoder, in place; the stream's position
// follows the cursor, also when a read fails.
void DecodeInPlace(MemoryStream& memory, TavrecObjectHeader* instance, const MessageLayout& layout, bool nested)
{
    // The destructor writes the position back, so it happens on a normal return and equally while
    // an exception unwinds.
    struct PositionFollows
    {
        MemoryStream& memory;
        body::Reader in;
        ~PositionFollows() { memory._position = in.Position(); }
    } cursor{memory, body::Reader(memory._buffer->Data(), memory._position, memory._length)};
    layout.read(cursor.in, instance, nested);
}

// Declared ahead because EncodeNested and EncodeFields call each other, once per level of nesting.
void EncodeFields(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout);

void EncodeNested(WireStream& wire, TavrecObjectHeader* nested, const MessageLayout& layout)
{
    if (nested == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    // The nested body is built in a stream of its own because its length has to stand before it on
    // the wire. Only the first _length bytes of the buffer belong to it.
    Ref<tavrec::vm::corlib::MemoryStream> body = New<tavrec::vm::corlib::MemoryStream>();
    WireStream bodyWire(body);
    EncodeFields(bodyWire, nested, layout);
    wire.WriteBytes(body->_buffer->Data(), body->_length);
}

// Writes fields in layout order. Null references are left out, but numbers and bools are written
// even when 0 or false, and the has flags are not consulted. A failure partway leaves the earlier
// fields in the stream.
void EncodeFields(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const FieldLayout& field = layout.fields[i];
        // Relies on FieldKind listing the plain values before String and the references from there
        // on; a number must not be read as a pointer.
        TavrecObjectHeader* reference = field.kind >= FieldKind::String ? At<TavrecObjectHeader*>(instance, field.valueOffset) : nullptr;
        if (field.kind >= FieldKind::String && reference == nullptr)
            continue;
        switch (field.kind)
        {
        case FieldKind::UInt32:
            wire.Write(field.key, field.keyLength);
            wire.WriteUInt32(At<uint32_t>(instance, field.valueOffset));
            break;
        case FieldKind::Int32:
            wire.Write(field.key, field.keyLength);
            // Sign-extended to 64 bits to match ReadField, so -1 takes ten bytes: nine FF and one
            // 01.
            wire.WriteUInt64(static_cast<uint64_t>(static_cast<int64_t>(At<int32_t>(instance, field.valueOffset))));
            break;
        case FieldKind::UInt64:
            wire.Write(field.key, field.keyLength);
            wire.WriteUInt64(At<uint64_t>(instance, field.valueOffset));
            break;
        case FieldKind::Bool:
            wire.Write(field.key, field.keyLength);
            wire.WriteByte(At<bool>(instance, field.valueOffset) ? 1 : 0);
            break;
        case FieldKind::Float:
            wire.Write(field.key, field.keyLength);
            wire.WriteFloat(At<float>(instance, field.valueOffset));
            break;
        case FieldKind::String:
            wire.Write(field.key, field.keyLength);
            wire.WriteString(static_cast<TavrecString*>(reference));
            break;
        case FieldKind::Message:
            wire.Write(field.key, field.keyLength);
            EncodeNested(wire, reference, *field.nested);
            break;
        case FieldKind::UInt32List:
        {
            auto* list = static_cast<WordList*>(reference);
            // The key is repeated before each element, and an empty list writes nothing at all.
            for (int32_t at = 0; at < list->Count(); ++at)
            {
                wire.Write(field.key, field.keyLength);
                wire.WriteUInt32(list->_items->Data()[at]);
            }
            break;
        }
        case FieldKind::StringList:
        case FieldKind::MessageList:
        {
            auto* list = static_cast<ReferenceList*>(reference);
            for (int32_t at = 0; at < list->Count(); ++at)
            {
                TavrecObjectHeader* element = list->_items->Data()[at];
                wire.Write(field.key, field.keyLength);
                // The key is already written when a null element is found. A null message fails in
                // EncodeNested with a null reference, a null text here with an argument exception.
                if (field.kind == FieldKind::MessageList)
                    EncodeNested(wire, element, *field.nested);
                else if (element == nullptr)
                    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("s"));
                else
                    wire.WriteString(static_cast<TavrecString*>(element));
            }
            break;
        }
        }
    }
}

// The fast encoder: the class's generated steps measure every nested message (in the order they
// are written), then write the whole body into one buffer, which reaches the stream in one write.
// It gives the streaming encoder's bytes; a body with an absent list element, on which that one
// fails after writing what came before it, is left to it.
// Writes exactly the measured bytes: the array they go into is not cleared first, so a writer
// that left a byte out would hand on whatever the memory held.
void WriteMeasured(uint8_t* out, size_t size, const body::MeasuredSizes& measuredSizes, TavrecObjectHeader* instance,
                   const MessageLayout& layout)
{
    // Fetched only now that measuring is over, since Grow may have moved the sizes before.
    const uint32_t* measuredSize = measuredSizes.Data();
    if (layout.put(out, measuredSize, instance) != out + size) [[unlikely]]
    {
        std::fprintf(stderr, "%s: the encoder wrote other than the %zu bytes it measured\n", layout.name, size);
        std::abort();
    }
}

// The measured size of a body the fast encoder can write, or -1 for the streaming encoder.
int64_t MeasureBody(TavrecObjectHeader* instance, const MessageLayout& layout, body::MeasuredSizes& measuredSizes)
{
    // Drops the sizes of the thread's previous body, including those left by a measure that gave
    // up halfway.
    measuredSizes.Clear();
    uint64_t size = 0;
    // Streams and arrays take their lengths as int32_t, hence the upper bound. A message with
    // nothing to write measures 0, which is a valid size, so refusal needs the separate value -1.
    if (!layout.measure(instance, measuredSizes, size) || size > INT32_MAX)
        return -1;
    return static_cast<int64_t>(size);
}

// One record a thread, reused by every body it encodes (measuring reads fields and runs no code
// that could encode another body meanwhile).
body::MeasuredSizes& ThreadMeasuredSizes()
{
    // The reference is shared by the whole thread, so WriteMeasured must finish with the sizes
    // before another body is measured.
    thread_local body::MeasuredSizes measuredSizes;
    return measuredSizes;
}

// True when the body was written; false leaves the stream untouched for the streaming encoder.
bool EncodeInOneWrite(WireStream& wire, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    body::MeasuredSizes& measuredSizes = ThreadMeasuredSizes();
    int64_t size = MeasureBody(instance, layout, measuredSizes);
    if (size < 0)
        return false;
    if (tavrec::vm::corlib::MemoryStream* memory = wire.Memory())
    {
        // The size is known before the stream is extended, so the body is written straight into
        // the stream's memory without a copy in between.
        WriteMeasured(memory->Append(static_cast<int32_t>(size)), static_cast<size_t>(size), measuredSizes, instance, layout);
        return true;
    }
    // Other streams offer no memory to write into, so the body is gathered here and handed over in
    // a single Write.
    std::vector<uint8_t> body(static_cast<size_t>(size));
    WriteMeasured(body.data(), body.size(), measuredSizes, instance, layout);
    wire.Write(body.data(), static_cast<int32_t>(size));
    return true;
}

// Called by the entry points before a byte is read or written, so a null instance leaves the
// stream's content alone.
void CheckInstance(TavrecObjectHeader* instance)
{
    if (instance == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
}
}

// Reads a body that runs to the end of the stream. The memory and table routes give the same
// result and differ only in speed and in how bytes are fetched.
void MessageCoder::Decode(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    WireStream wire(stream);
    CheckInstance(instance);
    if (MemoryStream* memory = wire.Memory())
        DecodeInPlace(*memory, instance, layout, false);
    else
        DecodeFields(wire, instance, layout, false);
}

// Takes the table-driven route even for a memory stream, unlike Decode and DecodeLengthDelimited.
void MessageCoder::DecodeFromStream(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout, bool lengthDelimited)
{
    WireStream wire(stream);
    CheckInstance(instance);
    DecodeFields(wire, instance, layout, lengthDelimited);
}

// Reads a length and then that many bytes, leaving what follows in the stream for the next read.
void MessageCoder::DecodeLengthDelimited(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    WireStream wire(stream);
    CheckInstance(instance);
    if (MemoryStream* memory = wire.Memory())
        DecodeInPlace(*memory, instance, layout, true);
    else
        DecodeFields(wire, instance, layout, true);
}

void MessageCoder::Encode(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    WireStream wire(stream);
    CheckInstance(instance);
    // The fallback starts again from the first field, which is right only because EncodeInOneWrite
    // has written nothing when it returns false.
    if (!EncodeInOneWrite(wire, instance, layout))
        EncodeFields(wire, instance, layout);
}

void MessageCoder::DecodeBuffer(TavrecArray* buffer, TavrecObjectHeader* instance, const MessageLayout& layout)
{
    // The array is read where it is; no stream is made for it (an absent one fails as the stream would).
    if (buffer != nullptr)
    {
        // Checked inside this branch, so an absent array is reported ahead of an absent instance.
        CheckInstance(instance);
        auto* bytes = static_cast<ArrayOf<uint8_t>*>(buffer);
        body::Reader in(bytes->Data(), 0, bytes->Length());
        layout.read(in, instance, false);
        return;
    }
    Ref<tavrec::vm::corlib::MemoryStream> stream = New<tavrec::vm::corlib::MemoryStream>(static_cast<ArrayOf<uint8_t>*>(buffer));
    Decode(stream, instance, layout);
}

TavrecArray* MessageCoder::EncodeToBytes(TavrecObjectHeader* instance, const MessageLayout& layout)
{
    // Measured first, the bytes go straight into an array of their size.
    body::MeasuredSizes& measuredSizes = ThreadMeasuredSizes();
    CheckInstance(instance);
    if (int64_t size = MeasureBody(instance, layout, measuredSizes); size >= 0)
    {
        // The array's bytes are not cleared, so WriteMeasured has to fill every one of them. A
        // size of 0 gives an empty array, not null.
        Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::NewFilledByCaller(static_cast<int32_t>(size));
        WriteMeasured(bytes->Data(), static_cast<size_t>(size), measuredSizes, instance, layout);
        return bytes;
    }
    Ref<tavrec::vm::corlib::MemoryStream> stream = New<tavrec::vm::corlib::MemoryStream>();
    // Encode measures once more, is refused again and streams the fields; for an absent list
    // element that is where the exception comes from.
    Encode(stream, instance, layout);
    return stream->ToArray();
}

// Builds one line such as Msg.Login { a: 5, b: "x" }, or Msg.Login { } for a class without fields.
// Values are shown as they stand, whether or not their has flag is set. Nested messages recurse
// through here, so their secret fields are hidden too.
std::string DescribeMessage(TavrecObjectHeader* instance, const MessageLayout& layout)
{
    std::string text = layout.name;
    text += " {";
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const FieldLayout& field = layout.fields[i];
        text += i == 0 ? " " : ", ";
        text += field.name;
        text += ": ";
        switch (field.kind)
        {
        case FieldKind::UInt32: text += std::to_string(At<uint32_t>(instance, field.valueOffset)); break;
        case FieldKind::Int32: text += std::to_string(At<int32_t>(instance, field.valueOffset)); break;
        case FieldKind::UInt64: text += std::to_string(At<uint64_t>(instance, field.valueOffset)); break;
        case FieldKind::Bool: text += At<bool>(instance, field.valueOffset) ? "true" : "false"; break;
        case FieldKind::Float: text += std::to_string(At<float>(instance, field.valueOffset)); break;
        case FieldKind::String:
        {
            TavrecString* value = At<TavrecString*>(instance, field.valueOffset);
            if (value == nullptr)
                text += "null";
            else if (field.secret)
                text += "<" + std::to_string(tavrec::vm::corlib::Utf16ToUtf8Array(value->chars, value->length)->Length()) + " bytes>";
            else
                text += "\"" + tavrec::vm::String::ToUtf8(value) + "\"";
            break;
        }
        case FieldKind::Message:
        {
            TavrecObjectHeader* nested = At<TavrecObjectHeader*>(instance, field.valueOffset);
            text += nested == nullptr ? std::string("null") : DescribeMessage(nested, *field.nested);
            break;
        }
        default:
        {
            // All list kinds land here, the number list included; viewing it as a ReferenceList
            // works because only the count is read and no element is touched.
            auto* list = At<ReferenceList*>(instance, field.valueOffset);
            text += list == nullptr ? std::string("null") : "[" + std::to_string(list->Count()) + " items]";
            break;
        }
        }
    }
    return text + " }";
}
}
