// Costs of the runtime core's hot paths against their plain C++ counterparts.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Managed.h"

#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Tavrec/NativeShapes.h"
#include "bench/Tavrec/RuntimeCoreBench.tav.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

using namespace tavrec::vm;

// Outside the anonymous namespace: another file could write it, so every read is a load.
int32_t g_PlainGlobal = 7;

int32_t bench::Shape::AreaBody(int32_t scale)
{
    return sides * scale;
}
int32_t bench::Shape::PerimeterBody(int32_t scale)
{
    return sides + scale;
}
void bench::Shape::NothingBody()
{
}
int32_t bench::Square::AreaBody(int32_t scale)
{
    return sides * scale * 2;
}
int32_t bench::Square::PerimeterBody(int32_t scale)
{
    return sides * 4 + scale;
}

namespace
{
using bench::IMeasured;
using bench::Shape;
using bench::Small24;
using bench::Small32;
using bench::Small40;
using bench::Small48;
using bench::Square;

void StartRuntime()
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    Runtime::ExpectAssemblies({"Bench"});
}

void ObjectAllocation(benchmark::State& state)
{
    StartRuntime();
    TavrecClass* klass = ClassOf<Square>();
    for (auto _ : state)
        benchmark::DoNotOptimize(Object::Allocate(klass));
}
BENCHMARK(ObjectAllocation);

void RawCollectorAllocation(benchmark::State& state)
{
    StartRuntime();
    size_t size = ClassOf<Shape>()->instanceSize;
    for (auto _ : state)
        benchmark::DoNotOptimize(GC_malloc(size));
}
BENCHMARK(RawCollectorAllocation);

// The peer's objects: glibc's allocator, zeroed as a constructor would leave them, out of line so
// neither the allocation nor the free is elided.
__attribute__((noinline)) void* NativeSmallObject(size_t size)
{
    void* memory = std::malloc(size);
    std::memset(memory, 0, size);
    return memory;
}

__attribute__((noinline)) void FreeNativeSmallObject(void* memory)
{
    std::free(memory);
}

// A million small objects of 24 to 48 bytes, each kept in an array until its slot is reused:
// with a million slots all live at once and then dropped (a level's load), with a thousand
// short-lived (a frame's garbage). The peer mallocs the same sizes and frees each object when its
// slot is reused, the rest at the end. Ours includes the collections its allocation causes.
void BM_MillionSmallObjects_VsMalloc(benchmark::State& state)
{
    StartRuntime();
    constexpr int32_t kObjects = 1000000;
    const int32_t slotCount = int32_t(state.range(0));
    TavrecClass* const classes[] = {ClassOf<Small24>(), ClassOf<Small32>(), ClassOf<Small40>(), ClassOf<Small48>()};
    size_t sizes[4];
    for (int i = 0; i < 4; ++i)
        sizes[i] = classes[i]->instanceSize;
    Ref<ArrayOf<TavrecObjectHeader*>> kept = ArrayOf<TavrecObjectHeader*>::New(slotCount);
    std::vector<void*> nativeKept(size_t(slotCount), nullptr);
    const int32_t collectionsBefore = tavrec::gc::GetCollectionCount(0);
    PairedSideBySide(
        state, 5, kObjects, 2.0,
        [&] {
            TavrecObjectHeader** slots = kept->Data();
            for (int32_t i = 0; i < kObjects; ++i)
                slots[i % slotCount] = Object::Allocate(classes[i & 3]);
            std::fill(slots, slots + slotCount, nullptr);
        },
        [&] {
            for (int32_t i = 0; i < kObjects; ++i)
            {
                void*& slot = nativeKept[size_t(i % slotCount)];
                FreeNativeSmallObject(slot);
                slot = NativeSmallObject(sizes[i & 3]);
            }
            for (void*& slot : nativeKept)
            {
                FreeNativeSmallObject(slot);
                slot = nullptr;
            }
        });
    state.counters["collections"] = tavrec::gc::GetCollectionCount(0) - collectionsBefore;
    state.counters["heap_mb"] = double(GC_get_heap_size()) / (1 << 20);
}
// The short-lived case first: a heap the long-lived one grew would hide the start size.
BENCHMARK(BM_MillionSmallObjects_VsMalloc)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One small object at a time, dropped at once: a managed Small32 made by New (the collector's
// allocation, the header, the constructor; the collections its garbage causes fall in the runs)
// against new and delete of a C++ object of the same 32 bytes over glibc's heap.
[[gnu::noinline]] void AllocateSmallObjects(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        Small32* made = New<Small32>();
        benchmark::DoNotOptimize(made);
    }
}

void BM_SmallObjectAllocation_VsNewDelete(benchmark::State& state)
{
    StartRuntime();
    static_assert(sizeof(Small32) == sizeof(NativeSmall32));
    constexpr int32_t kObjects = 1000;
    PairedSideBySide(
        state, 20, kObjects, 2.0, [&] { AllocateSmallObjects(kObjects); }, [&] { NewAndDeleteSmallObjects(kObjects); });
}
BENCHMARK(BM_SmallObjectAllocation_VsNewDelete);

// Each side repeats its operation kItemsPerRun times in a function of its own, kept out of line,
// and the receiver passes through DoNotOptimize before every call, so neither side's dispatch is
// hoisted out of the loop or resolved at compile time.
constexpr int32_t kItemsPerRun = 1000;
constexpr int kRoundsPerIteration = 20;

[[gnu::noinline]] int32_t CallManagedVirtual(Shape* receiver)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::DoNotOptimize(receiver);
        sum += receiver->Area(i);
    }
    return sum;
}
[[gnu::noinline]] int32_t CallNativeVirtual(NativeShape* receiver)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::DoNotOptimize(receiver);
        sum += receiver->Area(i);
    }
    return sum;
}

// A managed virtual call through the slot table (the null test, the class's slot, its body called
// directly) against a C++ virtual call through the vtable (NativeShapes.h: the call site knows no
// override).
void BM_VirtualCallThroughSlots_VsNativeVirtualCall(benchmark::State& state)
{
    StartRuntime();
    Shape* square = New<Square>();
    square->sides = 4;
    NativeShape* nativeSquare = NewNativeSquare();
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.1, [&] { KeepValue(CallManagedVirtual(square)); },
        [&] { KeepValue(CallNativeVirtual(nativeSquare)); });
    delete nativeSquare;
}
BENCHMARK(BM_VirtualCallThroughSlots_VsNativeVirtualCall);

__attribute__((noinline)) void NativeNothing()
{
    asm volatile("");
}

// Native code calling an empty managed method by its record (the invoker, the exception guard)
// against a direct call of an empty function kept out of line.
void BM_RuntimeInvokeEmptyMethod_VsDirectCall(benchmark::State& state)
{
    StartRuntime();
    const TavrecMethod* nothing = Class::GetMethodFromName(ClassOf<Shape>(), "Nothing", 0);
    void (*direct)() = &NativeNothing;
    SideBySide(
        state, 1000, 5.0,
        [&] {
            TavrecException* exception = nullptr;
            benchmark::DoNotOptimize(nothing);
            benchmark::DoNotOptimize(Runtime::Invoke(nothing, nullptr, nullptr, &exception));
        },
        [&] {
            benchmark::DoNotOptimize(direct);
            direct();
        });
}
BENCHMARK(BM_RuntimeInvokeEmptyMethod_VsDirectCall);

[[gnu::noinline]] int32_t CallManagedInterface(IMeasured* receiver)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::DoNotOptimize(receiver);
        sum += receiver->Perimeter(i);
    }
    return sum;
}
[[gnu::noinline]] int32_t CallThroughAbstractBase(NativeMeasured* receiver)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::DoNotOptimize(receiver);
        sum += receiver->Perimeter(i);
    }
    return sum;
}

// An interface call (the class's interface slots) against a C++ call through an abstract base.
void BM_InterfaceCall_VsAbstractBaseCall(benchmark::State& state)
{
    StartRuntime();
    IMeasured* square = New<Square>();
    NativeMeasured* nativeSquare = NewNativeMeasuredSquare();
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.3, [&] { KeepValue(CallManagedInterface(square)); },
        [&] { KeepValue(CallThroughAbstractBase(nativeSquare)); });
    delete nativeSquare;
}
BENCHMARK(BM_InterfaceCall_VsAbstractBaseCall);

// Reads in groups of eight, each after a compiler barrier (so each side loads afresh what it needs
// for the read), their values summed; both sides unrolled alike, so the loop's own branch does not
// stand for the read.
template <class Read>
[[gnu::always_inline]] inline int32_t SumOfReads(Read read)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; i += 8)
    {
#pragma GCC unroll 8
        for (int32_t k = 0; k < 8; ++k)
        {
            benchmark::ClobberMemory();
            sum += read();
        }
    }
    return sum;
}
[[gnu::noinline]] int32_t ReadStaticField()
{
    return SumOfReads([] { return Shape::Statics()->created; });
}
[[gnu::noinline]] int32_t ReadPlainGlobal()
{
    return SumOfReads([] { return g_PlainGlobal; });
}

// A static field of a class whose static constructor has run, against a plain global.
void BM_StaticFieldRead_VsPlainGlobal(benchmark::State& state)
{
    StartRuntime();
    Shape::Statics();
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.2, [&] { KeepValue(ReadStaticField()); }, [&] { KeepValue(ReadPlainGlobal()); });
}
BENCHMARK(BM_StaticFieldRead_VsPlainGlobal);

using GlibcIntVector = std::vector<int32_t, GlibcAllocator<int32_t>>;

// A new list grown by adding kItemsPerRun values, against a new vector grown by push_back (both
// start empty, so each run includes the growth and, for the vector, the release). The vector grows
// as the list does (4 at first, then twice the capacity), so both ask for the same capacities;
// left to itself it would start at 1 and allocate twice more. The list's storage is its own, so
// it may lengthen in place or hand back what it grew out of (Array::GrowPrivateInPlace,
// ReleasePrivate), where the vector copies into a block malloc gives it; the run still pays for
// the fresh memory the list keeps, where the vector's freed blocks come back hot.
[[gnu::noinline]] corlib::List<int32_t>* AddToNewList()
{
    auto list = New<corlib::List<int32_t>>();
    for (int32_t i = 0; i < kItemsPerRun; ++i)
        list->Add(i);
    return list;
}
[[gnu::noinline]] size_t PushToNewVector()
{
    GlibcIntVector values;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        if (values.size() == values.capacity()) [[unlikely]]
            values.reserve(values.capacity() == 0 ? 4 : values.capacity() * 2);
        values.push_back(i);
    }
    benchmark::DoNotOptimize(values.data());
    return values.size();
}

void BM_ListAdd_VsVectorPushBack(benchmark::State& state)
{
    StartRuntime();
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.5, [&] { benchmark::DoNotOptimize(AddToNewList()); },
        [&] { KeepValue(PushToNewVector()); });
}
BENCHMARK(BM_ListAdd_VsVectorPushBack);

// Reads by index, each after a compiler barrier (as between other work), so neither side keeps its
// storage address or count in a register across reads, nor turns the loop into vector arithmetic.
[[gnu::noinline]] int32_t SumListByIndex(corlib::List<int32_t>* list)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::ClobberMemory();
        sum += list->Get(i);
    }
    return sum;
}
[[gnu::noinline]] int32_t SumVectorByIndex(const GlibcIntVector* values)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        benchmark::ClobberMemory();
        sum += (*values)[static_cast<size_t>(i)];
    }
    return sum;
}

void BM_ListIndex_VsVectorIndex(benchmark::State& state)
{
    StartRuntime();
    corlib::List<int32_t>* list = AddToNewList();
    GlibcIntVector values;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
        values.push_back(i);
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.5, [&] { KeepValue(SumListByIndex(list)); },
        [&] { KeepValue(SumVectorByIndex(&values)); });
}
BENCHMARK(BM_ListIndex_VsVectorIndex);

// Boxes kItemsPerRun ints, all kept until the run ends (on the stack, which the collector scans),
// against the same boxes made with malloc: header and value written. Only the making is timed: the
// peer's blocks are freed after its run, untimed, while the collector's reclaiming falls inside ours.
[[gnu::noinline]] void BoxInts(TavrecClass* int32Class, TavrecObjectHeader** boxes)
{
    for (int32_t i = 0; i < kItemsPerRun; ++i)
        boxes[i] = Object::BoxValue(int32Class, &i);
}
[[gnu::noinline]] void MallocBoxes(TavrecClass* int32Class, TavrecObjectHeader** boxes)
{
    const size_t size = int32Class->instanceSize;
    for (int32_t i = 0; i < kItemsPerRun; ++i)
    {
        auto* box = static_cast<TavrecObjectHeader*>(std::malloc(size));
        if (box == nullptr)
            throw std::bad_alloc();
        box->klass = int32Class;
        box->monitor = nullptr;
        std::memcpy(Object::UnboxedData(box), &i, sizeof(i));
        boxes[i] = box;
    }
}

void BM_BoxInt_VsMallocBox(benchmark::State& state)
{
    StartRuntime();
    TavrecClass* int32Class = ClassOf<int32_t>();
    TavrecObjectHeader* boxes[kItemsPerRun] = {};
    TavrecObjectHeader* mallocBoxes[kItemsPerRun] = {};
    PairedSideBySide(
        state, kRoundsPerIteration, kItemsPerRun, 1.5, [&] { BoxInts(int32Class, boxes); }, [&] { MallocBoxes(int32Class, mallocBoxes); },
        [&] {
            for (TavrecObjectHeader*& box : mallocBoxes)
            {
                std::free(box);
                box = nullptr;
            }
        });
}
BENCHMARK(BM_BoxInt_VsMallocBox);

// The same with the peer's frees timed too, as a program that boxes on the heap also releases.
void BM_BoxInt_VsMallocAndFreeBox(benchmark::State& state)
{
    StartRuntime();
    TavrecClass* int32Class = ClassOf<int32_t>();
    TavrecObjectHeader* boxes[kItemsPerRun] = {};
    TavrecObjectHeader* mallocBoxes[kItemsPerRun] = {};
    PairedSideBySide(state, kRoundsPerIteration, kItemsPerRun, 1.5, [&] { BoxInts(int32Class, boxes); }, [&] {
        MallocBoxes(int32Class, mallocBoxes);
        for (TavrecObjectHeader* box : mallocBoxes)
            std::free(box);
    });
}
BENCHMARK(BM_BoxInt_VsMallocAndFreeBox);

// Arrays of 64 ints against the collector's own allocation of the same bytes. The goal is on
// throughput (at least 0.8 of the peer's), so on time the ratio should stay within 1 / 0.8.
void BM_ArrayAllocation_VsCollectorBytes(benchmark::State& state)
{
    StartRuntime();
    const size_t size = kArrayDataOffset + 64 * sizeof(int32_t);
    SideBySide(
        state, 100, 1.25, [&] { benchmark::DoNotOptimize(ArrayOf<int32_t>::New(64)); },
        [&] { benchmark::DoNotOptimize(GC_malloc_atomic(size)); });
}
BENCHMARK(BM_ArrayAllocation_VsCollectorBytes);

using GlibcU16String = std::basic_string<char16_t, std::char_traits<char16_t>, GlibcAllocator<char16_t>>;

// Three parts into one text, as UI code builds labels; the peer's strings on glibc's heap.
void BM_ManagedConcatenation_VsU16String(benchmark::State& state)
{
    StartRuntime();
    TavrecString* name = String::New("Knight of the realm");
    TavrecString* separator = String::New(": ");
    TavrecString* value = String::New("1234");
    const GlibcU16String nativeName = u"Knight of the realm";
    const GlibcU16String nativeSeparator = u": ";
    const GlibcU16String nativeValue = u"1234";
    SideBySide(
        state, 100, 0, [&] { benchmark::DoNotOptimize(corlib::Concat(name, separator, value)); },
        [&] { benchmark::DoNotOptimize(nativeName + nativeSeparator + nativeValue); });
}
BENCHMARK(BM_ManagedConcatenation_VsU16String);

std::vector<std::u16string> Texts()
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < 100000; ++i)
    {
        std::u16string text = u"text-";
        for (char digit : std::to_string(i))
            text.push_back(static_cast<char16_t>(digit));
        texts.push_back(std::move(text));
    }
    return texts;
}

void InternStrings(benchmark::State& state)
{
    StartRuntime();
    std::vector<std::u16string> texts = Texts();
    KeptOnPurpose("the intern table keeps every string interned for the process", [&] {
        for (auto _ : state)
            for (const std::u16string& text : texts)
                benchmark::DoNotOptimize(String::InternChars(text.data(), static_cast<int32_t>(text.size())));
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.size()));
}
BENCHMARK(InternStrings);

void UnorderedSetOfStrings(benchmark::State& state)
{
    std::vector<std::u16string> texts = Texts();
    std::unordered_set<std::u16string> set;
    for (auto _ : state)
        for (const std::u16string& text : texts)
            benchmark::DoNotOptimize(set.insert(text));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.size()));
}
BENCHMARK(UnorderedSetOfStrings);
}
