// The engine API's internal calls driven over a small graph of objects the input builds: game
// objects made, named, parented, activated, cloned, given components and destroyed, meshes and
// textures made from scripts, wrappers left unbound or of another class, and then any binding
// called with any of them as receiver and argument, and the meshes and textures handed arrays,
// blocks and levels of any size. No input may crash: each call answers or raises a managed exception.
// Slow per input by nature (one to four thousand a second): each input builds its graph of engine
// objects and wrappers through the interpreter and destroys it, and the objects the collector
// frees later make libFuzzer scan the heap for leaks after many inputs.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/InternalCall.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/Exception.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine = ovrinengine;
using fuzzinput::Take;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

// The runtime's own allocations, which the leak checker cannot see reached.
extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace
{
constexpr int kSlots = 8;

// The graph's wrappers, in a managed array a C++ global holds (the collector scans globals).
ArrayOf<Ref<engine::Object>>* s_Pool = nullptr;
// The bindings an input may call. Left out: those whose effect outlives the input by design (a
// delayed destroy waits for a frame the target never runs; the kept-across-loads set keeps IDs).
std::vector<const engine::DeclaredInternalCall*> s_Calls;

// The engine classes an input names, for components, unbound wrappers and lookups.
// Among them managed classes no engine class is named after (YieldInstruction, ScriptableObject).
const char* const kClassNames[] = {"GameObject",    "Transform",           "Camera",           "Light",
                                   "Behaviour",     "MonoBehaviour",       "Renderer",         "Component",
                                   "Object",        "Material",            "YieldInstruction", "ScriptableObject",
                                   "Mesh",          "Texture",             "Texture2D",        "MeshFilter",
                                   "ParticleSystem", "SkinnedMeshRenderer", "TrailRenderer"};

tavrec::vm::corlib::SystemType* TypeOfClassName(const char* name)
{
    TavrecClass* klass = tavrec::api::ClassFromName(engine::EngineAssembly().GetImage(), "OvrinEngine", name);
    return klass != nullptr ? tavrec::api::TypeGetObject(tavrec::api::ClassType(klass)) : nullptr;
}

std::string TakeText(const uint8_t*& data, size_t& size)
{
    const size_t length = Take<uint8_t>(data, size) % 24;
    std::string text;
    for (size_t i = 0; i < length && size > 0; ++i)
        text.push_back(static_cast<char>(Take<uint8_t>(data, size)));
    return text;
}

Object* Native(engine::Object* wrapper)
{
    return ScriptingWrapperTo<Object>(ToScriptingObject(wrapper));
}

// The game object an object belongs to (itself for one), or null.
GameObject* OwningGameObject(Object* object)
{
    if (auto* gameObject = ObjectCast<GameObject>(object))
        return gameObject;
    auto* component = ObjectCast<Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

void Start()
{
    fuzzengine::StartEngineWithScripting();
    s_Pool = ArrayOf<Ref<engine::Object>>::New(kSlots);
    for (const engine::DeclaredInternalCall& call : engine::DeclaredInternalCalls())
    {
        const std::string signature = call.signature;
        if (tavrec::vm::InternalCalls::FindByName(call.signature) != nullptr &&
            signature.find("::Destroy(") == std::string::npos &&
            signature.find("::DontDestroyOnLoad(") == std::string::npos)
            s_Calls.push_back(&call);
    }
}

engine::Object* Slot(uint8_t index)
{
    return (*s_Pool)[index % kSlots].Get();
}
void SetSlot(uint8_t index, engine::Object* wrapper)
{
    s_Pool->Data()[index % kSlots] = wrapper;
}

template <class E> Ref<ArrayOf<E>> TakeArray(const uint8_t*& data, size_t& size)
{
    // Lengths past what the objects made here hold, a few of them, and null.
    const uint16_t length = Take<uint16_t>(data, size) % 1100;
    if (length == 1099)
        return nullptr;
    Ref<ArrayOf<E>> array = ArrayOf<E>::New(length);
    for (uint16_t i = 0; i < length && size > 0; ++i)
        array->Data()[i] = Take<E>(data, size);
    return array;
}

// Feeds a mesh or a texture arrays and rectangles of the input's choosing. Only calls that reach
// their binding directly: under clang's function-type check a managed virtual call (the level
// forms of SetPixels and GetPixels read the virtual width) is reported as a mismatched call.
void FeedMeshOrTexture(engine::Object* object, const uint8_t*& data, size_t& size)
{
    const uint8_t which = Take<uint8_t>(data, size);
    if (auto mesh = tavrec::vm::As<engine::Mesh>(object))
    {
        switch (which % 9)
        {
        case 0:
            mesh->set_vertices(TakeArray<engine::Vector3>(data, size));
            break;
        case 1:
            mesh->set_normals(TakeArray<engine::Vector3>(data, size));
            break;
        case 2:
            mesh->set_tangents(TakeArray<engine::Vector4>(data, size));
            break;
        case 3:
            mesh->set_uv2(TakeArray<engine::Vector2>(data, size));
            break;
        case 4:
            mesh->set_colors(TakeArray<engine::Color>(data, size));
            break;
        case 5:
            mesh->set_colors32(TakeArray<engine::Color32>(data, size));
            break;
        case 6:
        {
            // Taken in order, so that an input means the same to every compiler.
            const int32_t subMesh = Take<int8_t>(data, size);
            mesh->SetTriangles(TakeArray<int32_t>(data, size), subMesh);
            break;
        }
        case 7:
            mesh->get_vertices();
            break;
        case 8:
            mesh->set_bindposes(TakeArray<engine::Matrix4x4>(data, size));
            break;
        }
    }
    else if (auto texture = tavrec::vm::As<engine::Texture2D>(object))
    {
        const int32_t x = Take<int16_t>(data, size), y = Take<int16_t>(data, size);
        const int32_t width = Take<int16_t>(data, size), height = Take<int16_t>(data, size);
        const int32_t mip = Take<int8_t>(data, size);
        switch (which % 8)
        {
        case 0:
            texture->SetPixels(x, y, width, height, TakeArray<engine::Color>(data, size), mip);
            break;
        case 1:
            texture->SetPixel(x, y, Take<engine::Color>(data, size));
            break;
        case 2:
            texture->SetPixels32(TakeArray<engine::Color32>(data, size), mip);
            break;
        case 3:
            texture->GetPixels(x, y, width, height, mip);
            break;
        case 4:
            texture->GetPixels32(mip);
            break;
        case 5:
            texture->GetPixelBilinear(float(x) / float(width | 1), Take<float>(data, size));
            break;
        case 6:
            texture->Resize(width % 80, height % 80, engine::TextureFormat(Take<uint8_t>(data, size) % 64),
                            mip & 1);
            break;
        case 7:
            texture->set_wrapMode(engine::TextureWrapMode(mip)), texture->GetPixel(x, y);
            break;
        }
    }
}

// One step of the input; a managed exception ends the step only.
void Step(const uint8_t*& data, size_t& size)
{
    const uint8_t op = Take<uint8_t>(data, size);
    const uint8_t slot = Take<uint8_t>(data, size);
    const uint8_t other = Take<uint8_t>(data, size);
    const char* className = kClassNames[Take<uint8_t>(data, size) % std::size(kClassNames)];
    switch (op % 13)
    {
    case 0:
        SetSlot(slot,
                tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(TakeText(data, size).c_str())));
        break;
    case 1:
        if (auto gameObject = tavrec::vm::As<engine::GameObject>(Slot(slot)))
        {
            // Renderer is abstract: a mesh renderer stands for it, added natively.
            std::string error;
            GameObject* native = std::string(className) == "Renderer" ? OwningGameObject(Native(gameObject)) : nullptr;
            if (native != nullptr)
                SetSlot(other, static_cast<engine::Object*>(ToManagedObject(
                                   ObjectToScriptingWrapper(AddComponentByClassName(*native, "MeshRenderer", error)))));
            else
                SetSlot(other, gameObject->AddComponent(TypeOfClassName(className)));
        }
        break;
    case 2:
        engine::Object::DestroyImmediate(Slot(slot));
        break;
    case 3:
        if (!s_Calls.empty())
            s_Calls[Take<uint16_t>(data, size) % s_Calls.size()]->probe(Slot(slot));
        break;
    case 4:
    {
        GameObject* child = OwningGameObject(Native(Slot(slot)));
        GameObject* parent = OwningGameObject(Native(Slot(other)));
        if (child != nullptr && child->FindTransform() != nullptr)
            child->FindTransform()->SetParent(parent != nullptr ? parent->FindTransform() : nullptr);
        break;
    }
    case 5:
        SetSlot(slot, static_cast<engine::Object*>(
                          ToManagedObject(NewScriptingWrapperForClassID(Object::ClassNameToID(className)))));
        break;
    case 6:
        SetSlot(slot, engine::GameObject::Find(tavrec::vm::String::New(TakeText(data, size).c_str())));
        break;
    case 7:
        if (auto component = tavrec::vm::As<engine::Component>(Slot(slot)))
            SetSlot(other, component->get_gameObject());
        else if (auto gameObject = tavrec::vm::As<engine::GameObject>(Slot(slot)))
            SetSlot(other, gameObject->get_transform());
        break;
    case 8:
        SetSlot(other, engine::Object::Instantiate(Slot(slot)));
        break;
    case 9:
        if (auto gameObject = tavrec::vm::As<engine::GameObject>(Slot(slot)))
        {
            const bool includeInactive = other & 1;
            auto found = gameObject->GetComponentsInChildren<engine::Component>(includeInactive);
            if (found->Length() > 0)
                SetSlot(other, found->Get(other % found->Length()));
            SetSlot(slot, gameObject->GetComponentInChildren(TypeOfClassName(className)));
        }
        break;
    case 10:
        SetSlot(slot, tavrec::vm::New<engine::Mesh>());
        break;
    case 11:
    {
        // Small sizes keep each input quick; the large sizes refused are the constructor's tests'.
        const int32_t width = Take<uint8_t>(data, size) % 70 - 2, height = Take<uint8_t>(data, size) % 70 - 2;
        const auto format = engine::TextureFormat(Take<uint8_t>(data, size) % 64);
        SetSlot(slot, tavrec::vm::New<engine::Texture2D>(width, height, format, (other & 1) != 0));
        break;
    }
    case 12:
        FeedMeshOrTexture(Slot(slot), data, size);
        break;
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    for (int steps = 0; size > 0 && steps < 64; ++steps)
    {
        try
        {
            Step(data, size);
        }
        catch (const TavrecExceptionWrapper&)
        {
        }
    }
    for (int i = 0; i < kSlots; ++i)
        SetSlot(static_cast<uint8_t>(i), nullptr);
    fuzzengine::RemoveObjectsMadeSince(before);
    RunQueuedMainThreadReleases();
    return 0;
}
