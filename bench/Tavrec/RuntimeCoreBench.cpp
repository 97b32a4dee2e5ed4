// Costs of the runtime core's hot paths against their plain C++ counterparts.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Text.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Tavrec/NativeShapes.h"

#include <string>
#include <unordered_set>
#include <vector>

using namespace tavrec::vm;

// Outside the anonymous namespace: another file could write it, so every read is a load.
int32_t g_PlainGlobal = 7;

namespace
{
ManagedAssembly& BenchAssembly()
{
    static ManagedAssembly assembly("Bench");
    return assembly;
}
AssemblyRegistration<&BenchAssembly> s_Registration;

struct IMeasured : Interface<IMeasured>
{
    TAVREC_INTERFACE(IMeasured);
    TAVREC_ABSTRACT(int32_t, Perimeter, int32_t scale);
};

struct Shape : ManagedObject, IMeasured
{
    TAVREC_FIELDS(Shape, (int32_t) sides, (Ref<TavrecString>) name);
    TAVREC_INTERFACES(IMeasured);
    TAVREC_VIRTUAL(int32_t, Area, int32_t scale);
    TAVREC_IMPLEMENT(IMeasured, Perimeter);
    TAVREC_STATICS((int32_t) created);
    TAVREC_STATIC_CONSTRUCTOR();
    TAVREC_STATIC_METHOD(void, Nothing);
};
struct Square : Shape
{
    TAVREC_FIELDS(Square);
    TAVREC_OVERRIDE(Area);
    TAVREC_OVERRIDE(Perimeter);
};

int32_t Shape::AreaBody(int32_t scale)
{
    return sides * scale;
}
int32_t Shape::PerimeterBody(int32_t scale)
{
    return sides + scale;
}
void Shape::Nothing()
{
}
void Shape::StaticCtor()
{
    Statics()->created = 1;
}
int32_t Square::AreaBody(int32_t scale)
{
    return sides * scale * 2;
}
int32_t Square::PerimeterBody(int32_t scale)
{
    return sides * 4 + scale;
}
TAVREC_CLASS(BenchAssembly, "Bench", IMeasured);
TAVREC_CLASS(BenchAssembly, "Bench", Shape);
TAVREC_CLASS(BenchAssembly, "Bench", Square);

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

// A managed virtual call through the slot table against a C++ virtual call through the vtable
// (NativeShapes.h: the call site knows no override, so neither side is inlined or made direct).
void BM_VirtualCallThroughSlots_VsNativeVirtualCall(benchmark::State& state)
{
    StartRuntime();
    Shape* square = New<Square>();
    square->sides = 4;
    NativeShape* nativeSquare = NewNativeSquare();
    int32_t scale = 3;
    SideBySide(
        state, 1000, 1.1,
        [&] {
            benchmark::DoNotOptimize(square);
            benchmark::DoNotOptimize(square->Area(scale));
        },
        [&] {
            benchmark::DoNotOptimize(nativeSquare);
            benchmark::DoNotOptimize(nativeSquare->Area(scale));
        });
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

void BM_InterfaceCall_VsNativeVirtualCall(benchmark::State& state)
{
    StartRuntime();
    IMeasured* square = New<Square>();
    NativeShape* nativeSquare = NewNativeSquare();
    int32_t scale = 3;
    SideBySide(
        state, 1000, 1.5,
        [&] {
            benchmark::DoNotOptimize(square);
            benchmark::DoNotOptimize(square->Perimeter(scale));
        },
        [&] {
            benchmark::DoNotOptimize(nativeSquare);
            benchmark::DoNotOptimize(nativeSquare->Area(scale));
        });
    delete nativeSquare;
}
BENCHMARK(BM_InterfaceCall_VsNativeVirtualCall);

// Both sides read the field afresh into a register on every repetition.
void BM_StaticFieldRead_VsPlainGlobal(benchmark::State& state)
{
    StartRuntime();
    Shape::Statics();
    SideBySide(
        state, 1000, 1.5,
        [&] {
            benchmark::ClobberMemory();
            KeepValue(Shape::Statics()->created);
        },
        [&] {
            benchmark::ClobberMemory();
            KeepValue(g_PlainGlobal);
        });
}
BENCHMARK(BM_StaticFieldRead_VsPlainGlobal);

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

// Three parts into one text, as UI code builds labels.
void BM_ManagedConcatenation_VsU16String(benchmark::State& state)
{
    StartRuntime();
    TavrecString* name = String::New("Knight of the realm");
    TavrecString* separator = String::New(": ");
    TavrecString* value = String::New("1234");
    std::u16string nativeName = u"Knight of the realm";
    std::u16string nativeSeparator = u": ";
    std::u16string nativeValue = u"1234";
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
    for (auto _ : state)
        for (const std::u16string& text : texts)
            benchmark::DoNotOptimize(String::InternChars(text.data(), static_cast<int32_t>(text.size())));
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
