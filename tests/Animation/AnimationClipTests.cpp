/*
 * Drives a clip by editing its public curve and event lists, then checks what it computes, fires,
 * reports or serializes. A direct edit is followed by ClipWasModified where the test needs a fresh
 * range. Serialization tests pass a clip through WriteClip into a byte vector and through ReadClip
 * into a second clip, then compare the two or check single words at known offsets. The fixture
 * starts the engine before each test and hands each new clip to its sweeper. Event firing reports
 * through a plain function, so its results travel in the global g_Fired.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAnimationClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace animationtest;

namespace
{
// Takes the clip by non-const reference because writing can change it: a clip without a muscle
// clip gets a default one during the write.
std::vector<uint8_t> WriteClip(AnimationClip& clip)
{
    return ovrintest::WriteObject(clip);
}

// Reads and runs the after-load step, as loading does.
void ReadClip(const std::vector<uint8_t>& bytes, AnimationClip& clip)
{
    ovrintest::ReadObject(clip, bytes);
    clip.AfterLoad(0);
}

// Builds the tree from a live clip, which lets a test compare the trees of clips with different
// content.
TypeTreeNode ClipTypeTree(AnimationClip& clip)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(clip, tree, 0);
    return tree;
}

// Works for any curve type with keys and two infinity modes. Keys are compared as raw bytes, so
// even a change from 0 to -0, which a float comparison would accept, counts as a difference.
template <class Curve>
void ExpectSameKeys(const Curve& a, const Curve& b, const char* what)
{
    // A fatal failure here leaves this helper before the loop, so no key of b is read past its
    // count. The calling test carries on.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount()) << what;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        EXPECT_EQ(std::memcmp(&a.GetKey(i), &b.GetKey(i), sizeof(a.GetKey(i))), 0) << what << " key " << i;
    }
    EXPECT_EQ(a.m_PreInfinity, b.m_PreInfinity) << what;
    EXPECT_EQ(a.m_PostInfinity, b.m_PostInfinity) << what;
}

// RecordFired receives no pointer back to the test, so the fired times are collected here. Whoever
// fires events has to clear the list first.
std::vector<std::string> g_Fired;
bool RecordFired(const AnimationEvent& event, AnimationState*, Component*)
{
    // Six decimals cut to three characters give a short label: 0.9f prints as "0.900000" and
    // becomes "0.9". This identifies an event as long as its time is below 10 and has one decimal.
    g_Fired.push_back(std::to_string(event.time).substr(0, 3));
    return true;
}

class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // Registers the clip with the sweeper before naming it and returns a reference. The default
    // name serves tests that don't look at it.
    AnimationClip& NewClip(const char* name = "Clip")
    {
        AnimationClip* clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        clip->SetName(name);
        return *clip;
    }
    ovrintest::ObjectSweeper m_Sweeper;
};
} // namespace

TEST_F(AnimationClipTest, RangesCoverCurvesObjectReferencesAndEvents)
{
    AnimationClip& empty = NewClip();
    // A clip with no curves and no events still has a range of one second, not an empty one.
    EXPECT_EQ(empty.GetRange(), std::make_pair(0.0f, 1.0f));

    AnimationClip& references = NewClip();
    PPtrCurve sprite;
    // The keys carry empty references. Their times alone determine the range.
    sprite.curve.PushBack(PPtrKeyframe{0, {}});
    sprite.curve.PushBack(PPtrKeyframe{2, {}});
    references.m_PPtrCurves.push_back(sprite);
    references.ClipWasModified();
    // The stop time lies one sixtieth of a second after the last reference key at 2, whereas the
    // float curve further down ends exactly on its last key.
    EXPECT_EQ(references.GetRange(), std::make_pair(0.0f, 2.0f + 1.0f / 60.0f));

    AnimationClip& event = NewClip();
    AnimationEvent at;
    at.time = 1.5f;
    event.m_Events.push_back(at);
    event.ClipWasModified();
    // A single event makes a range of zero length that starts and stops at 1.5. It doesn't fall
    // back to the 0 to 1 of an empty clip.
    EXPECT_EQ(event.GetRange(), std::make_pair(1.5f, 1.5f));

    // Cached until the next change.
    AnimationClip& curves = NewClip();
    FloatCurve property;
    property.curve.AddKey(Keyframe(0.5f, 0));
    property.curve.AddKey(Keyframe(2, 1));
    curves.m_FloatCurves.push_back(property);
    curves.ClipWasModified();
    EXPECT_EQ(curves.GetRange(), std::make_pair(0.5f, 2.0f));
    // The range is 0.5 to 2, yet the length is 2 and not 1.5: the start time is not subtracted
    // here.
    EXPECT_EQ(curves.GetLength(), 2.0f) << "a legacy clip's length is its stop time";
    // Adding a key straight to the curve doesn't tell the clip, so the stop time stays 2 until
    // ClipWasModified drops the cached range, and then becomes 3.
    curves.m_FloatCurves[0].curve.AddKey(Keyframe(3, 1));
    EXPECT_EQ(curves.GetRange().second, 2.0f);
    curves.ClipWasModified();
    EXPECT_EQ(curves.GetRange().second, 3.0f);
}

TEST_F(AnimationClipTest, LengthOfAnimatorClipsComesFromTheMuscleClip)
{
    AnimationClip& clip = NewClip();
    FloatCurve property;
    property.curve.AddKey(Keyframe(0, 0));
    property.curve.AddKey(Keyframe(4, 1));
    clip.m_FloatCurves.push_back(property);
    // The type is set before the first length query, since a legacy clip takes its length from the
    // range's stop time.
    clip.m_AnimationType = AnimationClip::kGeneric;
    clip.ClipWasModified();
    EXPECT_EQ(clip.GetLength(), 4.0f) << "without a muscle clip the range";
    WriteClip(clip); // creates the default muscle clip
    ASSERT_NE(clip.GetMuscleClipConstant(), nullptr);
    // The two times are chosen to disagree with the curves, which still end at 4. The length
    // becomes 1.25 - 0.25 = 1, so here the start time does count, and no ClipWasModified is needed
    // in between.
    clip.GetMuscleClipConstant()->m_StartTime = 0.25f;
    clip.GetMuscleClipConstant()->m_StopTime = 1.25f;
    EXPECT_EQ(clip.GetLength(), 1.0f);
}

// When the start lies before the end, an event exactly at the end fires: 0.2 to 0.5 gives 0.5.
// Equal times fire nothing, even with an event at that time. A start after the end means the clip
// wrapped: 0.8 to 0.2 fires 0.9, then 0.1, and leaves out the event exactly at 0.2.
TEST_F(AnimationClipTest, EventsFireBetweenTwoTimes)
{
    AnimationClip& clip = NewClip();
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        AnimationEvent event;
        event.time = t;
        clip.m_Events.push_back(event);
    }
    AnimationClip& wrapped = NewClip();
    for (float t : {0.1f, 0.2f, 0.9f})
    {
        AnimationEvent event;
        event.time = t;
        wrapped.m_Events.push_back(event);
    }
    GameObject& player = m_Sweeper.MakeGameObject("Player");
    std::string error;
    // FireEvents needs a component as its target. The probe component fills that place, and
    // RecordFired ignores it.
    Component& target = *AddComponentChecked(player, ComponentRuleProbe::kClassID, nullptr, error);
    SetAnimationEventFireFunction(&RecordFired);
    struct Case
    {
        AnimationClip* clip;
        float from, to;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {&clip, 0, 0.5f, {"0.0", "0.5"}},
        {&clip, 0.2f, 0.5f, {"0.5"}},
        {&clip, 0.5f, 0.5f, {}},
        {&wrapped, 0.8f, 0.2f, {"0.9", "0.1"}},
    };
    for (const Case& c : cases)
    {
        // Without this the times of the previous case would still be in the list and the
        // comparison would fail.
        g_Fired.clear();
        c.clip->FireEvents(c.from, c.to, target);
        EXPECT_EQ(g_Fired, c.fired) << c.from << " to " << c.to;
    }
    // The fire function is set outside any clip and would outlast this test. The cases above use
    // non-fatal checks, so a mismatch still reaches this reset.
    SetAnimationEventFireFunction(nullptr);
}

// Types 0 and 4 are turned into 1, the legacy type, while 3 is kept along with its muscle clip.
TEST_F(AnimationClipTest, UnknownAnimationTypesBecomeLegacyAndDropTheMuscleClip)
{
    for (int type : {0, 4, 3})
    {
        AnimationClip& clip = NewClip();
        SampleClipShape shape;
        // The sample brings a muscle clip, bindings and blob memory, so the checks below can see
        // them go. The type is overwritten afterwards, because the fill sets one of its own.
        FillSampleAnimationClip(clip, shape);
        clip.m_AnimationType = type;
        clip.CheckConsistency();
        if (type == 3)
        {
            EXPECT_EQ(clip.m_AnimationType, 3);
            EXPECT_NE(clip.GetMuscleClip(), nullptr);
            continue;
        }
        EXPECT_EQ(clip.m_AnimationType, 1) << type;
        EXPECT_EQ(clip.GetMuscleClip(), nullptr);
        // Pointer, stored size, bindings and blob blocks have to go together. A size left behind
        // would describe a blob that is no longer there.
        EXPECT_EQ(clip.m_MuscleClipSize, 0u);
        EXPECT_EQ(clip.m_ClipBindingConstant.genericBindings.Size(), 0u);
        EXPECT_EQ(clip.GetBlobAllocator().GetBlockCount(), 0u);
    }
}

TEST_F(AnimationClipTest, ChangesNotifyEachUserOnceAndLinksBreakOnEitherSide)
{
    AnimationClip& clip = NewClip();
    // The lists are allocated one by one so that the test decides when each dies: the first before
    // the clip, the second after it.
    std::vector<UserList*> lists;
    for (const char* name : {"A", "B"})
    {
        GameObject& gameObject = m_Sweeper.MakeGameObject(name);
        std::string error;
        Component* user = AddComponentChecked(gameObject, ComponentRuleProbe::kClassID, nullptr, error);
        lists.push_back(new UserList(user));
        clip.AddUser(*lists.back());
    }
    // Drops what the probes recorded while they were being set up, so that the comparison sees the
    // events of this one change.
    ovrintest::ProbeEvents().clear();
    clip.ClipWasModified();
    // The user added last is told first, and each appears once.
    EXPECT_EQ(ovrintest::ProbeEvents(), (std::vector<std::string>{"B.OnDidModifyMotion", "A.OnDidModifyMotion"}));
    delete lists[0];
    EXPECT_EQ(clip.GetUserList().Size(), 1u) << "a destroyed user unlinks itself";
    // The second list is still linked at this point. Destroying the clip has to detach it, or the
    // later delete would work on links into freed memory.
    DestroyObjectImmediate(&clip);
    EXPECT_EQ(lists[1]->Size(), 0u) << "a destroyed clip unlinks its users";
    delete lists[1];
}

TEST_F(AnimationClipTest, DestroyingAClipEmptiesItsStateList)
{
    // Static variables can be used in the lambda below without a capture, which keeps it
    // convertible to a plain function pointer.
    static ClipStateListNode* s_SeenHead = nullptr;
    static int s_Destroyed = 0;
    AnimationClip& clip = NewClip();
    ClipStateListNode first, second;
    clip.GetStateList().InsertBefore(first);
    clip.GetStateList().InsertBefore(second);
    // The legacy states' own callback comes back afterwards, for the tests that play clips.
    const AnimationClip::ClipChangedCallback previous = AnimationClip::GetClipChangedCallback();
    AnimationClip::SetClipChangedCallback([](AnimationClip* changed, ClipStateListNode& states) {
        s_SeenHead = &states;
        // On destruction the callback gets a null clip together with the state list, so null is
        // what tells a destroyed clip from a changed one.
        if (changed == nullptr)
            ++s_Destroyed;
    });
    DestroyObjectImmediate(&clip);
    AnimationClip::SetClipChangedCallback(previous);
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_NE(s_SeenHead, nullptr);
    // The callback installed above merely records what it is given, so the unlinking seen here is
    // the work of the clip's own destruction.
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
}

// Motion has a class ID, but asking for an object by that ID yields null rather than an instance.
TEST_F(AnimationClipTest, MotionCreatesNothingByClassID)
{
    EXPECT_EQ(Object::CreateByClassID(Motion::kClassID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}

// Each pass writes a filled clip, reads it into another, compares the contents, then writes the
// copy and compares the bytes. Rotations are the one kind of curve whose check depends on
// compression.
TEST_F(AnimationClipTest, EveryKindOfContentRoundTrips)
{
    for (bool compressed : {false, true})
    {
        AnimationClip& clip = NewClip("Walk");
        SampleClipShape shape;
        shape.compressed = compressed;
        // One recognisable ID goes into the reference curve, the event and the binding's mapping,
        // so each can be followed through the file.
        shape.referencedInstanceID = 17;
        FillSampleAnimationClip(clip, shape);
        const std::vector<uint8_t> bytes = WriteClip(clip);
        if (!compressed)
            ExpectGolden("SampleClip.hex", HexDump(bytes));
        // The target starts with another name, so finding "Walk" afterwards proves that the name
        // was read.
        AnimationClip& back = NewClip("Other");
        ReadClip(bytes, back);
        EXPECT_STREQ(back.GetName(), "Walk");
        EXPECT_EQ(back.m_Compressed, compressed);
        ASSERT_EQ(back.m_RotationCurves.size(), clip.m_RotationCurves.size());
        for (size_t i = 0; i < clip.m_RotationCurves.size(); ++i)
        {
            EXPECT_EQ(back.m_RotationCurves[i].path, clip.m_RotationCurves[i].path);
            const QuaternionCurve& a = clip.m_RotationCurves[i].curve;
            const QuaternionCurve& b = back.m_RotationCurves[i].curve;
            // Plain rotations must come back bit for bit. Compressed ones are quantized, so their
            // values are compared within 0.003.
            if (!compressed)
            {
                ExpectSameKeys(a, b, "rotation");
                continue;
            }
            ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
            EXPECT_EQ(a.m_PostInfinity, b.m_PostInfinity);
            for (int k = 0; k < a.GetKeyCount(); ++k)
            {
                EXPECT_FLOAT_EQ(a.GetKey(k).time, b.GetKey(k).time);
                EXPECT_NEAR(a.GetKey(k).value.y, b.GetKey(k).value.y, 0.003f);
                EXPECT_NEAR(a.GetKey(k).value.w, b.GetKey(k).value.w, 0.003f);
            }
        }
        // One index walks the position, scale and float lists, which relies on the sample filling
        // all three with the same number of curves.
        for (size_t i = 0; i < clip.m_PositionCurves.size(); ++i)
        {
            ExpectSameKeys(clip.m_PositionCurves[i].curve, back.m_PositionCurves[i].curve, "position");
            ExpectSameKeys(clip.m_ScaleCurves[i].curve, back.m_ScaleCurves[i].curve, "scale");
            ExpectSameKeys(clip.m_FloatCurves[i].curve, back.m_FloatCurves[i].curve, "float");
            EXPECT_EQ(back.m_FloatCurves[i].attribute, clip.m_FloatCurves[i].attribute);
            EXPECT_EQ(back.m_FloatCurves[i].classID, 23);
        }
        ASSERT_EQ(back.m_PPtrCurves.size(), 1u);
        EXPECT_EQ(back.m_PPtrCurves[0].curve[0].value.GetInstanceID(), 17);
        EXPECT_EQ(back.m_PPtrCurves[0].attribute, "m_Sprite");
        ASSERT_EQ(back.m_Events.size(), 2u);
        EXPECT_EQ(back.m_Events[1].functionName, "OnHit");
        EXPECT_EQ(back.m_Events[1].objectReferenceParameter.GetInstanceID(), 17);
        EXPECT_EQ(back.m_Events[0].data, "left");
        EXPECT_EQ(back.m_SampleRate, 30.0f);
        EXPECT_EQ(back.m_WrapMode, 2);
        EXPECT_EQ(back.m_Bounds.m_Extent, Vector3f(0.5f, 1, 0.5f));
        EXPECT_EQ(back.m_AnimationType, AnimationClip::kGeneric);
        EXPECT_EQ(back.m_MuscleClipSize, clip.m_MuscleClipSize);
        ASSERT_NE(back.GetMuscleClip(), nullptr);
        EXPECT_EQ(back.GetMuscleClip()->m_Clip->m_DenseClip.m_SampleArray[2], 1.0f);
        EXPECT_EQ(back.GetMuscleClip()->m_Clip->m_Binding->m_ValueArray[2].m_ID, 1002u);
        EXPECT_EQ(back.GetBlobAllocator().GetBlockCount(), 1u) << "the reserved size held the whole blob";
        ASSERT_EQ(back.m_ClipBindingConstant.genericBindings.Size(), 1u);
        EXPECT_EQ(back.m_ClipBindingConstant.genericBindings[0].attribute, 5678u);
        EXPECT_EQ(back.m_ClipBindingConstant.pptrCurveMapping[0].GetInstanceID(), 17);
        // Packing is lossy: an expanded rotation packs again to neighbouring values, so a
        // compressed clip keeps its size, a plain one every byte.
        const std::vector<uint8_t> again = WriteClip(back);
        // Fatal on purpose: the loop below indexes both vectors with the same i.
        ASSERT_EQ(again.size(), bytes.size());
        if (compressed)
            continue;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (again[i] != bytes[i])
            {
                ADD_FAILURE() << "written back byte for byte: first difference at " << i << (compressed ? " compressed" : "");
                break;
            }
    }
}

TEST_F(AnimationClipTest, CompressedClipsStoreNoPlainRotations)
{
    AnimationClip& clip = NewClip("Run");
    SampleClipShape shape;
    shape.compressed = true;
    // Without a muscle clip the sample stays legacy, which is why the type word checked below is
    // 1.
    shape.events = shape.objectReferenceCurves = shape.muscleClip = false;
    FillSampleAnimationClip(clip, shape);
    const std::vector<uint8_t> bytes = WriteClip(clip);
    // "Run", the type, the two flags and their padding, then the count of "m_RotationCurves".
    EXPECT_EQ(Word(bytes, 8), 1u);
    // The name takes 8 bytes, 4 for its length and 4 for "Run" with padding. The type follows at
    // 8, the flags are bytes 12 and 13, and 14 and 15 are padding.
    EXPECT_EQ(Bytes({bytes[12], bytes[13], bytes[14], bytes[15]}), Bytes({1, 1, 0, 0}));
    EXPECT_EQ(Word(bytes, 16), 0u) << "no plain rotation curves";
    EXPECT_EQ(Word(bytes, 20), 2u) << "two compressed ones";
    ExpectGolden("CompressedClip.hex", HexDump(bytes));
}

// The tree describes the layout and not the data, so a plain, a compressed and an empty clip must
// all give the same text.
TEST_F(AnimationClipTest, TheTypeTreeIsTheSameCompressedOrNot)
{
    AnimationClip& plain = NewClip();
    AnimationClip& compressed = NewClip();
    SampleClipShape shape;
    FillSampleAnimationClip(plain, shape);
    shape.compressed = true;
    FillSampleAnimationClip(compressed, shape);
    const std::string tree = DumpTypeTree(ClipTypeTree(plain));
    EXPECT_EQ(DumpTypeTree(ClipTypeTree(compressed)), tree);
    EXPECT_EQ(DumpTypeTree(ClipTypeTree(NewClip())), tree) << "nor does the content change it";
    ExpectGolden("AnimationClip.typetree", tree);
}

// Two curves start at the same negative time, yet one message is expected. A time of -0.000001 is
// close enough to zero to pass without any.
TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOncePerClip)
{
    struct Case
    {
        float firstKey;
        size_t messages;
    };
    for (const Case& c : {Case{-1, 1}, Case{-0.000001f, 0}})
    {
        AnimationClip& clip = NewClip("Jump");
        clip.m_Compressed = true;
        clip.m_RotationCurves.resize(3);
        // Starts at 1, so curve 0 has no keys and the write must also cope with an empty rotation
        // curve.
        for (size_t i = 1; i < 3; ++i)
        {
            clip.m_RotationCurves[i].curve.AddKey(QuaternionCurve::Keyframe(c.firstKey, Quaternionf(0, 0, 0, 1)));
            clip.m_RotationCurves[i].curve.AddKey(QuaternionCurve::Keyframe(1, Quaternionf(0, 0, 0, 1)));
        }
        // Created anew for each case after the clip is filled, so the count covers this write
        // alone.
        ovrintest::LogCapture log;
        WriteClip(clip);
        EXPECT_EQ(log.CountMessagesContaining("Animation Clip Jump contains negative time keys."), c.messages);
    }
}

TEST_F(AnimationClipTest, ReadingReplacesListsWithExactlyTheStoredCounts)
{
    AnimationClip& source = NewClip();
    source.m_Events.resize(3);
    const std::vector<uint8_t> bytes = WriteClip(source);
    AnimationClip& target = NewClip();
    target.m_Events.resize(5);
    target.m_FloatCurves.resize(4);
    ReadClip(bytes, target);
    EXPECT_EQ(target.m_Events.size(), 3u);
    // Shrinking a vector from 5 to 3 elements in place would keep room for 5. A capacity of 3
    // shows that the storage was replaced.
    EXPECT_EQ(target.m_Events.capacity(), 3u);
    EXPECT_TRUE(target.m_FloatCurves.empty());
}

TEST_F(AnimationClipTest, ALegacyClipWritesTheDefaultMuscleClip)
{
    AnimationClip& clip = NewClip("Idle");
    // The size adds up to 1776 bytes. "Idle" fills its four bytes and needs no padding, each empty
    // list is a 4-byte count, and the bounds are six floats.
    const std::vector<uint8_t> bytes = WriteClip(clip);
    ASSERT_NE(clip.GetMuscleClipConstant(), nullptr) << "created by the write";
    // The two getters differ: GetMuscleClipConstant returns whatever is stored, GetMuscleClip
    // returns null while the stored size is 0. Reading the bytes back below keeps that difference.
    EXPECT_EQ(clip.GetMuscleClip(), nullptr) << "with a size of 0 it is not in use";
    EXPECT_EQ(clip.GetMuscleClipConstant()->m_StopTime, 1.0f);
    // Name (4 + 4), type, flags, six empty lists, rate, wrap, bounds, size; muscle clip; two
    // empty binding arrays and no events.
    EXPECT_EQ(bytes.size(), 8 + 4 + 4 + 24 + 8 + 24 + 4 + 1688 + 8 + 4u);
    AnimationClip& back = NewClip();
    ReadClip(bytes, back);
    EXPECT_NE(back.GetMuscleClipConstant(), nullptr);
    EXPECT_EQ(back.GetMuscleClip(), nullptr);
    ExpectGolden("LegacyClip.hex", HexDump(bytes));
}
