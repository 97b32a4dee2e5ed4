// The hero animation wrapper over the bone kit by clip count and action, its stop and resume, and
// the base hero's defaults.

#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/HerosBase.tav.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/vm/String.h"
#include "tests/Animation/LegacyClipSupport.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"
#include "libtavrec/gc/Root.h"

#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::HerosAnimation;

// A hero of the first count of the clips stand, attack, shouji, die, skill, run, win (1 s each) with
// its three anchors.
bonekit::BoneCharacter Hero(int clipCount)
{
    // The order carries meaning: a hero of 4 clips gets stand, attack, shouji and die, the fifth
    // adds skill, the sixth run and the seventh win. The action table below relies on this order.
    static const char* const kClips[] = {"hero_stand", "hero_attack", "hero_shouji", "hero_die", "hero_skill", "hero_run", "hero_win"};
    bonewriter::BoneCharacterBuilder builder("atlas");
    bonekit::BoneLocal body;
    body.image = builder.AddImage("body", 0, 0, 1, 1);
    builder.AddBone("root", "", body);
    bonekit::BoneLocal anchor;
    anchor.position = {0, 1};
    // The anchors are bones under "root" here, while the anchor test expects the wrapper's anchor
    // transforms directly under the animation's own transform.
    for (const char* name : {"pos_center", "pos_target", "pos_weapon"})
        builder.AddBone(name, "root", anchor);
    // 30 frames at 30 per second make the one second that the times in these tests are counted in.
    // The second key sits on frame 29, the last of frames 0 to 29.
    for (int i = 0; i < clipCount; ++i)
        builder.AddClip(kClips[i], 30, 30).RotationKey("pos_weapon", 0, 0).RotationKey("pos_weapon", 29, 90);
    return builder.Character();
}

std::string Text(tavrec::vm::StringRef text)
{
    // A null string gets its own text, so a comparison can tell it from an empty one.
    return text ? tavrec::vm::String::ToUtf8(text) : std::string("(null)");
}

std::string Playing(boneanim::BoneAnimation* animation)
{
    // Asks for the clips in a fixed order and returns the first that plays, so with two playing at
    // once the earlier name is reported. An empty result means none of the seven plays.
    for (const char* name : {"hero_stand", "hero_attack", "hero_shouji", "hero_die", "hero_skill", "hero_run", "hero_win"})
        if (animation->IsPlaying(Managed(name)))
            return name;
    return "";
}

// Pairs a wrapper with the animation component it drives, so a test can give orders through the
// wrapper and read the effect from the component.
class HeroAnimationTest : public BattleTest
{
protected:
    // The animation must exist before HerosAnim is called, since that call hands it over. A second
    // call replaces m_Animation, after which Playing and TimeOf calls made on it look at the newer
    // hero and no longer at the earlier one.
    Ref<HerosAnimation> MakeHero(int clipCount)
    {
        m_Animation = MakeAnimation(Hero(clipCount)).Get();
        auto hero = tavrec::vm::New<HerosAnimation>();
        hero->HerosAnim(m_Animation.Get(), Managed("hero"));
        return hero;
    }
    // Normalized time runs from 0 to 1 over a clip. With clips of one second it equals the seconds
    // played, so 0.3 s reads as 0.3.
    float TimeOf(const char* clip) { return m_Animation.Get()->get_Item(Managed(clip))->get_normalizedTime(); }

    // Held as a collector root because the fixture object itself lives outside the managed heap.
    tavrec::gc::Root<boneanim::BoneAnimation> m_Animation;
};

// The same action gives different results as clips are added: run does nothing with 4 clips, plays
// once with 6 and keeps playing with 7.
TEST_F(HeroAnimationTest, ActionsByClipCountTable)
{
    struct Case
    {
        int clips;
        int action;
        const char* plays;    // "" when nothing plays
        const char* thenPlays; // after 1.2 s
    };
    // Two empty names mean the action is ignored, as win is with 6 clips or the unknown action 8
    // with 7. Death with 4 clips ends in silence because no stand follows it, while attack, shouji
    // and skill fall back to the stand.
    const Case cases[] = {
        {4, 1, "", ""}, {4, 2, "hero_stand", "hero_stand"}, {4, 3, "hero_attack", "hero_stand"},
        // No skill clip: the stand queued after it starts at once.
        {4, 4, "hero_stand", "hero_stand"}, {4, 5, "hero_die", ""}, {4, 6, "", ""}, {4, 7, "hero_shouji", "hero_stand"},
        {6, 1, "hero_run", ""}, {6, 4, "hero_skill", "hero_stand"}, {6, 6, "", ""},
        {7, 1, "hero_run", "hero_run"}, {7, 4, "hero_skill", "hero_stand"}, {7, 6, "hero_win", "hero_win"},
        {7, 8, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.clips) + " clips, action " + std::to_string(c.action));
        // A new hero for each row starts with AnimID 0, which the rows that play nothing depend
        // on.
        Ref<HerosAnimation> hero = MakeHero(c.clips);
        EXPECT_EQ(hero->m_animClipCount, c.clips);
        hero->OnPlayAnim(c.action);
        EXPECT_EQ(Playing(m_Animation.Get()), c.plays);
        const bool acted = *c.plays != '\0';
        // AnimID records the action asked for, not the clip seen. With 4 clips, action 4 shows the
        // stand and still leaves AnimID at 4.
        EXPECT_EQ(hero->AnimID, acted ? c.action : 0);
        // 1.2 s is 0.2 s past the end of a one second clip, so what plays now either loops or was
        // queued behind the first.
        m_Animation.Get()->Advance(1.2f);
        EXPECT_EQ(Playing(m_Animation.Get()), c.thenPlays);
    }
}

TEST_F(HeroAnimationTest, PreparedClipsAnchorsAndColour)
{
    Ref<HerosAnimation> hero = MakeHero(7);
    // The names carry the "hero" prefix given to HerosAnim. Without a usable animation they stay
    // at their defaults, as the last wrapper test shows.
    EXPECT_EQ(Text(hero->m_Animshouji), "hero_shouji");
    EXPECT_EQ(Text(hero->m_AnimSkill), "hero_skill");
    // Stand, run and win loop with seven clips; the four others play once. The wrapper sets these
    // modes, and the table above depends on them for what still plays after 1.2 s.
    const std::pair<const char*, engine::WrapMode> wraps[] = {
        {"hero_stand", engine::WrapMode::Loop}, {"hero_attack", engine::WrapMode::Once}, {"hero_shouji", engine::WrapMode::Once},
        {"hero_die", engine::WrapMode::Once},   {"hero_skill", engine::WrapMode::Once},  {"hero_run", engine::WrapMode::Loop},
        {"hero_win", engine::WrapMode::Loop},
    };
    for (auto [clip, wrap] : wraps)
        EXPECT_EQ(m_Animation.Get()->get_Item(Managed(clip))->get_wrapMode(), wrap) << clip;
    EXPECT_TRUE(m_Animation.Get()->updateColors);
    for (Ref<engine::Transform> anchor : {hero->m_pos_center, hero->m_pos_target, hero->m_pos_weapon})
    {
        ASSERT_NE(anchor, nullptr);
        // Compares identity, so an anchor of the right name under another parent would fail.
        EXPECT_TRUE(ReferenceEquals(anchor->get_parent(), m_Animation.Get()->get_transform()));
    }
    EXPECT_EQ(Text(hero->m_pos_weapon->get_name()), "pos_weapon");
    hero->SetColor(engine::Color{1, 0, 0, 0.5f});
    EXPECT_EQ(m_Animation.Get()->mMeshColor.a, 0.5f);

    Ref<HerosAnimation> five = MakeHero(5);
    // This reads the five clip animation, since MakeHero has just replaced m_Animation. Five is
    // the smallest count with a skill clip, and that clip is already prepared to play once.
    EXPECT_EQ(m_Animation.Get()->get_Item(Managed("hero_skill"))->get_wrapMode(), engine::WrapMode::Once);
    EXPECT_EQ(five->m_animClipCount, 5);
}

// Repeating an action while its clip plays must not set it back, otherwise repeated orders would
// hold a hero on the first frames. Death is the exception and begins again.
TEST_F(HeroAnimationTest, OnlyDeathRestarts)
{
    Ref<HerosAnimation> hero = MakeHero(7);
    for (auto [action, clip] : {std::pair{3, "hero_attack"}, std::pair{2, "hero_stand"}, std::pair{5, "hero_die"}})
    {
        SCOPED_TRACE(clip);
        hero->OnPlayAnim(action);
        m_Animation.Get()->Advance(0.3f);
        hero->OnPlayAnim(action);
        // After 0.3 s the repeated attack or stand still reads 0.3, while the repeated death reads
        // 0.
        EXPECT_NEAR(TimeOf(clip), action == 5 ? 0.0f : 0.3f, 1e-4f);
        // Stops the component so that the next action starts with nothing playing and not on top
        // of this clip.
        m_Animation.Get()->Stop();
    }
}

TEST_F(HeroAnimationTest, StopRemembersAndResumes)
{
    Ref<HerosAnimation> hero = MakeHero(7);
    // Nothing playing: what is remembered stays.
    hero->OnPlayAnimWin();
    // Stops the component behind the wrapper's back, so OnPlayAnimStop finds nothing playing and
    // has to keep win as the remembered action.
    m_Animation.Get()->Stop();
    hero->OnPlayAnimStop();
    EXPECT_EQ(hero->AnimID, HerosAnimation::kWin);
    EXPECT_EQ(Text(hero->Animname), "hero_win");
    EXPECT_EQ(hero->animtime, 0.0f);

    // The remembered clip playing stays remembered, with where it was.
    hero->OnPlayAnimAttack();
    m_Animation.Get()->Advance(0.4f);
    hero->OnPlayAnimStop();
    EXPECT_EQ(hero->AnimID, HerosAnimation::kAttack);
    EXPECT_NEAR(hero->animtime, 0.4f, 1e-4f);
    EXPECT_EQ(Playing(m_Animation.Get()), "");
    hero->OnPlayAniming();
    EXPECT_EQ(Playing(m_Animation.Get()), "hero_attack");
    // Resuming starts the clip from its beginning, not from the 0.4 s stored in animtime. The next
    // step confirms it: 1.25 s less the whole second of attack leaves the stand at 0.25 s, where a
    // resume at 0.4 would have given 0.65.
    EXPECT_NEAR(hero->OnSkillTimeAime(0), 0.0f, 1e-4f);

    // After the attack the stand queued behind it plays: it becomes the remembered one.
    m_Animation.Get()->Advance(1.25f);
    hero->OnPlayAnimStop();
    EXPECT_EQ(hero->AnimID, HerosAnimation::kStand);
    EXPECT_EQ(Text(hero->Animname), "hero_stand");
    EXPECT_NEAR(hero->animtime, 0.25f, 1e-4f);
    // Is_stand looks at what plays, not at what is remembered: AnimID is already kStand here, yet
    // the answer is false until the clip is resumed.
    EXPECT_FALSE(hero->Is_stand());
    hero->OnPlayAniming();
    EXPECT_TRUE(hero->Is_stand());
    EXPECT_EQ(hero->GetPlayAnim(Managed("hero_missing")), 0.0f);
}

TEST_F(HeroAnimationTest, WithoutAnAnimationNothingHappens)
{
    auto hero = tavrec::vm::New<HerosAnimation>();
    EXPECT_EQ(Text(hero->m_Animstand), "stand");
    EXPECT_EQ(Text(hero->m_AnimSkill), "attack1");
    EXPECT_EQ(Text(hero->Animname), "");
    hero->HerosAnim(nullptr, Managed("hero"));
    // Runs through the seven actions and one value beyond each end, 0 and 8. None of them may
    // touch the missing animation or change AnimID.
    for (int action = 0; action <= 8; ++action)
        hero->OnPlayAnim(action);
    hero->OnPlayAnimStop();
    EXPECT_EQ(hero->AnimID, 0);
    EXPECT_FALSE(hero->Is_stand());
    EXPECT_EQ(hero->OnSkillTimeAime(1), 0.0f);
}

TEST_F(BattleTest, HerosBaseDefaults)
{
    Ref<engine::GameObject> go = MakeObject("hero");
    Ref<gamebattle::HerosBase> hero =
        engine::ComponentAs<gamebattle::HerosBase>(go->AddComponent(engine::TypeObjectOf<gamebattle::HerosBase>()).Get());
    // Pairs of getter and expected value, called through member pointers in the loop below. A
    // failure prints the index of the pair, so the order here is the key to reading it.
    const std::pair<uint32_t (gamebattle::HerosBase::*)(), uint32_t> defaults[] = {
        {&gamebattle::HerosBase::get_Str, 1u},       {&gamebattle::HerosBase::get_Dex, 1u},    {&gamebattle::HerosBase::get_Infe, 1u},
        {&gamebattle::HerosBase::get_Stype, 1u},     {&gamebattle::HerosBase::get_Life, 100u}, {&gamebattle::HerosBase::get_Attack, 10u},
        {&gamebattle::HerosBase::get_Phyattack, 10u}, {&gamebattle::HerosBase::get_Magattcak, 10u}, {&gamebattle::HerosBase::get_Phydef, 10u},
        {&gamebattle::HerosBase::get_Magdef, 10u},   {&gamebattle::HerosBase::get_Hit, 10u},   {&gamebattle::HerosBase::get_Rat, 10u},
        {&gamebattle::HerosBase::get_Cri, 10u},      {&gamebattle::HerosBase::get_Criadd, 10u}, {&gamebattle::HerosBase::get_Res, 10u},
        {&gamebattle::HerosBase::get_Blo, 10u},      {&gamebattle::HerosBase::get_Pen, 10u},   {&gamebattle::HerosBase::get_Quality, 0u},
        {&gamebattle::HerosBase::get_Lv, 0u},
    };
    for (size_t i = 0; i < std::size(defaults); ++i)
        EXPECT_EQ(((*hero).*defaults[i].first)(), defaults[i].second) << i;
    EXPECT_EQ(hero->get_Coef(), 1.0f);
    EXPECT_EQ(hero->m_atType, gamebattle::AttackType::shortrange);
    hero->set_Life(250);
    EXPECT_EQ(hero->life, 250u);
    // Both results stay at 100 after life was raised to 250, so neither follows the current life.
    EXPECT_EQ(hero->Onattack(), 100u);
    EXPECT_EQ(hero->OnHarm(), 100u);
    EXPECT_FALSE(hero->OnRune());
    hero->InitData();
    hero->OnPlayAnim(Managed("hero_stand")); // no legacy animation on the object: nothing
}
}
}

namespace battletest
{
namespace
{
// A legacy clip of one second that lifts its object, as scripts see it.
Ref<engine::AnimationClip> LegacyClip(const char* name)
{
    // The cast is unchecked and holds because the wrapped native object is an animation clip.
    return static_cast<engine::AnimationClip*>(ToManagedObject(ObjectToScriptingWrapper(animationtest::MakeRisingClip(name))));
}
}

// The base hero plays the legacy clip of exactly the name it is given, alone on its layer.
TEST_F(BattleTest, HerosBasePlaysTheLegacyClipByItsName)
{
    Ref<engine::GameObject> go = MakeObject("hero");
    Ref<engine::Animation> legacy =
        engine::ComponentAs<engine::Animation>(go->AddComponent(engine::TypeObjectOf<engine::Animation>()).Get());
    // Tests the engine's notion of a live object, which is stricter than a non-null reference.
    ASSERT_TRUE(engine::Object::op_Implicit(legacy));
    for (const char* name : {"hero_stand", "hero_run"})
    {
        Ref<engine::AnimationClip> clip = LegacyClip(name);
        m_Made.push_back(clip.Get());
        legacy->AddClip(clip, Managed(name));
    }
    Ref<gamebattle::HerosBase> hero =
        engine::ComponentAs<gamebattle::HerosBase>(go->AddComponent(engine::TypeObjectOf<gamebattle::HerosBase>()).Get());
    hero->OnPlayAnim(Managed("hero_run"));
    EXPECT_TRUE(legacy->IsPlaying(Managed("hero_run")));
    EXPECT_FALSE(legacy->IsPlaying(Managed("hero_stand")));
    hero->OnPlayAnim(Managed("hero_stand"));
    EXPECT_TRUE(legacy->IsPlaying(Managed("hero_stand")));
    EXPECT_FALSE(legacy->IsPlaying(Managed("hero_run"))) << "the other clip of the layer stops";
    // Names are exact: another case or a missing clip starts nothing.
    for (const char* name : {"Hero_run", "hero_missing"})
    {
        // A capture per name keeps the first name's message from satisfying the check for the
        // second.
        ovrintest::LogCapture log;
        hero->OnPlayAnim(Managed(name));
        EXPECT_FALSE(legacy->IsPlaying(Managed(name))) << name;
        // For "Hero_run" this is the check that matters: a lookup that ignored case would have
        // started "hero_run".
        EXPECT_FALSE(legacy->IsPlaying(Managed("hero_run"))) << name;
        EXPECT_NE(log.ConsoleText().find(std::string("The animation state ") + name + " could not be played"), std::string::npos)
            << log.ConsoleText();
    }
}
}
