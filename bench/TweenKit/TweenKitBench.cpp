// A frame of 1,000 tween-kit moves, and one of 1,000 of the UI kit's position tweeners (each a
// component whose update eases its object's world position), against a plain loop easing 1,000
// transforms along the same curve, as a user without the kits would write it: through the
// transform API scripts call, and through the engine's C++ transforms.

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/KitEasing.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/FrameScriptsStart.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using tweenkit::iTween;

constexpr int kMovers = 1000;
// Long enough that no move ends while timed, short enough that every frame moves every object.
constexpr float kMoveSeconds = 1e4f;
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr uikit::EaseCurve kCurve = uikit::EaseCurve::OutQuad;
// The curve of the UI kit's ease-out method.
constexpr uikit::EaseCurve kTweenerCurve = uikit::EaseCurve::OutSine;

void StartKit()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterMeshRenderersTypes, &RegisterTextTypes, &RegisterIMGUITypes, &RegisterMonoTypes});
    StartFrameScriptsForBench({"OvrinEngine.dll", "UIKit.dll", "TweenKit.dll"});
    GetTimeManager().SetFixedFrameStep(kFrameSeconds);
}

// 1,000 objects, each with a move running.
struct KitMovers
{
    KitMovers()
    {
        for (int i = 0; i < kMovers; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(("kit " + std::to_string(i)).c_str()));
            iTween::MoveTo(go, iTween::HashOf("position", engine::Vector3{float(i), 1000.0f, 0.0f}, "time", kMoveSeconds,
                                              "easetype", iTween::EaseType::easeOutQuad));
            objects.push_back(go.Get());
        }
        // The moves join the update pass and record where they start.
        Frame();
    }
    ~KitMovers()
    {
        for (engine::GameObject* go : objects)
            engine::Object::DestroyImmediate(go);
    }
    static void Frame()
    {
        GetTimeManager().Update();
        GetBehaviourManager()->Update();
    }
    tavrec::gc::ScannedVector<engine::GameObject*> objects;
};

// 1,000 objects, each with a position tweener running in world space.
struct TweenerMovers
{
    TweenerMovers()
    {
        for (int i = 0; i < kMovers; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(("tweener " + std::to_string(i)).c_str()));
            auto tween = engine::ComponentAs<uikit::TweenPosition>(go->AddComponent(engine::TypeObjectOf<uikit::TweenPosition>()).Get());
            tween->worldSpace = true;
            tween->from = go->get_transform()->get_position();
            tween->to = engine::Vector3{float(i), 1000.0f, 0.0f};
            tween->duration = kMoveSeconds;
            tween->method = uikit::UITweener::Method::EaseOut;
            objects.push_back(go.Get());
            tweens.push_back(tween.Get());
        }
        Frame();
    }
    ~TweenerMovers()
    {
        for (engine::GameObject* go : objects)
            engine::Object::DestroyImmediate(go);
    }
    static void Frame() { KitMovers::Frame(); }
    bool LastRunning() const { return tweens[kMovers - 1]->get_enabled(); }
    tavrec::gc::ScannedVector<engine::GameObject*> objects;
    tavrec::gc::ScannedVector<uikit::TweenPosition*> tweens;
};

// A native loop: a list of the engine's transforms with their start, end and clock.
struct PlainMover
{
    Transform* transform;
    Vector3f start;
    Vector3f end;
    float elapsed;
};

struct PlainMovers
{
    explicit PlainMovers(uikit::EaseCurve easeCurve = kCurve) : curve(easeCurve)
    {
        for (int i = 0; i < kMovers; ++i)
        {
            GameObject* go = CreateGameObjectWithComponentList("plain " + std::to_string(i), 1, 0, "Transform", nullptr);
            Transform* transform = go->QueryComponent<Transform>();
            movers.push_back(PlainMover{transform, transform->GetPosition(), Vector3f(float(i), 1000.0f, 0.0f), 0.0f});
            objects.push_back(go);
        }
    }
    ~PlainMovers()
    {
        for (GameObject* go : objects)
            DestroyObjectImmediate(go);
    }
    // Not inlined into the timed loop: the peer is a loop of its own, as a user's component would be.
    [[gnu::noinline]] void Frame()
    {
        GetTimeManager().Update();
        const float delta = GetTimeManager().GetDeltaTime();
        for (PlainMover& mover : movers)
        {
            mover.elapsed += delta;
            const float eased = uikit::EvaluateEase(OpaqueValue(curve), mover.elapsed / kMoveSeconds);
            mover.transform->SetPosition(mover.start + (mover.end - mover.start) * eased);
        }
    }
    uikit::EaseCurve curve;
    std::vector<PlainMover, GlibcAllocator<PlainMover>> movers;
    std::vector<GameObject*, GlibcAllocator<GameObject*>> objects;
};

// The same loop as a script writes it: its own list of the transforms' wrappers, moved through the
// transform API the kit calls.
struct ScriptLoopMovers
{
    struct Move
    {
        engine::Vector3 start;
        engine::Vector3 end;
        float elapsed;
    };
    explicit ScriptLoopMovers(uikit::EaseCurve easeCurve = kCurve) : curve(easeCurve)
    {
        for (int i = 0; i < kMovers; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(("script " + std::to_string(i)).c_str()));
            objects.push_back(go.Get());
            transforms.push_back(go->get_transform().Get());
            moves.push_back(Move{transforms.back()->get_position(), engine::Vector3{float(i), 1000.0f, 0.0f}, 0.0f});
        }
    }
    ~ScriptLoopMovers()
    {
        for (engine::GameObject* go : objects)
            engine::Object::DestroyImmediate(go);
    }
    [[gnu::noinline]] void Frame()
    {
        GetTimeManager().Update();
        const float delta = engine::Time::get_deltaTime();
        for (int i = 0; i < kMovers; ++i)
        {
            Move& move = moves[size_t(i)];
            move.elapsed += delta;
            const float eased = uikit::EvaluateEase(OpaqueValue(curve), move.elapsed / kMoveSeconds);
            transforms[size_t(i)]->set_position(engine::Vector3{move.start.x + (move.end.x - move.start.x) * eased,
                                                                move.start.y + (move.end.y - move.start.y) * eased,
                                                                move.start.z + (move.end.z - move.start.z) * eased});
        }
    }
    uikit::EaseCurve curve;
    tavrec::gc::ScannedVector<engine::GameObject*> objects;
    tavrec::gc::ScannedVector<engine::Transform*> transforms;
    std::vector<Move, GlibcAllocator<Move>> moves;
};

// The kit's frame against the peer's, each moving its own 1,000 objects.
template <class Peer> void KitMovesAgainst(benchmark::State& state)
{
    StartKit();
    KitMovers kit;
    Peer peer;
    PairedSideBySide(
        state, 10, kMovers, 1.5, [&] { KitMovers::Frame(); }, [&] { peer.Frame(); });
    if (kit.objects[kMovers - 1]->GetComponents<iTween>()->Length() != 1)
        state.SkipWithError("the kit's last move is no longer running");
}

// Against a script's own loop over the same transform API: what the kit's components add.
void BM_ThousandTweenKitMoves_VsScriptEasedLoop(benchmark::State& state)
{
    KitMovesAgainst<ScriptLoopMovers>(state);
}
BENCHMARK(BM_ThousandTweenKitMoves_VsScriptEasedLoop)->Unit(benchmark::kMicrosecond);

// Against a native loop over the engine's C++ transforms: the managed API's cost comes on top.
void BM_ThousandTweenKitMoves_VsNativeEasedLoop(benchmark::State& state)
{
    KitMovesAgainst<PlainMovers>(state);
}
BENCHMARK(BM_ThousandTweenKitMoves_VsNativeEasedLoop)->Unit(benchmark::kMicrosecond);

// The UI kit's 1,000 position tweeners against the same loops along their ease-out curve.
template <class Peer> void TweenersAgainst(benchmark::State& state)
{
    StartKit();
    TweenerMovers kit;
    Peer peer(kTweenerCurve);
    PairedSideBySide(
        state, 10, kMovers, 1.3, [&] { TweenerMovers::Frame(); }, [&] { peer.Frame(); });
    if (!kit.LastRunning())
        state.SkipWithError("the last tweener is no longer running");
}

void BM_ThousandTweenPositions_VsScriptEasedLoop(benchmark::State& state)
{
    TweenersAgainst<ScriptLoopMovers>(state);
}
BENCHMARK(BM_ThousandTweenPositions_VsScriptEasedLoop)->Unit(benchmark::kMicrosecond);

void BM_ThousandTweenPositions_VsNativeEasedLoop(benchmark::State& state)
{
    TweenersAgainst<PlainMovers>(state);
}
BENCHMARK(BM_ThousandTweenPositions_VsNativeEasedLoop)->Unit(benchmark::kMicrosecond);
}
