// A frame of 50 weapon trails of 32 samples each (the component's update: its sampling rule, the
// strip widened and coloured over life, the mesh set through the engine API) against the loop a
// user would write in C++ over the same samples into the same engine meshes.

#include "Game/Battle/MeleeWeaponTrail.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::MeleeWeaponTrail;

constexpr int kTrails = 50;
constexpr int kSamples = 32;
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr uint16_t kMainCameraTag = 5;

// A sample's blade at step i of a swing.
void Blade(int trail, int i, engine::Vector3& base, engine::Vector3& tip)
{
    const float angle = float(i) * 0.05f;
    base = engine::Vector3{float(trail), std::cos(angle), std::sin(angle)};
    tip = engine::Vector3{float(trail), 2.0f * std::cos(angle), 2.0f * std::sin(angle)};
}

// 50 trails of 32 live samples (none ages out while timed) and a widths gradient, the weapons still:
// each update moves the last sample and rebuilds the strip.
struct KitTrails
{
    KitTrails()
    {
        StartGameEngineForBench(kFrameSeconds);
        auto camera = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("camera"));
        camera->AddComponent(engine::TypeObjectOf<engine::Camera>());
        static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(camera.Get())))->SetTag(kMainCameraTag);
        objects.push_back(camera.Get());
        for (int t = 0; t < kTrails; ++t)
        {
            auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("weapon"));
            tavrec::vm::Ref<MeleeWeaponTrail> trail =
                engine::ComponentAs<MeleeWeaponTrail>(go->AddComponent(engine::TypeObjectOf<MeleeWeaponTrail>()).Get());
            trail->_lifeTime = 1e6f;
            auto sizes = tavrec::vm::ArrayOf<float>::New(2);
            sizes->Data()[0] = 0.5f;
            sizes->Data()[1] = 0.1f;
            trail->_sizes = sizes;
            objects.push_back(go.Get());
            trails.push_back(trail.Get());
        }
        Frame(); // their starts
        for (int t = 0; t < kTrails; ++t)
            for (int i = 0; i < kSamples; ++i)
            {
                auto point = tavrec::vm::New<MeleeWeaponTrail::Point>();
                Blade(t, i, point->basePosition, point->tipPosition);
                point->timeCreated = engine::Time::get_time();
                trails[size_t(t)]->_points->Add(point);
            }
    }
    ~KitTrails()
    {
        // A trail's strip mesh is no scene's: the game leaves it for the unused assets' unloading.
        tavrec::gc::ScannedVector<engine::Object*> meshes;
        for (MeleeWeaponTrail* trail : trails)
            if (engine::Object::op_Implicit(trail->get_trailMesh()))
                meshes.push_back(trail->get_trailMesh().Get());
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        // Each trail destroyed its strip's object as it was disabled, at the next pass of the delayed calls.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        for (engine::Object* mesh : meshes)
            engine::Object::DestroyImmediate(mesh);
    }
    static void Frame()
    {
        GetTimeManager().Update();
        GetBehaviourManager()->Update();
    }

    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::ScannedVector<MeleeWeaponTrail*> trails;
};

// The same strips written by a C++ loop into engine meshes of its own: ages, colours, widths,
// vertices, texture coordinates and triangles, then the mesh's channels and indices.
struct NativeTrails
{
    struct Sample
    {
        Vector3f base, tip;
        float created;
    };

    NativeTrails()
    {
        StartGameEngineForBench(kFrameSeconds);
        for (int t = 0; t < kTrails; ++t)
        {
            meshes.push_back(CreateObjectFromCode<Mesh>());
            std::vector<Sample>& trail = samples.emplace_back();
            for (int i = 0; i < kSamples; ++i)
            {
                engine::Vector3 base, tip;
                Blade(t, i, base, tip);
                trail.push_back({Vector3f(base.x, base.y, base.z), Vector3f(tip.x, tip.y, tip.z), 0.0f});
            }
        }
    }
    ~NativeTrails()
    {
        for (Mesh* mesh : meshes)
            Object::DeleteObject(mesh);
    }
    void Frame(float now, float lifeTime)
    {
        const int n = kSamples;
        for (size_t t = 0; t < meshes.size(); ++t)
        {
            vertices.resize(2 * n);
            colors.resize(2 * n);
            uvs.resize(2 * n);
            triangles.resize(6 * (n - 1));
            for (int i = 0; i < n; ++i)
            {
                const Sample& sample = samples[t][size_t(i)];
                const float age = (now - sample.created) / lifeTime;
                const ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f - age);
                const float halfWidth = (0.5f + (0.1f - 0.5f) * age) * 0.5f;
                const Vector3f along = sample.tip - sample.base;
                vertices[size_t(2 * i)] = sample.base - along * halfWidth;
                vertices[size_t(2 * i + 1)] = sample.tip + along * halfWidth;
                colors[size_t(2 * i)] = color;
                colors[size_t(2 * i + 1)] = color;
                const float u = float(i) / float(n - 1);
                uvs[size_t(2 * i)] = Vector2f(u, 0.0f);
                uvs[size_t(2 * i + 1)] = Vector2f(u, 1.0f);
                if (i == 0)
                    continue;
                uint32_t* triangle = triangles.data() + 6 * (i - 1);
                const auto v = uint32_t(2 * i);
                triangle[0] = v - 2;
                triangle[1] = v - 1;
                triangle[2] = v;
                triangle[3] = v + 1;
                triangle[4] = v;
                triangle[5] = v - 1;
            }
            Mesh& mesh = *meshes[t];
            mesh.Clear(false);
            mesh.SetVertices(vertices.data(), uint32_t(vertices.size()));
            mesh.SetColors(colors.data(), uint32_t(colors.size()));
            mesh.SetUV(0, uvs.data(), uint32_t(uvs.size()));
            mesh.SetSubMeshCount(1, true);
            mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
        }
    }

    std::vector<Mesh*> meshes;
    std::vector<std::vector<Sample>> samples;
    std::vector<Vector3f> vertices;
    std::vector<ColorRGBAf> colors;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> triangles;
};

void BM_FiftyWeaponTrails_VsNativeMeshLoop(benchmark::State& state)
{
    KitTrails kit;
    NativeTrails native;
    KitTrails::Frame();
    if (kit.trails[0]->get_trailMesh()->get_vertexCount() != 2 * kSamples)
    {
        state.SkipWithError("the kit's strip is not of 32 samples");
        return;
    }
    // The frame is the trails' alone: a behaviour another benchmark left would be timed with them.
    if (GetBehaviourManager()->CountMembers() != size_t(kTrails))
    {
        state.SkipWithError(("the frame updates " + std::to_string(GetBehaviourManager()->CountMembers()) +
                             " behaviours, not the 50 trails")
                                .c_str());
        return;
    }
    double ours = 0;
    double peer = 0;
    float now = 0.0f;
    for (auto _ : state)
    {
        ours += SecondsOf([&] { KitTrails::Frame(); });
        now += kFrameSeconds;
        peer += SecondsOf([&] { native.Frame(OpaqueValue(now), OpaqueValue(1e6f)); });
    }
    ReportRatio(state, ours, peer, double(state.iterations()) * kTrails, 1.5);
}
BENCHMARK(BM_FiftyWeaponTrails_VsNativeMeshLoop)->Unit(benchmark::kMicrosecond);
}
