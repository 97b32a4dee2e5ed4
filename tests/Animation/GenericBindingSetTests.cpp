// The generic binding set of an Animator with a transform hierarchy: what each value of the
// controller's bindings binds to, the bind-time values evaluation starts from, the constant-clip
// optimisation, the write-back of evaluated values (the root's own channels with the motion, before
// it), and bound objects destroyed between bind and write.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/GenericBindingSet.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "tests/Animation/AnimatorMessageProbe.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "tests/Animation/GenericClipSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Both binding helpers use this class. The attribute alone tells a whole transform channel (1
// position, 2 rotation, 3 scale) from a single hashed property of the same component.
constexpr int32_t kTransformClassID = 4;

// The length of first is the curve's width: three floats for a position or scale, four for a
// rotation, one for a float property. When last is not empty it must be just as long, because both
// become equal rows of one sample table.
struct GenericCurve
{
    GenericBinding binding;
    std::vector<float> first, last; // the values at time 0 and 1; last empty: a constant curve
};

// The path is relative to the Animator's own object, so an empty path means the hero itself and
// "A/B" means the grandchild.
GenericBinding TransformChannel(const char* path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = Animator::StringToHash(path);
    binding.attribute = attribute;
    binding.classID = kTransformClassID;
    return binding;
}

// Drives one float of the Transform by its property name, so such a curve is counted with the
// float bindings and not with the transform channels.
GenericBinding FloatProperty(const char* path, const char* property)
{
    GenericBinding binding;
    binding.path = Animator::StringToHash(path);
    binding.attribute = PropertyPathHash(property);
    binding.classID = kTransformClassID;
    return binding;
}

// Half the angle goes into the sine and cosine: AboutY(0) is the identity, and AboutY(1.5f) is
// about (0, 0.682, 0, 0.732).
Quaternionf AboutY(float angle)
{
    return Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A hero with children "A" (with "A/B") and "C", playing a controller whose clips are made here.
class GenericBindingSetTest : public ::testing::Test
{
protected:
    // Tests that loop over cases call this again in their body. It adds a new hero to the same
    // scene and points the members at it, so objects destroyed or moved by one case do not reach
    // the next.
    void SetUp() override
    {
        hero = &s.Make("Hero");
        root = hero->GetGameObjectPtr()->QueryComponent<Transform>();
        a = &Child(*root, "A", Vector3f(1, 0, 0));
        b = &Child(*a, "B", Vector3f(0, 1, 0));
        c = &Child(*root, "C", Vector3f(0, 0, 1));
    }

    // The local positions given in SetUp are also the bind-time pose that the tests compare
    // against, so changing one there changes expected values further down.
    Transform& Child(Transform& parent, const char* name, const Vector3f& position)
    {
        GameObject& gameObject = s.scene.MakeActive(name, parent.GetGameObjectPtr());
        Transform& transform = *gameObject.QueryComponent<Transform>();
        transform.SetLocalPosition(position);
        return transform;
    }

    // A generic clip of one second sampled at its two ends; the sampled curves come first, as a
    // clip stores them.
    AnimationClip* MakeClip(const std::vector<GenericCurve>& curves, const std::vector<Object*>& references = {})
    {
        AnimationClip* clip = s.sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        for (Object* reference : references)
            clip->m_ClipBindingConstant.pptrCurveMapping.PushBack(PPtr<Object>(reference));
        // Bindings and values are matched by position alone, so both loops below must append a
        // curve's binding and its floats in the same order.
        std::vector<float> first, last, constants;
        for (const GenericCurve& curve : curves)
            if (!curve.last.empty())
            {
                first.insert(first.end(), curve.first.begin(), curve.first.end());
                last.insert(last.end(), curve.last.begin(), curve.last.end());
                clip->m_ClipBindingConstant.genericBindings.PushBack(curve.binding);
            }
        // The second pass puts constant curves after the sampled ones whatever order the caller
        // used. A constant binding placed among the sampled ones would shift the values of those
        // after it.
        for (const GenericCurve& curve : curves)
            if (curve.last.empty())
            {
                constants.insert(constants.end(), curve.first.begin(), curve.first.end());
                clip->m_ClipBindingConstant.genericBindings.PushBack(curve.binding);
            }
        // The table is frame after frame, not curve after curve. MovingCurves has 3 + 4 + 3 + 1 +
        // 3 = 14 floats a frame, so samples 0 to 13 are time 0 and samples 14 to 27 are time 1.
        std::vector<float> samples = first;
        samples.insert(samples.end(), last.begin(), last.end());
        // The curve count passed here is a count of floats, not of GenericCurve entries. Two
        // frames at one per second make the clip one second long.
        animationtest::FillGenericMuscleClip(*clip, 2, uint32_t(first.size()), samples, constants);
        return clip;
    }

    // Returns the set the hero itself holds, not a copy, which is how a test can watch a destroyed
    // object leave it. The same clip fills both entries of the controller's list, so either one
    // plays the same curves.
    const GenericBindingSet& Bind(const std::vector<GenericCurve>& curves, const std::vector<Object*>& references = {})
    {
        AnimationClip* clip = MakeClip(curves, references);
        s.controller->SetAnimationClips({clip, clip});
        hero->Bind();
        EXPECT_NE(hero->GetGenericBindings(), nullptr);
        return *hero->GetGenericBindings();
    }

    // The moving clip of the write-back tests: A moves, B turns, the root scales, C's local height
    // is driven as a float property, and a curve at a missing path binds nothing.
    std::vector<GenericCurve> MovingCurves() const
    {
        // Every curve that finds its target starts at the pose SetUp made: A at (1, 0, 0), B
        // unturned, scale 1, C at height 0. At time t, A is at (1 + 2t, 4t, 0), the scale is 1 + t
        // and C's height is 8t, so a departure from the pose shows that a write took place.
        const Quaternionf q0 = AboutY(0), q1 = AboutY(1.5f);
        return {
            {TransformChannel("A", 1), {1, 0, 0}, {3, 4, 0}},
            {TransformChannel("A/B", 2), {q0.x, q0.y, q0.z, q0.w}, {q1.x, q1.y, q1.z, q1.w}},
            {TransformChannel("", 3), {1, 1, 1}, {2, 2, 2}},
            {FloatProperty("C", "m_LocalPosition.y"), {0}, {8}},
            {TransformChannel("Missing", 1), {0, 0, 0}, {5, 5, 5}},
        };
    }

    animationtest::AnimatorUpdateScene s;
    Animator* hero = nullptr;
    Transform *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};
} // namespace

TEST_F(GenericBindingSetTest, EachValueBindsToTheFirstTransformOfItsPathAndStartsFromItsBindTimeValue)
{
    // A is moved off (1, 0, 0), where its curve begins, so a start value of (7, 8, 9) can only
    // have been read from the transform and not from the clip.
    a->SetLocalPosition(Vector3f(7, 8, 9));
    const GenericBindingSet& set = Bind(MovingCurves());
    ASSERT_EQ(set.m_TransformCount, 4u); // positions (A, Missing by path order), rotation, scale
    // The order of bindings within a kind depends on their paths, so the targets are grouped by
    // kind and searched for, not indexed.
    std::vector<const Object*> positions, rotations, scales;
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
    {
        const BoundCurve& bound = set.m_TransformBindings[i];
        (bound.kind == 1 ? positions : bound.kind == 2 ? rotations : scales).push_back(bound.targetObject);
    }
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_NE(std::find(positions.begin(), positions.end(), a), positions.end());
    // A curve whose path finds nothing still keeps its binding and its value, with a null target,
    // so the count above includes it.
    EXPECT_NE(std::find(positions.begin(), positions.end(), nullptr), positions.end()); // the missing path
    EXPECT_EQ(rotations, std::vector<const Object*>{b});
    EXPECT_EQ(scales, std::vector<const Object*>{root});
    EXPECT_EQ(set.m_ChangeMask, uint32_t(kPositionChanged | kRotationChanged | kScaleChanged));
    EXPECT_FALSE(set.m_HasRectTransform);
    // For the hero's own channels the set keeps the index of their value, or -1 where there is
    // none. Only the scale has a curve at the empty path, and it is the first and only scale
    // value.
    EXPECT_EQ(set.m_Root.m_Position, -1);
    EXPECT_EQ(set.m_Root.m_Rotation, -1);
    EXPECT_EQ(set.m_Root.m_Scale, 0);
    EXPECT_TRUE(set.m_Root.HasAnyChannel());
    ASSERT_EQ(set.m_FloatCount, 1u);
    EXPECT_EQ(set.m_FloatBindings[0].targetObject, c);

    // Bind-time values: each bound channel's current local value, the float's current value.
    const corvalt::animation::ValueArray& values = *set.m_Values.m_Values;
    const BoundCurve* aPosition = nullptr;
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
        if (set.m_TransformBindings[i].targetObject == a)
            aPosition = &set.m_TransformBindings[i];
    ASSERT_NE(aPosition, nullptr);
    // The binding's index counts within the array of its own kind, so it must not be replaced by
    // i, the place in the list of all transform bindings.
    const corvalt::float4 start = values.m_PositionValues[uint32_t(aPosition->index)];
    EXPECT_EQ(Vector3f(start.x, start.y, start.z), Vector3f(7, 8, 9));
    EXPECT_EQ(values.m_FloatValues[0], 0.0f); // C's local height
    const corvalt::float4 scale = values.m_ScaleValues[0];
    EXPECT_EQ(Vector3f(scale.x, scale.y, scale.z), Vector3f(1, 1, 1));
    // One value for each curve: two positions, a rotation, a scale and a float. The unbound
    // position is among them.
    EXPECT_EQ(hero->GetRuntime().m_AnimationSet->m_AnimatedValues->m_ValueArray.Size(), 5u);
}

TEST_F(GenericBindingSetTest, ConstantCurvesEqualToThePoseAreNotKeptWithTheOptimisationOn)
{
    // In these cases a constant is dropped only when the option is on and the value lies close
    // enough to the pose: 1.000001 is off by about 1e-6 and goes, 0.5 in y stays. allAnimated is
    // true exactly where the constant was dropped.
    const struct
    {
        const char* name;
        std::vector<float> constant; // A's constant local position in the clip (A is at (1, 0, 0))
        bool optimise;
        uint32_t kept;
        bool allAnimated;
    } cases[] = {
        {"equal to the pose", {1, 0, 0}, true, 0, true},
        {"within 1e-5 of the pose", {1.000001f, 0, 0}, true, 0, true},
        {"different from the pose", {1, 0.5f, 0}, true, 1, false},
        {"equal, optimisation off", {1, 0, 0}, false, 1, false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // The option takes effect while binding, so it has to be set before Bind. The same hero is
        // bound again for each case.
        hero->SetAllowConstantClipSamplingOptimization(testCase.optimise);
        const GenericBindingSet& set = Bind({{TransformChannel("A", 1), testCase.constant, {}}});
        EXPECT_EQ(set.m_TransformCount, testCase.kept);
        EXPECT_EQ(set.m_AllAnimated, testCase.allAnimated);
        // A bound position raises the rotation flag too, so the mask is not the position flag
        // alone. With no binding left it is zero and nothing is marked as changed.
        EXPECT_EQ(set.m_ChangeMask, testCase.kept != 0 ? uint32_t(kPositionChanged | kRotationChanged) : 0u);
    }
}

TEST_F(GenericBindingSetTest, TheWriteBackStoresTheEvaluatedValuesIntoTheHierarchy)
{
    Bind(MovingCurves());
    // B has a rotation curve only, so its position is kept here to show that the write-back leaves
    // unbound channels alone.
    const Vector3f bStart = b->GetLocalPosition();
    std::vector<Animator*> list{hero};
    // The first flag runs the controller pass and the second the write-back. Here one call does
    // both.
    AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
    Animator::StateInfo info;
    ASSERT_TRUE(hero->GetAnimatorStateInfo(0, info));
    // Normalized time keeps growing over loops, so its fraction is the place in the clip; 1.25
    // would give 0.25. As the clip lasts one second, t is also the time in seconds, and it is read
    // back instead of being assumed from the step.
    const float t = info.m_NormalizedTime - std::floor(info.m_NormalizedTime);
    // At t = 0 the expected values equal the starting pose, and the checks below would pass
    // without any write.
    ASSERT_GT(t, 0.0f); // the clip has moved

    ExpectNear(a->GetLocalPosition(), Vector3f(1 + 2 * t, 4 * t, 0));
    const Quaternionf q0 = AboutY(0), q1 = AboutY(1.5f);
    // The four components are sampled as separate linear curves, so the expected rotation is a
    // component-wise blend that is then normalized, not a spherical interpolation.
    const Quaternionf expected = NormalizeSafe(Quaternionf(q0.x + t * (q1.x - q0.x), q0.y + t * (q1.y - q0.y),
                                                           q0.z + t * (q1.z - q0.z), q0.w + t * (q1.w - q0.w)));
    const Quaternionf rotation = b->GetLocalRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(Dot(rotation, expected)), 1.0f, 1e-4f);
    EXPECT_EQ(b->GetLocalPosition(), bStart); // only its rotation is animated
    ExpectNear(root->GetLocalScale(), Vector3f(1 + t, 1 + t, 1 + t)); // the root's own channel
    EXPECT_NEAR(c->GetLocalPosition().y, 8 * t, 1e-4f);
    // Written values reach the world matrices.
    ExpectNear(a->GetPosition(), root->TransformPoint(Vector3f(1 + 2 * t, 4 * t, 0)));
}

// The root's own curves move it in the controller pass, where root motion would, so the next pass
// starts from where they put it; an "OnAnimatorMove" handler takes that over too.
TEST_F(GenericBindingSetTest, TheRootsOwnCurvesMoveItInTheControllerPassUnlessAnOnAnimatorMoveHandlerTakesOver)
{
    for (const bool handled : {false, true})
    {
        SCOPED_TRACE(handled ? "a handler" : "no handler");
        SetUp();
        // The probe is added in both cases, but it declares support for the message only in the
        // handled one. The other case therefore expects an empty log.
        AnimatorMessageProbe& probe = s.scene.AddComponent<AnimatorMessageProbe>(hero->GetGameObject());
        if (handled)
            probe.SetSupported(kSupportsAnimatorMove);
        // The message log is shared between cases, and the count at the end of the loop body must
        // cover this case alone.
        animationtest::AnimatorMessages().clear();
        Bind({{TransformChannel("", 1), {2, 0, 0}, {6, 0, 0}}});
        ASSERT_TRUE(hero->GetGenericBindings()->m_Root.HasAnyChannel());
        ASSERT_FALSE(hero->HasRootMotionSource()); // no avatar: the curves are the root's motion
        std::vector<Animator*> list{hero};
        // Only the controller pass runs here, so the position checked next cannot come from the
        // write-back.
        AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, false, 0.25f);
        Animator::StateInfo info;
        ASSERT_TRUE(hero->GetAnimatorStateInfo(0, info));
        const float t = info.m_NormalizedTime - std::floor(info.m_NormalizedTime);
        ASSERT_GT(t, 0.0f);
        // The handler takes the movement over and the probe does not apply it, so the root stays
        // at zero. Without a handler it follows its curve: t = 0.25 gives x = 3.
        const Vector3f placed = handled ? Vector3f::zero : Vector3f(2 + 4 * t, 0, 0);
        ExpectNear(root->GetLocalPosition(), placed);
        // The position kept in the Animator's memory must agree with the Transform, since the next
        // pass starts from it.
        const corvalt::float4 avatarPosition = hero->GetRuntime().m_Memory->m_AvatarX.t;
        ExpectNear(Vector3f(avatarPosition.x, avatarPosition.y, avatarPosition.z), placed);
        // The write-back leaves the root where the controller pass left it.
        AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, false, true, 0.25f);
        // No controller pass ran in between, so t still holds. The handled case is the telling
        // one: a write-back that stored the root's channel would move it from zero to 2 + 4t.
        ExpectNear(root->GetLocalPosition(), placed);
        // One message for two updates: the call that ran only the write-back sent none.
        EXPECT_EQ(animationtest::AnimatorMessageNames().size(), handled ? 1u : 0u);
    }
}

TEST_F(GenericBindingSetTest, ADestroyedBoundObjectLeavesTheSetAndLaterWritesSkipIt)
{
    const struct
    {
        const char* name;
        bool destroyA, destroyC;
    } cases[] = {
        {"a transform-bound child", true, false},
        {"a property-bound child", false, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        SetUp();
        // The reference is kept across the destruction on purpose: the hero's existing set has to
        // change, without a new bind.
        const GenericBindingSet& set = Bind(MovingCurves());
        if (testCase.destroyA)
            DestroyObjectImmediate(a->GetGameObjectPtr());
        if (testCase.destroyC)
            DestroyObjectImmediate(c->GetGameObjectPtr());
        // The case flag is part of the loop condition, so nothing is checked when A was not
        // destroyed. From here on a is only an address to compare with.
        for (uint32_t i = 0; testCase.destroyA && i < set.m_TransformCount; ++i)
            EXPECT_NE(set.m_TransformBindings[i].targetObject, static_cast<Object*>(a)) << i;
        if (testCase.destroyC)
        {
            // The entry is emptied in place, target and kind together, and keeps its slot at index
            // 0.
            EXPECT_EQ(set.m_FloatBindings[0].targetObject, nullptr);
            EXPECT_EQ(set.m_FloatBindings[0].kind, 0);
        }
        std::vector<Animator*> list{hero};
        AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
        // The root's scale is 1 + t after the update, so a value other than 1 shows that writing
        // went on past the lost binding.
        EXPECT_NE(root->GetLocalScale(), Vector3f(1, 1, 1)); // the rest is still written
        // Rebinding after the loss binds what is left.
        hero->Bind();
        ASSERT_NE(hero->GetGenericBindings(), nullptr);
    }
}

namespace
{
constexpr int kAnimatedAfterLoad = 16;

// After-load calls in other modes are left out, so the count is of notices sent by animation
// writes only.
int AnimatedNotifications(const ComponentRuleProbe& probe)
{
    return int(std::count(probe.afterLoadModes.begin(), probe.afterLoadModes.end(), kAnimatedAfterLoad));
}

// Float bindings written straight into plain floats, each naming a probe as its target, so that the
// notifications the writes send are seen.
class GenericBindingNotifyTest : public ::testing::Test
{
protected:
    // Both probes sit on one GameObject, so the tests can tell that notices go to a component and
    // not to its object. Calling this again brings new probes whose counts start at zero.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GameObject& gameObject = scene.MakeActive("Holder");
        probes[0] = &scene.AddComponent<ComponentRuleProbe>(gameObject);
        probes[1] = &scene.AddComponent<ComponentRuleProbe>(gameObject);
    }
    // Frees the arrays made by Write. A test that writes more than once must call it in between,
    // because Write overwrites both pointers without freeing them.
    void TearDown() override
    {
        corvalt::animation::ValueArray::Destroy(values, allocator);
        corvalt::animation::ValueArrayConstant::Destroy(constant, allocator);
    }

    // One binding per entry, onto probe 0 or 1; the values to write are 1, 2, 3, ...
    void Write(const std::vector<int>& targets, bool (*stillValid)() = [] { return true; })
    {
        const uint32_t count = uint32_t(targets.size());
        // Every float starts at 0 while the values start at 1, so each entry counts as a change.
        // The vector gets its final size before the loop takes addresses into it; resizing it
        // later would leave the bindings pointing at freed memory.
        floats.assign(count, 0.0f);
        curves.assign(count, BoundCurve{});
        for (uint32_t i = 0; i < count; ++i)
        {
            curves[i].targetObject = probes[targets[i]];
            curves[i].value = &floats[i];
            curves[i].kind = kGenericFloat;
        }
        // The values are created from this layout, so it must come first and have one float per
        // binding.
        constant = corvalt::animation::ValueArrayConstant::CreateEmpty(corvalt::animation::kFloatType, count, allocator);
        values = corvalt::animation::ValueArray::Create(*constant, allocator);
        for (uint32_t i = 0; i < count; ++i)
            values->m_FloatValues[i] = float(i + 1);
        // The set is local and only borrows the bindings. They live in the fixture, so a test can
        // build another set over the same targets afterwards.
        GenericBindingSet set;
        set.m_FloatCount = count;
        set.m_FloatBindings = curves.data();
        set.SetFloatValues(*values, stillValid);
    }
    // The counts add up over all writes since SetUp; they are not reset by a new Write.
    std::vector<int> Notified() const { return {AnimatedNotifications(*probes[0]), AnimatedNotifications(*probes[1])}; }

    ovrintest::TestScene scene;
    ComponentRuleProbe* probes[2] = {};
    std::vector<float> floats;
    std::vector<BoundCurve> curves;
    corvalt::memory::CorvaltAllocator allocator{kMemAnimation};
    corvalt::animation::ValueArrayConstant* constant = nullptr;
    corvalt::animation::ValueArray* values = nullptr;
};
} // namespace

TEST_F(GenericBindingNotifyTest, EachRunOfChangedValuesOnOneTargetNotifiesItOnce)
{
    // A notice belongs to a run of neighbouring entries with the same target, not to the target as
    // a whole. {0, 1, 0} has three runs, so probe 0 hears twice, while {0, 0, 0, 1} has two and
    // each probe hears once.
    const struct
    {
        const char* name;
        std::vector<int> targets;
        std::vector<int> notified; // per probe
    } cases[] = {
        {"two on one target", {0, 0}, {1, 0}},
        {"one on each", {0, 1}, {1, 1}},
        {"alternating", {0, 1, 0}, {2, 1}},
        {"a run, then another target", {0, 0, 0, 1}, {1, 1}},
        {"nothing bound", {}, {0, 0}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        SetUp();
        Write(testCase.targets);
        EXPECT_EQ(Notified(), testCase.notified);
        for (size_t i = 0; i < floats.size(); ++i)
            EXPECT_EQ(floats[i], float(i + 1));
        TearDown();
        // The framework calls TearDown once more when the test ends, so the pointers are cleared
        // to keep the same arrays from being freed twice.
        constant = nullptr;
        values = nullptr;
    }
}

TEST_F(GenericBindingNotifyTest, UnchangedValuesNotifyNoOneAndAnInvalidatedSetStopsAtTheNotification)
{
    Write({0, 1});
    EXPECT_EQ(Notified(), (std::vector<int>{1, 1}));
    // The same values again: no change, no notice.
    GenericBindingSet set;
    // This second set covers the same bindings, whose floats already hold 1 and 2. The values
    // array must still be alive here, which is why TearDown comes only afterwards.
    set.m_FloatCount = uint32_t(curves.size());
    set.m_FloatBindings = curves.data();
    set.SetFloatValues(*values, [] { return true; });
    EXPECT_EQ(Notified(), (std::vector<int>{1, 1}));
    TearDown();
    // A notification after which the set is gone: the next target's value is written, never notified.
    Write({0, 1, 1}, [] { return false; });
    // Probe 0 goes from one notice to two and probe 1 stays at one. The notice to probe 0 is sent
    // when the target changes, after 2 has been stored in the second float; the callback then
    // returns false, and the third float is never reached.
    EXPECT_EQ(Notified(), (std::vector<int>{2, 1}));
    EXPECT_EQ(floats[1], 2.0f);
    EXPECT_EQ(floats[2], 0.0f);
}

TEST_F(GenericBindingSetTest, DestroyingAnyPartBetweenBindAndWriteIsSafeAndTheNextUpdateRebinds)
{
    enum class Part
    {
        Animator,
        Controller,
        Clip,
        BoundChild,
        PropertyChild,
    };
    // animatorAlive tells whether the Animator can still be found after the loss, and rootScaled
    // whether later updates still play the clip onto the root.
    const struct
    {
        const char* name;
        Part part;
        bool animatorAlive, rootScaled;
    } cases[] = {
        {"the Animator", Part::Animator, false, false},
        {"its controller", Part::Controller, true, false},
        {"the clip of its controller", Part::Clip, true, false},
        {"a transform-bound child", Part::BoundChild, true, true},
        {"a property-bound child", Part::PropertyChild, true, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        SetUp();
        Bind(MovingCurves());
        // The ID is taken while the hero exists, since its pointer cannot be used once the
        // Animator case has destroyed it.
        const int32_t heroID = hero->GetInstanceID();
        AnimationClip* clip = s.controller->GetAnimationClips()[0].Resolve();
        ASSERT_NE(clip, nullptr);
        switch (testCase.part)
        {
        case Part::Animator:
            DestroyObjectImmediate(hero);
            break;
        case Part::Controller:
            hero->SetRuntimeAnimatorController(nullptr);
            break;
        case Part::Clip:
            DestroyObjectImmediate(clip);
            break;
        case Part::BoundChild:
            DestroyObjectImmediate(a->GetGameObjectPtr());
            break;
        case Part::PropertyChild:
            DestroyObjectImmediate(c->GetGameObjectPtr());
            break;
        }
        // Looking the Animator up by ID gives null after its destruction, and that case ends here
        // because there is nothing left to update.
        Animator* alive = Animator::FindAlive(heroID);
        EXPECT_EQ(alive != nullptr, testCase.animatorAlive);
        if (alive == nullptr)
            continue;
        std::vector<Animator*> list{alive};
        // Nothing calls Bind after the loss, so any new binding has to come from these updates
        // themselves.
        AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
        AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
        // Losing a child leaves the root's own scale curve playing. Without the controller or its
        // clip nothing drives the scale and it stays at 1.
        EXPECT_EQ(root->GetLocalScale() != Vector3f(1, 1, 1), testCase.rootScaled);
        if (testCase.rootScaled)
            EXPECT_NE(alive->GetGenericBindings(), nullptr);
    }
}

namespace
{
// The same hero without a transform hierarchy, over the generic sample avatar whose nodes are the
// root, "A" and "C" (skeleton pose: node i at (0, i, 0)); "A/B" is a transform but no node.
class SkeletonBindingSetTest : public GenericBindingSetTest
{
protected:
    // The base SetUp has to run first because it makes the hero that receives the avatar.
    void SetUp() override
    {
        GenericBindingSetTest::SetUp();
        Avatar* avatar = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
        corvalt::animation::AvatarConstant* constant = BuildSampleAvatar(avatar->GetBlobAllocator(), false);
        // Curves find skeleton nodes by path hash, so the sample's node names are replaced with
        // those of the hero's children. The root's entry is 0. Both name arrays get the same
        // values so that they agree.
        const uint32_t names[] = {0, Animator::StringToHash("A"), Animator::StringToHash("C")};
        for (uint32_t i = 0; i < 3; ++i)
            constant->m_AvatarSkeleton->m_ID.Get()[i] = constant->m_SkeletonNameIDArray[i] = names[i];
        avatar->SetConstant(constant, 0);
        hero->SetHasTransformHierarchy(false);
        hero->SetAvatar(avatar);
    }
};
} // namespace

TEST_F(SkeletonBindingSetTest, TransformValuesStartFromTheSkeletonPoseAndPropertiesBindOnlyAtNodes)
{
    std::vector<GenericCurve> curves = MovingCurves();
    curves.push_back({FloatProperty("A/B", "m_LocalPosition.x"), {0}, {6}}); // a transform, not a node
    const GenericBindingSet& set = Bind(curves);
    // Without a transform hierarchy the transform curves feed the skeleton, so they leave no
    // transform bindings, no change flags and no root channels. Only the two property curves bind
    // to objects.
    EXPECT_EQ(set.m_TransformCount, 0u);
    EXPECT_EQ(set.m_ChangeMask, 0u);
    EXPECT_FALSE(set.m_Root.HasAnyChannel());
    ASSERT_EQ(set.m_FloatCount, 2u);
    std::vector<const Object*> targets{set.m_FloatBindings[0].targetObject, set.m_FloatBindings[1].targetObject};
    // Sorting makes the check independent of binding order. The property at "A/B" has no node, so
    // its target is null although the transform exists.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<const Object*>{nullptr, c}));

    // A's position value is node 1's pose, not A's local position (1, 0, 0); node 1's triple holds it.
    const GenericBindingValues& values = set.m_Values;
    ASSERT_EQ(values.m_SkeletonNodeCount, 3u);
    // Each node has three slots, position first, so node 1's position is entry 3 and node 2's is
    // entry 6. A slot holds an index into the value array, or -1 when no curve drives that
    // channel.
    const int32_t slot = values.m_SkeletonBindings[1 * 3 + 0];
    ASSERT_GE(slot, 0);
    const corvalt::float4 start = values.m_Values->m_PositionValues[uint32_t(slot)];
    EXPECT_EQ(Vector3f(start.x, start.y, start.z), Vector3f(0, 1, 0));
    EXPECT_EQ(values.m_SkeletonBindings[2 * 3 + 0], -1); // C is driven as a property only
}

TEST_F(SkeletonBindingSetTest, ConstantCurvesAreComparedWithTheSkeletonPose)
{
    // The two cases tell the sources apart: the node's pose is (0, 1, 0) while A's transform is at
    // (1, 0, 0). The option is not set here, so the test relies on the hero having it on.
    const struct
    {
        const char* name;
        std::vector<float> constant; // A's constant position; its node's pose is (0, 1, 0)
        bool allAnimated;
    } cases[] = {
        {"equal to the node's pose", {0, 1, 0}, true},
        {"equal to the transform, not the pose", {1, 0, 0}, false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        const GenericBindingSet& set = Bind({{TransformChannel("A", 1), testCase.constant, {}}});
        EXPECT_EQ(set.m_TransformCount, 0u);
        EXPECT_EQ(set.m_AllAnimated, testCase.allAnimated);
        // The transform count is zero in both cases, so whether the constant was kept shows only
        // in node 1's position slot.
        EXPECT_EQ(set.m_Values.m_SkeletonBindings[1 * 3 + 0] != -1, !testCase.allAnimated);
    }
}

TEST_F(SkeletonBindingSetTest, TheEvaluatedValuesDriveTheSkeletonAndTheBoundProperties)
{
    Bind(MovingCurves());
    std::vector<Animator*> list{hero};
    AnimatorManager::UpdateAnimators(list.data(), 1, 0.25f, true, true, 0.25f);
    Animator::StateInfo info;
    ASSERT_TRUE(hero->GetAnimatorStateInfo(0, info));
    const float t = info.m_NormalizedTime - std::floor(info.m_NormalizedTime);
    ASSERT_GT(t, 0.0f);

    uint16_t nodes[] = {1, 2};
    Matrix4x4f world[2];
    ASSERT_TRUE(GetIAnimation()->GetBoneWorldMatrices(*hero, nodes, 2, world));
    // Node 1 takes A's curve directly. The expected positions carry no factor from the root's
    // scale curve.
    ExpectNear(world[0].GetPosition(), Vector3f(1 + 2 * t, 4 * t, 0));
    // Node 2 adds its pose (0, 2, 0) to its parent's place: at t = 0.25 node 1 is at (1.5, 1, 0)
    // and node 2 at (1.5, 3, 0).
    ExpectNear(world[1].GetPosition(), Vector3f(1 + 2 * t, 4 * t + 2, 0)); // node 2 keeps its pose below it
    // A reaches its place only as the exposed child of its node; B below it is never written.
    ExpectNear(a->GetPosition(), Vector3f(1 + 2 * t, 4 * t, 0));
    ExpectNear(b->GetLocalPosition(), Vector3f(0, 1, 0));
    // The clip turns "A/B", but that path has no node, so B's rotation stays the identity, whose w
    // is 1.
    EXPECT_NEAR(b->GetLocalRotation().w, 1.0f, 1e-6f);
    EXPECT_NEAR(c->GetLocalPosition().y, 8 * t, 1e-4f); // the property at C's node
}
