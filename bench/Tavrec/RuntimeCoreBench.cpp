// Costs of the runtime core's hot paths against their plain C++ counterparts.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace tavrec::vm;

namespace
{
ManagedAssembly& BenchAssembly()
{
    static ManagedAssembly assembly("Bench");
    return assembly;
}
AssemblyRegistration<&BenchAssembly> s_Registration;

struct IMeasured : Interface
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

// The same shape of class with C++ virtual functions. The bodies stay out of line: a call the
// compiler devirtualises and inlines would measure nothing.
struct NativeShape
{
    virtual ~NativeShape() = default;
    __attribute__((noinline)) virtual int32_t Area(int32_t scale) { return sides * scale; }
    int32_t sides = 4;
};
struct NativeSquare : NativeShape
{
    __attribute__((noinline)) int32_t Area(int32_t scale) override { return sides * scale * 2; }
};
int32_t g_PlainGlobal = 7;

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

void VirtualCallThroughSlots(benchmark::State& state)
{
    StartRuntime();
    Shape* square = New<Square>();
    square->sides = 4;
    int32_t scale = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(square);
        benchmark::DoNotOptimize(scale);
        benchmark::DoNotOptimize(square->Area(scale));
    }
}
BENCHMARK(VirtualCallThroughSlots);

void NativeVirtualCall(benchmark::State& state)
{
    NativeShape* square = new NativeSquare();
    int32_t scale = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(square);
        benchmark::DoNotOptimize(scale);
        benchmark::DoNotOptimize(square->Area(scale));
    }
    delete square;
}
BENCHMARK(NativeVirtualCall);

void InterfaceCall(benchmark::State& state)
{
    StartRuntime();
    IMeasured* square = New<Square>();
    int32_t scale = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(square);
        benchmark::DoNotOptimize(scale);
        benchmark::DoNotOptimize(square->Perimeter(scale));
    }
}
BENCHMARK(InterfaceCall);

void StaticFieldRead(benchmark::State& state)
{
    StartRuntime();
    Shape::Statics();
    for (auto _ : state)
        benchmark::DoNotOptimize(Shape::Statics()->created);
}
BENCHMARK(StaticFieldRead);

void PlainGlobalRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(g_PlainGlobal);
    }
}
BENCHMARK(PlainGlobalRead);

// Arrays of 64 ints against the collector's own allocation of the same bytes.
void ArrayAllocation(benchmark::State& state)
{
    StartRuntime();
    for (auto _ : state)
        benchmark::DoNotOptimize(ArrayOf<int32_t>::New(64));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(ArrayAllocation);

void RawCollectorArrayBytes(benchmark::State& state)
{
    StartRuntime();
    size_t size = kArrayDataOffset + 64 * sizeof(int32_t);
    for (auto _ : state)
        benchmark::DoNotOptimize(GC_malloc_atomic(size));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(RawCollectorArrayBytes);

// Three parts into one text, as UI code builds labels.
void ManagedConcatenation(benchmark::State& state)
{
    StartRuntime();
    TavrecString* name = String::New("Knight of the realm");
    TavrecString* separator = String::New(": ");
    TavrecString* value = String::New("1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(corlib::Concat(name, separator, value));
}
BENCHMARK(ManagedConcatenation);

void U16StringConcatenation(benchmark::State& state)
{
    std::u16string name = u"Knight of the realm";
    std::u16string separator = u": ";
    std::u16string value = u"1234";
    for (auto _ : state)
        benchmark::DoNotOptimize(name + separator + value);
}
BENCHMARK(U16StringConcatenation);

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
