// The life bar and its floating combat texts: the texts' words, colours and rises by message, their
// clocks (the label's the battle's, the text mesh's the engine's), damage shown in parts 0.15 s
// apart, the rage bar's glide and glow, the first frame's talent-raised life, and which texts are
// told to move on.

#include "Game/Battle/CGameShowdata.tav.h"
#include "Game/Battle/CKO.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HerosAddLift.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/UIShowHp.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CGameShowdata;
using gamebattle::GameTime;
using gamebattle::HerosAddLift;
using gamebattle::UIShowHp;
using gamebattle::ZemmoHero;
using engine::Vector3;

// The usual frame length, a sixtieth of a second. Tests that need bigger steps pass Frame their
// own seconds.
constexpr float kStep = 1.0f / 60.0f;

class CombatTextTest : public BattleTest
{
protected:
    // The battle must be running and its clock spawned before the first frame, so a bar or text
    // made by a test starts with both in place.
    void SetUp() override
    {
        BattleTest::SetUp();
        StartBattle();
        GameTime::Spawn();
        Frame(kStep);
    }

    // Puts a T on a fresh object of the given name. It serves bars and the knock-out component as
    // well as texts.
    template <class T>
    Ref<T> Text(const char* name)
    {
        return engine::ComponentAs<T>(MakeObject(name)->AddComponent(engine::TypeObjectOf<T>()).Get());
    }

    // A fighter of 1000 life and its bar, whose texts are made of the prefab with T.
    template <class T>
    Ref<UIShowHp> Bar(Ref<ZemmoHero>& fighter)
    {
        fighter = MakeFighter(2, 1);
        // The three life values agree, so the fighter starts at full life and a test's own change
        // is the first difference.
        fighter->life = 1000;
        fighter->Mam_lift = 1000;
        fighter->Cur_lift = 1000;
        Ref<UIShowHp> bar = Text<UIShowHp>("bar");
        // The component on the prefab decides which class of text the bar makes, so T must match
        // the class that the test later looks up on the shown objects.
        bar->m_howlift = Text<T>("text prefab")->get_gameObject();
        // InitBar takes no argument, so the bar has to be linked to its fighter before the call.
        fighter->herosHp = bar;
        fighter->InitBar();
        return bar;
    }

    // A null string comes back as "", so a comparison cannot tell a text that was not set from an
    // empty one.
    static std::string Utf8(tavrec::vm::StringRef text) { return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text) : ""; }

    // Reads the words of the bar's live texts in list order, skipping entries whose object has
    // been destroyed. Each live entry must carry a HerosAddLift, so this works for a bar made with
    // Bar<HerosAddLift> and not for one with label texts.
    static std::vector<std::string> Shown(Ref<UIShowHp> bar)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < bar->showObject->Count(); ++i)
            if (Ref<engine::GameObject> go = bar->showObject->Get(i); engine::Object::op_Implicit(go))
                texts.push_back(Utf8(engine::ComponentAs<HerosAddLift>(go->GetComponent(engine::TypeObjectOf<HerosAddLift>()).Get())->str_lift));
        return texts;
    }
};

TEST_F(CombatTextTest, ALifeChangeShowsItsSignedNumberInItsColourRisenAbove)
{
    // A life change, the words it must give, and whether green outweighs red in its colour. Zero
    // has no sign and goes with the losses; 35 gains a plus sign.
    struct Case
    {
        int m;
        const char* text;
        bool green;
    };
    for (const Case& c : {Case{0, "0", false}, Case{-35, "-35", false}, Case{35, "+35", true}})
    {
        SCOPED_TRACE(c.m);
        Ref<CGameShowdata> label = Text<CGameShowdata>("label text");
        label->label = engine::ComponentAs<uikit::UILabel>(label->get_gameObject()->AddComponent(engine::TypeObjectOf<uikit::UILabel>()).Get());
        // A start height other than zero shows that the label's rise is added to where it stands:
        // 20 + 140 gives the 160 expected below, with no frame run in between.
        label->get_transform()->set_position(Vector3{10, 20, 30});
        label->Onlift(c.m);
        EXPECT_EQ(Utf8(label->label->get_text()), c.text);
        const engine::Color colour = label->label->get_color();
        // The channels are compared with each other, so the exact shade may change as long as a
        // gain stays greener than it is red.
        EXPECT_EQ(colour.g > colour.r, c.green);
        EXPECT_FLOAT_EQ(label->get_transform()->get_position().y, 160.0f);
        EXPECT_EQ(label->mode, 1);

        Ref<HerosAddLift> mesh = Text<HerosAddLift>("mesh text");
        mesh->Onlift(c.m);
        EXPECT_EQ(Utf8(mesh->str_lift), c.text);
        EXPECT_EQ(mesh->End_Color.g > mesh->End_Color.r, c.green);
        // For the mesh text the height is read from its target, End_Pos, and not from its
        // transform as for the label.
        EXPECT_FLOAT_EQ(mesh->End_Pos.y, 150.0f);
    }

    // An immunity of a hit kind outside 1 to 3 shows the default word in both.
    Ref<CGameShowdata> label = Text<CGameShowdata>("label text");
    label->label = engine::ComponentAs<uikit::UILabel>(label->get_gameObject()->AddComponent(engine::TypeObjectOf<uikit::UILabel>()).Get());
    label->Onmianyi(4);
    EXPECT_EQ(Utf8(label->label->get_text()), "/fashumiyi");
    EXPECT_FLOAT_EQ(label->get_transform()->get_position().y, 180.0f);
    // An immunity leaves mode at 0, where a life change set it to 1.
    EXPECT_EQ(label->mode, 0);
    Ref<HerosAddLift> mesh = Text<HerosAddLift>("mesh text");
    mesh->Onmianyi(4);
    EXPECT_EQ(Utf8(mesh->str_lift), "无敌免疫");
}

TEST_F(CombatTextTest, ALabelTextStandsStillWhileTheBattleIsPausedAndAMeshTextDoesNot)
{
    Ref<CGameShowdata> label = Text<CGameShowdata>("label text");
    Ref<HerosAddLift> mesh = Text<HerosAddLift>("mesh text");
    // Lets both texts start, so that Runtime and the two ages are set up before the pause.
    Frame(kStep);
    EXPECT_FLOAT_EQ(label->Runtime, 1.6f);
    GameTime::SetGamestate(false);
    // One paused frame runs before the ages are read, so the baseline holds nothing left over from
    // the running battle.
    Frame(kStep);
    const float labelAge = label->m_cleattime;
    const float meshAge = mesh->m_cleattime;
    for (int i = 0; i < 10; ++i)
        Frame(kStep);
    EXPECT_FLOAT_EQ(label->m_cleattime, labelAge) << "on the battle clock";
    // The mesh text ages at half the engine's time: ten frames of 1/60 s add about 0.083 to its
    // age while the label's stands still.
    EXPECT_NEAR(mesh->m_cleattime - meshAge, 10 * kStep * 0.5f, 1e-4f) << "on the engine's time";
    GameTime::SetGamestate(true);
    int frames = 0;
    // The limit of 200 frames ends the loop even if the label never goes. At twice the battle time
    // an age of 1.6 takes about 0.8 s, or some 48 frames, less the age it already had.
    for (; engine::Object::op_Implicit(label) && frames < 200; ++frames)
        Frame(kStep);
    EXPECT_NEAR(labelAge + frames * kStep * 2, 1.6f, 2 * kStep * 2) << "ends past 1.6 of its age, twice the battle time";
}

TEST_F(CombatTextTest, DamageIsShownInEqualPartsOneEveryFifteenHundredthsOfASecond)
{
    struct Case
    {
        int amount;
        int parts;
        const char* part;
    };
    // The division drops its remainder: 97 in 3 gives 32 a part, so 1 of the damage appears in no
    // text, and 2 in 3 gives parts of 0, shown without a sign. Zero parts must show nothing at
    // all.
    for (const Case& c : {Case{97, 3, "-32"}, Case{2, 3, "0"}, Case{50, 0, ""}})
    {
        SCOPED_TRACE(std::to_string(c.amount) + " in " + std::to_string(c.parts));
        Ref<ZemmoHero> fighter;
        Ref<UIShowHp> bar = Bar<HerosAddLift>(fighter);
        Frame(kStep);
        bar->OnLiftadjust(c.amount > 0 ? -c.amount : c.amount, c.parts);
        // Counted before any frame has run, which proves that the first part appears within the
        // call itself. Each 0.15 s frame then brings one more.
        std::vector<size_t> counts{Shown(bar).size()};
        for (int i = 0; i < 2; ++i)
        {
            Frame(0.15f);
            counts.push_back(Shown(bar).size());
        }
        if (c.parts == 0)
        {
            EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0}));
            continue;
        }
        EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3})) << "the first at once";
        EXPECT_EQ(Shown(bar), (std::vector<std::string>(3, c.part)));
    }
}

TEST_F(CombatTextTest, TheRageBarGlidesATenthOfTheGapAFrameAndPopsItsGlowWhenFull)
{
    Ref<ZemmoHero> fighter;
    Ref<UIShowHp> bar = Bar<HerosAddLift>(fighter);
    Frame(kStep);
    // Set after the bar's first frame, so the glide starts from 0 with the whole gap of 100 ahead
    // of it.
    fighter->m_fury = 100;
    std::vector<int> shown;
    for (int i = 0; i < 40 && bar->nuqu < 100; ++i)
    {
        Frame(kStep);
        shown.push_back(bar->nuqu);
    }
    // Each step is a tenth of the gap in whole numbers: from 34 the gap is 66, so the bar moves 6
    // to 40. At 91 the gap of 9 would give a step of 0, and the bar goes straight to 100 instead
    // of stopping short.
    const std::vector<int> expected{10, 19, 27, 34, 40, 46, 51, 55, 59, 63, 66, 69, 72, 74, 76, 78,
                                    80, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 100};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(bar->shownuqimai) << "the glow pops";
}

TEST_F(CombatTextTest, ABarShowsTheTalentRaisedLifeInItsFirstFrame)
{
    Ref<ZemmoHero> fighter = MakeFighter(1, 1);
    fighter->life = 1000;
    fighter->GiftMessages->life = 200;
    Ref<UIShowHp> bar = Text<UIShowHp>("bar");
    // Linked before InitHero, which binds the bar to the fighter's life.
    fighter->herosHp = bar;
    {
        ovrintest::LogCapture quiet; // no skill table
        fighter->InitHero();
    }
    EXPECT_EQ(bar->Cur_lift, 1000) << "bound with the base life";
    // The maximum already holds the talent's 200 on top of the base 1000, while the current life
    // catches up in the next frame.
    EXPECT_EQ(bar->Mam_lift, 1200);
    Frame(kStep);
    EXPECT_EQ(bar->Cur_lift, 1200);
    EXPECT_EQ(bar->hp, 1200);
}

TEST_F(CombatTextTest, TheFirstTextNeverMovesOnAndTheLaterOnesDo)
{
    Ref<ZemmoHero> fighter;
    Ref<UIShowHp> bar = Bar<CGameShowdata>(fighter);
    // No frame runs between the three calls, so the flags read below come from the calls alone and
    // not from an update.
    for (int i = 0; i < 3; ++i)
        bar->OnShowblo();
    ASSERT_EQ(bar->showObject->Count(), 3);
    std::vector<bool> moving;
    for (int32_t i = 0; i < 3; ++i)
        moving.push_back(engine::ComponentAs<CGameShowdata>(
                             Ref<engine::GameObject>(bar->showObject->Get(i))->GetComponent(engine::TypeObjectOf<CGameShowdata>()).Get())
                             ->move);
    // A text is told to move on when a newer one arrives, except the very first. The second was
    // moved by the third, and the third is still the newest.
    EXPECT_EQ(moving, (std::vector<bool>{false, true, false}));

    // The hero's hits reach the bar: a dodge and a blocked hit.
    auto dodge = tavrec::vm::New<gamebattle::HurtHero>();
    dodge->Hero = fighter;
    dodge->hurttype = 4;
    // Goes in through the fighter and not the bar, so the count rising from 3 to 4 shows that the
    // fighter passes its hits on.
    fighter->OnShow(dodge, nullptr, 1);
    EXPECT_EQ(bar->showObject->Count(), 4);
}

TEST_F(CombatTextTest, TheKnockOutLettersSlideInAndTheSameHideRequestTwiceChangesNothing)
{
    Ref<gamebattle::CKO> ko = Text<gamebattle::CKO>("KO");
    ko->Obj_k = MakeObject("K");
    ko->Obj_o = MakeObject("O");
    ko->K_posstr = Vector3{-400, 0, 0};
    ko->K_posEnd = Vector3{-40, 0, 0};
    ko->O_posstr = Vector3{400, 0, 0};
    ko->O_posEnd = Vector3{40, 0, 0};
    // Zero and one are the ends of the slide and 0.5 its middle, where the letters stand at -220
    // and 220. They stop 40 to either side of the centre.
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        ko->SetKOPlay(t);
        EXPECT_NEAR(ko->Obj_k->get_transform()->get_localPosition().x, -400 + 360 * t, 1e-3f) << t;
        EXPECT_NEAR(ko->Obj_o->get_transform()->get_localPosition().x, 400 - 360 * t, 1e-3f) << t;
    }
    ko->uipanel = engine::ComponentAs<uikit::UIPanel>(ko->get_gameObject()->AddComponent(engine::TypeObjectOf<uikit::UIPanel>()).Get());
    ko->SetUIPanel(true);
    // True means hide: the panel becomes fully transparent, and false brings it back to 1.
    EXPECT_FLOAT_EQ(ko->uipanel->get_alpha(), 0.0f);
    // A value that neither request would set. Had the second hide request been carried out, the
    // alpha would be 0 again.
    ko->uipanel->set_alpha(0.5f);
    ko->SetUIPanel(true);
    EXPECT_FLOAT_EQ(ko->uipanel->get_alpha(), 0.5f) << "the same request again changes nothing";
    ko->SetUIPanel(false);
    EXPECT_FLOAT_EQ(ko->uipanel->get_alpha(), 1.0f);
}
}
}
