// Decoding and encoding the same bytes as libprotobuf's generated code: the player's record, a bag
// of 200 items, 100 heroes and a list of 50 servers. The peer makes a fresh message per decode,
// on an arena whose blocks come from glibc, and, in the second ratio, without an arena. Goals:
// encode at least its throughput (ratio <= 1), decode at least 0.7 of it (ratio <= 1 / 0.7): ours
// allocates collected objects, its arena does not. Managed bytes per decode are printed beside.

#include "bench/Support/BenchRatio.h"

#include "Game/Msg/MessageTypes.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "libtavrec/vm/Runtime.h"

#include "msg.pb.h"

#include <gc/gc.h>
#include <google/protobuf/arena.h>
#include <google/protobuf/message.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace pb = google::protobuf;
using tavrec::vm::ArrayOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

namespace
{
void StartRuntimeOnce()
{
    static bool started = [] {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Assembly-CSharp"});
        return true;
    }();
    (void)started;
}

// Every field set: numbers over their range, short texts, one level of nested records.
void FillPeer(std::mt19937& random, pb::Message& message, int depth)
{
    const pb::Reflection* reflection = message.GetReflection();
    const pb::Descriptor* descriptor = message.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const pb::FieldDescriptor* field = descriptor->field(i);
        uint32_t word = static_cast<uint32_t>(random() >> (random() % 32));
        if (field->is_repeated())
            continue;
        switch (field->cpp_type())
        {
        case pb::FieldDescriptor::CPPTYPE_UINT32: reflection->SetUInt32(&message, field, word); break;
        case pb::FieldDescriptor::CPPTYPE_INT32: reflection->SetInt32(&message, field, static_cast<int32_t>(word)); break;
        case pb::FieldDescriptor::CPPTYPE_UINT64: reflection->SetUInt64(&message, field, word * 977ull); break;
        case pb::FieldDescriptor::CPPTYPE_BOOL: reflection->SetBool(&message, field, word & 1); break;
        case pb::FieldDescriptor::CPPTYPE_FLOAT: reflection->SetFloat(&message, field, static_cast<float>(word) / 3); break;
        case pb::FieldDescriptor::CPPTYPE_STRING: reflection->SetString(&message, field, "name-" + std::to_string(word % 100000)); break;
        case pb::FieldDescriptor::CPPTYPE_MESSAGE:
            if (depth < 1)
                FillPeer(random, *reflection->MutableMessage(&message, field), depth + 1);
            break;
        default: break;
        }
    }
}

std::string Body(const char* name, int elements)
{
    std::mt19937 random(74);
    const pb::Descriptor* descriptor = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
    std::unique_ptr<pb::Message> message(pb::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    if (elements == 0)
        FillPeer(random, *message, 0);
    else
        for (int i = 0; i < elements; ++i)
            FillPeer(random, *message->GetReflection()->AddMessage(message.get(), descriptor->field(0)), 0);
    return message->SerializeAsString();
}

pb::ArenaOptions GlibcArena()
{
    pb::ArenaOptions options;
    options.block_alloc = &std::malloc;
    options.block_dealloc = [](void* block, size_t) { std::free(block); };
    return options;
}

// The peer's decode, kept out of line so the optimiser sees only a call into libprotobuf.
template <class Peer>
[[gnu::noinline]] size_t PeerDecode(const std::string& bytes, bool arena)
{
    if (arena)
    {
        pb::Arena blocks(GlibcArena());
        Peer* message = pb::Arena::CreateMessage<Peer>(&blocks);
        message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        return message->ByteSizeLong() != 0;
    }
    Peer message;
    message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    return message.GetCachedSize() == 0;
}

template <class Ours, class Peer>
void DecodeBench(benchmark::State& state, const char* name, int elements, bool arena)
{
    StartRuntimeOnce();
    std::string bytes = Body(name, elements);
    Ref<ArrayOf<uint8_t>> managed = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(managed->Data(), bytes.data(), bytes.size());
    constexpr int kPerRun = 20;
    constexpr int kCounted = 1000;
    size_t before = GC_get_total_bytes();
    for (int i = 0; i < kCounted; ++i)
        Ours::Deserialize(managed);
    state.counters["managed_bytes_per_decode"] = static_cast<double>(GC_get_total_bytes() - before) / kCounted;
    state.counters["body_bytes"] = static_cast<double>(bytes.size());
    PairedSideBySide(state, 15, kPerRun, 1 / 0.7,
        [&] {
            for (int i = 0; i < kPerRun; ++i)
            {
                Ref<Ours> decoded = Ours::Deserialize(managed);
                benchmark::DoNotOptimize(decoded.Get());
            }
        },
        [&] {
            for (int i = 0; i < kPerRun; ++i)
                benchmark::DoNotOptimize(PeerDecode<Peer>(bytes, arena));
        });
}

template <class Peer>
[[gnu::noinline]] size_t PeerEncode(const Peer& message)
{
    std::string out = message.SerializeAsString();
    return out.size();
}

template <class Ours, class Peer>
void EncodeBench(benchmark::State& state, const char* name, int elements)
{
    StartRuntimeOnce();
    std::string bytes = Body(name, elements);
    Ref<ArrayOf<uint8_t>> managed = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(managed->Data(), bytes.data(), bytes.size());
    Ref<Ours> ours = Ours::Deserialize(managed);
    Peer peer;
    peer.ParseFromString(bytes);
    constexpr int kPerRun = 20;
    PairedSideBySide(state, 15, kPerRun, 1.0,
        [&] {
            for (int i = 0; i < kPerRun; ++i)
                benchmark::DoNotOptimize(Ours::SerializeToBytes(ours).Get());
        },
        [&] {
            for (int i = 0; i < kPerRun; ++i)
                benchmark::DoNotOptimize(PeerEncode(peer));
        });
}

#define MSG_BENCHES(Name, Elements)                                                                                   \
    void BM_Decode##Name##_AgainstLibprotobufArena(benchmark::State& state)                                           \
    {                                                                                                                 \
        DecodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements, true);                                       \
    }                                                                                                                 \
    void BM_Decode##Name##_AgainstLibprotobufNoArena(benchmark::State& state)                                         \
    {                                                                                                                 \
        DecodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements, false);                                      \
    }                                                                                                                 \
    void BM_Encode##Name##_AgainstLibprotobuf(benchmark::State& state)                                                \
    {                                                                                                                 \
        EncodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements);                                             \
    }                                                                                                                 \
    BENCHMARK(BM_Decode##Name##_AgainstLibprotobufArena);                                                             \
    BENCHMARK(BM_Decode##Name##_AgainstLibprotobufNoArena);                                                           \
    BENCHMARK(BM_Encode##Name##_AgainstLibprotobuf);

MSG_BENCHES(PlayerData, 0)
MSG_BENCHES(ItemData, 200)
MSG_BENCHES(HeroData, 100)
MSG_BENCHES(ServerList, 50)
}
