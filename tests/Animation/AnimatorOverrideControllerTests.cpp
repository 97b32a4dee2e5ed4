// The override controller: the effective and watched clip lists, the base's constant and names,
// entries kept while the base is missing, its stored form, and the Animators playing it letting go
// of what the base and the clips gave them before either changes.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace animationtest;

namespace
{
using ClipList = std::vector<PPtr<AnimationClip>>;

// Fixture with one base controller that plays clips 0 to 2, and three more clips to replace them
// with. MakeAssets may run again inside a test: base and clips then point to new objects, while
// overrides made earlier still refer to the former ones.
class AnimatorOverrideControllerTest : public ::testing::Test
{
protected:
    // The engine has to be started before MakeAssets creates the first object.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        MakeAssets();
    }
    void MakeAssets()
    {
        // Bound by reference so that the loop fills the array itself. On a second run the old
        // pointers are overwritten, not deleted; the sweeper still has those objects.
        for (AnimationClip*& clip : clips)
            clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        base = m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        base->SetName("Base");
        base->SetControllerConstant(BuildSampleController(base->GetBlobAllocator()), 0);
        // 7 is the one ID given a name, so the tests look it up to see the base's names come
        // through, and look up 8 to see an unknown ID give an empty string.
        base->SetStrings({{7, "Speed"}});
        base->SetAnimationClips({clips[0], clips[1], clips[2]});
    }
    AnimatorOverrideController& NewOverride(RuntimeAnimatorController* baseController,
                                            const std::vector<AnimationClipOverride>& entries = {})
    {
        AnimatorOverrideController* made = m_Sweeper.Keep(CreateObjectFromCode<AnimatorOverrideController>());
        made->SetName("Over");
        // The base goes in first, so the entries are set on an override that already has it. A
        // null base is allowed, and the entries are kept all the same.
        made->SetBaseController(baseController);
        made->SetOverrides(entries);
        return *made;
    }
    // Builds an expected list from indices. A negative index gives a null reference, so Clips({0,
    // 1, -1}) still has three elements, the last one null.
    ClipList Clips(std::initializer_list<int> indices) const
    {
        ClipList list;
        for (int index : indices)
            list.push_back(index < 0 ? PPtr<AnimationClip>() : PPtr<AnimationClip>(clips[index]));
        return list;
    }
    // A negative index on either side gives a null reference: Entry(2, -1) names clips[2] as the
    // original and has no replacement.
    AnimationClipOverride Entry(int original, int replacement) const
    {
        return {PPtr<AnimationClip>(original < 0 ? nullptr : clips[original]),
                PPtr<AnimationClip>(replacement < 0 ? nullptr : clips[replacement])};
    }

    // Objects are handed over as they are created. A test may still delete one early, as some do
    // with clips[3].
    ovrintest::ObjectSweeper m_Sweeper;
    // 0 to 2 are the base's, 3 to 5 replacements.
    AnimationClip* clips[6] = {};
    AnimatorController* base = nullptr;
};
} // namespace

TEST_F(AnimatorOverrideControllerTest, TheEffectiveAndWatchedListsReplaceTheOverriddenClips)
{
    // The expected lists are built from the fixture's clips, so the table has to be filled inside
    // the test, after SetUp has created them.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> entries; // original, replacement; -1 for null
        ClipList played, watched;
    } cases[] = {
        {"no entries", {}, Clips({0, 1, 2}), Clips({0, 1, 2})},
        {"one replaced", {{1, 3}}, Clips({0, 3, 2}), Clips({0, 3, 2})},
        {"the first of two entries wins", {{1, 3}, {1, 4}}, Clips({0, 3, 2}), Clips({0, 3, 2})},
        {"a null override plays the base and leaves it unwatched",
         {{2, -1}},
         Clips({0, 1, 2}),
         Clips({0, 1, -1})},
        {"an unknown original is ignored", {{5, 3}}, Clips({0, 1, 2}), Clips({0, 1, 2})},
        {"a null original matches no clip", {{-1, 3}}, Clips({0, 1, 2}), Clips({0, 1, 2})},
        {"all replaced", {{0, 3}, {1, 4}, {2, 5}}, Clips({3, 4, 5}), Clips({3, 4, 5})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<AnimationClipOverride> entries;
        for (const auto& [original, replacement] : c.entries)
            entries.push_back(Entry(original, replacement));
        AnimatorOverrideController& over = NewOverride(base, entries);
        EXPECT_EQ(over.GetAnimationClips(), c.played);
        EXPECT_EQ(over.GetWatchedClips(), c.watched);
        // A null in the watched list has no link, so just the others are counted: {0, 1, -1}
        // expects 2 links.
        uint32_t linked = 0;
        for (const PPtr<AnimationClip>& clip : c.watched)
            linked += clip.IsNull() ? 0 : 1;
        EXPECT_EQ(over.GetClipLinks().Size(), linked);
        // Compares pointers: the override hands out the base's own constant, not an equal copy.
        EXPECT_EQ(over.GetControllerConstant(), base->GetControllerConstant());
        EXPECT_EQ(over.StringFromID(7), "Speed");
        EXPECT_EQ(over.StringFromID(8), "");
    }
}

TEST_F(AnimatorOverrideControllerTest, AnOverrideClipThatIsGonePlaysTheBaseClip)
{
    AnimatorOverrideController& over = NewOverride(base, {Entry(0, 3), Entry(1, 4)});
    // The entry for clip 0 outlives its replacement, so clip 0 plays again, while the entry from 1
    // to 4 still applies.
    Object::DeleteObject(clips[3]);
    // Nulled so that no later Clips or Entry call builds a reference from the deleted object.
    clips[3] = nullptr;
    EXPECT_EQ(over.GetAnimationClips(), Clips({0, 4, 2}));
    EXPECT_EQ(over.GetAnimationClips().size(), base->GetAnimationClips().size());
}

// A missing base answers nothing but keeps every stored entry, which play again once it is back.
TEST_F(AnimatorOverrideControllerTest, WithoutABaseItAnswersNothingAndKeepsItsEntries)
{
    AnimatorOverrideController& over = NewOverride(nullptr, {Entry(0, 3), Entry(1, 4)});
    EXPECT_EQ(over.GetControllerConstant(), nullptr);
    EXPECT_TRUE(over.GetAnimationClips().empty());
    EXPECT_EQ(over.StringFromID(7), "");
    EXPECT_EQ(over.GetOverrides().Size(), 2u);
    // Taken while the base is null, so the bytes hold an empty base reference and both entries.
    // They are read back further down.
    const std::vector<uint8_t> stored = ovrintest::WriteObject(over);

    over.SetBaseController(base);
    EXPECT_EQ(over.GetAnimationClips(), Clips({3, 4, 2}));
    EXPECT_NE(over.GetControllerConstant(), nullptr);
    EXPECT_EQ(base->GetUserList().Size(), 1u) << "linked to the base that came";

    // Stored entries survive a read with the base gone and a write after it.
    AnimatorOverrideController& back = NewOverride(nullptr);
    // back starts with neither a base nor entries, so what it holds afterwards can only have come
    // from the stored bytes.
    ovrintest::ReadObject(back, stored);
    back.AfterLoad(0);
    EXPECT_EQ(back.GetControllerConstant(), nullptr);
    EXPECT_EQ(back.GetOverrides().Size(), 2u);
    // Equal bytes show more than the count does: the references in the entries and their order
    // survived as well.
    EXPECT_EQ(ovrintest::WriteObject(back), stored);
}

TEST_F(AnimatorOverrideControllerTest, ACycleOfBasesPlaysAsAMissingBaseUntilItIsBroken)
{
    AnimatorOverrideController& first = NewOverride(nullptr, {Entry(0, 3)});
    AnimatorOverrideController& second = NewOverride(&first, {Entry(1, 4)});
    // first is already the base of second, so this call closes the ring.
    first.SetBaseController(&second);
    for (AnimatorOverrideController* over : {&first, &second})
    {
        EXPECT_EQ(over->GetBaseController(), nullptr);
        EXPECT_EQ(over->GetControllerConstant(), nullptr);
        EXPECT_TRUE(over->GetAnimationClips().empty());
    }
    EXPECT_EQ(second.GetUserList().Size(), 0u) << "the link that would close the cycle is not made";
    first.SetOverrides({Entry(0, 3)}); // its notification ends
    // The chain ends in the controller again: both entries apply along it.
    first.SetBaseController(base);
    // first turns {0, 1, 2} into {3, 1, 2} by its entry from 0 to 3. second has first as its base,
    // so it starts from that list and its entry from 1 to 4 gives {3, 4, 2}.
    EXPECT_EQ(first.GetAnimationClips(), Clips({3, 1, 2}));
    EXPECT_EQ(second.GetAnimationClips(), Clips({3, 4, 2}));
    EXPECT_EQ(second.GetControllerConstant(), base->GetControllerConstant());
}

TEST_F(AnimatorOverrideControllerTest, TheStoredFormIsTheBaseThenTheEntries)
{
    AnimatorOverrideController& over = NewOverride(base, {Entry(0, 3), Entry(2, -1)});
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(over);
    // "Over" (count and four bytes), the base reference, the count, two pairs of references.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 2u * 16u) << "no padding follows";
    // The entry count lies after 8 bytes of name and 8 of base reference, hence offset 16. With
    // two entries of 16 bytes each the whole comes to 52 bytes.
    EXPECT_EQ(Word(bytes, 16), 2u);
    TypeTreeNode tree;
    GenerateObjectTypeTree(over, tree, 0);
    ExpectGolden("AnimatorOverrideController.typetree", DumpTypeTree(tree));

    AnimatorOverrideController& back = NewOverride(nullptr);
    ovrintest::ReadObject(back, bytes);
    back.AfterLoad(0);
    EXPECT_EQ(back.GetBaseController(), base);
    // The entry with the null replacement is read back too, but clip 2 still plays itself.
    EXPECT_EQ(back.GetAnimationClips(), Clips({3, 1, 2}));
    EXPECT_EQ(ovrintest::WriteObject(back), bytes);
}

// An Animator playing an override controller holds the base's constant and the clips' curves:
// every change of either, and every change of the override itself, unbinds it first.
TEST_F(AnimatorOverrideControllerTest, EveryChangeOfWhatItPlaysUnbindsTheAnimator)
{
    // The changes are stored as plain function pointers, so their lambdas can't capture anything
    // and get the override, the base and the clips as arguments.
    const struct
    {
        const char* name;
        void (*change)(AnimatorOverrideController&, AnimatorController&, AnimationClip* clips[]);
    } cases[] = {
        {"a new base constant", [](AnimatorOverrideController&, AnimatorController& base, AnimationClip**)
         { base.SetControllerConstant(BuildSampleController(base.GetBlobAllocator()), 0); }},
        {"the base destroyed", [](AnimatorOverrideController&, AnimatorController& base, AnimationClip**)
         { Object::DeleteObject(&base); }},
        {"a base clip changed", [](AnimatorOverrideController&, AnimatorController&, AnimationClip** clips)
         { clips[1]->ClearCurves(); }},
        {"an override clip changed", [](AnimatorOverrideController&, AnimatorController&,
                                        AnimationClip** clips) { clips[3]->ClearCurves(); }},
        {"an override clip destroyed", [](AnimatorOverrideController&, AnimatorController&,
                                          AnimationClip** clips) { Object::DeleteObject(clips[3]); }},
        {"new entries", [](AnimatorOverrideController& over, AnimatorController&, AnimationClip**)
         { over.SetOverrides({}); }},
        {"no base", [](AnimatorOverrideController& over, AnimatorController&, AnimationClip**)
         { over.SetBaseController(nullptr); }},
        {"loaded again",
         [](AnimatorOverrideController& over, AnimatorController&, AnimationClip**) { over.AfterLoad(0); }},
        {"the override destroyed", [](AnimatorOverrideController& over, AnimatorController&, AnimationClip**)
         { Object::DeleteObject(&over); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeAssets(); // fresh clips and base each time; the sweeper frees what is left
        ovrintest::TestScene scene;
        Animator& animator = scene.AddComponent<Animator>(scene.MakeActive("Hero"));
        // With this one entry the Animator plays clips 3, 1 and 2. That is why the cases change
        // clips[1] as a base clip and clips[3] as an override clip: clips[0] is replaced and not
        // played.
        AnimatorOverrideController& over = NewOverride(base, {Entry(0, 3)});
        animator.SetRuntimeAnimatorController(&over);
        animator.Bind();
        ASSERT_TRUE(animator.IsBound());
        // The Animator is the one user of the override, and this link is what a change has to
        // travel along to reach it.
        EXPECT_EQ(over.GetUserList().Size(), 1u);
        // This may destroy the override, the base or a clip, so from here on the test uses just
        // the Animator.
        c.change(over, *base, clips);
        // The Animator has to be unbound by the time the change returns, since nothing updates it
        // in between.
        EXPECT_FALSE(animator.IsBound());
        animator.Bind(); // what is left binds again (ASan: nothing read from a freed constant)
        animator.Unbind();
    }
}
