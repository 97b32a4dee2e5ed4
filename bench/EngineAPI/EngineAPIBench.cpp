// The engine API's calls against the engine's own C++ work: a property through its stub and
// binding, the conversions every binding makes, and a generic component lookup.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"

#include <iconv.h>

#include <string>

namespace
{
namespace engine = ovrinengine;

void StartEngineAPI()
{
    StartScriptingForBench({"OvrinEngine.dll"});
}

struct Scene
{
    Scene()
    {
        StartEngineAPI();
        gameObject = CreateGameObjectWithComponentList("bench", 1, 0, "Transform", nullptr);
        transform = gameObject->QueryComponent<Transform>();
        transformWrapper = ObjectToScriptingWrapper(transform);
        gameObjectWrapper = ObjectToScriptingWrapper(gameObject);
    }
    ~Scene() { DestroyObjectImmediate(gameObject); }
    engine::Component* ManagedTransform() const
    {
        return static_cast<engine::Component*>(ToManagedObject(transformWrapper));
    }

    GameObject* gameObject;
    Transform* transform;
    ScriptingObject* transformWrapper;
    ScriptingObject* gameObjectWrapper;
};

void BM_ComponentGameObject_VsEngineCall(benchmark::State& state)
{
    Scene scene;
    engine::Component* component = scene.ManagedTransform();
    Transform* transform = scene.transform;
    SideBySide(
        state, 1000, 1.2, [&component] { KeepValue(component->get_gameObject().Get()); },
        [transform] { KeepValue(ObjectToScriptingWrapper(transform->GetGameObjectPtr())); });
}
BENCHMARK(BM_ComponentGameObject_VsEngineCall);

// transform.position read and written back through the value-type twins, against the engine's
// own calls from C++.
void BM_TransformPosition_VsEngineCall(benchmark::State& state)
{
    Scene scene;
    auto* managed = static_cast<engine::Transform*>(scene.ManagedTransform());
    Transform* transform = scene.transform;
    SideBySide(
        state, 1000, 1.2,
        [managed] {
            engine::Vector3 position = managed->get_position();
            position.x += 1.0f;
            managed->set_position(position);
        },
        [transform] {
            Vector3f position = transform->GetPosition();
            position.x += 1.0f;
            transform->SetPosition(position);
        });
}
BENCHMARK(BM_TransformPosition_VsEngineCall);

void BM_WrapperToCachedObject_VsLoad(benchmark::State& state)
{
    Scene scene;
    ScriptingObject* wrapper = scene.transformWrapper;
    SideBySide(
        state, 1000, 0, [wrapper] { KeepValue(ScriptingWrapperTo<Transform>(wrapper)); },
        [wrapper] { KeepValue(ScriptingObjectGetNativePointer(wrapper)); });
}
BENCHMARK(BM_WrapperToCachedObject_VsLoad);

void BM_WrapperByInstanceID_VsMapFind(benchmark::State& state)
{
    Scene scene;
    // A wrapper knowing only the instance ID, as one whose pointer was never cached.
    ScriptingObject* byID = NewScriptingWrapperForClassID(scene.transform->GetClassID());
    ScriptingObjectSetInstanceID(byID, scene.transform->GetInstanceID());
    const int32_t instanceID = scene.transform->GetInstanceID();
    SideBySide(
        state, 1000, 0, [byID] { KeepValue(ScriptingWrapperTo<Transform>(byID)); },
        [instanceID] { KeepValue(Object::FindByInstanceIDUnlocked(instanceID)); });
}
BENCHMARK(BM_WrapperByInstanceID_VsMapFind);

void BM_CachedWrapper_VsLoad(benchmark::State& state)
{
    Scene scene;
    Transform* transform = scene.transform;
    SideBySide(
        state, 1000, 1.2, [transform] { KeepValue(ObjectToScriptingWrapper(transform)); },
        [transform] { KeepValue(transform->GetCachedScriptObject()); });
}
BENCHMARK(BM_CachedWrapper_VsLoad);

void BM_StringArgumentToUtf8_VsIconv(benchmark::State& state)
{
    StartEngineAPI();
    const std::string text = "Player/Weapon/Muzzle flash (left) 42";
    TavrecString* managed = ScriptingStringNew(text.c_str());
    const std::u16string units(text.begin(), text.end());
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    SideBySide(
        state, 1000, 1.0, [&managed] { KeepValue(ScriptingStringToUtf8(managed).size()); },
        [&]
        {
            std::string out(units.size() * 3, '\0');
            char* input = const_cast<char*>(reinterpret_cast<const char*>(units.data()));
            size_t inputLeft = units.size() * sizeof(char16_t);
            char* output = out.data();
            size_t outputLeft = out.size();
            iconv(converter, &input, &inputLeft, &output, &outputLeft);
            out.resize(out.size() - outputLeft);
            KeepValue(out.size());
        });
    iconv_close(converter);
}
BENCHMARK(BM_StringArgumentToUtf8_VsIconv);

void BM_GenericGetComponent_VsLookupByClassID(benchmark::State& state)
{
    Scene scene;
    auto* gameObject = static_cast<engine::GameObject*>(ToManagedObject(scene.gameObjectWrapper));
    GameObject* native = scene.gameObject;
    SideBySide(
        state, 1000, 0, [&gameObject] { KeepValue(gameObject->GetComponent<engine::Transform>().Get()); },
        [native] { KeepValue(native->FindComponentDerivedFrom(Transform::kClassID)); });
}
BENCHMARK(BM_GenericGetComponent_VsLookupByClassID);
}
