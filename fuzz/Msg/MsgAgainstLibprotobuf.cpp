// Ours against libprotobuf's generated code on one body of any bytes, in the class the first two
// bytes pick: where both accept the body, both hold the same values and has-flags. Left out are
// the forms the two read differently by design: packed runs (ours skips them), overlong keys (ours
// skips the field), unknown wire types, bools other than 0 and 1 and uint32 values in more than
// five bytes (ours refuses them).

#include "fuzz/Msg/MsgFuzzBodies.h"
#include "tests/Msg/PeerComparison.h"

#include "msg.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdio>
#include <memory>

namespace
{
using msg::wire::FieldKind;
using msg::wire::FieldLayout;
using msg::wire::MessageLayout;

// False for a varint that runs past the end or past ten bytes.
bool ReadVarint(const uint8_t*& at, const uint8_t* end, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 70 && at < end; shift += 7)
    {
        uint8_t byte = *at++;
        if (shift < 64)
            value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return true;
    }
    return false;
}

const FieldLayout* FieldNumbered(const MessageLayout& layout, uint64_t number)
{
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
        if (layout.fields[i].number == number)
            return &layout.fields[i];
    return nullptr;
}

// Whether the body holds, at any depth, a form the two read differently by design. A cut field
// ends the look: one of the two refuses what follows.
bool ReadDifferentlyByDesign(const uint8_t* at, const uint8_t* end, const MessageLayout& layout)
{
    while (at < end)
    {
        const uint8_t* keyStart = at;
        uint64_t key;
        if (!ReadVarint(at, end, key))
            return false;
        if (at - keyStart > 1 && at[-1] == 0)
            return true;  // overlong: its last byte adds nothing
        const FieldLayout* field = FieldNumbered(layout, key >> 3);
        switch (key & 7)
        {
        case 0:
        {
            const uint8_t* valueStart = at;
            uint64_t value;
            if (!ReadVarint(at, end, value))
                return false;
            if (field != nullptr && field->kind == FieldKind::Bool && (value > 1 || at - valueStart > 1))
                return true;
            if (field != nullptr && (field->kind == FieldKind::UInt32 || field->kind == FieldKind::UInt32List) && at - valueStart > 5)
                return true;
            break;
        }
        case 1:
        case 5:
        {
            size_t width = (key & 7) == 1 ? 8 : 4;
            if (static_cast<size_t>(end - at) < width)
                return false;
            at += width;
            break;
        }
        case 2:
        {
            uint64_t length;
            if (!ReadVarint(at, end, length) || length > static_cast<uint64_t>(end - at))
                return false;
            if (field != nullptr && field->kind == FieldKind::UInt32List)
                return true;
            if (field != nullptr && (field->kind == FieldKind::Message || field->kind == FieldKind::MessageList) &&
                ReadDifferentlyByDesign(at, at + length, *field->nested))
                return true;
            at += length;
            break;
        }
        default: return true;
        }
    }
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    msgfuzz::StartRuntime();
    // Its notes on invalid UTF-8 in text fields: our decoder's rule is what the comparison applies.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size - 2 > msgfuzz::kMaxBody)
        return 0;
    const MessageLayout& layout = msgfuzz::PickClass(data[0], data[1]);
    const uint8_t* body = data + 2;
    size_t length = size - 2;
    if (ReadDifferentlyByDesign(body, body + length, layout))
        return 0;
    TavrecObjectHeader* ours = layout.create();
    bool oursAccepts = msgfuzz::Decode(body, length, ours, layout);
    const google::protobuf::Descriptor* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(layout.name);
    std::unique_ptr<google::protobuf::Message> peer(google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    bool peerAccepts = peer->ParseFromArray(body, static_cast<int>(length));
    if (oursAccepts && peerAccepts)
        if (std::string difference = msgpeer::PeerDifference(ours, layout, *peer, layout.name); !difference.empty())
        {
            std::fprintf(stderr, "ours and libprotobuf differ at %s\n", difference.c_str());
            std::abort();
        }
    return 0;
}
