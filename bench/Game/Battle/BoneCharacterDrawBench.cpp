// A drawn frame of 100 bone characters of 20 bones, each looping a clip keyed on every channel: the
// kit's component (its Update samples the clip and rewrites the character's one mesh) against what a
// user would build without the kit, a SpriteRenderer per bone in a transform tree whose local
// position, rotation, scale and tint a C++ loop sets from the same keys. Both are engine frames on
// the OpenGL ES 3.0 device: the renderers brought up to date, their camera culled and drawn, the
// device finished. The two sides sit on their own layers, each seen by its own camera. The kit's
// frame may cost at most 1.2 of the sprites' frame, in one draw call per atlas.

#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/BoneKit/HandBlendedKeys.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/ES3BenchTarget.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using boneanim::BoneAnimation;
using bonekit::AtlasImage;
using bonekit::Bone;
using bonekit::BoneCharacter;
using bonekit::BoneClip;
using bonekit::BoneLocal;
using bonekit::BoneTrack;
using bonekit::Key;
using bonekit::WrapMode;

constexpr int kCharacters = 100;
constexpr int kBones = 20;
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kSize = 256;
// Every character draws from the same atlas.
constexpr int kAtlases = 1;
constexpr uint32_t kKitLayer = 8, kSpriteLayer = 9;

BoneCharacter KeyedCharacter()
{
    BoneCharacter character = bonewriter::MakeChainCharacter(kBones, {"hero_run"}, 30, 24);
    BoneClip& clip = character.clips[0];
    clip.wrapMode = WrapMode::Loop;
    for (BoneTrack& track : clip.tracks)
    {
        const int32_t bone = track.bone;
        track = BoneTrack{};
        track.bone = bone;
        for (int32_t frame : {0, 8, 16, 23})
        {
            const float f = static_cast<float>(frame);
            track.position.push_back({frame, {0.01f + f * 0.001f, f * 0.002f}});
            track.rotation.push_back({frame, f * 0.5f});
            track.scale.push_back({frame, {1 + f * 0.005f, 1}});
            track.color.push_back({frame, {1, 1 - f * 0.01f, 1, 1}});
        }
    }
    return character;
}

// A flat colour over the object: both sides fill the same pixels with the same program.
std::string FlatShader()
{
    return "Shader \"Bench/Flat\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
           "Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] "
           "Vector 5 [_Color] \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform "
           "highp mat4 glstate_matrix_mvp;\nvoid main () { gl_Position = (glstate_matrix_mvp * _glesVertex); "
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 _glesFragColor;\nvoid main "
           "() { _glesFragColor = _Color; }\n#endif\n\" } } } } Fallback Off }";
}

using benchpeer::Blended;

struct Scene
{
    ES3Target* target = nullptr;
    const BoneCharacter character = KeyedCharacter();
    MadeAssets assets;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Camera* kitCamera = nullptr;
    Camera* spriteCamera = nullptr;
    tavrec::gc::ScannedVector<engine::Object*> kitObjects;
    tavrec::gc::ScannedVector<BoneAnimation*> animations;
    std::vector<Sprite*> sprites;
    // The sprites' side: a transform and a renderer per bone, character by character.
    std::vector<Transform*> boneTransforms;
    std::vector<SpriteRenderer*> boneRenderers;
    std::vector<GameObject*> nativeObjects;
    float spriteTime = 0;

    bool Start()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "1", 1);
        StartGameEngineForBench(kFrameSeconds);
        target = new ES3Target(kGLESPlatformHeadless, kSize, kSize);
        if (target->device == nullptr)
            return false;
        target->MakeCurrent();
        Fragmora::InitializeGlobals();
        BuildSettings* build = CreateObjectFromCode<BuildSettings>();
        build->enableDynamicBatching = true;
        SetGameManagerSlot(kBuildSettingsSlot, build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSize), float(kSize)));
        shader = assets.Add(CreateObjectFromCode<Shader>());
        shader->SetScript(FlatShader());
        material = assets.Add(Material::CreateMaterialForShader(shader, 0));
        kitCamera = &MakeCamera(kKitLayer);
        spriteCamera = &MakeCamera(kSpriteLayer);
        if (!MakeKitCharacters())
            return false;
        MakeSpriteCharacters();
        return true;
    }

    GameObject& MakeObject(const char* name)
    {
        GameObject* object = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
        object->SetName(name);
        object->AddComponentInternal(*CreateObjectFromCode<Transform>());
        nativeObjects.push_back(object);
        return *object;
    }

    Camera& MakeCamera(uint32_t layer)
    {
        GameObject& object = MakeObject("Camera");
        object.FindTransform()->SetLocalPosition(Vector3f(5, 0.5f, -12));
        Camera* camera = CreateObjectFromCode<Camera>();
        object.AddComponentInternal(*camera);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetCullingMask(1u << layer);
        camera->SetFar(100.0f);
        object.Activate();
        return *camera;
    }

    // Where character c stands: ten rows of ten.
    static Vector3f Place(int c) { return Vector3f(float(c % 10), float(c / 10) * 0.1f - 0.5f, 0); }

    bool MakeKitCharacters()
    {
        const std::vector<uint8_t> bytes = bonekit::EncodeCharacter(character);
        auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array->Data());
        tavrec::vm::Ref<engine::Material> managedMaterial =
            static_cast<engine::Material*>(ToManagedObject(ObjectToScriptingWrapper(material)));
        for (int c = 0; c < kCharacters; ++c)
        {
            auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("hero"));
            tavrec::vm::Ref<BoneAnimation> animation = engine::ComponentAs<BoneAnimation>(
                go->AddComponent(engine::TypeObjectOf<BoneAnimation>()).Get());
            animation->atlasMaterial = managedMaterial;
            if (!animation->LoadCharacter(array, tavrec::vm::String::New("hero.bytes")))
                return false;
            GameObject* native =
                static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(go.Get())));
            native->SetLayer(kKitLayer);
            native->FindTransform()->SetLocalPosition(Place(c));
            animation->Play(tavrec::vm::String::New("hero_run"));
            kitObjects.push_back(go.Get());
            animations.push_back(animation.Get());
        }
        return true;
    }

    // A sprite per bone: its quad about the pivot, the atlas image's corners.
    void MakeSpriteCharacters()
    {
        for (const Bone& bone : character.bones)
        {
            Sprite* sprite = assets.Add(CreateObjectFromCode<Sprite>());
            SpriteRenderData& data = sprite->GetRenderDataForEdit();
            const AtlasImage& image = character.images[size_t(bone.rest.image)];
            const float left = -bone.pivot.x * bone.size.x, bottom = -bone.pivot.y * bone.size.y;
            for (int corner = 0; corner < 4; ++corner)
            {
                const bool right = (corner & 1) != 0, top = (corner >> 1) != 0;
                data.vertices.push_back(
                    {Vector3f(left + (right ? bone.size.x : 0), bottom + (top ? bone.size.y : 0), 0),
                     Vector2f(right ? image.u1 : image.u0, top ? image.v1 : image.v0)});
            }
            data.indices = {0, 2, 1, 1, 2, 3};
            sprites.push_back(sprite);
        }
        for (int c = 0; c < kCharacters; ++c)
        {
            std::vector<Transform*> own;
            for (size_t b = 0; b < character.bones.size(); ++b)
            {
                GameObject& object = MakeObject("bone");
                object.SetLayer(kSpriteLayer);
                SpriteRenderer* renderer = CreateObjectFromCode<SpriteRenderer>();
                object.AddComponentInternal(*renderer);
                renderer->SetSprite(PPtr<Sprite>(sprites[b]));
                renderer->SetMaterialCount(1);
                renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
                Transform* transform = object.FindTransform();
                const int32_t parent = character.bones[b].parent;
                if (parent >= 0)
                    transform->SetParent(own[size_t(parent)], kWorldPositionStays);
                else
                    transform->SetLocalPosition(Place(c));
                own.push_back(transform);
                object.Activate();
                boneTransforms.push_back(transform);
                boneRenderers.push_back(renderer);
            }
        }
    }

    size_t CoveredPixels() const
    {
        const std::vector<uint8_t> pixels = target->ReadFrame();
        size_t covered = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            covered += pixels[i] != 0;
        return covered;
    }

    void Draw(Camera& camera)
    {
        kitCamera->SetEnabled(&camera == kitCamera);
        spriteCamera->SetEnabled(&camera == spriteCamera);
        UpdateAllRenderers();
        target->device->GetFrameStats().ResetDrawCounters();
        RenderManagerInstance().RenderCameras();
        target->device->FinishRendering();
    }

    // The scene outlives its benchmark: its components update only while the benchmark runs, or
    // every later benchmark's behaviour pass in the process would run them too.
    void SetKitUpdating(bool updating)
    {
        for (BoneAnimation* animation : animations)
            animation->set_enabled(updating);
    }

    // The kit's frame: the clock, the components' Update, the draw.
    void KitFrame()
    {
        GetTimeManager().Update();
        GetBehaviourManager()->Update();
        Draw(*kitCamera);
    }

    // The sprites' frame: the same keys blended into each bone's transform and tint, the draw.
    [[gnu::noinline]] void SpriteFrame(float seconds)
    {
        const BoneClip& clip = character.clips[0];
        spriteTime = std::fmod(spriteTime + seconds, clip.Length());
        const float frame = std::min(spriteTime * clip.frameRate, static_cast<float>(clip.frameCount - 1));
        const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        const auto lerp2 = [&](bonekit::Vector2 a, bonekit::Vector2 b, float t) {
            return bonekit::Vector2{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
        };
        const size_t bones = character.bones.size();
        for (int c = 0; c < kCharacters; ++c)
            for (size_t b = 0; b < bones; ++b)
            {
                const BoneLocal& rest = character.bones[b].rest;
                const BoneTrack& track = clip.tracks[b];
                const bonekit::Vector2 position = Blended(track.position, frame, rest.position, lerp2);
                const float rotation = Blended(track.rotation, frame, rest.rotation, lerp);
                const bonekit::Vector2 scale = Blended(track.scale, frame, rest.scale, lerp2);
                const bonekit::Color color =
                    Blended(track.color, frame, rest.color,
                            [&](bonekit::Color a, bonekit::Color x, float t) {
                                return bonekit::Color{lerp(a.r, x.r, t), lerp(a.g, x.g, t), lerp(a.b, x.b, t),
                                                      lerp(a.a, x.a, t)};
                            });
                Transform& transform = *boneTransforms[size_t(c) * bones + b];
                // A root stands at its character's place.
                const Vector3f origin = character.bones[b].parent >= 0 ? Vector3f(0, 0, 0) : Place(c);
                transform.SetLocalPosition(origin + Vector3f(position.x, position.y, 0));
                transform.SetLocalRotation(
                    AxisAngleToQuaternion(Vector3f(0, 0, 1), rotation * std::numbers::pi_v<float> / 180.0f));
                transform.SetLocalScale(Vector3f(scale.x, scale.y, 1));
                boneRenderers[size_t(c) * bones + b]->m_Color =
                    ColorRGBAf(color.r, color.g, color.b, color.a);
            }
        Draw(*spriteCamera);
    }
};

void BM_HundredBoneCharactersDrawn_VsSpriteRendererPerBone(benchmark::State& state)
{
    static Scene* s_Scene = nullptr;
    static bool s_Started = false;
    if (s_Scene == nullptr)
    {
        s_Started = (s_Scene = new Scene)->Start();
        // Its characters, cameras and kit panel go after the last run, and what their scripts
        // destroyed as they went, then the sprites and material they drew with; the device stays,
        // unused.
        AfterThisBenchmark([] {
            DestroySceneGameObjects();
            GetDelayedCallManager().Update(kRunDynamicFrameRate);
            s_Scene->assets.DestroyAll();
        });
    }
    Scene& scene = *s_Scene;
    struct KitUpdating
    {
        Scene& scene;
        explicit KitUpdating(Scene& s) : scene(s) { scene.SetKitUpdating(true); }
        ~KitUpdating() { scene.SetKitUpdating(false); }
    };
    const KitUpdating updating(scene);
    if (!s_Started)
    {
        state.SkipWithError("no OpenGL ES 3.0 device, or the character did not load");
        return;
    }
    scene.target->MakeCurrent();
    scene.KitFrame();
    const GfxDeviceStatsData kit = scene.target->device->GetFrameStats();
    const int32_t kitDraws = kit.drawCalls;
    scene.SpriteFrame(kFrameSeconds);
    const GfxDeviceStatsData sprites = scene.target->device->GetFrameStats();
    const int32_t spriteDraws = sprites.drawCalls;
    // Both sides draw the same quads: a side that drew nothing (a culled winding, say) would win.
    scene.KitFrame();
    const size_t kitPixels = scene.CoveredPixels();
    // The sprites at the kit's point of the clip.
    scene.spriteTime =
        scene.animations[0]->get_Item(tavrec::vm::String::New("hero_run"))->get_normalizedTime() *
        scene.character.clips[0].Length();
    scene.SpriteFrame(0);
    const size_t spritePixels = scene.CoveredPixels();
    if (kitPixels == 0 || std::abs(double(kitPixels) - double(spritePixels)) > 0.02 * double(kitPixels))
    {
        state.SkipWithError(("the kit covered " + std::to_string(kitPixels) + " pixels, the sprites " +
                             std::to_string(spritePixels))
                                .c_str());
        return;
    }
    // The characters share one atlas material: the engine's dynamic batch draws them all in one call.
    if (kitDraws != kAtlases || kit.vertices != kCharacters * kBones * 4 || sprites.vertices != kit.vertices)
    {
        state.SkipWithError(("the kit drew " + std::to_string(kit.vertices) + " vertices in " +
                             std::to_string(kitDraws) + " draw calls, the sprites " +
                             std::to_string(sprites.vertices))
                                .c_str());
        return;
    }
    PairedSideBySide(
        state, 5, double(kCharacters), 1.2, [&] { scene.KitFrame(); },
        [&] { scene.SpriteFrame(OpaqueValue(kFrameSeconds)); });
    state.counters["kit_draws"] = kitDraws;
    state.counters["sprite_draws"] = spriteDraws;
}
BENCHMARK(BM_HundredBoneCharactersDrawn_VsSpriteRendererPerBone)->Unit(benchmark::kMicrosecond);
}
