// A frame of 100 characters of 20 bones, each looping a clip keyed on every channel: the kit's
// playback advanced and its mesh rewritten, against the loop a user would write over the same
// keys into the same vertex buffers (search the keys around the frame, blend, compose the parent's
// transform, draw in depth order).

#include "Managed/BoneKit/Format/BoneMesh.h"
#include "bench/BoneKit/HandBlendedKeys.h"
#include "bench/Support/BenchRatio.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using namespace bonekit;

constexpr int kCharacters = 100;
constexpr int kBones = 20;
constexpr float kFrameSeconds = 1.0f / 30.0f;

BoneCharacter KeyedCharacter()
{
    BoneCharacter character = bonewriter::MakeChainCharacter(kBones, {"hero_run"}, 30, 24);
    BoneClip& clip = character.clips[0];
    clip.wrapMode = WrapMode::Loop;
    for (BoneTrack& track : clip.tracks)
        for (int32_t frame : {0, 8, 16, 23})
        {
            const float f = static_cast<float>(frame);
            track.position.push_back({frame, {1 + f * 0.01f, f * 0.02f}});
            track.scale.push_back({frame, {1 + f * 0.005f, 1}});
            track.color.push_back({frame, {1, 1 - f * 0.01f, 1, 1}});
            track.depth.push_back({frame, (frame + track.bone * 3) % 7});
        }
    return character;
}

using benchpeer::Blended;

struct PlainCharacter
{
    float time = 0;
    std::vector<Affine2D> world;
    std::vector<BoneLocal> locals;
    std::vector<int32_t> order;
    BoneMesh mesh;
};

[[gnu::noinline]] void PlainFrame(const BoneCharacter& character, PlainCharacter& state, float seconds)
{
    const BoneClip& clip = character.clips[0];
    state.time = std::fmod(state.time + seconds, clip.Length());
    const float frame = std::min(state.time * clip.frameRate, static_cast<float>(clip.frameCount - 1));
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const auto lerp2 = [&](Vector2 a, Vector2 b, float t) { return Vector2{lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; };
    state.world.resize(character.bones.size());
    state.locals.resize(character.bones.size());
    for (size_t i = 0; i < character.bones.size(); ++i)
    {
        BoneLocal local = character.bones[i].rest;
        const BoneTrack& track = clip.tracks[i];
        local.position = Blended(track.position, frame, local.position, lerp2);
        local.rotation = Blended(track.rotation, frame, local.rotation, lerp);
        local.scale = Blended(track.scale, frame, local.scale, lerp2);
        local.color = Blended(track.color, frame, local.color, [&](Color a, Color b, float t) {
            return Color{lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
        });
        int32_t depth = track.depth.empty() ? local.depth : track.depth.front().value;
        for (const Key<int32_t>& key : track.depth)
            if (static_cast<float>(key.frame) <= frame)
                depth = key.value;
        local.depth = depth;
        const float radians = local.rotation * std::numbers::pi_v<float> / 180.0f;
        const Affine2D own{std::cos(radians) * local.scale.x, std::sin(radians) * local.scale.x,
                           -std::sin(radians) * local.scale.y, std::cos(radians) * local.scale.y, local.position.x,
                           local.position.y};
        const int32_t parent = character.bones[i].parent;
        state.world[i] = parent < 0 ? own : state.world[size_t(parent)].Then(own);
        state.locals[i] = local;
    }
    state.order.resize(character.bones.size());
    for (size_t i = 0; i < state.order.size(); ++i)
        state.order[i] = static_cast<int32_t>(i);
    std::stable_sort(state.order.begin(), state.order.end(),
                     [&](int32_t x, int32_t y) { return state.locals[size_t(x)].depth < state.locals[size_t(y)].depth; });
    BoneMesh& mesh = state.mesh;
    mesh.positions.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    for (int32_t index : state.order)
    {
        const Bone& bone = character.bones[size_t(index)];
        const AtlasImage& image = character.images[size_t(state.locals[size_t(index)].image)];
        const Affine2D& world = state.world[size_t(index)];
        const float left = -bone.pivot.x * bone.size.x, bottom = -bone.pivot.y * bone.size.y;
        const int32_t first = static_cast<int32_t>(mesh.positions.size());
        mesh.positions.push_back(world.Apply({left, bottom}));
        mesh.positions.push_back(world.Apply({left, bottom + bone.size.y}));
        mesh.positions.push_back(world.Apply({left + bone.size.x, bottom + bone.size.y}));
        mesh.positions.push_back(world.Apply({left + bone.size.x, bottom}));
        mesh.uvs.insert(mesh.uvs.end(), {{image.u0, image.v0}, {image.u0, image.v1}, {image.u1, image.v1}, {image.u1, image.v0}});
        mesh.colors.insert(mesh.colors.end(), 4, state.locals[size_t(index)].color);
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
}

struct KitCharacter
{
    explicit KitCharacter(const BoneCharacter& character) : playback(character) { playback.Play("hero_run"); }
    BonePlayback playback;
    BoneMeshBuilder builder;
    BoneMesh mesh;
};

void BM_HundredCharactersOfTwentyBones_VsPlainLoop(benchmark::State& state)
{
    const BoneCharacter character = KeyedCharacter();
    std::vector<std::unique_ptr<KitCharacter>> kit;
    std::vector<PlainCharacter> plain(kCharacters);
    for (int i = 0; i < kCharacters; ++i)
        kit.push_back(std::make_unique<KitCharacter>(character));
    SideBySide(
        state, 10, 1.5,
        [&] {
            const float step = OpaqueValue(kFrameSeconds);
            for (auto& one : kit)
            {
                one->playback.Advance(step, nullptr);
                one->builder.Update(character, one->playback, {}, false, one->mesh);
            }
            KeepValue(kit.back()->mesh.positions.back().x);
        },
        [&] {
            const float step = OpaqueValue(kFrameSeconds);
            for (PlainCharacter& one : plain)
                PlainFrame(character, one, step);
            KeepValue(plain.back().mesh.positions.back().x);
        });
    if (kit.back()->mesh.positions.size() != plain.back().mesh.positions.size())
        state.SkipWithError("the kit and the loop drew different quads");
}
BENCHMARK(BM_HundredCharactersOfTwentyBones_VsPlainLoop)->Unit(benchmark::kMicrosecond);
}
