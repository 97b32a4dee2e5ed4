// The battle hero's action on a stepped clock: the striking place by approach, the walk at 3000
// units a second, strikes at the clip's strike points or at its "skill" triggers, the walk back
// and the action's end, the dodge step, the final-blow lighting, the death fade; and a skill use's
// hits split into strikes and applied one strike at a time; and the records that arrive from the
// server, each checked whole against the field before any of it is played.

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/CZemmoMove.tav.h"
#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoEff.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarData.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Msg/Classes/WarHeroData.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using namespace gamebattle;
using engine::Vector3;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Each simulated frame lasts this long, and the tests see a change only after a whole frame. Time
// tolerances are therefore written in kStep, and frame counts follow from it: 40 steps make 2 s.
constexpr float kStep = 0.05f;

// Compares axis by axis with an absolute slack of 0.01 units, enough for the rounding of stepped
// walks over coordinates in the hundreds. A NaN on any axis makes the comparison false, so a
// broken position cannot pass.
bool Near(Vector3 a, Vector3 b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// Near gives a bare true or false, so the checks stream this text to show the actual place when
// they fail.
std::string Text(Vector3 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Heroes are built by Hero, given an action by Prepare and advanced by Step. The fixture does not
// run the manager's own battle loop, so a test decides which heroes update and in which frame.
class HeroActionTest : public BattleTest
{
protected:
    // The base fixture comes first and StartBattle second, because Battle() reads the manager's
    // static instance, which the lines after it already use.
    void SetUp() override
    {
        BattleTest::SetUp();
        StartBattle();
        // The manager stands still: the tests drive the heroes' updates themselves.
        Battle()->warstate = ZemmoManager::Loading_;
        // Several table tests call this again at the start of a case, before they put new heroes
        // on the same cells, so that a case does not meet the heroes of the one before it.
        OpenSides(Battle());
    }

    // A hero of the side on the cell at the place, with a character of clipCount clips.
    Ref<ZemmoHero> Hero(int team, int cell, Vector3 at, int clipCount = 7)
    {
        // The order matters here: the character, the name and the life are in place before
        // InitHero runs, while the state, the standing clip and the place are set after it. A test
        // can then call OnplayAttack at once from a standing hero at a known position.
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->boneAnimation = AddAnimation(hero->get_gameObject(), ActionCharacter(clipCount));
        // The clip names the tests look for begin with this name: hero_run, hero_attack, hero_die.
        hero->hero_name = Managed("hero");
        // Tests read the current life from Cur_lift and count from 1000, so a changed value here
        // would shift their expected numbers, such as 1000 - 120 after one hit.
        hero->life = 1000;
        {
            ovrintest::LogCapture quiet; // no skill table: the instances stay unloaded
            hero->InitHero();
        }
        // Standing is also the state an action returns to, and the frame loops of the tests use it
        // as their end condition.
        hero->herostate = ZemmoHeroState::stand;
        hero->OnPlayAnimStand();
        hero->get_transform()->set_position(at);
        return hero;
    }

    // The action of the hero's normal attack (or skill) on the targets, each hit of the damage.
    static void Prepare(Ref<ZemmoHero> hero, std::initializer_list<Ref<ZemmoHero>> targets, int damage, bool skill = false)
    {
        // TakeAction runs before useSkill is read, since the kind decides which use the hero
        // holds: 1 is the normal attack and 2 the skill. A test that changes a field of the use,
        // such as AttackType, has to do so after Prepare for the same reason.
        hero->TakeAction(skill ? 2 : 1);
        Ref<ZemmoAtSkill> use = hero->useSkill;
        // Both lists are emptied so that the action strikes the given targets and nothing that was
        // chosen earlier. With no targets given they stay empty, which is the case of an action
        // that ends without a walk.
        use->listhurt->Clear();
        use->listhurtH->Clear();
        for (const Ref<ZemmoHero>& target : targets)
        {
            auto hit = New<HurtHero>();
            hit->Hero = target;
            hit->hurt = damage;
            // Kind 8 is a hit that takes its damage from the life, as the table of hit kinds
            // further down shows: 1000 becomes 960 after a hit of 40.
            hit->hurttype = 8;
            // listhurtH holds the hits and listhurt the struck heroes. They are filled together,
            // one entry for each target in the same order.
            use->listhurtH->Add(hit);
            use->listhurt->Add(target);
        }
    }

    // One frame: the clock and the bone animations, then the heroes given.
    static void Step(std::initializer_list<Ref<ZemmoHero>> heroes)
    {
        // The clock and the clips move first, so that OnUpdate sees this frame's clip time and not
        // the last one's. A hero left out of the list gets no OnUpdate in the frame, even though
        // its clip may move.
        Frame(kStep);
        for (const Ref<ZemmoHero>& hero : heroes)
            hero->OnUpdate(kStep);
    }

    // The running battle's manager.
    static Ref<ZemmoManager> Battle() { return ZemmoManager::_instance; }
};

// The place is chosen inside OnplayAttack itself, so no frame is stepped. The pair of heights 5
// and 6 marks the limit for approach 4: at 5 the hero stays where it stands, at 6 it goes to the
// middle line at the target's height.
TEST_F(HeroActionTest, TheStrikingPlaceByApproach)
{
    struct Case
    {
        const char* name;
        uint32_t attackType;
        bool skill;
        int side;
        float targetHeight;
        Vector3 place;
        int approach;
    };
    // The left hero stands at x -300, the right at 300; the middle marker at (-200, 40).
    const Case cases[] = {
        {"remote: no walk", 2, false, 1, 0, {-300, 0, -10}, 2},
        {"remote to the middle, target 5 higher: from its place", 4, false, 1, 5, {-300, 0, -10}, 4},
        {"remote to the middle, target 6 higher: the middle line", 4, false, 1, 6, {0, 6, -10}, 4},
        {"to the middle line at the target's height", 3, false, 1, 8, {0, 8, -10}, 3},
        {"to the field's middle marker", 5, false, 1, 8, {0, 40, -10}, 5},
        {"to the target", 1, false, 1, 8, {300, 8, -10}, 1},
        {"an unknown approach goes to the target", 9, false, 1, 8, {300, 8, -10}, 1},
        {"a skill from the left lies short and higher", 1, true, 1, 0, {270, 20, -10}, 1},
        {"a skill from the right lies short and higher", 1, true, 2, 0, {-270, 20, -10}, 1},
    };
    // Three markers fill the left side's cells, and the one at index 1 alone has height 40.
    // Approach 5 is expected at (0, 40), which takes the height from that marker and the x from
    // the middle line; a different marker would give height 0.
    Ref<engine::GameObject> field = MakeObject("field");
    Battle()->warscene = engine::ComponentAs<WarScene>(field->AddComponent(engine::TypeObjectOf<WarScene>()).Get());
    for (int i = 0; i < 3; ++i)
    {
        Ref<engine::GameObject> marker = MakeObject("cell");
        marker->get_transform()->set_position(i == 1 ? Vector3{-200, 40, 0} : Vector3{-250, 0, 0});
        Battle()->warscene->CellLeft->Add(marker);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenSides(Battle());
        // The two sides mirror each other about x 0, and 3 - side gives the opposing side: 1
        // becomes 2 and 2 becomes 1.
        const float x = c.side == 1 ? -300.0f : 300.0f;
        Ref<ZemmoHero> hero = Hero(c.side, 1, {x, 0, 0});
        Ref<ZemmoHero> target = Hero(3 - c.side, 1, {-x, c.targetHeight, 0});
        // These offsets show in the skill cases alone: from the left 300 - 30 = 270 with height 0
        // + 20 = 20, from the right -300 + 30 = -270. The normal attack has the same offsets set
        // and still goes to x 300, so the case also proves that they are left out there.
        hero->jn_movepos = 30;
        hero->jn_moveposY = 20;
        Prepare(hero, {target}, 10, c.skill);
        // Overrides what TakeAction chose, and has to come before OnplayAttack, which turns it
        // into the approach. The values 1 to 5 come out unchanged in zemmoAttack, while the
        // unknown 9 comes out as 1.
        hero->useSkill->AttackType = c.attackType;
        hero->OnplayAttack();
        EXPECT_EQ(hero->herostate, ZemmoHeroState::attack_runing);
        EXPECT_TRUE(Near(hero->m_EndMovePos, c.place)) << Text(hero->m_EndMovePos);
        EXPECT_EQ(int(hero->useSkill->zemmoAttack), c.approach);
        EXPECT_TRUE(ReferenceEquals(hero->m_target, target));
    }
}

// Follows one whole action frame by frame and notes the first frame of each stage. The gaps
// between stages are compared instead of clock times, so the delay of up to a frame in noticing a
// stage mostly cancels out.
TEST_F(HeroActionTest, AnActionWalksStrikesAtItsPointWalksBackAndEnds)
{
    Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
    Ref<ZemmoHero> target = Hero(2, 1, {300, 0, 0});
    Prepare(hero, {target}, 120);
    hero->useSkill->Fury = 25;
    hero->OnplayAttack();
    ASSERT_EQ(hero->herostate, ZemmoHeroState::attack_runing);
    // 3000 units a second: after 0.1 s half of the 600.
    Step({hero, target});
    // The second of two frames: 2 x 0.05 s x 3000 = 300 units, which brings the hero from -300 to
    // 0.
    Step({hero, target});
    EXPECT_NEAR(hero->get_transform()->get_position().x, 0.0f, 1.0f);
    // The count starts at 0.1 because two frames have already run. Inside the loop t is the time
    // before the step, so a stage is noted up to one frame early: an arrival at 0.2 s is written
    // down as 0.15, within the tolerance of one step. The value -1 means the stage has not been
    // seen yet.
    float t = 0.1f, arrived = -1, struck = -1, ended = -1;
    // The limit of 4 s keeps an action that gets stuck from hanging the test; the check for the
    // standing state after the loop then reports it.
    for (; t < 4 && hero->herostate != ZemmoHeroState::stand; t += kStep)
    {
        Step({hero, target});
        // m_jingshen serves as the mark of arrival, and the test on arrived keeps the first frame
        // in which it is set.
        if (arrived < 0 && hero->m_jingshen)
            arrived = t;
        if (struck < 0 && target->Cur_lift < 1000)
            struck = t;
        if (ended < 0 && hero->herostate == ZemmoHeroState::attack_end)
            ended = t;
    }
    EXPECT_NEAR(arrived, 0.2f, kStep + 1e-3f) << "the walk of 600 units";
    // The clip starts again on arrival; the strike point is 0.6 of its 1 s.
    EXPECT_NEAR(struck - arrived, 0.6f, kStep + 1e-3f);
    EXPECT_EQ(target->Cur_lift, 1000 - 120);
    // The clip ends at 1 s, then 0.2 s of walk back.
    EXPECT_NEAR(ended - arrived, 1.2f, 2 * kStep + 1e-3f);
    EXPECT_EQ(hero->herostate, ZemmoHeroState::stand);
    EXPECT_TRUE(Near(hero->get_transform()->get_position(), {-300, 0, 0})) << Text(hero->get_transform()->get_position());
    EXPECT_EQ(hero->m_fury, 25) << "the action's rage when it is over";
    // One entry in shown means that the attack was delivered as a single strike, so the 120 did
    // not come from several smaller ones.
    EXPECT_EQ(target->shown->Count(), 1);
}

// The same action as above, but with an effect that carries the hit. The damage has to wait for
// the bolt to arrive, and the action may not end while the bolt is still there.
TEST_F(HeroActionTest, WithAnEffectManagerTheStrikeLandsOnTheEffectsArrivalAndTheActionWaitsForIt)
{
    Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
    Ref<ZemmoHero> target = Hero(2, 1, {300, 0, 0});
    Ref<gamebattle::EffMessages> effects = engine::ComponentAs<gamebattle::EffMessages>(
        hero->get_gameObject()->AddComponent(engine::TypeObjectOf<gamebattle::EffMessages>()).Get());
    // The link is made in both directions: the effect manager knows its hero, and the hero knows
    // its effect manager.
    effects->herogame = hero;
    hero->ZemmoEffMessages = effects;
    // A bolt made 0.05 s after the strike point, hitting as it arrives.
    Ref<engine::GameObject> prefab = MakeObject("bolt");
    prefab->AddComponent(engine::TypeObjectOf<gamebattle::ZemmoEff>());
    prefab->SetActive(false);
    // The effect is found by name in this cache, so the cached name, the prefab and the name in
    // the table row all have to agree on "bolt".
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    local->Effhe = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    auto cached = New<gamedata::GameHero>();
    cached->name = Managed("bolt");
    cached->obj = prefab;
    local->Effhe->Add(cached);
    auto row = New<ConfigsData::TxtEff>();
    row->id = 5;
    row->name = Managed("bolt");
    row->movetype = 1;
    row->creattype = 4;
    row->isaattack = 1;
    row->initEff = 0.99f;
    // The key 5 has to match the m_listeffID given to the attack below, as that is how the action
    // refers to the effect row.
    ConfigsData::Statics()->cfg_TxtEff->Set(5, row);

    Prepare(hero, {target}, 120);
    hero->useSkill->m_listeffID = 5;
    hero->OnplayAttack();
    float t = 0, arrived = -1, struck = -1, gone = -1, ended = -1;
    for (; t < 4 && hero->herostate != ZemmoHeroState::stand; t += kStep)
    {
        Step({hero, target});
        if (arrived < 0 && hero->m_jingshen)
            arrived = t;
        if (struck < 0 && target->Cur_lift < 1000)
            struck = t;
        // Looked at only once the strike has landed, because there is also no effect before the
        // bolt is made, and that moment would otherwise be taken for its end.
        if (gone < 0 && struck >= 0 && !effects->OnIshasEff())
            gone = t;
        if (ended < 0 && hero->herostate == ZemmoHeroState::attack_end)
            ended = t;
    }
    // The strike point at 0.6 s of the clip, the bolt 0.05 s later, lasting 0.2 s, hitting at its end.
    EXPECT_NEAR(struck - arrived, 0.6f + 0.05f + 0.2f, 2 * kStep + 1e-3f);
    EXPECT_EQ(target->Cur_lift, 1000 - 120) << "once";
    EXPECT_GE(ended, gone) << "the action ends once its effect is gone";
    EXPECT_EQ(hero->herostate, ZemmoHeroState::stand);
    // The effect table and the local data are shared by the whole process, so both are emptied
    // again; tests that run later would otherwise find this bolt.
    ConfigsData::Statics()->cfg_TxtEff->Clear();
    local->Effhe = nullptr;
}

// Stops the heroes' clips and a flying effect together, lets five frames pass, and checks that
// each goes on from the point where it stood.
TEST_F(HeroActionTest, ThePauseHoldsBothTeamsClipsAndTheEffectsInTheSameFrameAndTheResumeGoesOnFromThere)
{
    Ref<ZemmoHero> left = Hero(1, 1, {-300, 0, 0});
    Ref<ZemmoHero> right = Hero(2, 1, {300, 0, 0});
    Ref<engine::GameObject> go = MakeObject("effect");
    Ref<gamebattle::ZemmoEff> effect =
        engine::ComponentAs<gamebattle::ZemmoEff>(go->AddComponent(engine::TypeObjectOf<gamebattle::ZemmoEff>()).Get());
    auto row = New<ConfigsData::TxtEff>();
    row->movetype = 1;
    row->initEff = 2;
    effect->txteff = row;
    // The test steps ten frames in all, 0.5 s, so a move time of 10 keeps the effect on its way
    // from start to end, and its progress can be compared before, during and after the pause.
    effect->m_Movetime = 10;
    for (int i = 0; i < 3; ++i)
        Step({left, right});
    Ref<ZemmoManager> battle = Battle();
    // A pause takes three steps: the manager's play flag, the state of the battle clock, and the
    // clips of both teams. The effect is not told directly; it holds because its time comes from
    // the battle clock. The resume below sets the same three back in the same order.
    battle->IsPlay = false;
    gamebattle::GameTime::SetGamestate(false);
    battle->PlayAnimStop();
    const float clip = left->anim->GetPlayAnim(left->anim->m_Animstand);
    const float progress = effect->run_time;
    EXPECT_FALSE(left->boneAnimation->get_isPlaying());
    EXPECT_FALSE(right->boneAnimation->get_isPlaying());
    for (int i = 0; i < 5; ++i)
        Step({left, right});
    EXPECT_FLOAT_EQ(effect->run_time, progress) << "the effect holds with the battle clock";
    EXPECT_FALSE(left->boneAnimation->get_isPlaying());

    battle->IsPlay = true;
    gamebattle::GameTime::SetGamestate(true);
    battle->PlayAniming();
    EXPECT_TRUE(left->boneAnimation->get_isPlaying());
    EXPECT_TRUE(right->boneAnimation->get_isPlaying());
    // Read before any frame is stepped after the resume, so the clip has to stand exactly where it
    // was stopped. A clip started afresh would be at 0 here.
    EXPECT_NEAR(left->anim->GetPlayAnim(left->anim->m_Animstand), clip, 1e-4f) << "from where it stood";
    Step({left, right});
    Step({left, right});
    EXPECT_GT(effect->run_time, progress);
}

// Two ways an action ends without striking. Both have to pass through attack_end and reach the
// standing state one frame later, because an attacker that stays in between would never be ready
// for its next action.
TEST_F(HeroActionTest, ActionEdgesTable)
{
    struct Case
    {
        const char* name;
        bool targets;
        uint32_t attackType;
        bool dropLife;
        int framesToEnd; // frames of update until attack_end; 0: already on OnplayAttack
    };
    const Case cases[] = {
        {"no target ends in the same frame", false, 1, false, 0},
        {"life down to 0 while walking ends in the next frame", true, 1, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenSides(Battle());
        Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
        Ref<ZemmoHero> target = Hero(2, 1, {300, 0, 0});
        if (c.targets)
            Prepare(hero, {target}, 50);
        else
            Prepare(hero, {}, 50);
        hero->useSkill->AttackType = c.attackType;
        hero->OnplayAttack();
        // The hero walks for one frame, 150 of its 600 units, and then loses its life by a direct
        // write, with no hurt or death handling involved. The next update has to notice this by
        // itself.
        if (c.dropLife)
        {
            Step({hero});
            hero->Cur_lift = 0;
        }
        for (int i = 0; i < c.framesToEnd; ++i)
            Step({hero});
        EXPECT_EQ(hero->herostate, ZemmoHeroState::attack_end);
        EXPECT_EQ(target->Cur_lift, 1000) << "no strike";
        // Checked for the case without targets alone, since in the other one the hero has already
        // walked for a frame.
        if (!c.dropLife)
            EXPECT_TRUE(Near(hero->get_transform()->get_position(), {-300, 0, 0})) << "no walk";
        Step({hero});
        EXPECT_EQ(hero->herostate, ZemmoHeroState::stand);
    }

    // A striking place where the walk starts is reached in the first frame.
    OpenSides(Battle());
    auto move = New<CZemmoMove>();
    Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
    // The goal equals the hero's own position, a walk of length 0. Both directions have to report
    // arrival on their first call, since no distance is left that could ever count as covered.
    move->Init(hero, {-300, 0, 0});
    EXPECT_TRUE(move->OnMovegoto(kStep));
    EXPECT_TRUE(move->OnMovebreak(kStep));
}

// A character may bring fewer clips than the battle asks for. With 4 the skill borrows the attack
// clip, from 5 on it has its own, the run clip needs 6 and the win clip 7. Asking for a clip that
// is not there must leave it unplayed without failing.
TEST_F(HeroActionTest, ClipsByTheCharactersClipCount)
{
    struct Case
    {
        int clips;
        bool runs;
        bool wins;
        bool skillIsAttack;
    };
    const Case cases[] = {{4, false, false, true}, {5, false, false, false}, {6, true, false, false}, {7, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clips);
        Ref<ZemmoHero> hero = Hero(1, 1, {0, 0, 0}, c.clips);
        hero->OnPlayAnimRun();
        EXPECT_EQ(hero->boneAnimation->IsPlaying(Managed("hero_run")), c.runs);
        hero->OnPlayAnimWin();
        EXPECT_EQ(hero->boneAnimation->IsPlaying(Managed("hero_win")), c.wins);
        EXPECT_EQ(tavrec::vm::String::ToUtf8(hero->anim->m_AnimSkill), c.skillIsAttack ? "hero_attack" : "hero_skill");
    }
}

// Eight frames bring the 1 s attack clip to about 0.4, and the limit of 0.3 leaves room for a
// frame of delay. Eight more frames pass during the pause; the place is compared right after the
// resume, before another frame can move it.
TEST_F(HeroActionTest, APauseKeepsTheClipAndItsPlace)
{
    Ref<ZemmoHero> hero = Hero(1, 1, {0, 0, 0});
    hero->OnPlayAnimAttack();
    for (int i = 0; i < 8; ++i)
        Step({hero});
    const float at = hero->boneAnimation->get_Item(Managed("hero_attack"))->get_normalizedTime();
    EXPECT_GT(at, 0.3f);
    hero->OnPlayAnimStop();
    EXPECT_FALSE(hero->boneAnimation->get_isPlaying());
    for (int i = 0; i < 8; ++i)
        Step({hero});
    hero->OnPlayAnimRuning();
    EXPECT_TRUE(hero->boneAnimation->IsPlaying(Managed("hero_attack")));
    EXPECT_NEAR(hero->boneAnimation->get_Item(Managed("hero_attack"))->get_normalizedTime(), at, 1e-4f);
}

// The dodge lasts 0.5 s while the curve runs from 0 to 1, so the curve is read at twice the
// elapsed time: at 0.25 s it is read at 0.5, where its value is 1, and the step is at its full 50
// units.
TEST_F(HeroActionTest, TheDodgeStepFollowsTheManagersCurveForHalfASecond)
{
    auto keys = tavrec::vm::ArrayOf<engine::Keyframe>::New(3);
    keys->Data()[0].Ctor(0.0f, 0.0f);
    keys->Data()[1].Ctor(0.5f, 1.0f);
    keys->Data()[2].Ctor(1.0f, 0.0f);
    Battle()->curveRat = New<engine::AnimationCurve>(keys);
    // The battle clock's first frame has no time yet.
    GameTime::Instance();
    Frame(kStep);
    // Each side steps back from the enemy, so the left hero moves towards negative x and the right
    // one towards positive x.
    for (int side : {1, 2})
    {
        SCOPED_TRACE(side);
        Ref<ZemmoHero> hero = Hero(side, 1, {0, 0, 0});
        hero->IsRat = true;
        std::vector<float> offsets;
        // Eleven frames make 0.55 s, one frame more than the dodge needs, so its end and the
        // return to rest both fall inside the loop. The fifth offset, index 4, is the one at 0.25
        // s.
        for (int i = 0; i < 11; ++i)
        {
            Step({hero});
            // The step is applied to the local position of the animated character, so the hero's
            // own transform, which the walks use, is not what is measured here.
            offsets.push_back(hero->boneAnimation->get_transform()->get_localPosition().x);
        }
        const float away = side == 1 ? -50.0f : 50.0f;
        EXPECT_NEAR(offsets[4], away, 0.5f) << "the curve's top at a quarter second";
        EXPECT_FALSE(hero->IsRat) << "over after half a second";
        EXPECT_NEAR(offsets.back(), 0.0f, 1e-3f) << "back at rest";
    }
}

// With a use id of 1 or 2 the clip's four triggers hand out 2 x 2 strikes. With 0 the triggers do
// not count, and the one strike point gives each target a single strike.
TEST_F(HeroActionTest, TriggerDrivenSkillsStrikeOncePerTriggerAndTarget)
{
    struct Case
    {
        uint32_t useId;
        int shownEach; // strikes each target received
    };
    // Four triggers over two targets of two strikes each; without IS_useID the strike point alone.
    const Case cases[] = {{1, 2}, {2, 2}, {0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.useId);
        OpenSides(Battle());
        Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
        Ref<ZemmoHero> first = Hero(2, 1, {300, 0, 0});
        Ref<ZemmoHero> second = Hero(2, 2, {300, 0, 0});
        Prepare(hero, {first, second}, 100, true);
        Ref<ZemmoAtSkill> skill = hero->useSkill;
        // Hero builds its heroes without a skill table, so the row that carries IS_useID is made
        // by hand.
        skill->skill = New<gamedata::ConfigsData::HeroSkill>();
        skill->skill->IS_useID = c.useId;
        skill->Sum_Skill = 2;
        // Approach 2 strikes from where the hero stands, so no walk takes up part of the 3 s that
        // the loop allows.
        skill->AttackType = 2;
        hero->OnplayAttack();
        for (float t = 0; t < 3 && hero->herostate != ZemmoHeroState::stand; t += kStep)
            Step({hero, first, second});
        EXPECT_EQ(hero->herostate, ZemmoHeroState::stand) << "the action ends";
        EXPECT_EQ(first->shown->Count(), c.shownEach);
        EXPECT_EQ(second->shown->Count(), c.shownEach);
        // Two strikes add up to the full 100 and leave 900. A lone strike is only the first part
        // of a hit split in two, whose size is drawn at random, so the expected life is worked out
        // from the strike that was shown.
        EXPECT_EQ(first->Cur_lift, c.shownEach == 2 ? 900 : 1000 - Ref<HurtHero>(first->shown->Get(0))->hurt);
    }
}

// The hit takes 10 of 1000 life, so the lighting here does not depend on the target falling. The
// dimming is checked before any frame is stepped: it belongs to OnplayAttack, and it lasts until
// the action is over.
TEST_F(HeroActionTest, TheFinalBlowDimsAllButTheAttackerUntilItsActionEnds)
{
    Ref<ZemmoHero> hero = Hero(1, 1, {-300, 0, 0});
    Ref<ZemmoHero> target = Hero(2, 1, {300, 0, 0});
    Ref<ZemmoHero> bystander = Hero(2, 2, {300, 100, 0});
    Prepare(hero, {target}, 10, true);
    hero->useSkill->AttackType = 2;
    hero->OnplayAttack();
    EXPECT_TRUE(Battle()->IS_Thefinalblow);
    EXPECT_FLOAT_EQ(hero->boneAnimation->mMeshColor.r, 1.0f);
    EXPECT_FLOAT_EQ(target->boneAnimation->mMeshColor.r, 1.0f) << "its targets are lit again";
    EXPECT_FLOAT_EQ(bystander->boneAnimation->mMeshColor.r, 0.4f);
    for (float t = 0; t < 3 && hero->herostate != ZemmoHeroState::stand; t += kStep)
        Step({hero, target, bystander});
    EXPECT_FALSE(Battle()->IS_Thefinalblow);
    EXPECT_FLOAT_EQ(bystander->boneAnimation->mMeshColor.r, 1.0f);
}

// The alpha falls evenly over 4 s: 40 frames are 2 s and leave 0.5. A boss goes through the same
// states in the same time but keeps its alpha of 1 and its active object.
TEST_F(HeroActionTest, AFallenHeroFadesForFourSecondsAndGoesButABossStays)
{
    for (bool boss : {false, true})
    {
        SCOPED_TRACE(boss);
        Ref<ZemmoHero> hero = Hero(2, 5, {0, 0, 0});
        hero->Boss = boss;
        hero->OnHurtHp(-2000, nullptr, 1);
        EXPECT_EQ(hero->herostate, ZemmoHeroState::dead);
        EXPECT_TRUE(hero->boneAnimation->IsPlaying(Managed("hero_die")));
        for (int i = 0; i < 40; ++i)
            Step({hero});
        EXPECT_NEAR(hero->boneAnimation->mMeshColor.a, boss ? 1.0f : 0.5f, 1e-3f) << "half way at 2 s";
        // One frame more than the 40 that complete the 4 s, so rounding in the summed time cannot
        // leave the fade just short of its end. The object goes inactive in the update after that
        // state is reached.
        for (int i = 0; i < 41; ++i)
            Step({hero});
        EXPECT_EQ(hero->herostate, ZemmoHeroState::cleat);
        Step({hero});
        EXPECT_EQ(hero->get_gameObject()->get_activeSelf(), boss);
    }
}
}
}

namespace battletest
{
namespace
{
// Adds nothing to its base; it gives the tests of split hits and single strikes a suite name of
// their own while they keep the same heroes and helpers.
class StrikeSplitTest : public HeroActionTest
{
};

// The first two strikes are drawn around a third of the damage and the last takes what is left.
// For 100, draws of 27 and 36 leave 37. For 2 the third is 0, so the strikes are 0, 0 and 2. The
// range is therefore checked on the first two, and the sum on all three.
TEST_F(StrikeSplitTest, AHitSplitsIntoStrikesThatKeepItsSumOverSeeds)
{
    struct Case
    {
        int hurt;
        int low; // the drawn parts' range
        int high;
    };
    // 100 div 3 is 33: parts of 27 to 36 (26 excluded); -100 gives -33, parts of -36 to -27.
    const Case cases[] = {{100, 27, 36}, {-100, -36, -27}, {2, 0, 0}};
    Ref<ZemmoHero> target = Hero(2, 1, {0, 0, 0});
    auto use = New<ZemmoAtSkill>();
    use->Sum_Skill = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hurt);
        for (uint32_t seed = 1; seed <= 1000; ++seed)
        {
            // Seeded just before the split, so each round's draws can be repeated from the seed
            // number that a failure prints.
            GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
            auto hit = New<HurtHero>();
            hit->Hero = target;
            hit->hurt = c.hurt;
            hit->Fury = 25;
            // One use serves all seeds, so the hit of the previous round has to go before the new
            // one is added; the split below is read from index 0, the place of the only hit.
            use->listhurtH->Clear();
            use->listhurtH->Add(hit);
            use->Setfenliu();
            tavrec::vm::ListOf<HurtHero> strikes = use->newHurt->Get(0);
            ASSERT_EQ(strikes->Count(), 3);
            int sum = 0;
            for (int32_t k = 0; k < 3; ++k)
            {
                Ref<HurtHero> strike = strikes->Get(k);
                // FAIL leaves the test at the first bad seed, so one fault does not print up to a
                // thousand messages.
                if (k < 2 && (strike->hurt < c.low || strike->hurt > c.high))
                    FAIL() << "seed " << seed << " strike " << k << " " << strike->hurt;
                // Each strike is applied to the hero on its own, so rage copied onto all three
                // would be gained three times, 75 instead of 25.
                if (strike->Fury != (k == 0 ? 25 : 0))
                    FAIL() << "the rage rides with the first strike only";
                sum += strike->hurt;
            }
            if (sum != c.hurt)
                FAIL() << "seed " << seed << " sums to " << sum;
        }
    }
}

// The first part covers the strike points of a use without a skill row: one point at 0.6 of the
// clip. Once N_Cur has moved past it, GetBool turns false and the next point is 2.0, beyond a
// clip's full length of 1.
TEST_F(StrikeSplitTest, StrikePointsAndHitKindsTable)
{
    auto use = New<ZemmoAtSkill>();
    EXPECT_FLOAT_EQ(use->GetOpentime(), 0.6f);
    EXPECT_TRUE(use->GetBool());
    use->N_Cur = 1;
    EXPECT_FLOAT_EQ(use->GetOpentime(), 2.0f) << "past the last point: never reached";
    EXPECT_FALSE(use->GetBool());

    struct Case
    {
        int kind;
        int life;   // the struck hero's life after a hit of 40
        bool dodged;
    };
    const Case cases[] = {{1, 1000, false}, {2, 1000, false}, {3, 1000, false}, {4, 1000, true}, {5, 960, false},
                          {6, 960, false},  {7, 1000, false}, {8, 960, false},  {9, 960, false}, {11, 1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        OpenSides(Battle());
        Ref<ZemmoHero> attacker = Hero(1, 1, {0, 0, 0});
        Ref<ZemmoHero> struck = Hero(2, 1, {0, 0, 0});
        // Kind 7 adds life instead of taking it, so the hero starts below its full 1000 to make
        // the gain visible: 900 + 40 = 940. The life in the table's row is not used for this kind.
        if (c.kind == 7)
            struck->Cur_lift = 900;
        auto hit = New<HurtHero>();
        hit->Hero = struck;
        hit->hurt = 40;
        hit->hurttype = c.kind;
        struck->OnShow(hit, attacker, 1);
        EXPECT_EQ(struck->Cur_lift, c.kind == 7 ? 940 : c.life);
        // Of the kinds listed, 4 is the one that starts the dodge step, and it leaves the life
        // untouched.
        EXPECT_EQ(struck->IsRat, c.dodged);
    }
}

// Follows one buff from the hit to the struck hero and to its caster, and then from the fallen
// caster to the next hero in turn.
TEST_F(StrikeSplitTest, AHitLaysItsBuffsOnTheStruckHeroAsCastByTheActingOne)
{
    auto row = New<ConfigsData::HeroBuff>();
    row->id = 77;
    row->type = 12;
    row->bout = 1;
    // The table is static and may or may not exist by now, depending on what ran before, so it is
    // created only when absent. The row is taken out again at the end.
    if (ConfigsData::cfg_HeroBuff.Get() == nullptr)
        ConfigsData::cfg_HeroBuff = New<tavrec::vm::corlib::Dictionary<int32_t, Ref<ConfigsData::HeroBuff>>>();
    ConfigsData::cfg_HeroBuff->Set(77, row);
    Ref<ZemmoHero> attacker = Hero(1, 1, {0, 0, 0});
    Ref<ZemmoHero> struck = Hero(2, 1, {0, 0, 0});
    // The caster of the buff is the manager's acting hero, so it has to be set before the hit is
    // shown.
    Battle()->m_at_Zemmo = attacker;
    attacker->Cur_lift = 500;
    auto hit = New<HurtHero>();
    hit->Hero = struck;
    hit->hurt = 40;
    hit->hurttype = 8;
    hit->Drains = 6;
    hit->hurtrebound = 4;
    hit->Fury = 25;
    // Rounds x 100 + triggers.
    auto laid = New<BuffData>();
    laid->ID = 77;
    // Taken apart as 305 / 100 = 3 rounds and 305 % 100 = 5 triggers. The row's own single round
    // is not the one used, which the check for 3 makes plain.
    laid->Buff_num = 305;
    laid->buffdata = 9;
    hit->buffData->Add(laid);
    struck->OnShow(hit, attacker, 1);
    EXPECT_EQ(struck->Cur_lift, 960);
    EXPECT_EQ(struck->m_fury, 25);
    EXPECT_EQ(attacker->Cur_lift, 500 + 6 - 4) << "its lifesteal and the reflected damage";
    ASSERT_EQ(struck->c_buffmanager->Carrier->Count(), 1);
    Ref<CBuffBase> buff = struck->c_buffmanager->Carrier->Get(0);
    EXPECT_EQ(buff->bout, 3);
    EXPECT_EQ(buff->i_chufacishu, 5);
    EXPECT_EQ(buff->buffdata, 9);
    ASSERT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 1);
    // Compares the objects themselves: the carrier's list and the caster's list share one buff, so
    // a change of its rounds is seen from both sides.
    EXPECT_EQ(Ref<CBuffBase>(attacker->c_buffmanager->Spellcaster->Get(0)).Get(), buff.Get());

    // A fallen caster hands the buffs it cast to the next hero of the turn ring.
    Ref<ZemmoHero> next = Hero(1, 2, {0, 0, 0});
    auto first = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    first->Add(attacker);
    first->Add(next);
    // The ring is built from the left side's two heroes in turn order and an empty right side,
    // which makes the second hero the one that follows the attacker.
    Battle()->Heroring->Build(first, New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(), WarType::Chapter, 1);
    attacker->OnHurtHp(-1000, struck, 1);
    EXPECT_EQ(attacker->herostate, ZemmoHeroState::dead);
    EXPECT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 0);
    ASSERT_EQ(next->c_buffmanager->Spellcaster->Count(), 1);
    // The same buff object has moved on to the next caster. The struck hero therefore goes on
    // carrying a buff that still has a living caster behind it.
    EXPECT_EQ(Ref<CBuffBase>(next->c_buffmanager->Spellcaster->Get(0)).Get(), buff.Get());
    ConfigsData::cfg_HeroBuff->Remove(77);
}

// The same attack runs in two states of a tutorial battle. In Takesplace it stuns the target with
// buff type 2, in War it does not, and the damage of 10 lands in both.
TEST_F(StrikeSplitTest, ATutorialBattleStunsTheTargetBeforeItsFight)
{
    // The stun's effect is known to be missing: nothing is loaded for it.
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    local->Effhe = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    auto missing = New<gamedata::GameHero>();
    // The entry has a name but no object, which is how the cache records an effect that was looked
    // for and not found.
    missing->name = Managed("yun");
    local->Effhe->Add(missing);
    for (int state : {ZemmoManager::Takesplace, ZemmoManager::War})
    {
        SCOPED_TRACE(state);
        OpenSides(Battle());
        Battle()->wartype = WarType::Guide;
        Battle()->warstate = state;
        Ref<ZemmoHero> attacker = Hero(1, 1, {0, 0, 0});
        Ref<ZemmoHero> struck = Hero(2, 1, {0, 0, 0});
        Prepare(attacker, {struck}, 10);
        // The hits are split into strikes before the first one, index 0, is delivered by hand; no
        // frames are stepped, so the clip does not deliver it.
        attacker->useSkill->Setfenliu();
        attacker->useSkill->OnAttack(0);
        EXPECT_EQ(struck->c_buffmanager->HasFindBuff(2), state != ZemmoManager::War);
        EXPECT_EQ(struck->Cur_lift, 990);
        Battle()->warstate = ZemmoManager::Loading_;
    }
    local->Effhe = nullptr;
}

TEST(ArrivingRecordSides, ARecordsSideNumbersAsThisClientShowsThem)
{
    using battlemessages::SideMap;
    // In a networked battle the sides stay as they are when the computing side is also the own one
    // and are swapped otherwise. In the local cases side 2 is shown as 1 and side 1 as 2. Side 3
    // still comes out as 2, so the mapping does not reject a bad side number; that has to be
    // checked before it is used.
    const struct
    {
        SideMap sides;
        int team;
        int shown;
    } cases[] = {
        {{false, 0, 1}, 2, 1}, {{false, 0, 1}, 1, 2}, {{false, 0, 2}, 3, 2},
        {{true, 2, 2}, 1, 1},  {{true, 1, 1}, 1, 1},  {{true, 1, 2}, 1, 2}, {{true, 2, 1}, 1, 2}, {{true, 2, 1}, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sides(c.team), c.shown) << c.sides.networked << " " << c.sides.computingLR << " " << c.sides.ownLR << " " << c.team;
}

// An action as the computing client sends it: its hero, kind and rage, a hit on each target.
Ref<msg::WarALG> ActionMessage(int idWar, int flow, int team, int cell, int kind, std::vector<std::pair<int, int>> targets)
{
    // The fixed values are ones the tests look for later: round 2, an action rage of 30, and hits
    // of 100 with kind 8. The rage differs from the snapshot's, so the two can be told apart.
    auto action = New<msg::WarALG>();
    action->set_IdWar(idWar);
    action->set_FlowId(flow);
    action->set_Rounds(2);
    action->set_WarType(kind);
    action->set_Team(team);
    action->set_PosCell(cell);
    action->set_Fury(30);
    auto hits = New<tavrec::vm::corlib::List<Ref<msg::WarData>>>();
    for (auto [targetTeam, targetCell] : targets)
    {
        auto hit = New<msg::WarData>();
        hit->set_Team(targetTeam);
        hit->set_PosCell(targetCell);
        hit->set_Hurt(100);
        hit->set_Hurttype(8);
        auto buff = New<msg::BuffData>();
        buff->set_BuffNum(305);
        buff->set_Id(7);
        // A text that the receiving side is expected to leave out: the networked test finds the
        // buff's number in place and its stru_data null.
        buff->set_StruData(Managed("1F"));
        auto buffs = New<tavrec::vm::corlib::List<Ref<msg::BuffData>>>();
        buffs->Add(buff);
        hit->set_Buffdata(buffs);
        hits->Add(hit);
    }
    action->set_Wardata(hits);
    return action;
}

// A snapshot of {team, cell, life, rage} entries.
Ref<msg::WarEndData> Snapshot(std::vector<std::vector<int>> heroes)
{
    // Each entry needs all four numbers, as they are read by index without a check of the length.
    // The sides and cells go in as given, so a test can also build a snapshot that names places
    // off the field.
    auto end = New<msg::WarEndData>();
    auto list = New<tavrec::vm::corlib::List<Ref<msg::WarHeroData>>>();
    for (const auto& entry : heroes)
    {
        auto hero = New<msg::WarHeroData>();
        hero->set_Team(entry[0]);
        hero->set_Poscell(entry[1]);
        hero->set_Hp(entry[2]);
        hero->set_Fufur(entry[3]);
        list->Add(hero);
    }
    end->set_Hero(list);
    return end;
}

// A networked action of the computing left player (FlowId 1) seen by the left player itself: the
// snapshot's lives and rages (a fallen hero shown with life 0 stays down, with 1 stands again, an
// empty cell skipped), the acting hero with its normal attack and the hits with their buffs whole
// but for their text; the same action again, an older one, one after the end and one striking an
// empty cell are refused and change nothing, and a takeover's first action (another flow) plays.
TEST_F(HeroActionTest, ANetworkedActionTakesItsSnapshotAndPlaysOnceAndAFaultyOneIsRefusedWhole)
{
    // These two settings choose the side mapping: a networked battle whose own side is the left
    // one. Records of flow 1 then keep their sides, and records of flow 2 have them swapped.
    Battle()->Servercline->internet = true;
    Battle()->GameData->PlayerLR = 1;
    Ref<ZemmoHero> acting = Hero(1, 1, {-300, 0, 0});
    Ref<ZemmoHero> down = Hero(2, 2, {300, 0, 0});
    Ref<ZemmoHero> fallen = Hero(2, 3, {300, 50, 0});
    // Stops here if the normal attack is missing, because the later comparison of it with useSkill
    // would also hold between two nulls.
    ASSERT_NE(acting->zemmoatpugong.Get(), nullptr);
    // Both lives start at -1, a value the snapshot does not contain, so a written 0 and a written
    // 1 can each be told from a life that was left alone.
    down->Cur_lift = -1;
    fallen->Cur_lift = -1;
    fallen->herostate = ZemmoHeroState::dead;
    fallen->get_gameObject()->SetActive(false);
    {
        ovrintest::LogCapture log;
        Battle()->ReceiveServerInternetWaralg(ActionMessage(5, 1, 1, 1, 1, {{2, 2}}),
                                              Snapshot({{1, 1, 500, 40}, {2, 2, 0, 0}, {2, 3, 1, 5}, {2, 7, 10, 0}}));
        EXPECT_TRUE(log.HasMessageContaining("cell 7 is empty: skipped"));
    }
    EXPECT_EQ(Battle()->ID_war, 5);
    EXPECT_EQ(Battle()->m_bout, 2);
    EXPECT_EQ(acting->Cur_lift, 500);
    EXPECT_EQ(acting->m_fury, 40);
    EXPECT_EQ(down->Cur_lift, 0);
    EXPECT_EQ(fallen->Cur_lift, 1);
    EXPECT_EQ(fallen->m_fury, 5);
    EXPECT_TRUE(fallen->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(ReferenceEquals(Battle()->m_at_Zemmo, acting));
    ASSERT_TRUE(ReferenceEquals(acting->useSkill, acting->zemmoatpugong));
    ASSERT_EQ(acting->useSkill->listhurtH->Count(), 1);
    Ref<HurtHero> hit = acting->useSkill->listhurtH->Get(0);
    EXPECT_TRUE(ReferenceEquals(hit->Hero, down));
    EXPECT_EQ(hit->hurt, 100);
    EXPECT_EQ(acting->useSkill->Fury, 30);
    ASSERT_EQ(hit->buffData->Count(), 1);
    EXPECT_EQ(hit->buffData->Get(0)->Buff_num, 305);
    EXPECT_EQ(hit->buffData->Get(0)->stru_data.Get(), nullptr);

    // Action 5 was the last one played. The two empty-cell cases and the one after the end use the
    // fresh number 6, so their refusal comes from the named reason and not from the number.
    const struct
    {
        const char* name;
        int idWar, team, cell;
        std::vector<std::pair<int, int>> targets;
        bool over;
        const char* logged;
    } refused[] = {
        {"played already", 5, 1, 1, {{2, 2}}, false, "action 5 was played already"},
        {"an older one arriving late", 4, 1, 1, {{2, 2}}, false, "action 4 was played already"},
        {"an empty struck cell", 6, 1, 1, {{2, 2}, {2, 8}}, false, "no struck hero on the right cell 8"},
        {"an empty acting cell", 6, 2, 9, {{1, 1}}, false, "no acting hero on the right cell 9"},
        {"after the end", 6, 1, 1, {{2, 2}}, true, "the battle is over"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        Battle()->Is_GameOver = c.over;
        ovrintest::LogCapture log;
        // The snapshot would set the acting hero's life to 7. The life staying at 500 shows that a
        // refused action does not get as far as its snapshot, even where the snapshot itself is in
        // order.
        Battle()->ReceiveServerInternetWaralg(ActionMessage(c.idWar, 1, c.team, c.cell, 1, c.targets), Snapshot({{1, 1, 7, 7}}));
        EXPECT_TRUE(log.HasMessageContaining(c.logged));
        // One line for each refused record, even where several of its parts might be objected to.
        EXPECT_EQ(log.CountMessagesContaining("refused"), 1u);
        EXPECT_EQ(Battle()->ID_war, 5);
        EXPECT_EQ(acting->Cur_lift, 500);
    }
    // The right player taking over the computing counts its actions from 1 again, under its own
    // flow: its first one (its side 2 is this client's left) plays.
    Battle()->Is_GameOver = false;
    // Number 1 is lower than the 5 already played, but action numbers are compared within one
    // flow. Flow 2 differs from the own side 1, so the sides are swapped: acting side 2 is the
    // left hero on cell 1, and the struck side 1 is the right hero on cell 2.
    Battle()->ReceiveServerInternetWaralg(ActionMessage(1, 2, 2, 1, 1, {{1, 2}}), Snapshot({{2, 1, 450, 0}}));
    EXPECT_EQ(Battle()->ID_war, 1);
    EXPECT_EQ(acting->Cur_lift, 450);
}

// The local battle's right player shows the sender's side 2 on its left; a snapshot naming an empty
// cell refuses the action before any of it; a kind that is neither attack nor skill keeps the skill
// chosen before; the left player ignores arriving actions and runes.
TEST_F(HeroActionTest, ALocalBattlesRightPlayerFollowsTheLeftOnesActions)
{
    // The sender's side 1 appears here on the right and its side 2 on the left. An entry of {1, 5}
    // thus means theirs, and {2, 4} means mine.
    Ref<ZemmoHero> mine = Hero(1, 4, {-300, 0, 0});
    Ref<ZemmoHero> theirs = Hero(2, 5, {300, 0, 0});
    const int life = theirs->Cur_lift;
    Battle()->M_Teamzhanghao = 2;
    {
        ovrintest::LogCapture log;
        // The first snapshot entry is good and the second names an empty cell. Their life staying
        // the same shows that all entries are checked before the first one is written; the
        // networked battle above skips such a cell instead.
        Battle()->ReceiveServerWaralg(ActionMessage(3, 0, 1, 5, 1, {{2, 4}}), Snapshot({{1, 5, 80, 0}, {2, 6, 1, 0}}));
        EXPECT_TRUE(log.HasMessageContaining("the snapshot names the empty left cell 6"));
    }
    EXPECT_EQ(theirs->Cur_lift, life);
    EXPECT_EQ(Battle()->ID_war, 0);

    Battle()->ReceiveServerWaralg(ActionMessage(3, 0, 1, 5, 2, {{2, 4}}), Snapshot({{1, 5, 80, 0}, {2, 4, 60, 0}}));
    EXPECT_EQ(theirs->Cur_lift, 80);
    EXPECT_EQ(mine->Cur_lift, 60);
    EXPECT_TRUE(ReferenceEquals(Battle()->m_at_Zemmo, theirs));
    EXPECT_TRUE(ReferenceEquals(theirs->useSkill, theirs->zemmoatskill));
    EXPECT_TRUE(ReferenceEquals(theirs->useSkill->listhurtH->Get(0)->Hero, mine));

    // No frame is stepped in this test, so the action just taken would not end by itself; the hero
    // is put back to standing by hand before the next record arrives.
    theirs->herostate = ZemmoHeroState::stand;
    // Kind 3 is neither attack nor skill, and the record comes without a snapshot. It still counts
    // as action 4, while the hero keeps the use of the action before.
    Battle()->ReceiveServerWaralg(ActionMessage(4, 0, 1, 5, 3, {{2, 4}}), nullptr);
    EXPECT_EQ(Battle()->ID_war, 4);
    EXPECT_TRUE(ReferenceEquals(theirs->useSkill, theirs->zemmoatskill));

    // The left player computes the local battle itself, so an arriving action is ignored: neither
    // its number 9 nor its life of 1 is taken over.
    Battle()->M_Teamzhanghao = 1;
    Battle()->ReceiveServerWaralg(ActionMessage(9, 0, 1, 5, 1, {{2, 4}}), Snapshot({{1, 5, 1, 0}}));
    EXPECT_EQ(Battle()->ID_war, 4);
    EXPECT_EQ(theirs->Cur_lift, 80);
}

// The other player's sync names its units by side and cell. A part that names a side other than 1
// or 2 or a cell outside 1 to 9 anywhere is dropped whole with one line, though the side map would
// put any side on a team; the same part naming units on the field plays.
TEST_F(HeroActionTest, ASyncPartNamingAUnitOffTheFieldIsDroppedWhole)
{
    Ref<ZemmoHero> mine = Hero(1, 4, {-300, 0, 0});
    Ref<ZemmoHero> theirs = Hero(2, 5, {300, 0, 0});
    const int mineLife = mine->Cur_lift;
    const int theirLife = theirs->Cur_lift;
    // The local battle's right player: the sender's side 1 is this client's right.
    Battle()->M_Teamzhanghao = 2;
    Ref<gamebattle::WarMainUI> screen = engine::ComponentAs<gamebattle::WarMainUI>(
        MakeObject("battle screen")->AddComponent(engine::TypeObjectOf<gamebattle::WarMainUI>()).Get());
    screen->Is_revaBegin = true;
    // Every dropped part has to leave the same picture: one line that says so, no action number
    // taken and both lives as before. The absence of "refused" shows that the part was stopped
    // before it reached the manager's own checks.
    auto expectDropped = [&](Ref<msg::SyncPkFight> sync, const std::string& logged) {
        ovrintest::LogCapture log;
        screen->ApplySync(sync);
        EXPECT_TRUE(log.HasMessageContaining(logged)) << logged;
        EXPECT_EQ(log.CountMessagesContaining("is dropped"), 1u);
        EXPECT_EQ(log.CountMessagesContaining("refused"), 0u);
        EXPECT_EQ(Battle()->ID_war, 0);
        EXPECT_EQ(mine->Cur_lift, mineLife);
        EXPECT_EQ(theirs->Cur_lift, theirLife);
    };

    // Each row has a single fault among parts that are otherwise in order, so its line has to name
    // that one unit. The struck side 0 stands second in its list, behind a good one, which shows
    // that the check goes through the whole list.
    const struct
    {
        const char* name;
        int team, cell;
        std::vector<std::pair<int, int>> targets;
        std::vector<std::vector<int>> snapshot;
        const char* logged;
    } actions[] = {
        {"an acting side 3", 3, 5, {{2, 4}}, {{1, 5, 80, 0}, {2, 4, 60, 0}}, "action is dropped: it names the acting unit on side 3 cell 5"},
        {"an acting cell 10", 1, 10, {{2, 4}}, {{1, 5, 80, 0}}, "the acting unit on side 1 cell 10"},
        {"a struck side 0", 1, 5, {{2, 4}, {0, 5}}, {{1, 5, 80, 0}}, "a struck unit on side 0 cell 5"},
        {"a struck cell 0", 1, 5, {{2, 0}}, {{1, 5, 80, 0}}, "a struck unit on side 2 cell 0"},
        {"a snapshot side 7", 1, 5, {{2, 4}}, {{7, 5, 80, 0}}, "a unit of the snapshot on side 7 cell 5"},
        {"a snapshot cell -1", 1, 5, {{2, 4}}, {{2, -1, 60, 0}}, "a unit of the snapshot on side 2 cell -1"},
    };
    for (const auto& c : actions)
    {
        SCOPED_TRACE(c.name);
        auto sync = New<msg::SyncPkFight>();
        sync->set_Waralg(ActionMessage(3, 0, c.team, c.cell, 2, c.targets));
        sync->set_Enddata(Snapshot(c.snapshot));
        expectDropped(sync, c.logged);
    }

    // Builds a rune record with a caster, one struck cell and one buffed unit, each with a side of
    // its own, so a test can spoil one of the three and leave the others good. The buffed unit's
    // cell stays at 4.
    auto rune = [](int team, int cell, int struckTeam, int struckCell, int buffTeam) {
        auto message = New<msg::ClreRune>();
        message->set_Id(11);
        message->set_Team(team);
        message->set_PosCell(cell);
        auto struck = New<msg::RuneCell>();
        struck->set_Team(struckTeam);
        struck->set_PosCell(struckCell);
        auto cells = New<tavrec::vm::corlib::List<Ref<msg::RuneCell>>>();
        cells->Add(struck);
        message->set_Skill(cells);
        auto buff = New<msg::BuffData>();
        buff->set_Team(buffTeam);
        buff->set_PosCell(4);
        auto buffs = New<tavrec::vm::corlib::List<Ref<msg::BuffData>>>();
        buffs->Add(buff);
        message->set_Buffdata(buffs);
        auto sync = New<msg::SyncPkFight>();
        sync->set_Rune(message);
        return sync;
    };
    expectDropped(rune(3, 5, 2, 4, 2), "rune is dropped: it names the casting unit on side 3 cell 5");
    expectDropped(rune(1, 5, 2, 12, 2), "a struck unit on side 2 cell 12");
    expectDropped(rune(1, 5, 2, 4, 0), "a buffed unit on side 0 cell 4");

    // A placement names one unit, its target; the side and the cell are each spoiled once below.
    auto placement = [](int team, int cell) {
        auto message = New<msg::FRuneData>();
        message->set_Id(11);
        message->set_Team(team);
        message->set_PosCell(cell);
        message->set_Lplayer(1);
        auto sync = New<msg::SyncPkFight>();
        sync->set_Frunedata(message);
        return sync;
    };
    expectDropped(placement(0, 5), "rune placement is dropped: it names the target unit on side 0 cell 5");
    expectDropped(placement(2, 10), "the target unit on side 2 cell 10");

    // On the field the same action plays, with its snapshot.
    {
        ovrintest::LogCapture log;
        auto sync = New<msg::SyncPkFight>();
        // The same number, 3, as in the dropped actions above. It would be turned away as played
        // already if one of those had been counted.
        sync->set_Waralg(ActionMessage(3, 0, 1, 5, 2, {{2, 4}}));
        sync->set_Enddata(Snapshot({{1, 5, 80, 0}, {2, 4, 60, 0}}));
        screen->ApplySync(sync);
        EXPECT_EQ(log.CountMessagesContaining("is dropped"), 0u);
    }
    EXPECT_EQ(Battle()->ID_war, 3);
    EXPECT_EQ(theirs->Cur_lift, 80);
    EXPECT_EQ(mine->Cur_lift, 60);
}

// A rune record whose own cell has no hero with a rune cell is refused whole.
TEST_F(HeroActionTest, ARuneRecordTheFieldCannotPlayIsRefusedWhole)
{
    // This hero stands on the left cell 1 but has no rune cell, while the right cell 6 has no hero
    // at all. Both lead to the same reason, so the lookup has to cope with a missing hero as well
    // as with a missing rune cell.
    Hero(1, 1, {-300, 0, 0});
    Battle()->Servercline->internet = true;
    const struct
    {
        int team, cell;
        const char* logged;
    } cases[] = {
        {1, 1, "no rune cell on the left cell 1"},
        {2, 6, "no rune cell on the right cell 6"},
    };
    for (const auto& c : cases)
    {
        auto rune = New<msg::ClreRune>();
        rune->set_Id(11);
        rune->set_Team(c.team);
        rune->set_PosCell(c.cell);
        rune->set_Serverlr(1);
        ovrintest::LogCapture log;
        Battle()->ReceiveServerInternetRune(rune);
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
    }
}

// A local battle's end record: on the right player's client the result (once) or a side's fall; on
// the left one the right player's acknowledgement; an unknown code changes nothing.
TEST_F(HeroActionTest, ALocalBattlesEndRecordSetsTheResultOrAcknowledges)
{
    Hero(2, 2, {300, 0, 0});
    // The side says who sent the record and the finish code says what it reports; the war number
    // stays at 12, as these checks do not depend on it.
    auto end = [](int team, int finish) {
        auto record = New<msg::WarEndData>();
        record->set_Team(team);
        record->set_Finish(finish);
        record->set_IdWar(12);
        return record;
    };
    Battle()->M_Teamzhanghao = 2;
    Battle()->warstate = ZemmoManager::War;
    // Code 9 has no meaning, so the battle goes on. It comes first, while the state is still War
    // and a wrong change would show.
    Battle()->ReceiveServerEndEnddata(end(1, 9));
    EXPECT_EQ(Battle()->warstate, ZemmoManager::War);
    EXPECT_FALSE(Battle()->Is_GameOver);
    Battle()->ReceiveServerEndEnddata(end(1, 1));
    EXPECT_EQ(Battle()->warstate, ZemmoManager::Win);
    EXPECT_TRUE(Battle()->Is_GameOver);
    {
        ovrintest::LogCapture log;
        // A second end still sets the state, from Win to Fail, although the battle is already
        // over.
        Battle()->ReceiveServerEndEnddata(end(1, 2));
        EXPECT_EQ(Battle()->warstate, ZemmoManager::Fail);
        // Only the report line: the result line is written once, by the first end.
        EXPECT_EQ(log.CountMessagesContaining("结果===2"), 1u);
        // This longer text contains the shorter one counted above, so the single match there is
        // this report line, and a second result line would have raised the count to 2.
        EXPECT_TRUE(log.HasMessageContaining("发送战斗结果===2"));
    }

    Battle()->M_Teamzhanghao = 1;
    Battle()->Is_GameOver = false;
    Battle()->warstate = ZemmoManager::War;
    Battle()->IS_wangchengR = false;
    // On the left client a record from side 1 is its own and changes nothing, even with a winning
    // code. The one from side 2 with code 0 is the acknowledgement that sets the flag.
    Battle()->ReceiveServerEndEnddata(end(1, 1));
    EXPECT_FALSE(Battle()->IS_wangchengR);
    EXPECT_EQ(Battle()->warstate, ZemmoManager::War);
    Battle()->ReceiveServerEndEnddata(end(2, 0));
    EXPECT_TRUE(Battle()->IS_wangchengR);
}

// The coordinator's end records by code and own side: acknowledgements and finished replacements
// clear the side's absent mark, the result by side, a code without meaning or a side move of an
// unknown own side changes nothing; every record removes the disconnection popup and one after the
// battle's end changes nothing else.
TEST_F(HeroActionTest, TheCoordinatorsEndRecordsByCodeAndSide)
{
    Ref<WarMainUI> screen = MakeScreen();
    Battle()->mainui = screen;
    // Each case starts with both absent marks set, so 000011 means nothing was touched. Code 0
    // from side 1 sets Team_left and clears Is_ARP_left, giving 100001. Code 7 does the like for
    // Re_left, giving 001001. Codes 1 and 2 leave the flags alone and decide the battle: 1 is a
    // win for own side 1 and a loss for own side 2, and 2 is the reverse.
    const struct
    {
        int own, team, finish;
        int warstate;
        const char* flags; // Team_left Team_Right Re_left Re_right Is_ARP_left Is_ARP_Right
    } cases[] = {
        {1, 1, 0, ZemmoManager::War, "100001"},  {1, 2, 0, ZemmoManager::War, "010010"},
        {1, 1, 1, ZemmoManager::Win, "000011"},  {2, 1, 1, ZemmoManager::Fail, "000011"},
        {1, 1, 2, ZemmoManager::Fail, "000011"}, {2, 1, 2, ZemmoManager::Win, "000011"},
        {1, 1, 3, ZemmoManager::War, "000011"},  {3, 2, 5, ZemmoManager::War, "000011"},
        {1, 0, 7, ZemmoManager::War, "001001"},  {2, 0, 8, ZemmoManager::War, "000110"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.team) + " " + std::to_string(c.finish));
        // A new link for each case, since the flags stay set once a record has changed them and
        // would run into the next case.
        auto link = New<ServerClinet>();
        link->internet = true;
        link->Is_ARP_left = link->Is_ARP_Right = true;
        Battle()->Servercline = link;
        Battle()->GameData->PlayerLR = c.own;
        Battle()->warstate = ZemmoManager::War;
        // Made anew each time, because the record is expected to remove it, even when its code has
        // no meaning.
        screen->JumpOver = MakeObject("disconnection popup");
        auto end = New<msg::WarEndData>();
        end->set_Team(c.team);
        end->set_Finish(c.finish);
        link->ReceiveServerEndEnddata(end);
        EXPECT_EQ(screen->JumpOver.Get(), nullptr);
        EXPECT_EQ(Battle()->warstate, c.warstate);
        std::string flags;
        for (bool flag : {link->Team_left, link->Team_Right, link->Re_left, link->Re_right, link->Is_ARP_left, link->Is_ARP_Right})
            flags += flag ? '1' : '0';
        EXPECT_EQ(flags, c.flags);
    }
    Battle()->Is_GameOver = true;
    Battle()->GameData->PlayerLR = 1;
    auto end = New<msg::WarEndData>();
    // For own side 1 this code is a loss in the table above. The state staying at Win shows that
    // the finished battle is what blocks it.
    end->set_Finish(2);
    Battle()->warstate = ZemmoManager::Win;
    Battle()->Servercline->ReceiveServerEndEnddata(end);
    EXPECT_EQ(Battle()->warstate, ZemmoManager::Win);
}

// More than two syncs sent without a record received since count as a lost connection; a
// placement runs only on the computing client, and one on an empty cell is logged once a battle.
TEST_F(HeroActionTest, TheCoordinatorCountsUnansweredSyncsAndRunsPlacementsWhenItComputes)
{
    Ref<ServerClinet> link = Battle()->Servercline;
    // Each call counts one sync sent, and nothing is received in between. After two the connection
    // still holds, and the third passes the limit.
    link->SetBoutdata();
    link->SetBoutdata();
    EXPECT_FALSE(link->GetINTARP());
    link->SetBoutdata();
    EXPECT_TRUE(link->GetINTARP());

    auto placement = New<msg::FRuneData>();
    placement->set_Team(1);
    placement->set_Lplayer(2);
    placement->set_PosCell(4);
    placement->set_Id(11);
    ovrintest::LogCapture log;
    link->ReceiveServerInternetFrune(placement);
    // While this client does not compute, the placement is passed over in silence, so the empty
    // cell is not even reported.
    EXPECT_EQ(log.EntryCount(), 0u);
    link->IS_Server = true;
    link->ReceiveServerInternetFrune(placement);
    // The same placement again, to show that the message about the empty cell is not repeated.
    link->ReceiveServerInternetFrune(placement);
    EXPECT_EQ(log.CountMessagesContaining("a rune placement on the empty right cell 4"), 1u);
    EXPECT_EQ(link->mainwar.Get(), nullptr);
}
}
}
