// A two-layer controller evaluated frame after frame (its machines, then the clips and layers into
// 60 generic values): layer 0 plays a two-dimensional directional tree of five clips, layer 1
// overrides at half weight with a sixth. The peer is what a user would otherwise write: a plain
// loop sampling the same six dense clips and mixing them with the same weights.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"
#include "Runtime/Animation/corvalt/animation/StateMachine.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "tools/ContentWriter/SampleClipCurves.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;

namespace
{
// Evaluates the same six random clips through the controller runtime and through a plain loop, 200
// frames per pass. LayerBenchPlan describes the layers, LayerBenchAnimator turns that into a
// controller with its memories and hands the clip data to both sides, and the benchmark evaluates
// the machines once to read the blend weights that the peer will use. Clip order ties the two
// sides together: clips 0 to 4 belong to the tree and clip 5 to the overriding layer. The
// parameters stay fixed, so weights read once hold for all frames.
constexpr uint32_t kLayerBenchValues = 60;
constexpr uint32_t kLayerBenchClips = 6;
// 31 rows bound 30 intervals, so the last row lies exactly at one second.
constexpr uint32_t kLayerBenchClipFrames = 31; // 30 frames per second over one second
// 200 steps of 1/60 s cover about 3.33 s, so each pass takes the one-second clips past their end
// three times.
constexpr uint32_t kLayerBenchFrames = 200;
constexpr float kLayerBenchStep = 1.0f / 60;
constexpr uint32_t kLayerBenchDirectionX = 21, kLayerBenchDirectionY = 22;

samplecontrollers::ControllerPlan LayerBenchPlan()
{
    using namespace samplecontrollers;
    NodePlan directional;
    directional.blendType = 1;
    directional.x = kLayerBenchDirectionX;
    directional.y = kLayerBenchDirectionY;
    // Indices into the node list given to moving.trees below, where node 0 is this blend and nodes
    // 1 to 5 are the leaves. The positions run in the same order: the centre, then +x, +y, -x and
    // -y.
    directional.children = {1, 2, 3, 4, 5};
    directional.positions = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    StatePlan moving;
    moving.nameID = 0x30E;
    moving.trees = {{directional, Leaf(511), Leaf(512), Leaf(513), Leaf(514), Leaf(515)}};
    StatePlan pose;
    pose.nameID = 0x905E;
    pose.trees = {{Leaf(701)}};
    StateMachinePlan locomotion, single;
    locomotion.states = {moving};
    single.states = {pose};
    LayerPlan base, overriding;
    // Index into plan.stateMachines, so this layer runs the machine with the single pose.
    overriding.stateMachine = 1;
    // The benchmark gives the peer the same 0.5 as its layer weight; the two must be changed
    // together.
    overriding.defaultWeight = 0.5f;
    ControllerPlan plan;
    plan.stateMachines = {locomotion, single};
    plan.layers = {base, overriding};
    // The last number of each entry is its place among the float values: x is 0 and y is 1, which
    // is where the animator's constructor writes them.
    plan.parameters = {{kLayerBenchDirectionX, 0, kFloatType, 0}, {kLayerBenchDirectionY, 0, kFloatType, 1}};
    return plan;
}

// The peer's clips: per clip its frames of all values, row after row (in glibc's heap, as a user's
// vectors would be).
struct PlainLayerClips
{
    // Value v of frame f is at 60 f + v, so each clip holds 31 * 60 = 1,860 floats.
    std::array<GlibcVector<float>, kLayerBenchClips> frames;
};

// Interpolates linearly between the two rows around the time. A time of 0.55 gives position 16.5,
// so rows 16 and 17 are mixed half and half. Times outside the clip are clamped to its first or
// last row.
__attribute__((noinline)) void PlainSampleDense(const GlibcVector<float>& frames, float time, float* out)
{
    const float position = std::fmin(std::fmax(time * 30, 0.0f), float(kLayerBenchClipFrames - 1));
    // Stops at row 29 so that the row after it always exists. At one second the position is 30, f
    // is 29 and t is 1, which gives the last row without reading past it.
    const uint32_t f = std::min(uint32_t(position), kLayerBenchClipFrames - 2);
    const float t = position - float(f);
    const float* a = &frames[size_t(f) * kLayerBenchValues];
    const float* b = a + kLayerBenchValues;
    for (uint32_t v = 0; v < kLayerBenchValues; ++v)
        out[v] = a[v] + (b[v] - a[v]) * t;
}

// Mixes five clips by weight, then moves the result towards the sixth by the layer weight. The
// weighted sum is not divided by its total, so the weights are expected to add up to 1.
__attribute__((noinline)) void PlainEvaluateFrames(const PlainLayerClips& clips, const float* weights, float layerWeight,
                                                   float* out)
{
    float sampled[kLayerBenchValues];
    float time = 0;
    for (uint32_t frame = 0; frame < kLayerBenchFrames; ++frame)
    {
        // Time moves on before sampling, so the first frame is sampled at 1/60 s and not at 0.
        time += kLayerBenchStep;
        // Keeps the fraction of a second: the 70th frame is at about 1.167 s and samples at 0.167.
        const float normalized = time - std::floor(time); // every clip lasts one second and loops
        // The first clip overwrites the output and the others add to it, so nothing is carried
        // over from the frame before.
        PlainSampleDense(clips.frames[0], normalized, out);
        for (uint32_t v = 0; v < kLayerBenchValues; ++v)
            out[v] *= weights[0];
        for (uint32_t c = 1; c < 5; ++c)
        {
            PlainSampleDense(clips.frames[c], normalized, sampled);
            for (uint32_t v = 0; v < kLayerBenchValues; ++v)
                out[v] += weights[c] * sampled[v];
        }
        PlainSampleDense(clips.frames[5], normalized, sampled);
        // With a base value of 2, a sampled value of 4 and a weight of 0.5 the result is 2 + (4 -
        // 2) * 0.5 = 3.
        for (uint32_t v = 0; v < kLayerBenchValues; ++v)
            out[v] += (sampled[v] - out[v]) * layerWeight;
    }
}

// Holds all that one evaluation needs. Controller and clips are made in the first allocator, the
// runtime's memories in the second, and both are declared first so that they outlive the members
// that point into them. Several members point at others, such as the bindings at the avatar and
// the maps at the curve indices, so an object of this type must stay where it was built.
struct LayerBenchAnimator
{
    memory::ChainedAllocator constants{1 << 20};
    memory::ChainedAllocator records{1 << 20};
    std::vector<ValueConstant> descriptors;
    ValueArrayConstant curves;
    ControllerConstant* controller = nullptr;
    AvatarConstant avatar;
    std::vector<ClipMuscleConstant*> clips;
    std::vector<int16_t> floatCurves;
    std::vector<ClipBindingMap> maps;
    AnimationSet* set = nullptr;
    ClipMemorySet* clipMemories = nullptr;
    AvatarMemory* memory = nullptr;
    AnimatorScratch scratch;
    std::vector<GotoStateRequest> requests;
    AnimatorInput input;
    AnimatorOutput output;
    ControllerBindings bindings;

    explicit LayerBenchAnimator(PlainLayerClips& plain)
    {
        // Value v gets the ID 3000 + v and slot v, so its place in the output array equals its
        // column in the clips.
        for (uint32_t v = 0; v < kLayerBenchValues; ++v)
            descriptors.push_back({3000 + v, 0, kFloatType, v});
        curves.m_ValueArray.m_Count = kLayerBenchValues;
        // Set only after the loop above, because a growing vector may move its storage.
        curves.m_ValueArray.m_Data.Set(descriptors.data());
        controller = samplecontrollers::BuildController(constants, LayerBenchPlan());
        std::mt19937 random(9);
        std::uniform_real_distribution<float> unit(-1, 1);
        {
            BlobTransferScope scope(&constants, 0, "bench");
            for (uint32_t c = 0; c < kLayerBenchClips; ++c)
            {
                ClipMuscleConstant* clip = scope.Create<ClipMuscleConstant>();
                Clip* dense = scope.Create<Clip>();
                clip->m_Clip.Set(dense);
                clip->m_StopTime = 1;
                clip->m_LoopTime = true;
                // The random numbers go into the peer's rows first and are then copied into the
                // dense clip, so both sides sample identical data.
                GlibcVector<float>& frames = plain.frames[c];
                frames.clear();
                for (uint32_t f = 0; f < kLayerBenchClipFrames * kLayerBenchValues; ++f)
                    frames.push_back(unit(random));
                // Written at 30 frames per second from time 0, the same rate and start that the
                // peer's sampling assumes.
                sampleclips::WriteDenseClip(dense->m_DenseClip, kLayerBenchValues, 30, 0,
                                            std::vector<float>(frames.begin(), frames.end()));
                clips.push_back(clip);
            }
        }
        // An identity map: curve v of a clip drives value v.
        for (uint32_t v = 0; v < kLayerBenchValues; ++v)
            floatCurves.push_back(int16_t(v));
        maps.resize(kLayerBenchClips);
        for (ClipBindingMap& map : maps)
        {
            // All six maps share this one list, which must not grow from here on.
            map.m_FloatCurves = floatCurves.data();
            map.m_CurveCount = kLayerBenchValues;
        }
        set = CreateAnimationSet(*controller, kLayerBenchClips, records);
        // Clip c of the set is clip c of the peer. The slots are filled before the clip memories
        // are made from the set below.
        for (uint32_t c = 0; c < kLayerBenchClips; ++c)
            set->m_Clips[c].m_Clip = clips[c];
        clipMemories = CreateClipMemorySet(*set, false, records);
        memory = CreateAvatarMemory(records);
        memory->m_ControllerMemory.Set(CreateControllerMemory(*controller, &avatar, curves, records));
        scratch.m_ControllerScratch = CreateControllerScratch(*controller, &avatar, *set, curves, records);
        // One request per layer, two here; the input only points at them.
        requests.resize(controller->m_LayerArray.Size());
        input.m_GotoStateRequests = requests.data();
        input.m_DeltaTime = kLayerBenchStep;
        output.m_Values = ValueArray::Create(curves, records);
        // Separate from the output array made above, so evaluation can write its results without
        // changing the defaults.
        bindings.m_DefaultValues = ValueArray::Create(curves, records);
        bindings.m_Avatar = &avatar;
        bindings.m_Controller = controller;
        bindings.m_AnimationSet = set;
        bindings.m_ClipBindings = maps.data();
        // Made last, because it is built from the bindings, the scratch and the clip memories,
        // which must be complete by then.
        bindings.m_Plan = CreateLayerEvaluationPlan(bindings, scratch, *clipMemories, records);
        ValueArray& parameters = *memory->m_ControllerMemory->m_Values;
        // The direction (0.6, 0.3) lies between the children at +x and +y and matches no child's
        // position exactly.
        parameters.m_FloatValues[0] = 0.6f;
        parameters.m_FloatValues[1] = 0.3f;
    }

    // Puts the current state of both machines back to time 0, as the peer starts each of its
    // passes at 0. Without it a pass would go on from where the last one ended.
    void Restart()
    {
        StateMachineMemory& machine = *memory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
        machine.m_CurrentStatePreviousTime = 0;
        StateMachineMemory& single = *memory->m_ControllerMemory->m_StateMachineMemory.Get()[1];
        single.m_CurrentStatePreviousTime = 0;
    }
};

// The machines run first in each frame, since the layers are evaluated from what they leave in the
// scratch.
__attribute__((noinline)) void OursEvaluateFrames(LayerBenchAnimator& a)
{
    for (uint32_t frame = 0; frame < kLayerBenchFrames; ++frame)
    {
        EvaluateStateMachines(*a.controller, a.input, *a.memory, a.scratch, *a.set, a.bindings.m_Plan);
        EvaluateLayers(a.bindings, a.input, a.output, *a.memory, a.scratch, *a.clipMemories);
    }
}

void BM_TwoLayerController_VsPlainLoop(benchmark::State& state)
{
    PlainLayerClips plain;
    LayerBenchAnimator animator(plain);
    // The tree's weights, as the first machine gives them for the fixed parameters.
    EvaluateStateMachines(*animator.controller, animator.input, *animator.memory, animator.scratch, *animator.set);
    // A reference into the scratch, which later evaluations write to; the loop below therefore
    // copies the weights out before anything is timed.
    const LeafClipSet& leaves = animator.scratch.m_ControllerScratch->m_StateMachineOutput[0]->m_Current.m_LeafSets[0];
    float weights[5] = {};
    // Weights are placed by clip index and not by their position in the list, so the list may have
    // another order or leave clips out. A clip that is not listed keeps weight 0.
    for (uint32_t i = 0; i < leaves.m_Count && i < 5; ++i)
        weights[leaves.m_ClipIndices[i]] = leaves.m_Weights[i];
    const float layerWeight = OpaqueValue(0.5f);
    std::vector<float> peer(kLayerBenchValues);
    SideBySide(
        state, 4, 1.5,
        [&]
        {
            // Also undoes the step taken by the evaluation that read the weights.
            animator.Restart();
            OursEvaluateFrames(animator);
        },
        [&] { PlainEvaluateFrames(plain, weights, layerWeight, peer.data()); });
    KeepValue(animator.output.m_Values->m_FloatValues[kLayerBenchValues - 1] + peer[kLayerBenchValues - 1]);
}
BENCHMARK(BM_TwoLayerController_VsPlainLoop);
} // namespace
