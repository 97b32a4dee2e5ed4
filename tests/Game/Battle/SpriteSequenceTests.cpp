// Atlas sprite sequences on a UI-kit sprite: EffBase's passes, hit reactions and end, its duration;
// CAnim's frame clock with and without IS_load; fewer than two names never change frame; a buff's
// animation (CBuffMess) by its frames and plays.

#include "Game/Battle/CAnim.tav.h"
#include "Game/Battle/CBuffMess.tav.h"
#include "Game/Battle/EffBase.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
// Adds a component and returns it as its own type, sparing each test the type object and the cast.
template <class T> Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

// Builds the atlas and sprite that the tests share; each test then adds the animation component it
// examines.
class SpriteSequenceTest : public BattleTest
{
protected:
    // An atlas of count sprites "fx_00", "fx_01", ... (listed last first) and one "other", and an
    // inactive object whose sprite draws from it.
    Ref<engine::GameObject> MakeSpriteObject(int count)
    {
        Ref<uikit::UIAtlas> atlas = AddTo<uikit::UIAtlas>(MakeObject("atlas").Get());
        auto sprites = tavrec::vm::New<tavrec::vm::corlib::List<Ref<uikit::UISpriteData>>>();
        // Added in descending order, so the names come out as fx_00, fx_01 and so on only if the
        // component sorts them.
        for (int i = count - 1; i >= 0; --i)
        {
            char name[8];
            // Two digits keep text order equal to number order up to 99: fx_09 sorts before fx_10,
            // where fx_9 would not. The longest such name takes five characters and a terminator,
            // within the eight of the buffer.
            std::snprintf(name, sizeof name, "fx_%02d", i);
            auto data = tavrec::vm::New<uikit::UISpriteData>();
            data->name = Managed(name);
            data->width = 8 + i;
            data->height = 8;
            sprites->Add(data);
        }
        // Lacks the fx_ prefix, so a list of exactly count names shows that the prefix filters.
        auto other = tavrec::vm::New<uikit::UISpriteData>();
        other->name = Managed("other");
        sprites->Add(other);
        atlas->set_spriteList(sprites);
        Ref<engine::GameObject> go = MakeObject("effect");
        // Inactive so that a test can add its component and set the prefix before activation; the
        // tests that do so expect the names to be there right after SetActive(true).
        go->SetActive(false);
        AddTo<uikit::UISprite>(go.Get())->set_atlas(atlas);
        return go;
    }
};

TEST_F(SpriteSequenceTest, EffBasePassesHitReactionsAndEnd)
{
    Ref<engine::GameObject> go = MakeSpriteObject(10);
    Ref<gamebattle::EffBase> effect = AddTo<gamebattle::EffBase>(go.Get());
    effect->mPrefix = Managed("fx_");
    effect->Looop_Num = 2;
    go->SetActive(true);
    ASSERT_EQ(effect->mSpriteNames->Count(), 10);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(effect->mSpriteNames->Get(0)), "fx_00") << "in name order";
    // 10 names at 30 a second for 2 passes make 20 / 30 s, about 0.667; the 5 passed in is not
    // what comes back.
    EXPECT_NEAR(effect->OnInit(false, 5.0f), 2.0f / 3.0f, 1e-6f);
    auto heroes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<gamebattle::ZemmoHero>>>();
    for (int i = 0; i < 2; ++i)
        heroes->Add(AddTo<gamebattle::ZemmoHero>(MakeObject("hero").Get()));
    effect->Onattack(heroes);
    EXPECT_EQ(effect->heronum, 2);
    // The n-th frame change comes in the first step past (n - 1) / 30 s: the tenth, which ends the
    // pass, in the first step past 0.3 s.
    constexpr float kStep = 0.007f;
    float elapsed = 0.0f;
    // The limit of one second ends the loop even if the pass never does, and the bounds below then
    // fail instead of the test hanging.
    while (effect->cur_loop == 0 && elapsed < 1.0f)
    {
        effect->OnUpdate(kStep);
        elapsed += kStep;
    }
    EXPECT_GT(elapsed, 0.3f);
    // With steps of 0.007 s, 42 steps reach 0.294 and 43 reach 0.301, the first past 0.3. The
    // upper bound allows one step beyond that, plus a little for rounding in the sum.
    EXPECT_LE(elapsed, 0.3f + kStep + 1e-4f);
    EXPECT_EQ(effect->mIndex, 0) << "the first pass ended";
    // Each listed hero has reacted exactly once by the end of the first pass.
    EXPECT_EQ(heroes->Get(0)->hitReactions, 1);
    EXPECT_EQ(heroes->Get(1)->hitReactions, 1);
    EXPECT_TRUE(effect->get_isPlaying());
    // The second pass is timed from zero again and has to fit the same window as the first.
    elapsed = 0.0f;
    while (effect->get_isPlaying() && elapsed < 1.0f)
    {
        effect->OnUpdate(kStep);
        elapsed += kStep;
        // Skipped on the step that ends the effect, so the shown sprite is compared with mIndex
        // only while frames are still running.
        if (effect->get_isPlaying())
        {
            EXPECT_EQ(tavrec::vm::String::ToUtf8(uikit::ComponentOf<uikit::UISprite>(effect)->get_spriteName()),
                      tavrec::vm::String::ToUtf8(effect->mSpriteNames->Get(effect->mIndex)));
        }
    }
    EXPECT_GT(elapsed, 0.3f);
    EXPECT_LE(elapsed, 0.3f + kStep + 1e-4f);
    // Runs a frame before looking, so that a destruction put off until then has taken place.
    Frame(0.01f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "the second pass ends it";
    // The heroes are on objects of their own and outlive the effect. The count is still one, so
    // the second pass caused no further reaction.
    EXPECT_EQ(heroes->Get(0)->hitReactions, 1);
}

TEST_F(SpriteSequenceTest, FewerThanTwoNamesNeverChangeFrame)
{
    Ref<engine::GameObject> go = MakeSpriteObject(1);
    Ref<gamebattle::EffBase> effect = AddTo<gamebattle::EffBase>(go.Get());
    effect->set_namePrefix(Managed("fx_"));
    go->SetActive(true);
    ASSERT_EQ(effect->mSpriteNames->Count(), 1);
    // Three seconds in all, time for 90 frames at 30 a second, yet the single name leaves the
    // index at 0.
    for (int i = 0; i < 30; ++i)
        effect->OnUpdate(0.1f);
    EXPECT_EQ(effect->mIndex, 0);
    // Changing the prefix rebuilds the list at once: the empty one matches both fx_00 and "other".
    effect->set_namePrefix(Managed(""));
    EXPECT_EQ(effect->mSpriteNames->Count(), 2) << "every name for an empty prefix";
}

TEST_F(SpriteSequenceTest, CAnimFrameClock)
{
    for (bool reload : {false, true})
    {
        SCOPED_TRACE(reload);
        // 40 names are more than the run below can use up: one second at 10 a second takes about
        // ten.
        Ref<engine::GameObject> go = MakeSpriteObject(40);
        Ref<gamebattle::CAnim> anim = AddTo<gamebattle::CAnim>(go.Get());
        anim->mPrefix = Managed("fx_");
        anim->mFPS = 10;
        anim->IS_load = reload;
        go->SetActive(true);
        ASSERT_EQ(anim->mSpriteNames->Count(), 40);
        std::vector<int> changes; // the steps of 10 ms at which the frame changed
        int index = anim->mIndex;
        // 100 steps of 10 ms make one second, long enough for about ten changes with IS_load and
        // about five without.
        for (int step = 1; step <= 100; ++step)
        {
            anim->OnUpdate(0.01f);
            if (anim->mIndex != index)
                changes.push_back(step);
            index = anim->mIndex;
        }
        // At least four changes are needed so that the loop below has two or more gaps to measure.
        ASSERT_GE(changes.size(), 4u);
        EXPECT_EQ(changes[0], 1) << "the first frame at once";
        // Then every 0.1 s with IS_load, every 0.2 s (half of mFPS) without.
        for (size_t i = 2; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i] - changes[i - 1], reload ? 10 : 20, 1) << i;
    }
    Ref<engine::GameObject> go = MakeSpriteObject(3);
    Ref<gamebattle::CAnim> once = AddTo<gamebattle::CAnim>(go.Get());
    once->mPrefix = Managed("fx_");
    go->SetActive(true);
    EXPECT_NEAR(once->OnInit(false, 5.0f), 0.1f, 1e-6f) << "3 names at 30 a second";
    // One second of updates, far beyond the 0.1 s sequence; those after the stop must do no harm.
    for (int i = 0; i < 20; ++i)
        once->OnUpdate(0.05f);
    EXPECT_FALSE(once->get_isPlaying());
    Frame(0.01f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "a sequence that stops ends its object";
}

TEST_F(SpriteSequenceTest, ABuffAnimationLastsItsFramesTimesItsPlaysAndEndsAfterItsLastFrame)
{
    struct Case
    {
        bool loop;
        int plays;
        float duration;
    };
    // 10 names at 30 a second last 1/3 s for one play and 2/3 s for two. When looping, the
    // duration is the 5 s passed in, whatever the frames.
    for (const Case& c : {Case{false, 1, 10.0f / 30.0f}, Case{false, 2, 20.0f / 30.0f}, Case{true, 1, 5.0f}})
    {
        SCOPED_TRACE(std::to_string(c.plays) + (c.loop ? " looping" : ""));
        Ref<engine::GameObject> go = MakeSpriteObject(10);
        Ref<gamebattle::CBuffMess> buff = AddTo<gamebattle::CBuffMess>(go.Get());
        buff->set_namePrefix(Managed("fx_"));
        go->SetActive(true);
        // Set before OnInit, which works the duration out from it.
        buff->Looop_Num = c.plays;
        EXPECT_NEAR(buff->OnInit(c.loop, 5.0f), c.duration, 1e-5f);
    }
    // Not looping: the clock starts due (frame 1 at the first update), each next frame 1/30 s on, and
    // the object goes when the tenth is over.
    Ref<engine::GameObject> go = MakeSpriteObject(10);
    Ref<gamebattle::CBuffMess> buff = AddTo<gamebattle::CBuffMess>(go.Get());
    go->SetActive(true);
    // Here the prefix is set after activation, the reverse of the cases above, and the ten names
    // must be collected all the same.
    buff->set_namePrefix(Managed("fx_"));
    buff->OnInitBuff(0);
    ASSERT_EQ(buff->mSpriteNames->Count(), 10);
    // Taken now and read after the animation stops, while its object still exists; the frame that
    // removes the object comes later.
    Ref<uikit::UISprite> sprite = buff->mSprite;
    int steps = 0;
    for (; buff->get_isPlaying() && steps < 100; ++steps)
    {
        buff->OnUpdate(1.0f / 60.0f);
        if (steps == 0)
            EXPECT_EQ(tavrec::vm::String::ToUtf8(sprite->get_spriteName()), "fx_01");
    }
    // The first update shows frame 1. Nine more intervals of 1/30 s, at two updates of 1/60 s
    // each, make 18 further updates, so about 19 in all; the bounds leave one either way for
    // rounding.
    EXPECT_GE(steps, 18) << "nine more frames of 1/30 s";
    EXPECT_LE(steps, 20);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(sprite->get_spriteName()), "fx_09") << "the last frame stays shown";
    Frame(0.01f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "it ends its object";
}
}
}
