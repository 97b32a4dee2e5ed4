// Script fields against their peers: a 1,000,000-element float[] field written and read through
// the command lists against a memcpy of the same bytes, and script objects of the test class read
// against engine objects of a similar stream size (with the engine's bindings, as the player reads
// them).

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/vm/Runtime.h"
#include "tests/ScriptSerialization/ScriptTestAssembly.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace scripttest;

namespace
{
constexpr int32_t kFloatCount = 1000000;
constexpr int kObjectCount = 10000;

void StartRuntime()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    Runtime::ExpectAssemblies({"ScriptTest"});
    InstallTestScriptSerialization();
}

ScriptCommandCacheSlot s_FloatHolderCommands{nullptr};
ScriptCommandCacheSlot s_EverythingCommands{nullptr};

void Write(TavrecObjectHeader* instance, ScriptCommandCacheSlot& slot, CacheWriterBase& cacher)
{
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    TransferScriptInstance(transfer, instance, instance->klass, &slot);
    transfer.GetCachedWriter().CompleteWriting();
}

void Write(TavrecObjectHeader* instance, ScriptCommandCacheSlot& slot, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    MemoryCacheWriter cacher(bytes);
    Write(instance, slot, cacher);
}

void Read(const std::vector<uint8_t>& bytes, TavrecObjectHeader* instance, ScriptCommandCacheSlot& slot)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptInstance(transfer, instance, instance->klass, &slot);
    transfer.GetCachedReader().End();
}

// The peer's buffers come from glibc, as a user's own copy would.
struct MallocBuffer
{
    explicit MallocBuffer(size_t size) : bytes(static_cast<uint8_t*>(std::malloc(size))), size(size) { std::memset(bytes, 1, size); }
    ~MallocBuffer() { std::free(bytes); }
    uint8_t* bytes;
    size_t size;
};

[[gnu::noinline]] void CopyPeer(const MallocBuffer& from, MallocBuffer& to)
{
    std::memcpy(to.bytes, from.bytes, from.size);
    benchmark::DoNotOptimize(to.bytes);
}

FloatHolder* NewFloatHolder()
{
    auto holder = New<FloatHolder>();
    holder->values = ArrayOf<float>::New(kFloatCount);
    for (int32_t i = 0; i < kFloatCount; ++i)
        holder->values->Data()[i] = float(i);
    return holder;
}

// The stream's blocks stay from one write to the next (as cloning reuses them from object to
// object), as the peer copies into a buffer that is already there.
void BM_WriteFloatArrayFieldVsMemcpy(benchmark::State& state)
{
    StartRuntime();
    FloatHolder* holder = NewFloatHolder();
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    Write(holder, s_FloatHolderCommands, blocks);
    MallocBuffer from(size_t(kFloatCount) * 4), to(size_t(kFloatCount) * 4);
    SideBySide(state, 1, 2.0, [&] { Write(holder, s_FloatHolderCommands, blocks); }, [&] { CopyPeer(from, to); });
}

// The same write into one growable buffer, which each write leaves at exactly its length: the
// next write outgrows it at its last block and doubles it, and finishing shrinks it again, two
// copies of the whole stream that the memcpy does not make.
void BM_WriteFloatArrayFieldToGrowableBuffer(benchmark::State& state)
{
    StartRuntime();
    FloatHolder* holder = NewFloatHolder();
    std::vector<uint8_t> bytes;
    MallocBuffer from(size_t(kFloatCount) * 4), to(size_t(kFloatCount) * 4);
    SideBySide(state, 1, 0, [&] { Write(holder, s_FloatHolderCommands, bytes); }, [&] { CopyPeer(from, to); });
}

void BM_ReadFloatArrayFieldVsMemcpy(benchmark::State& state)
{
    StartRuntime();
    FloatHolder* holder = NewFloatHolder();
    std::vector<uint8_t> bytes;
    Write(holder, s_FloatHolderCommands, bytes);
    MallocBuffer from(bytes.size()), to(bytes.size());
    SideBySide(state, 1, 2.0, [&] { Read(bytes, holder, s_FloatHolderCommands); }, [&] { CopyPeer(from, to); });
}

// About as many stream bytes as the script object, in a like mix of strings, arrays, a map and
// references.
samplecontent::EveryKind FilledEveryKind()
{
    samplecontent::EveryKind object;
    object.m_Name = "h\xc3\xa9llo";
    object.m_Points.resize(20);
    object.m_Bytes.assign(5, 1);
    object.m_Tags.clear();
    for (int i = 0; i < 12; ++i)
        object.m_Tags.push_back("tag " + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        object.m_Table["entry " + std::to_string(i)] = i;
    object.m_Children.resize(24);
    return object;
}

void BM_ReadScriptObjectsVsEngineObjects(benchmark::State& state)
{
    StartRuntime();
    RegisterTestWrapper(ClassOf<scripttest::Texture2D>(), 7);
    auto source = New<Everything>();
    source->text = String::New("h\xc3\xa9llo");
    source->ints = ArrayOf<int32_t>::New(16);
    source->texts = ArrayOf<Ref<TavrecString>>::New(2);
    source->statsArray = ArrayOf<Ref<Stats>>::New(2);
    std::vector<uint8_t> scriptBytes;
    Write(source, s_EverythingCommands, scriptBytes);
    auto target = New<Everything>();

    samplecontent::EveryKind engineSource = FilledEveryKind();
    std::vector<uint8_t> engineBytes;
    {
        MemoryCacheWriter cacher(engineBytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(cacher);
        engineSource.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    samplecontent::EveryKind engineTarget;
    SideBySide(
        state, kObjectCount, 3.0, [&] { Read(scriptBytes, target, s_EverythingCommands); },
        [&] {
            MemoryCacheReader cacher(engineBytes.data(), engineBytes.size());
            BinaryReadTransfer transfer(0);
            transfer.GetCachedReader().InitRead(cacher, 0, engineBytes.size());
            engineTarget.Transfer(transfer);
            transfer.GetCachedReader().End();
        });
    // Without the bindings each engine value's wrapper is made without its native object, and every
    // read pays for the constructor's exception instead of the value.
    if (target->curve.Get() == nullptr || target->curve->m_Ptr == nullptr || target->style.Get() == nullptr ||
        target->style->m_Ptr == nullptr)
        state.SkipWithError("the engine values were read without their native objects");
    state.counters["script_bytes"] = double(scriptBytes.size());
    state.counters["engine_bytes"] = double(engineBytes.size());
}

BENCHMARK(BM_WriteFloatArrayFieldVsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFloatArrayFieldToGrowableBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloatArrayFieldVsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScriptObjectsVsEngineObjects)->Unit(benchmark::kMillisecond);
}
