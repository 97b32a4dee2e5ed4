// The legacy Animation component's update: 100 states of 30 curves sampled onto 100 transforms
// against a plain loop that evaluates the same keys and writes the same local values, and a frame
// whose components are all culled against a frame without any.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds two scenes for the legacy component: one where 100 states blend onto the same transforms,
// and one where 1,000 components should cost nothing. In the first, each key is added to an engine
// clip and to a plain curve at once, and both timed sides then write to the same transforms with a
// clock of their own that moves by equal steps. In the second, the manager updates its own frame
// list and then an empty one, which gives the cost of a frame without components. StartAnimation
// has to run before either scene is made, since their constructors create engine objects.
constexpr int kStates = 100;
constexpr int kCurvesPerState = 30;
constexpr int kTransforms = 100;
// Ten keys over two seconds leave nine segments of about 0.222 s.
constexpr int kKeys = 10;
constexpr float kClipLength = 2.0f;

void StartAnimation()
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
}

GameObject& MakeObject(const std::string& name, Transform* parent)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name.c_str());
    Transform* transform = CreateObjectFromCode<Transform>();
    gameObject->AddComponentInternal(*transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    gameObject->Activate();
    return *gameObject;
}

// A formula instead of a random source: the same curve, key and component give the same number on
// each run, between -1 and 1.
float KeyValue(int curve, int key, int component)
{
    return std::sin(0.37f * float(curve) + 0.91f * float(key) + 1.3f * float(component));
}

// Uses one slope on both sides of the key, so the curve passes through it without a kink.
template <class T>
KeyframeTpl<T> MakeKey(float time, const T& value, const T& slope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// The peer's curve: keys in a plain vector, the segment found by binary search.
template <class T>
struct PlainCurve
{
    std::vector<KeyframeTpl<T>> keys;

    // Holds the first value before the first key and the last value after the last one. Needs at
    // least one key, as front() and back() are read without a check.
    T Evaluate(float t) const
    {
        if (t <= keys.front().time)
            return keys.front().value;
        if (t >= keys.back().time)
            return keys.back().value;
        // Finds the first key later than t. The two returns above leave t strictly between the
        // first and last key, so there is always a key on each side. At t = 0.3 the keys at 0.222
        // and 0.444 are chosen and s is 0.35. A time exactly on a key makes that key k0, with s =
        // 0.
        const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                            [](float time, const KeyframeTpl<T>& key) { return time < key.time; });
        const KeyframeTpl<T>& k0 = *(right - 1);
        const KeyframeTpl<T>& k1 = *right;
        // Greater than zero even if two keys share a time, because k0 is at or before t and k1 is
        // after it.
        const float dt = k1.time - k0.time;
        const float s = (t - k0.time) / dt;
        const float s2 = s * s, s3 = s2 * s;
        // The cubic Hermite form. Slopes are per second, so they are scaled by the segment's
        // length. Halfway, at s = 0.5, the values weigh 0.5 each and the slopes 0.125 dt and
        // -0.125 dt.
        return k0.value * (2 * s3 - 3 * s2 + 1) + k0.outSlope * ((s3 - 2 * s2 + s) * dt) +
               k1.value * (-2 * s3 + 3 * s2) + k1.inSlope * ((s3 - s2) * dt);
    }
};

// One property of one transform and the curves of every state that drives it.
struct PlainProperty
{
    Transform* transform;
    // Chooses which of the two lists below is used; the other stays empty.
    bool rotation;
    std::vector<const PlainCurve<Vector3f>*> positions;
    std::vector<const PlainCurve<Quaternionf>*> rotations;
};

// Curve c of state s drives property (30 s + c) mod 200: positions of the 100 transforms, then
// their rotations; every property gets 15 curves, each state at most one per property.
struct SampledScene
{
    MadeAssets clips;
    Animation* animation = nullptr;
    std::vector<Transform*> transforms;
    std::vector<PlainCurve<Vector3f>> plainPositions;
    std::vector<PlainCurve<Quaternionf>> plainRotations;
    std::vector<PlainProperty> properties;

    SampledScene()
    {
        GameObject& root = MakeObject("Root", nullptr);
        for (int i = 0; i < kTransforms; ++i)
            transforms.push_back(MakeObject("t" + std::to_string(i), root.QueryComponent<Transform>())
                                     .QueryComponent<Transform>());
        animation = CreateObjectFromCode<Animation>();
        root.AddComponentInternal(*animation);
        // The properties keep pointers to elements of these two vectors, so neither may reallocate
        // while it is filled. Each is given room for all 3,000 curves, though only half of them
        // are of its kind.
        plainPositions.reserve(size_t(kStates) * kCurvesPerState);
        plainRotations.reserve(size_t(kStates) * kCurvesPerState);
        properties.resize(2 * kTransforms);
        // Properties 0 to 99 are positions and 100 to 199 are rotations, so property 123 is the
        // rotation of transform 23.
        for (int p = 0; p < 2 * kTransforms; ++p)
            properties[size_t(p)] = PlainProperty{transforms[size_t(p % kTransforms)], p >= kTransforms, {}, {}};
        for (int s = 0; s < kStates; ++s)
        {
            AnimationClip* clip = clips.Add(CreateObjectFromCode<AnimationClip>());
            const std::string name = "State" + std::to_string(s);
            clip->SetName(name.c_str());
            // The peer matches this by wrapping its own time at the clip's length.
            clip->m_WrapMode = kWrapLoop;
            for (int c = 0; c < kCurvesPerState; ++c)
            {
                const int curveID = s * kCurvesPerState + c;
                // Curve 5 of state 7 has ID 215 and drives property 15, the position of t15. Curve
                // 3 of state 4 has ID 123 and drives the rotation of t23.
                const int p = curveID % (2 * kTransforms);
                const std::string path = "t" + std::to_string(p % kTransforms);
                if (p < kTransforms)
                {
                    Vector3CurveRecord record;
                    record.path = path;
                    PlainCurve<Vector3f> plain;
                    for (int k = 0; k < kKeys; ++k)
                    {
                        // Dividing by one less than the number of keys puts key 0 at 0 and key 9
                        // at 2 s, the full length of the clip.
                        const auto key = MakeKey(kClipLength * float(k) / (kKeys - 1),
                                                 Vector3f(KeyValue(curveID, k, 0), KeyValue(curveID, k, 1),
                                                          KeyValue(curveID, k, 2)),
                                                 Vector3f(0.5f, -0.25f, 0.1f));
                        record.curve.AddKey(key);
                        plain.keys.push_back(key);
                    }
                    clip->m_PositionCurves.push_back(record);
                    plainPositions.push_back(plain);
                    // Points at the element just added, which stays in place thanks to the reserve
                    // above.
                    properties[size_t(p)].positions.push_back(&plainPositions.back());
                }
                else
                {
                    QuaternionCurveRecord record;
                    record.path = path;
                    PlainCurve<Quaternionf> plain;
                    for (int k = 0; k < kKeys; ++k)
                    {
                        // A w of 2 before normalising keeps the length well away from zero. It
                        // also keeps the keys on one side: x, y and z are within 1, so the dot
                        // product of two of them before scaling is at least 4 - 3 = 1.
                        const Quaternionf q = Normalize(Quaternionf(KeyValue(curveID, k, 0), KeyValue(curveID, k, 1),
                                                                    KeyValue(curveID, k, 2), 2.0f));
                        const auto key = MakeKey(kClipLength * float(k) / (kKeys - 1), q, Quaternionf(0, 0, 0, 0));
                        record.curve.AddKey(key);
                        plain.keys.push_back(key);
                    }
                    clip->m_RotationCurves.push_back(record);
                    plainRotations.push_back(plain);
                    properties[size_t(p)].rotations.push_back(&plainRotations.back());
                }
            }
            // Called when all curves are in place and before the component takes the clip.
            clip->ClipWasModified();
            animation->AddClip(clip, name);
        }
        // Looks the states up by the names used in AddClip and blends each in with the same
        // weight, so that all 100 are active together.
        for (int s = 0; s < kStates; ++s)
            animation->Blend(*animation->GetState("State" + std::to_string(s)), 1, 0);
    }

    // What a user would write: every property blended from its curves with equal weights.
    void SamplePlain(float time) const
    {
        for (const PlainProperty& property : properties)
        {
            if (!property.rotation)
            {
                // With 15 curves per property this is 1/15. No list is empty here, as 3,000 curves
                // are spread evenly over 200 properties.
                const float w = 1.0f / float(property.positions.size());
                Vector3f value(0, 0, 0);
                for (const PlainCurve<Vector3f>* curve : property.positions)
                    value = value + curve->Evaluate(time) * w;
                property.transform->SetLocalPosition(value);
                continue;
            }
            const float w = 1.0f / float(property.rotations.size());
            // Starts from all zeros, not the identity, so that only the curves count. The first
            // dot product is then 0, which is not negative, and the first rotation is added as it
            // is.
            Quaternionf value(0, 0, 0, 0);
            for (const PlainCurve<Quaternionf>* curve : property.rotations)
            {
                const Quaternionf q = curve->Evaluate(time);
                // q and -q are the same rotation, so one that points away from the sum is
                // subtracted; added as it stands it would cancel part of the others.
                value = Dot(q, value) < 0 ? value - q * w : value + q * w;
            }
            // A weighted sum of different unit quaternions is shorter than 1, so it is brought
            // back to unit length.
            property.transform->SetLocalRotation(Normalize(value));
        }
    }
};

void BM_SampleStates_VsPlainLoop(benchmark::State& state)
{
    StartAnimation();
    SampledScene* scene = &SceneKeptForThisBenchmark<SampledScene>();
    double time = 0;
    float plainTime = 0;
    // Both sides move on by the same step each run, within the clip.
    PairedSideBySide(
        state, 5, 1, 1.5,
        [&] {
            // This time keeps growing and relies on the clips' loop mode, while the peer wraps its
            // own: its 154th step reaches 2.002 and goes on from about 0.002.
            time += 0.013;
            scene->animation->UpdateAnimation(time);
            KeepValue(scene->transforms.back()->GetLocalPosition().x);
        },
        [&] {
            plainTime = std::fmod(plainTime + 0.013f, kClipLength);
            scene->SamplePlain(OpaqueValue(plainTime));
            KeepValue(scene->transforms.back()->GetLocalPosition().x);
        });
}
BENCHMARK(BM_SampleStates_VsPlainLoop)->Unit(benchmark::kMicrosecond);

// 1,000 components with culling by renderers and no visible renderer are in no update list: the
// manager's frame costs what a frame without them costs.
struct CulledScene
{
    // All 1,000 components share one clip and are set up by the same steps.
    std::vector<Animation*> animations;

    CulledScene()
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Idle");
        Vector3CurveRecord record;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
        record.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 0, 0)));
        clip->m_PositionCurves.push_back(record);
        clip->ClipWasModified();
        for (int i = 0; i < 1000; ++i)
        {
            GameObject& gameObject = MakeObject("Culled", nullptr);
            Animation* animation = CreateObjectFromCode<Animation>();
            gameObject.AddComponentInternal(*animation);
            // Set before Play, so the component already culls by renderers when it starts.
            animation->SetCullingType(kBasedOnRenderers);
            animation->AddClip(clip, "Idle");
            animation->Play("Idle", kStopAll);
            animations.push_back(animation);
        }
    }
};

void BM_CulledComponents_VsEmptyFrame(benchmark::State& state)
{
    StartAnimation();
    const std::vector<Animation*>* culled = &SceneKeptForThisBenchmark<CulledScene>().animations;
    AnimationManager* manager = GetAnimationManager();
    // Components another benchmark left playing leave the frame list, so that it holds only what
    // this one made.
    while (manager->FrameList().IsLinked())
        manager->FrameList().next->owner->SetEnabled(false);
    // Looks at the first component only, which stands for the rest since all are made alike.
    if (culled->front()->IsInManagerList())
        state.SkipWithError("a culled component is in an update list");
    // A node linked to nothing serves as the empty list that the peer updates.
    AnimationManagerNode empty;
    PairedSideBySide(
        state, 5, 1000, 1.05,
        [&] {
            // Both sides make 1,000 calls per pass with the same time, so the list passed in is
            // what differs between them.
            for (int i = 0; i < 1000; ++i)
                manager->UpdateList(manager->FrameList(), 1.0);
        },
        [&] {
            for (int i = 0; i < 1000; ++i)
                manager->UpdateList(*OpaqueValue(&empty), 1.0);
        });
}
BENCHMARK(BM_CulledComponents_VsEmptyFrame)->Unit(benchmark::kMicrosecond);
} // namespace
