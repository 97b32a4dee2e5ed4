#pragma once
// What the message coder knows of a message class: its fields as a table the generator writes
// (tools/msg/make_messages.py), one coder for every class, and the class's own steps of the
// one-pass encoder and of its decoder of bytes in memory, which the generator writes too. A class's
// coding operations are one-line calls into MessageCoder with its table.

#include "Game/Msg/Wire/WireFormat.h"

#include <cstdint>
#include <vector>

namespace msg::wire
{
enum class FieldKind : uint8_t
{
    UInt32,
    Int32,
    UInt64,
    Bool,
    Float,
    String,
    Message,
    UInt32List,
    StringList,
    MessageList,
};

struct MessageLayout;

struct FieldLayout
{
    const char* name;
    uint32_t number;
    FieldKind kind;
    uint8_t wireType;
    uint8_t keyLength;  // 1 or 2
    uint8_t key[2];     // the key's varint bytes
    bool secret;        // printed only as its length
    uint32_t valueOffset;
    uint32_t hasOffset;
    const MessageLayout* nested;  // a message or a message list's element
    TavrecObjectHeader* (*newList)();
    void (*addToList)(TavrecObjectHeader* list, const void* element);
};

// The one-pass encoder's steps for one class, which the generator writes (Game/Msg/Wire/BodyWriter.h):
// the body's size, recording its nested messages' and texts' sizes in writing order (false for the streaming
// encoder: an absent list element), and the body written at out, returning the position after it.
namespace body
{
class MeasuredSizes;
class Reader;
}
using MeasureFunction = bool (*)(TavrecObjectHeader* instance, body::MeasuredSizes& measuredSizes, uint64_t& size);
using PutFunction = uint8_t* (*)(uint8_t* out, const uint32_t*& measuredSize, TavrecObjectHeader* instance);
// The class's own decoder of bytes in memory (Game/Msg/Wire/BodyReader.h), a nested body after its length.
using ReadFunction = void (*)(body::Reader& in, TavrecObjectHeader* instance, bool nested);

struct MessageLayout
{
    const char* name;  // "Msg.Login"
    TavrecObjectHeader* (*create)();
    const FieldLayout* fields;
    uint32_t fieldCount;
    bool hasLists;
    int8_t byKeyByte[128];  // field index of each one-byte key, -1 for none
    MeasureFunction measure;
    PutFunction put;
    ReadFunction read;
};

// The coding operations of the message classes, over any class's layout.
namespace MessageCoder
{
// Deserialize (stream, instance): fields to the end of the stream.
void Decode(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout);
// DeserializeLengthDelimited (stream, instance).
void DecodeLengthDelimited(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout);
void Encode(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout);
// The decoder of any stream, which the two above use for every stream but a memory stream (whose
// bytes the class's own decoder reads in place). The same rules: tests and fuzz targets hold the two
// decoders to the same values, failures and positions.
void DecodeFromStream(Stream* stream, TavrecObjectHeader* instance, const MessageLayout& layout, bool lengthDelimited);
// The byte-array forms.
void DecodeBuffer(TavrecArray* buffer, TavrecObjectHeader* instance, const MessageLayout& layout);
TavrecArray* EncodeToBytes(TavrecObjectHeader* instance, const MessageLayout& layout);
}

// A field's value as a dump shows it, a secret one only by its length: "Tokenkey: <6 bytes>".
std::string DescribeMessage(TavrecObjectHeader* instance, const MessageLayout& layout);

template <class T>
TavrecObjectHeader* CreateMessage()
{
    return New<T>().Get();
}
template <class L>
TavrecObjectHeader* CreateList()
{
    return New<L>().Get();
}
template <class L, class E>
void AddToList(TavrecObjectHeader* list, const void* element)
{
    static_cast<L*>(list)->Add(*static_cast<const E*>(element));
}
}
