// Reads arbitrary bytes as the script test class (a field of every kind, arrays, Lists and nested
// classes) over a range that ends before the stream does: no input may crash, allocate beyond
// what its bytes can hold, or read past its range.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ScriptSerialization/ScriptTestAssembly.h"
#include "libtavrec/vm/Runtime.h"

#include <cstdint>

using namespace scripttest;

// What the runtime's start-up, its threads' attachment and its metadata made once (array classes)
// allocate is reachable only through the collector's heap, which the leak checker does not scan;
// so are the native objects of the engine value wrappers, which their finalizers free. What
// serialization itself leaks is still caught.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n"
           "leak:ovrinengine::AnimationCurve::Ctor\nleak:ovrinengine::Gradient::Ctor\nleak:ovrinengine::RectOffset::Ctor\n"
           "leak:ovrinengine::GUIStyle::Ctor\n";
}

static ScriptCommandCacheSlot s_EverythingCommands{nullptr};

// The gradient, style, style-state and offset wrappers the read makes and releases call the
// engine's Init and Cleanup bindings; naming one of a unit links it, and its list registers them all.
namespace GradientBindings
{
void Init(ovrinengine::Gradient* self);
}
namespace GUIStyleBindings
{
void Init(ovrinengine::GUIStyle* self);
}
namespace AnimationCurveBindings
{
void Cleanup(ovrinengine::AnimationCurve* self);
}

// The native objects behind the engine value wrappers the read made go at the end of the input,
// as their finalizers would free them when the collector next runs: each input then frees what it
// allocated, and libFuzzer runs no leak check (a search of the whole heap) after it.
template <class Wrapper>
static void ReleaseNative(Wrapper* wrapper)
{
    if (wrapper != nullptr)
        wrapper->FinalizeBody();
}

template <class Wrapper>
static void ReleaseNatives(ArrayOf<Ref<Wrapper>>* wrappers)
{
    for (int32_t i = 0; wrappers != nullptr && i < wrappers->Length(); ++i)
        ReleaseNative((*wrappers)[i].Get());
}

static void ReleaseEngineValues(Everything& instance)
{
    ReleaseNative(instance.curve.Get());
    ReleaseNative(instance.gradient.Get());
    ReleaseNative(instance.padding.Get());
    ReleaseNative(instance.style.Get());
    ReleaseNatives(instance.paddings.Get());
    // The whole backing array, not only the first Count items: a short read may leave more.
    if (instance.styles.Get() != nullptr)
        ReleaseNatives(instance.styles->_items.Get());
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetPrintfHook(DiscardConsoleOutput);
    // A store the compiler must make, so the reference to the gradient bindings stays.
    [[maybe_unused]] void (*volatile gradientBindings)(ovrinengine::Gradient*) = &GradientBindings::Init;
    [[maybe_unused]] void (*volatile styleBindings)(ovrinengine::GUIStyle*) = &GUIStyleBindings::Init;
    // The curve's bindings too: a curve the read made is freed through its Cleanup internal call.
    [[maybe_unused]] void (*volatile curveBindings)(ovrinengine::AnimationCurve*) = &AnimationCurveBindings::Cleanup;
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    Runtime::ExpectAssemblies({"ScriptTest"});
    InstallTestScriptSerialization();
    RegisterTestWrapper(ClassOf<scripttest::Texture2D>(), 7);
    RegisterTestWrapper(ClassOf<scripttest::Material>(), 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryCacheReader cacher(data, size);
    BinaryReadTransfer transfer(0);
    CachedReader& reader = transfer.GetCachedReader();
    // The object's range leaves out the last quarter, which stands for its neighbour.
    const size_t rangeSize = size - size / 4;
    reader.InitRead(cacher, 0, rangeSize);
    auto instance = New<Everything>();
    TransferScriptInstance(transfer, instance, ClassOf<Everything>(), &s_EverythingCommands);
    // Only a final Align may step up to 3 bytes beyond the range.
    if (reader.End() > rangeSize + 3)
        __builtin_trap();
    ReleaseEngineValues(*instance);
    return 0;
}
