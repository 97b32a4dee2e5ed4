// Events built from persistent calls of the input's choosing, as levels and downloaded bundles store
// them: targets among engine objects made here (some destroyed, one never there), method names of
// the engine API's classes or any text, any mode, call state and stored arguments, type names that
// name engine classes, value types or nothing; then the event invoked, reloaded and invoked again,
// with a runtime listener besides. No input may crash: each call is made, skipped, or raises a
// managed exception.
// Slow per input by nature (several thousand a second): each input makes its targets and events
// through the runtime, invokes, reloads and invokes them again, and leaves wrappers to the
// collector.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Events/Events.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/Shaders/Material.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace engine = ovrinengine;
namespace events = ovrinengine::events;
using fuzzinput::Take;

// The runtime's own allocations, which the leak checker cannot see reached.
extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace
{
// Names the engine API's classes declare, among them accessors, non-public and static methods.
const char* const kMethodNames[] = {"SetActive",        "SendMessage",       "SetAsFirstSibling", "Clear",
                                    "RecalculateBounds", "MarkDynamic",      "set_name",          "get_name",
                                    "set_sharedMesh",   "set_mesh",          "CompareTag",        "ToString",
                                    "GetHashCode",      "Internal_Create",   "Destroy",           "set_tag",
                                    "set_hideFlags",    "SetFloat",          "set_vertexCount",   "Optimize",
                                    "GetInstanceID",    "set_subMeshCount",  "Equals",            ""};
const char* const kTypeNames[] = {"OvrinEngine.Material, OvrinEngine", "OvrinEngine.Mesh, OvrinEngine",
                                  "OvrinEngine.GameObject",            "OvrinEngine.Object, OvrinEngine",
                                  "System.Int32",                      "System.String",
                                  "OvrinEngine.Events.OvrinEvent",     "System.Collections.Generic.List`1",
                                  "[[",                                "No.Such.Type, Nowhere"};

template <size_t N> const char* Pick(const char* const (&names)[N], const uint8_t*& data, size_t& size)
{
    return names[Take<uint8_t>(data, size) % N];
}

TavrecString* TakeText(const uint8_t*& data, size_t& size)
{
    const uint8_t choice = Take<uint8_t>(data, size);
    if (choice == 255)
        return nullptr;
    if (choice < 200)
        return tavrec::vm::String::FromUtf8(Pick(kMethodNames, data, size));
    std::string text;
    for (size_t length = Take<uint8_t>(data, size) % 24; length > 0 && size > 0; --length)
        text.push_back(static_cast<char>(Take<uint8_t>(data, size)));
    return tavrec::vm::String::FromUtf8Length(text.data(), text.size());
}

// The managed objects an input's calls name: engine objects made here and, for a destroyed one, its
// wrapper only; the sixth choice is null.
using Targets = tavrec::vm::ArrayOf<tavrec::vm::Ref<engine::Object>>;
constexpr int32_t kTargets = 5;

engine::Object* TakeTarget(Targets& targets, const uint8_t*& data, size_t& size)
{
    const int32_t index = Take<uint8_t>(data, size) % (kTargets + 1);
    return index < kTargets ? targets.Get(index).Get() : nullptr;
}

engine::Object* Wrapped(Object* object)
{
    return static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

tavrec::vm::Ref<Targets> MakeTargets()
{
    GameObject& holder = *CreateGameObjectWithComponentList("holder", 1, 0, "Transform", "MeshFilter", nullptr);
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    ::Material* material = CreateObjectFromCode<::Material>();
    ::Mesh* gone = CreateObjectFromCode<::Mesh>();
    auto targets = Targets::New(kTargets);
    targets->Set(0, Wrapped(&holder));
    targets->Set(1, Wrapped(holder.QueryComponent<MeshFilter>()));
    targets->Set(2, Wrapped(mesh));
    targets->Set(3, Wrapped(material));
    targets->Set(4, Wrapped(gone));
    DestroyObjectImmediate(gone);
    return targets;
}

void AddPersistentCall(events::OvrinEvent& event, Targets& targets, const uint8_t*& data, size_t& size)
{
    auto call = tavrec::vm::New<events::PersistentCall>();
    call->m_Target = TakeTarget(targets, data, size);
    call->m_MethodName = TakeText(data, size);
    call->m_Mode = events::PersistentListenerMode(Take<int32_t>(data, size) % 9);
    call->m_CallState = events::OvrinEventCallState(Take<uint8_t>(data, size) % 4);
    auto arguments = call->m_Arguments;
    const uint8_t argumentChoice = Take<uint8_t>(data, size);
    if (argumentChoice == 255)
        call->m_Arguments = nullptr; // a stored call without its argument record
    arguments->m_ObjectArgument = TakeTarget(targets, data, size);
    arguments->m_ObjectArgumentAssemblyTypeName =
        (argumentChoice & 1) != 0 ? tavrec::vm::String::FromUtf8(Pick(kTypeNames, data, size)) : TakeText(data, size);
    arguments->m_IntArgument = Take<int32_t>(data, size);
    arguments->m_FloatArgument = Take<float>(data, size);
    arguments->m_StringArgument = TakeText(data, size);
    arguments->m_BoolArgument = (Take<uint8_t>(data, size) & 1) != 0;
    event.m_PersistentCalls->m_Calls->Add(call);
}

void Invoke(events::OvrinEvent& event)
{
    try
    {
        event.Invoke();
    }
    catch (const TavrecExceptionWrapper&)
    {
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzengine::StartEngineWithScripting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    {
        tavrec::vm::Ref<Targets> targets = MakeTargets();
        auto event = tavrec::vm::New<events::OvrinEvent>();
        for (int calls = 0; size > 0 && calls < 16; ++calls)
            AddPersistentCall(*event, *targets, data, size);
        Invoke(*event);
        event->OnAfterDeserialize();
        Invoke(*event);
    }
    fuzzengine::RemoveObjectsMadeSince(before);
    RunQueuedMainThreadReleases();
    return 0;
}
