// The engine API's calls against the engine's own C++ work: a property through its stub and
// binding, the conversions every binding makes, a generic component lookup, and the math value
// types against the same arithmetic in GLM.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include "Managed/Engine/Math/Matrix4x4.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/ScriptingStart.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <iconv.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;

// Called first by the benchmarks here, directly or through Scene or RotationPairs, so it runs many
// times in one process and has to stay harmless when repeated. Keeping the assembly list in one
// place gives them all the same runtime.
void StartEngineAPI()
{
    StartScriptingForBench({"OvrinEngine.dll"});
}

// One game object with only a Transform, built anew for each run of a benchmark function. The
// wrappers are asked for in the constructor, so the cost of making one on first use falls outside
// the timed bodies.
struct Scene
{
    Scene()
    {
        // Scripting has to be running before the wrappers below can be asked for.
        StartEngineAPI();
        // The component names are a variadic list that ends at the null pointer; a name added here
        // goes before it.
        gameObject = CreateGameObjectWithComponentList("bench", 1, 0, "Transform", nullptr);
        transform = gameObject->QueryComponent<Transform>();
        transformWrapper = ObjectToScriptingWrapper(transform);
        gameObjectWrapper = ObjectToScriptingWrapper(gameObject);
    }
    // The Transform belongs to the game object and goes with it. The pointers held by the scene
    // are raw, so nothing taken from it may be used after this.
    ~Scene() { DestroyObjectImmediate(gameObject); }
    // The cast is unchecked. It holds because the wrapper was made for a Transform, which is also
    // why callers may cast the result further down to engine::Transform.
    engine::Component* ManagedTransform() const
    {
        return static_cast<engine::Component*>(ToManagedObject(transformWrapper));
    }

    GameObject* gameObject;
    Transform* transform;
    ScriptingObject* transformWrapper;
    ScriptingObject* gameObjectWrapper;
};

// Both sides end at the managed wrapper of the same game object: ours starts from the managed
// component, the peer from the native transform. The ratio therefore shows the call path, not a
// difference in the result.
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
    // Both sides step the same transform, so x keeps climbing from one side to the other. Nothing
    // depends on its value.
    SideBySide(
        state, 1000, 1.2,
        [&managed] {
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

// The scene's wrapper was made from a live object, so the conversion is timed on a wrapper that
// already has its native pointer. The peer just reads that pointer.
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
    // With only the ID set, the conversion has to get from the ID to the object, which is the work
    // the peer does by calling the lookup itself.
    ScriptingObjectSetInstanceID(byID, scene.transform->GetInstanceID());
    // Read before timing, so the peer's body is the lookup alone.
    const int32_t instanceID = scene.transform->GetInstanceID();
    SideBySide(
        state, 1000, 0, [byID] { KeepValue(ScriptingWrapperTo<Transform>(byID)); },
        [instanceID] { KeepValue(Object::FindByInstanceIDUnlocked(instanceID)); });
}
BENCHMARK(BM_WrapperByInstanceID_VsMapFind);

// Times the opposite direction, native object to wrapper. The scene has already asked for this
// wrapper, so no wrapper is made while timing.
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
    // Widening char by char gives correct UTF-16 only because the text is plain ASCII; an accented
    // letter would need a real conversion here.
    const std::u16string units(text.begin(), text.end());
    // Opened once, outside the timed body, so the peer pays for conversion and not for setup. The
    // byte order is named because the units are passed as they lie in memory.
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    SideBySide(
        state, 1000, 1.0, [&managed] { KeepValue(ScriptingStringToUtf8(managed).size()); },
        [&]
        {
            // One UTF-16 unit never needs more than three UTF-8 bytes, so the output cannot run
            // out of room. The 36 units of this text get 108 bytes.
            GlibcString out(units.size() * 3, '\0');
            // iconv takes a pointer to non-const input though it does not write to the text, hence
            // the const_cast.
            char* input = const_cast<char*>(reinterpret_cast<const char*>(units.data()));
            size_t inputLeft = units.size() * sizeof(char16_t);
            char* output = out.data();
            size_t outputLeft = out.size();
            // iconv advances both pointers and lowers both counts, so all four are set afresh on
            // every call. Here outputLeft falls from 108 to 72, and the resize below leaves 36
            // bytes.
            iconv(converter, &input, &inputLeft, &output, &outputLeft);
            out.resize(out.size() - outputLeft);
            KeepValue(out.size());
        });
    iconv_close(converter);
}
BENCHMARK(BM_StringArgumentToUtf8_VsIconv);

// The peer stops at the native component pointer, while ours also has to deliver a managed
// reference, so the two sides do not do equal work.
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

// A value type through its getter twin (stub, binding, copy through the out pointer) against the
// struct copy of the stored field that C++ makes.
void BM_ValueTypeTwin_VsStructCopy(benchmark::State& state)
{
    Scene scene;
    auto* managed = static_cast<engine::Transform*>(scene.ManagedTransform());
    Transform* transform = scene.transform;
    SideBySide(
        state, 1000, 0, [&managed] { KeepValue(managed->get_localPosition().x); },
        [transform] {
            const Vector3f copy = transform->GetLocalPosition();
            KeepValue(copy.x);
        });
}
BENCHMARK(BM_ValueTypeTwin_VsStructCopy);

// The math benchmarks run over arrays the optimiser cannot see through, the same data for both
// sides; each repetition is one pass of kMathCount items.
constexpr int kMathCount = 256;

// Repeatable values between -3 and 3 that depend only on the index: Wobble(0) is 0 and Wobble(1)
// about 1.085.
float Wobble(int i)
{
    return std::sin(0.37f * float(i)) * 3.0f;
}
// Normalises four neighbouring values. The length cannot be zero, since x and y are sines of
// angles 0.37 apart and cannot both vanish. For i = 0 the length is about 4.34 and the result
// about (0, 0.25, 0.47, 0.85).
engine::Quaternion UnitRotation(int i)
{
    const float x = Wobble(i), y = Wobble(i + 1), z = Wobble(i + 2), w = 1.0f + Wobble(i + 3);
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    return {x / length, y / length, z / length, w / length};
}
glm::quat ToGlm(engine::Quaternion q)
{
    // GLM's constructor takes w first. Passing x, y, z, w in order would still compile and give a
    // different rotation.
    return glm::quat(q.w, q.x, q.y, q.z);
}
// Letting the buffer's address escape and then clobbering memory makes the compiler treat the
// results as read. Without both, it could drop the loop that wrote them.
template <class T> void Keep(std::vector<T>& out)
{
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

void BM_Vector3Arithmetic_VsGlm(benchmark::State& state)
{
    StartEngineAPI();
    std::vector<engine::Vector3> a(kMathCount), b(kMathCount), out(kMathCount);
    std::vector<glm::vec3> ga(kMathCount), gb(kMathCount), gout(kMathCount);
    for (int i = 0; i < kMathCount; ++i)
    {
        a[i] = {Wobble(i), Wobble(i + 5), Wobble(i + 9)};
        b[i] = {Wobble(i + 2), Wobble(i + 7), Wobble(i + 11)};
        ga[i] = glm::vec3(a[i].x, a[i].y, a[i].z);
        gb[i] = glm::vec3(b[i].x, b[i].y, b[i].z);
    }
    // Twenty passes over 256 items make 5,120 results for each side in one timed block.
    SideBySide(
        state, 20, 1.0,
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                out[i] = engine::Vector3::op_Addition(engine::Vector3::op_Multiply(a[i], 0.5f),
                                                      engine::Vector3::Cross(a[i], b[i]));
            Keep(out);
        },
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                gout[i] = ga[i] * 0.5f + glm::cross(ga[i], gb[i]);
            Keep(gout);
        });
}
BENCHMARK(BM_Vector3Arithmetic_VsGlm);

// Each rotation of the array with its mirror, through ours and through GLM.
template <class Ours, class Peer> void RotationPairs(benchmark::State& state, double goal, Ours ours, Peer peer)
{
    StartEngineAPI();
    std::vector<engine::Quaternion> q(kMathCount), out(kMathCount);
    std::vector<glm::quat> gq(kMathCount), gout(kMathCount);
    for (int i = 0; i < kMathCount; ++i)
    {
        q[i] = UnitRotation(i);
        gq[i] = ToGlm(q[i]);
    }
    SideBySide(
        state, 20, goal,
        [&] {
            // Item i meets item 255 - i, so 0 goes with 255 and 100 with 155. The count is even,
            // so no rotation is paired with itself.
            for (int i = 0; i < kMathCount; ++i)
                out[i] = ours(q[i], q[kMathCount - 1 - i]);
            Keep(out);
        },
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                gout[i] = peer(gq[i], gq[kMathCount - 1 - i]);
            Keep(gout);
        });
}

void BM_QuaternionProduct_VsGlm(benchmark::State& state)
{
    // Each lambda has a type of its own, so the compiler can inline the operation into the loop of
    // RotationPairs; a function pointer could add a call per item.
    RotationPairs(
        state, 1.0, [](engine::Quaternion a, engine::Quaternion b) { return engine::Quaternion::op_Multiply(a, b); },
        [](const glm::quat& a, const glm::quat& b) { return a * b; });
}
BENCHMARK(BM_QuaternionProduct_VsGlm);

void BM_MultiplyPoint_VsGlm(benchmark::State& state)
{
    StartEngineAPI();
    engine::Matrix4x4 m = engine::Matrix4x4::TRS(engine::Vector3{1, 2, 3}, UnitRotation(4), engine::Vector3{2, 1, 0.5f});
    m.m30 = 0.01f; // a projective bottom row: the division is real work
    // Copied after m30 is set, so both matrices have the projective row. make_mat4 reads sixteen
    // floats column by column from m00, which relies on Matrix4x4 storing its fields in that
    // order.
    const glm::mat4 gm = glm::make_mat4(&m.m00);
    std::vector<engine::Vector3> p(kMathCount), out(kMathCount);
    std::vector<glm::vec3> gp(kMathCount), gout(kMathCount);
    for (int i = 0; i < kMathCount; ++i)
    {
        p[i] = {Wobble(i), Wobble(i + 3), Wobble(i + 6)};
        gp[i] = glm::vec3(p[i].x, p[i].y, p[i].z);
    }
    SideBySide(
        state, 20, 1.0,
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                out[i] = m.MultiplyPoint(p[i]);
            Keep(out);
        },
        [&] {
            for (int i = 0; i < kMathCount; ++i)
            {
                // The 1 makes this a point, so the translation applies. The resulting w is 1 +
                // 0.01x; with x between -3 and 3 it stays within 0.97 and 1.03, so the division
                // below never meets zero.
                const glm::vec4 r = gm * glm::vec4(gp[i], 1.0f);
                gout[i] = glm::vec3(r) * (1.0f / r.w);
            }
            Keep(gout);
        });
}
BENCHMARK(BM_MultiplyPoint_VsGlm);

void BM_BoundSlerp_VsGlm(benchmark::State& state)
{
    // The fixed fraction 0.3 lies strictly between the ends, so neither side can simply return one
    // of its inputs.
    RotationPairs(
        state, 1.2, [](engine::Quaternion a, engine::Quaternion b) { return engine::Quaternion::Slerp(a, b, 0.3f); },
        [](const glm::quat& a, const glm::quat& b) { return glm::slerp(a, b, 0.3f); });
}
BENCHMARK(BM_BoundSlerp_VsGlm);

void BM_MatrixInverse_VsGlm(benchmark::State& state)
{
    StartEngineAPI();
    std::vector<engine::Matrix4x4> m(kMathCount), out(kMathCount);
    std::vector<glm::mat4> gm(kMathCount), gout(kMathCount);
    for (int i = 0; i < kMathCount; ++i)
    {
        // The scales multiply to 1 * 2 * 0.5 = 1 and the rotation is of unit length, so the
        // determinant is 1 and every matrix has an inverse.
        m[i] = engine::Matrix4x4::TRS(engine::Vector3{Wobble(i), 1, 2}, UnitRotation(i), engine::Vector3{1, 2, 0.5f});
        gm[i] = glm::make_mat4(&m[i].m00);
    }
    SideBySide(
        state, 20, 1.2,
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                out[i] = m[i].get_inverse();
            Keep(out);
        },
        [&] {
            for (int i = 0; i < kMathCount; ++i)
                gout[i] = glm::inverse(gm[i]);
            Keep(gout);
        });
}
BENCHMARK(BM_MatrixInverse_VsGlm);
}
