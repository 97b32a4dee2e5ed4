// The animation set bindings: the clips' curves merged into one list of values (constant
// transforms recognised, transforms grouped first), the per-clip curve maps and curve counts, the
// layer masks, the parameter map, and the controllers that cache them.

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "tests/Animation/GenericClipSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <vector>

using corvalt::animation::AnimationSetBindings;
using corvalt::animation::TransformBinding;

namespace
{
// Describes one curve of a test clip. A constant curve must list as many values as FloatsOf gives
// for its binding, or the curves after it would be counted from the wrong place.
struct CurveSpec
{
    GenericBinding binding;
    std::vector<float> constant; // empty: a sampled curve
};

// Class 4 marks a transform curve in these tests. Attribute 1 is a position, 2 a rotation and 3 a
// scale.
GenericBinding TransformCurve(uint32_t path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = 4;
    return binding;
}

// The path is the same for all property curves, so they differ by class, attribute, custom type
// and whether they hold object references.
GenericBinding PropertyCurve(int32_t classID, uint32_t attribute, int32_t customType = 0,
                             bool reference = false)
{
    GenericBinding binding;
    binding.path = 9;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = reference;
    return binding;
}

// Gives the number of float curves a binding takes up: 3 for a position or scale, 4 for a
// rotation, and 1 for anything else, object references included. MakeClip adds these up to size
// the sampled part.
uint32_t FloatsOf(const GenericBinding& binding)
{
    if (binding.classID != 4 || binding.isPPtrCurve || binding.attribute < 1 || binding.attribute > 3)
        return 1;
    return binding.attribute == 2 ? 4 : 3;
}

// Holds one controller with a sample constant and at most one set of bindings at a time. The
// bindings point into the clips and come from the allocator, so TearDown releases them while both
// still exist. Tests that never build any leave the pointer null, and Destroy is called with it
// all the same.
class AnimationSetBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        controller = m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        // The constant is built in the controller's own blob allocator, which the controller is
        // then given to keep using. The 0 is passed along as in the other tests.
        controller->SetControllerConstant(BuildSampleController(controller->GetBlobAllocator()), 0);
    }
    void TearDown() override { AnimationSetBindings::Destroy(bindings, allocator); }

    // A generic clip whose sampled curves come first, as a clip stores them.
    AnimationClip* MakeClip(const std::vector<CurveSpec>& curves, int32_t muscleIndex = -1)
    {
        AnimationClip* clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        uint32_t sampled = 0;
        std::vector<float> constants;
        // Sampled curves add to a count and constant ones append their values, while the bindings
        // keep the given order. Specs must therefore list the sampled curves before the constant
        // ones, or the bindings would no longer match the stored curves.
        for (const CurveSpec& curve : curves)
        {
            if (curve.constant.empty())
                sampled += FloatsOf(curve.binding);
            constants.insert(constants.end(), curve.constant.begin(), curve.constant.end());
            clip->m_ClipBindingConstant.genericBindings.PushBack(curve.binding);
        }
        animationtest::FillGenericMuscleClip(*clip, 1, sampled, {}, constants, muscleIndex);
        return clip;
    }
    // Replaces the previous bindings, so a returned reference is valid until the next Build or the
    // end of the test. It reads the controller's constant at the time of the call, so a new
    // constant has to be set first.
    const AnimationSetBindings& Build(const std::vector<AnimationClip*>& clips)
    {
        std::vector<PPtr<AnimationClip>> list(clips.begin(), clips.end());
        AnimationSetBindings::Destroy(bindings, allocator);
        bindings = AnimationSetBindings::Create(controller->GetControllerConstant(), list, allocator);
        EXPECT_NE(bindings, nullptr);
        return *bindings;
    }

    ovrintest::ObjectSweeper m_Sweeper;
    AnimatorController* controller = nullptr;
    corvalt::memory::CorvaltAllocator allocator{kMemAnimation};
    AnimationSetBindings* bindings = nullptr;
};
} // namespace

// A transform stays constant as long as each clip that has it holds the same constant value. One
// differing component, 4 instead of 3, or one sampled curve moves it to the animated ones.
TEST_F(AnimationSetBindingsTest, EqualConstantTransformsStayConstantAndAnyDifferenceAnimatesThem)
{
    const CurveSpec position{TransformCurve(10, 1), {1, 2, 3}};
    const struct
    {
        const char* name;
        std::vector<CurveSpec> third; // the third clip's curve for the same position, if any
        uint32_t animated;
        std::vector<float> constants;
    } cases[] = {
        {"two equal constants", {}, 0, {1, 2, 3}},
        {"a third equal constant", {position}, 0, {1, 2, 3}},
        {"a third different constant", {{TransformCurve(10, 1), {1, 2, 4}}}, 1, {}},
        {"a third animated curve", {{TransformCurve(10, 1), {}}}, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with two clips that agree, and the third is added if the case has one.
        std::vector<AnimationClip*> clips = {MakeClip({position}), MakeClip({position})};
        if (!c.third.empty())
            clips.push_back(MakeClip(c.third));
        const AnimationSetBindings& built = Build(clips);
        // The same path and attribute in several clips merge into a single binding.
        ASSERT_EQ(built.m_TransformBindingCount, 1u);
        EXPECT_EQ(built.m_AnimatedTransformCount, c.animated);
        // Once the transform is animated its constant is not kept either, so the list of constants
        // is empty.
        EXPECT_EQ(
            std::vector<float>(built.m_ConstantValues, built.m_ConstantValues + built.m_ConstantValueCount),
            c.constants);
    }
}

TEST_F(AnimationSetBindingsTest,
       TransformsComeFirstGroupedPositionsRotationsScalesByPathAnimatedBeforeConstant)
{
    // The specs are deliberately out of order. Counted in floats, the curves start at 0, 4, 7, 10
    // and 13 for the sampled ones and at 14 and 17 for the constant ones.
    AnimationClip* clip = MakeClip({
        {TransformCurve(30, 2), {}},
        {TransformCurve(20, 3), {}},
        {TransformCurve(20, 1), {}},
        {TransformCurve(10, 1), {}},
        {PropertyCurve(23, 77), {}},
        {TransformCurve(5, 3), {1, 1, 1}},
        {TransformCurve(5, 1), {0, 0, 0}},
    });
    const AnimationSetBindings& built = Build({clip});
    // The animated four come first: positions of paths 10 and 20, the rotation, then the scale.
    // The constant pair follows in the same order of types, although its path 5 is the lowest.
    const std::vector<TransformBinding> expected = {{10, 1}, {20, 1}, {30, 2}, {20, 3}, {5, 1}, {5, 3}};
    EXPECT_EQ(std::vector<TransformBinding>(built.m_TransformBindings,
                                            built.m_TransformBindings + built.m_TransformBindingCount),
              expected);
    EXPECT_EQ(built.m_AnimatedTransformCount, 4u);
    // The constant position and the constant scale hold three floats each.
    EXPECT_EQ(built.m_ConstantValueCount, 6u);
    ASSERT_EQ(built.m_FloatBindingCount, 1u);
    // The description: the float first, then the transforms with their slots per type.
    const auto& values = built.m_AnimationSet->m_AnimatedValues->m_ValueArray;
    // One float and six transforms. Value 3 is therefore the rotation of path 30, and value 6 the
    // constant scale of path 5.
    ASSERT_EQ(values.Size(), 7u);
    EXPECT_EQ(values[0].m_ID, 77u);
    EXPECT_EQ(values[0].m_Type, uint32_t(corvalt::animation::kFloatType));
    EXPECT_EQ(values[3].m_Type, uint32_t(corvalt::animation::kQuaternionType));
    EXPECT_EQ(values[6].m_Type, uint32_t(corvalt::animation::kScaleType));
    // Slots are counted per type: the scale of path 20 has slot 0, so that of path 5 gets slot 1.
    EXPECT_EQ(values[6].m_Index, 1u);
    // The clip's maps give each value its first curve: rotation 0, scale 4, positions 7 and 10.
    const corvalt::animation::ClipBindingMap& map = built.m_ClipBindings[0];
    EXPECT_EQ(map.m_QuaternionCurves[0], 0);
    EXPECT_EQ(map.m_ScaleCurves[0], 4);
    // Slots follow the sorted bindings, not the clip's order. Path 10 has slot 0 though its curve
    // starts at 10, after that of path 20 at 7.
    EXPECT_EQ(map.m_PositionCurves[0], 10);
    EXPECT_EQ(map.m_PositionCurves[1], 7);
    EXPECT_EQ(map.m_FloatCurves[0], 13);
    EXPECT_EQ(map.m_PositionCurves[2], 17) << "the constant position, stored after the constant scale";
}

TEST_F(AnimationSetBindingsTest, PropertyCurvesAreAlwaysAnimatedAndTheAnimatorsCustomType8GetsNoValue)
{
    // The position takes curves 0 to 2. The four constants after it are curves 3, 4, 5 and 6 in
    // the order listed.
    AnimationClip* clip = MakeClip(
        {
            {TransformCurve(1, 1), {}},
            {PropertyCurve(95, 7), {0.5f}},        // drives the parameter of ID 7
            {PropertyCurve(95, 8, 8), {0.25f}},    // no value
            {PropertyCurve(212, 4, 0, true), {0}}, // an object reference
            {PropertyCurve(23, 99), {2}},          // a constant property curve is animated all the same
        },
        40);
    const AnimationSetBindings& built = Build({clip});
    ASSERT_EQ(built.m_FloatBindingCount, 2u);
    // The bindings come out by class, so 23 precedes 95 although the clip lists it last.
    EXPECT_EQ(built.m_FloatBindings[0].classID, 23);
    EXPECT_EQ(built.m_FloatBindings[1].classID, 95);
    EXPECT_EQ(built.m_FloatBindings[1].customType, 0);
    EXPECT_EQ(built.m_PPtrBindingCount, 1u);
    EXPECT_EQ(built.m_AnimationSet->m_ParameterMap[0], 1) << "parameter 7 follows float binding 1";
    EXPECT_EQ(built.m_AnimationSet->m_IntegerTableStride, 4);
    // The generic curves end at 3 + 4 = 7; the muscle index 40 stretches the count to 41.
    EXPECT_EQ(built.m_AnimationSet->m_Clips[0].m_BoundCurveCount, 41u);
    // The skipped curve 4 still takes its place in the clip: the class 23 value reads curve 6, the
    // parameter reads 3 and the object reference 5.
    EXPECT_EQ(built.m_ClipBindings[0].m_FloatCurves[0], 6);
    EXPECT_EQ(built.m_ClipBindings[0].m_FloatCurves[1], 3);
    EXPECT_EQ(built.m_ClipBindings[0].m_IntCurves[0], 5);
}

TEST_F(AnimationSetBindingsTest, TheMuscleIndexPastTheLastAnimatedCurveSetsTheCount)
{
    const struct
    {
        const char* name;
        int32_t muscleIndex;
        // The count is the larger of the end of the generic curves and the muscle index plus one:
        // 40 gives 41, while 5 lies within the 12 and -1 adds nothing.
        uint32_t count;
    } cases[] = {{"no muscle curve", -1, 12}, {"muscle curve 40", 40, 41}, {"muscle curve 5", 5, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Four positions: the last animated generic curve ends at 12.
        AnimationClip* clip = MakeClip({{TransformCurve(1, 1), {}},
                                        {TransformCurve(2, 1), {}},
                                        {TransformCurve(3, 1), {}},
                                        {TransformCurve(4, 1), {}}},
                                       c.muscleIndex);
        EXPECT_EQ(Build({clip}).m_AnimationSet->m_Clips[0].m_BoundCurveCount, c.count);
    }
}

TEST_F(AnimationSetBindingsTest, TheLayerMaskFollowsTheSkeletonMask)
{
    // Paths 10 and 20 become position slots 0 and 1, which is how the checks below address them.
    AnimationClip* clip =
        MakeClip({{TransformCurve(10, 1), {}}, {TransformCurve(20, 1), {}}, {PropertyCurve(23, 5), {}}});
    const struct
    {
        const char* name;
        // Each element is a path and its weight. A weight above zero, such as 0.5, enables the
        // path's values, and zero disables them.
        std::vector<corvalt::animation::SkeletonMaskElement> mask;
        bool position10, position20;
    } cases[] = {
        {"an empty mask enables everything", {}, true, true},
        {"zero weights disable all but the floats", {{10, 0}, {20, 0}}, false, false},
        {"a weighted path", {{10, 0}, {20, 0.5f}}, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh constant, so no mask is left over from the one before.
        corvalt::animation::ControllerConstant* constant =
            BuildSampleController(controller->GetBlobAllocator());
        {
            // The inner braces end this scope before the finished constant is handed to the
            // controller.
            corvalt::BlobTransferScope scope(&controller->GetBlobAllocator(), 0, "Ctl");
            auto* mask = scope.Create<corvalt::animation::SkeletonMask>();
            // In the first case the mask exists but has no elements, which must enable everything
            // instead of disabling it.
            if (!c.mask.empty())
            {
                mask->m_Data.Allocate(uint32_t(c.mask.size()));
                for (uint32_t i = 0; i < c.mask.size(); ++i)
                    mask->m_Data[i] = c.mask[i];
            }
            constant->m_LayerArray[0]->m_SkeletonMask.Set(mask);
        }
        // Has to come before Build, which takes the constant from the controller.
        controller->SetControllerConstant(constant, 0);
        const corvalt::animation::ValueArrayMask& layer = *Build({clip}).m_AnimationSet->m_LayerMasks[0];
        // The float is on even where both paths are weighted zero: the skeleton mask governs
        // transforms alone.
        EXPECT_TRUE(layer.m_FloatValues[0]);
        EXPECT_EQ(layer.m_PositionValues[0], c.position10);
        EXPECT_EQ(layer.m_PositionValues[1], c.position20);
    }
}

TEST_F(AnimationSetBindingsTest, ClipsThatPlayNothingKeepNoMapsAndNoConstantBuildsNothing)
{
    AnimationClip* playing = MakeClip({{TransformCurve(1, 1), {}}});
    AnimationClip* legacy = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
    // A null reference, a legacy clip without a muscle clip, and one clip that can play.
    std::vector<PPtr<AnimationClip>> list = {PPtr<AnimationClip>(), legacy, playing};
    // Stored in the fixture's pointer, so the Build at the end of the test releases it.
    bindings = AnimationSetBindings::Create(controller->GetControllerConstant(), list, allocator);
    ASSERT_NE(bindings, nullptr);
    // Entries that play nothing keep their place, so a clip's ID stays its index in the list: the
    // playing clip has ID 2, not 0.
    ASSERT_EQ(bindings->m_AnimationSet->m_ClipCount, 3u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(bindings->m_AnimationSet->m_Clips[i].m_Clip, nullptr);
        EXPECT_EQ(bindings->m_ClipBindings[i].m_PositionCurves, nullptr);
    }
    EXPECT_EQ(bindings->m_AnimationSet->m_Clips[2].m_ClipID, 2);
    EXPECT_EQ(bindings->m_ClipBindings[2].m_PositionCurves[0], 0);
    // Without a controller constant nothing is created, so there is nothing to destroy either.
    EXPECT_EQ(AnimationSetBindings::Create(nullptr, list, allocator), nullptr);
    // No clips at all still builds.
    EXPECT_NE(Build({}).m_AnimationSet, nullptr);
}

// The controller builds its bindings once at load, keeps them across loads, and builds them anew
// at the next request after a clip, the constant or the list changed, since they point into clips.
TEST_F(AnimationSetBindingsTest, ControllersCacheTheirBindings)
{
    AnimationClip* clip = MakeClip({{TransformCurve(1, 1), {}}});
    AnimationClip* other = MakeClip({{TransformCurve(2, 2), {}}});
    // Setting the clips builds nothing yet. AfterLoad does, as the next checks show.
    controller->SetAnimationClips({clip});
    EXPECT_FALSE(controller->HasAnimationSetBindings());
    controller->AfterLoad(0);
    ASSERT_TRUE(controller->HasAnimationSetBindings());
    const AnimationSetBindings* first = controller->GetAnimationSetBindings();
    controller->AfterLoad(0);
    // The same pointer as before shows that the second load didn't rebuild.
    EXPECT_EQ(controller->GetAnimationSetBindings(), first) << "a second load keeps them";
    clip->ClearCurves();
    // HasAnimationSetBindings reports the cache without filling it, so it can show that the
    // bindings were dropped. GetAnimationSetBindings would build them again.
    EXPECT_FALSE(controller->HasAnimationSetBindings());

    AnimatorOverrideController* over = m_Sweeper.Keep(CreateObjectFromCode<AnimatorOverrideController>());
    over->SetBaseController(controller);
    // Each entry pairs a clip of the base controller with the clip played in its place.
    over->SetOverrides({{clip, other}});
    // The override controller never goes through AfterLoad here, so this first request is what
    // builds its bindings.
    const AnimationSetBindings* overridden = over->GetAnimationSetBindings();
    ASSERT_NE(overridden, nullptr);
    ASSERT_EQ(overridden->m_TransformBindingCount, 1u);
    // Attribute 2 belongs to the replacement. The base clip had attribute 1 and has just been
    // cleared.
    EXPECT_EQ(overridden->m_TransformBindings[0].attribute, 2u) << "the override clip's curves";
    other->ClearCurves();
    EXPECT_FALSE(over->HasAnimationSetBindings());
    // Also refills the cache, without which the next check for dropped bindings would prove
    // nothing.
    EXPECT_NE(over->GetAnimationSetBindings(), nullptr);
    controller->SetControllerConstant(BuildSampleController(controller->GetBlobAllocator()), 0);
    EXPECT_FALSE(over->HasAnimationSetBindings()) << "a changed base drops them";
    // Without a base there is no constant to build from, so the request gives null. The overrides
    // stay and apply again once the base is set.
    over->SetBaseController(nullptr);
    EXPECT_EQ(over->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(over->GetOverrides().Size(), 1u) << "a missing base keeps the entries";
    over->SetBaseController(controller);
    EXPECT_NE(over->GetAnimationSetBindings(), nullptr) << "built again when the base returns";
}

// Every change of what the bindings point into drops them; the next request builds them from what
// is left (ASan: nothing read from a freed clip or constant).
TEST_F(AnimationSetBindingsTest, EveryChangeOfTheirSourcesDropsTheBindingsOfBothControllers)
{
    // Bundles the objects of one case, so that the changes below can be written as lambdas without
    // captures and stored as plain function pointers.
    struct Sources
    {
        AnimatorController* controller;
        AnimatorOverrideController* over;
        AnimationClip* base;
        AnimationClip* replacement;
    };
    const struct
    {
        const char* name;
        void (*change)(Sources&);
        // True unless a case says otherwise. Destroying the replacement leaves the base
        // controller's bindings alone, because its clip list never mentions that clip.
        bool controllerDrops = true; // the replacement is the override controller's alone
    } cases[] = {
        {"a base clip changed", [](Sources& s) { s.base->ClearCurves(); }},
        {"a base clip destroyed", [](Sources& s) { Object::DeleteObject(s.base); }},
        {"the replacement destroyed", [](Sources& s) { Object::DeleteObject(s.replacement); }, false},
        {"a new constant",
         [](Sources& s) {
             s.controller->SetControllerConstant(BuildSampleController(s.controller->GetBlobAllocator()), 0);
         }},
        {"a new clip list", [](Sources& s) { s.controller->SetAnimationClips({s.base}); }},
        {"the controller read again",
         [](Sources& s) { ovrintest::ReadObject(*s.controller, ovrintest::WriteObject(*s.controller)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since some changes destroy the clips or replace what the
        // controller holds.
        Sources sources{m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>()),
                        m_Sweeper.Keep(CreateObjectFromCode<AnimatorOverrideController>()),
                        MakeClip({{TransformCurve(1, 1), {}}}), MakeClip({{TransformCurve(2, 2), {}}})};
        sources.controller->SetControllerConstant(BuildSampleController(sources.controller->GetBlobAllocator()), 0);
        // The empty second entry makes sure that a list with a gap also survives the drop and
        // rebuild.
        sources.controller->SetAnimationClips({sources.base, PPtr<AnimationClip>()});
        sources.over->SetBaseController(sources.controller);
        sources.over->SetOverrides({{sources.base, sources.replacement}});
        // Both controllers must have cached bindings before the change, otherwise finding none
        // afterwards would say nothing.
        ASSERT_NE(sources.controller->GetAnimationSetBindings(), nullptr);
        ASSERT_NE(sources.over->GetAnimationSetBindings(), nullptr);
        c.change(sources);
        // Both checks come before the next request, which would build the bindings again and hide
        // that they were dropped.
        EXPECT_EQ(sources.controller->HasAnimationSetBindings(), !c.controllerDrops);
        EXPECT_FALSE(sources.over->HasAnimationSetBindings());
        // The casts give the list one element type, the common base class, through which both
        // controllers are asked.
        for (RuntimeAnimatorController* played : {(RuntimeAnimatorController*)sources.controller,
                                                  (RuntimeAnimatorController*)sources.over})
            if (const AnimationSetBindings* rebuilt = played->GetAnimationSetBindings())
                EXPECT_EQ(rebuilt->m_AnimationSet->m_ClipCount, played->GetAnimationClips().size());
    }
}
