// Decoding and encoding the same bytes as libprotobuf's generated code: the player's record, a bag
// of 200 items, 100 heroes and lists of 50 and 500 servers; the real-time battle's message with its
// five parts, five targets of five buffs each and five of every other list, which arrives at action
// rate during a fight; a hall page of 8 rooms; the activity record with five of each list. The
// peer makes a fresh message per decode and only parses it, on an arena whose blocks come from
// glibc, and, in the second ratio, without an arena. Goals: encode at least its throughput (ratio
// <= 1), decode within 1.3 of its time: ours allocates collected objects, its arena does not.
// Managed bytes and allocations per decode, and ours per list entry, are printed beside: a list's
// entry costs the same at 50 and at 500.

#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include "Game/Msg/MessageTypes.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RoomsData.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "libtavrec/gc/GarbageCollector.h"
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

// Every field set: numbers over their range, short texts, nested records to maxDepth; with
// everyList, each list holds that many elements (else lists stay empty).
void FillPeer(std::mt19937& random, pb::Message& message, int depth, int maxDepth = 1, int everyList = 0)
{
    const pb::Reflection* reflection = message.GetReflection();
    const pb::Descriptor* descriptor = message.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const pb::FieldDescriptor* field = descriptor->field(i);
        uint32_t word = static_cast<uint32_t>(random() >> (random() % 32));
        if (field->is_repeated())
        {
            for (int n = 0; n < everyList && depth < maxDepth; ++n)
                if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE)
                    FillPeer(random, *reflection->AddMessage(&message, field), depth + 1, maxDepth, everyList);
                else if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_UINT32)
                    reflection->AddUInt32(&message, field, word + n);
                else
                    reflection->AddString(&message, field, "item-" + std::to_string(word % 1000 + n));
            continue;
        }
        switch (field->cpp_type())
        {
        case pb::FieldDescriptor::CPPTYPE_UINT32: reflection->SetUInt32(&message, field, word); break;
        case pb::FieldDescriptor::CPPTYPE_INT32: reflection->SetInt32(&message, field, static_cast<int32_t>(word)); break;
        case pb::FieldDescriptor::CPPTYPE_UINT64: reflection->SetUInt64(&message, field, word * 977ull); break;
        case pb::FieldDescriptor::CPPTYPE_BOOL: reflection->SetBool(&message, field, word & 1); break;
        case pb::FieldDescriptor::CPPTYPE_FLOAT: reflection->SetFloat(&message, field, static_cast<float>(word) / 3); break;
        case pb::FieldDescriptor::CPPTYPE_STRING: reflection->SetString(&message, field, "name-" + std::to_string(word % 100000)); break;
        case pb::FieldDescriptor::CPPTYPE_MESSAGE:
            if (depth < maxDepth)
                FillPeer(random, *reflection->MutableMessage(&message, field), depth + 1, maxDepth, everyList);
            break;
        default: break;
        }
    }
}

// A body of the class: its first list with elements records, or (elements 0) every field set; with
// everyList, every list at every depth holds that many elements, nested records to depth 3.
std::string Body(const char* name, int elements, int everyList)
{
    std::mt19937 random(74);
    const pb::Descriptor* descriptor = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
    std::unique_ptr<pb::Message> message(pb::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    if (everyList != 0)
        FillPeer(random, *message, 0, 3, everyList);
    else if (elements == 0)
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

// The peer's decode, kept out of line so the optimiser sees only a call into libprotobuf: a parse
// and nothing else (the message is kept from the optimiser, as ours is).
template <class Peer>
[[gnu::noinline]] bool PeerDecode(const std::string& bytes, bool arena)
{
    if (arena)
    {
        pb::Arena blocks(GlibcArena());
        Peer* message = pb::Arena::CreateMessage<Peer>(&blocks);
        const bool parsed = message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(message);
        return parsed;
    }
    Peer message;
    const bool parsed = message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(&message);
    return parsed;
}

template <class Ours, class Peer>
void DecodeBench(benchmark::State& state, const char* name, int elements, int everyList, bool arena)
{
    StartRuntimeOnce();
    std::string bytes = Body(name, elements, everyList);
    Ref<ArrayOf<uint8_t>> managed = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(managed->Data(), bytes.data(), bytes.size());
    constexpr int kPerRun = 20;
    constexpr int kCounted = 1000;
    size_t before = GC_get_total_bytes();
    for (int i = 0; i < kCounted; ++i)
        Ours::Deserialize(managed);
    state.counters["managed_bytes_per_decode"] = static_cast<double>(GC_get_total_bytes() - before) / kCounted;
    // Counted through the collector's stress hook, with an interval too long to collect.
    int32_t stress = tavrec::gc::GetCollectorStress();
    tavrec::gc::SetCollectorStress(INT32_MAX);
    uint32_t allocations = tavrec::gc::GetStressedAllocationCount();
    Ours::Deserialize(managed);
    state.counters["managed_allocations_per_decode"] = tavrec::gc::GetStressedAllocationCount() - allocations;
    tavrec::gc::SetCollectorStress(stress);
    state.counters["body_bytes"] = static_cast<double>(bytes.size());
    PairedSideBySide(state, 15, kPerRun, 1.3,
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
    if (elements != 0)
        state.counters["ours_ns_per_entry"] = state.counters["ours_ns"] / elements;
}

// SerializeAsString's steps (the size, a string of it, the bytes written), into a string on glibc's
// heap: libprotobuf's own string would come from the engine's operator new.
template <class Peer>
[[gnu::noinline]] size_t PeerEncode(const Peer& message)
{
    GlibcString out(message.ByteSizeLong(), '\0');
    message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out.data()));
    return out.size();
}

template <class Ours, class Peer>
void EncodeBench(benchmark::State& state, const char* name, int elements, int everyList)
{
    StartRuntimeOnce();
    std::string bytes = Body(name, elements, everyList);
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
    if (elements != 0)
        state.counters["ours_ns_per_entry"] = state.counters["ours_ns"] / elements;
}

// Name is the class, Case the benchmarks' name for the body (the class, or the class and its list's length).
#define MSG_BENCHES(Name, Case, Elements, EveryList)                                                                  \
    void BM_Decode##Case##_AgainstLibprotobufArena(benchmark::State& state)                                           \
    {                                                                                                                 \
        DecodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements, EveryList, true);                            \
    }                                                                                                                 \
    void BM_Decode##Case##_AgainstLibprotobufNoArena(benchmark::State& state)                                         \
    {                                                                                                                 \
        DecodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements, EveryList, false);                           \
    }                                                                                                                 \
    void BM_Encode##Case##_AgainstLibprotobuf(benchmark::State& state)                                                \
    {                                                                                                                 \
        EncodeBench<msg::Name, Msg::Name>(state, "Msg." #Name, Elements, EveryList);                                  \
    }                                                                                                                 \
    BENCHMARK(BM_Decode##Case##_AgainstLibprotobufArena);                                                             \
    BENCHMARK(BM_Decode##Case##_AgainstLibprotobufNoArena);                                                           \
    BENCHMARK(BM_Encode##Case##_AgainstLibprotobuf);

MSG_BENCHES(PlayerData, PlayerData, 0, 0)
MSG_BENCHES(ItemData, ItemData, 200, 0)
MSG_BENCHES(HeroData, HeroData, 100, 0)
MSG_BENCHES(ServerList, ServerList, 50, 0)
MSG_BENCHES(ServerList, ServerList500, 500, 0)
MSG_BENCHES(SyncPkFight, SyncPkFight, 0, 5)
MSG_BENCHES(RoomsData, RoomsData, 0, 8)
MSG_BENCHES(ActivityInfo, ActivityInfo, 0, 5)
}
