// Costs of the runtime core's hot paths against their plain C++ counterparts.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Managed.h"

#include "bench/Support/BenchRatio.h"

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

struct Shape : TavrecObjectHeader
{
    int32_t sides;
    TavrecString* name;
};

int32_t Shape_Area(Shape* self, int32_t scale, const TavrecMethod*)
{
    return self->sides * scale;
}
int32_t Square_Area(Shape* self, int32_t scale, const TavrecMethod*)
{
    return self->sides * scale * 2;
}
struct Square : Shape
{
};

ManagedClass<Shape> s_Shape(BenchAssembly(), "Bench", "Shape", [](ClassBuilder<Shape>& c) {
    c.Field("sides", &Shape::sides).Field("name", &Shape::name).Virtual("Area", &Shape_Area);
});
ManagedClass<Square> s_Square(BenchAssembly(), "Bench", "Square", [](ClassBuilder<Square>& c) {
    c.Parent(ClassOf<Shape>()).Override("Area", &Square_Area);
});

// The same shape of class with C++ virtual functions.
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

void StartRuntime()
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
}

void ObjectAllocation(benchmark::State& state)
{
    StartRuntime();
    TavrecClass* klass = ClassOf<Shape>();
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

// A managed virtual call through the slot table against a C++ virtual call on an object whose type
// the compiler cannot see (the pointer is laundered on every call), so neither side is inlined.
void BM_VirtualCallThroughSlots_VsNativeVirtualCall(benchmark::State& state)
{
    StartRuntime();
    const TavrecMethod* area = RequireMethod(ClassOf<Shape>(), "Area", 1);
    Shape* square = New<Square>();
    square->sides = 4;
    NativeShape* nativeSquare = new NativeSquare();
    const int kCalls = 1000;
    int32_t scale = 3;
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] {
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(square);
                benchmark::DoNotOptimize(CallVirtual<int32_t>(area, square, scale));
            }
        });
        peerSeconds += SecondsOf([&] {
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(nativeSquare);
                benchmark::DoNotOptimize(nativeSquare->Area(scale));
            }
        });
        ++iterations;
    }
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * kCalls, 0);
    delete nativeSquare;
}
BENCHMARK(BM_VirtualCallThroughSlots_VsNativeVirtualCall);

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
