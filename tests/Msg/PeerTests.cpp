// Against libprotobuf's own code for the same schema, all classes: random instances with the same
// values encode to identical bytes; its bytes and protoc --encode's decode to equal values and
// has-flags; protoc --decode_raw reads everything we write.

#include "tests/Msg/MsgTestSupport.h"
#include "tests/Msg/PeerComparison.h"

#include "Game/Msg/Wire/MessageLayout.h"
#include "Managed/ClassLibrary/Collections.h"
#include "libtavrec/vm/String.h"

#include "msg.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

using namespace msgtests;
namespace MessageCoder = msg::wire::MessageCoder;
namespace pb = google::protobuf;
using msg::wire::FieldKind;
using msg::wire::FieldLayout;
using msg::wire::MessageLayout;
using tavrec::vm::New;

namespace
{
// The offset counts from the object header, so a FieldLayout's valueOffset is passed as it stands.
// T has to be the storage type of the field's kind, because the cast takes whatever lies there as
// a T.
template <class T>
T& Slot(TavrecObjectHeader* instance, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + offset);
}

// Layout names carry the package, as in "Msg.Login", which is the full name the generated pool
// looks up. The result is null for a name the linked schema lacks.
const pb::Descriptor* PeerDescriptor(const MessageLayout& layout)
{
    return pb::DescriptorPool::generated_pool()->FindMessageTypeByName(layout.name);
}

// Joins zero to three whole UTF-8 sequences of one to four bytes, so the text stays valid while
// its byte count and character count differ. It can come out empty, which gives a present but
// empty string, not an absent one.
std::string RandomText(std::mt19937& random)
{
    static const char* const pieces[] = {"a", "Zz", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "0", ""};
    std::string text;
    for (int n = static_cast<int>(random() % 4); n > 0; --n)
        text += pieces[random() % 7];
    return text;
}

// Fills ours and the twin alike: every number set in both, strings, nested messages and lists
// present or absent at random. Nesting stops at depth 3 with absent references.
void Fill(std::mt19937& random, TavrecObjectHeader* ours, const MessageLayout& layout, pb::Message& twin, int depth)
{
    const pb::Reflection* reflection = twin.GetReflection();
    const pb::Descriptor* descriptor = twin.GetDescriptor();
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const FieldLayout& field = layout.fields[i];
        // Fields are paired by number, the only identity they have on the wire, so the order of
        // the layout and of the schema need not agree.
        const pb::FieldDescriptor* peer = descriptor->FindFieldByNumber(static_cast<int>(field.number));
        // ASSERT_NE compiles only in a function returning void, so Fill works through its
        // arguments. A failure leaves this call alone; the callers run on.
        ASSERT_NE(peer, nullptr) << layout.name << " " << field.name;
        // The random shift spreads the values over all magnitudes, so varints of one to five bytes
        // turn up. Unshifted, 15 of 16 values would be 2^28 or more and take five bytes.
        uint32_t word = static_cast<uint32_t>(random() >> (random() % 32));
        switch (field.kind)
        {
        case FieldKind::UInt32:
            Slot<uint32_t>(ours, field.valueOffset) = word;
            reflection->SetUInt32(&twin, peer, word);
            break;
        case FieldKind::Int32:
            // Negative when the shift was 0 and the top bit was set, so the sign is covered too.
            Slot<int32_t>(ours, field.valueOffset) = static_cast<int32_t>(word);
            reflection->SetInt32(&twin, peer, static_cast<int32_t>(word));
            break;
        case FieldKind::UInt64:
        {
            // The word becomes the high half and a fresh draw the low half; the shift by 0 to 63
            // then gives anything from a full 64-bit number down to 0.
            uint64_t wide = (uint64_t{word} << 32 | random()) >> (random() % 64);
            Slot<uint64_t>(ours, field.valueOffset) = wide;
            reflection->SetUInt64(&twin, peer, wide);
            break;
        }
        case FieldKind::Bool:
            Slot<bool>(ours, field.valueOffset) = word & 1;
            reflection->SetBool(&twin, peer, word & 1);
            break;
        case FieldKind::Float:
        {
            // Dividing by 7 mostly gives fractions without an exact binary form, which fills the
            // low bits. Both sides get the same float, so the encoded bits have to match exactly.
            float value = static_cast<float>(static_cast<int32_t>(word)) / 7.0f;
            Slot<float>(ours, field.valueOffset) = value;
            reflection->SetFloat(&twin, peer, value);
            break;
        }
        case FieldKind::String:
            // One string in three stays a null reference here and unset in the twin.
            if (random() % 3 != 0)
            {
                std::string text = RandomText(random);
                Slot<TavrecString*>(ours, field.valueOffset) = tavrec::vm::String::FromUtf8Length(text.data(), text.size());
                reflection->SetString(&twin, peer, text);
            }
            break;
        case FieldKind::Message:
            if (depth < 3 && random() % 2 == 0)
            {
                TavrecObjectHeader* nested = field.nested->create();
                // Attached before it is filled, so the nested object already hangs on its parent
                // while the recursive call allocates strings and lists.
                Slot<TavrecObjectHeader*>(ours, field.valueOffset) = nested;
                // MutableMessage marks the field present even if nothing is set inside it, which
                // matches a nested object that exists but holds nothing.
                Fill(random, nested, *field.nested, *reflection->MutableMessage(&twin, peer), depth + 1);
            }
            break;
        case FieldKind::UInt32List:
        case FieldKind::StringList:
        case FieldKind::MessageList:
        {
            // One list in four stays null. A repeated field has no has-flag in the twin, so a null
            // list and an empty one must both encode to no bytes.
            if (random() % 4 == 0)
                break;
            TavrecObjectHeader* list = field.newList();
            Slot<TavrecObjectHeader*>(ours, field.valueOffset) = list;
            // At depth 3 the list is created but left empty, whatever its element kind.
            for (int n = depth < 3 ? static_cast<int>(random() % 4) : 0; n > 0; --n)
                if (field.kind == FieldKind::UInt32List)
                {
                    uint32_t value = static_cast<uint32_t>(random() >> (random() % 32));
                    // addToList takes the address of the element: here of the number, below of the
                    // variable holding the reference, not the object itself.
                    field.addToList(list, &value);
                    reflection->AddUInt32(&twin, peer, value);
                }
                else if (field.kind == FieldKind::StringList)
                {
                    std::string text = RandomText(random);
                    TavrecObjectHeader* string = tavrec::vm::String::FromUtf8Length(text.data(), text.size());
                    field.addToList(list, &string);
                    reflection->AddString(&twin, peer, text);
                }
                else
                {
                    TavrecObjectHeader* element = field.nested->create();
                    // Added first and filled afterwards: the list holds a reference, so it sees
                    // what Fill writes later.
                    field.addToList(list, &element);
                    Fill(random, element, *field.nested, *reflection->AddMessage(&twin, peer), depth + 1);
                }
            break;
        }
        }
    }
}

// Runs the command through the shell and returns its standard output as raw bytes, zero bytes
// included. A non-zero exit status is recorded as a failure, and the output read so far is still
// returned.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path.
std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + "msgpeer_" + std::to_string(getpid()) + "_" + name;
}
}

TEST(MsgPeer, EveryClassEncodesAsLibprotobufAndDecodesItsBytes)
{
    // The fixed seed repeats the same values on each run. The classes share one generator, so a
    // class or field added early changes the values of those after it.
    std::mt19937 random(74);
    for (const msg::MessageType& type : msg::kAllMessageTypes)
    {
        const pb::Descriptor* descriptor = PeerDescriptor(*type.layout);
        ASSERT_NE(descriptor, nullptr) << type.name;
        for (int round = 0; round < 8; ++round)
        {
            // The prototype belongs to the factory; the message New() makes from it belongs to the
            // caller.
            std::unique_ptr<pb::Message> twin(pb::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
            TavrecObjectHeader* ours = type.layout->create();
            Fill(random, ours, *type.layout, *twin, 0);
            std::string theirs = twin->SerializeAsString();
            TavrecArray* bytes = MessageCoder::EncodeToBytes(ours, *type.layout);
            auto* array = static_cast<ArrayOf<uint8_t>*>(bytes);
            ASSERT_EQ(ToHex(array->Data(), static_cast<size_t>(array->Length())),
                      ToHex(reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size())) << type.name;

            // A fresh object, so a value found in it can only have come from the bytes.
            TavrecObjectHeader* decoded = type.layout->create();
            MessageCoder::DecodeBuffer(ManagedBytes(std::vector<uint8_t>(theirs.begin(), theirs.end())), decoded, *type.layout);
            EXPECT_EQ(msgpeer::PeerDifference(decoded, *type.layout, *twin, type.name), "");
        }
    }
}

TEST(MsgPeer, ProtocReadsOurBytesAndWritesBytesWeRead)
{
    // One body per class, through protoc --decode_raw, and protoc --encode of its text form.
    std::mt19937 random(2074);
    std::string schemaFolder = OVRIN_MSG_SCHEMA;
    // Cuts the schema's path at its last slash, "/a/b/msg.proto" becoming "/a/b". The path must
    // contain a slash, or resize would throw.
    schemaFolder.resize(schemaFolder.rfind('/'));
    for (const msg::MessageType& type : msg::kAllMessageTypes)
    {
        std::unique_ptr<pb::Message> twin(pb::MessageFactory::generated_factory()->GetPrototype(PeerDescriptor(*type.layout))->New());
        TavrecObjectHeader* ours = type.layout->create();
        Fill(random, ours, *type.layout, *twin, 0);
        auto* bytes = static_cast<ArrayOf<uint8_t>*>(MessageCoder::EncodeToBytes(ours, *type.layout));
        std::string body = TempPath("body");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before protoc opens it.
        std::ofstream(body, std::ios::binary).write(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
        // --decode_raw needs no schema and fails on malformed input. Only its exit status counts,
        // so the text is dropped.
        RunCommand(std::string(OVRIN_PROTOC) + " --decode_raw < " + body + " > /dev/null");

        std::string text = TempPath("text");
        std::ofstream(text) << twin->DebugString();
        // protoc accepts a schema file only if it lies under one of the -I folders, hence
        // schemaFolder.
        std::string encoded = RunCommand(std::string(OVRIN_PROTOC) + " -I " + schemaFolder + " -I /usr/include --encode=" + type.name +
                                  " " + OVRIN_MSG_SCHEMA + " < " + text);
        TavrecObjectHeader* decoded = type.layout->create();
        MessageCoder::DecodeBuffer(ManagedBytes(std::vector<uint8_t>(encoded.begin(), encoded.end())), decoded, *type.layout);
        // Compared by value, as these bytes come from protoc's encoder and not from the twin. An
        // empty string means no difference.
        EXPECT_EQ(msgpeer::PeerDifference(decoded, *type.layout, *twin, type.name), "");
        std::remove(body.c_str());
        std::remove(text.c_str());
    }
}
