// The hero and team answers: a new hero in front of the screens that show its card or keep it
// for later, a known hero's partial changes, the level-up tip, the advancement animation, and the
// formation before any hero list.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroLvUp.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

using namespace answertest;
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamenet::NetworkMgr;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// Experience is fixed at 10, which is the value the tests expect wherever an answer carries no
// exp.
Msg::Hero PeerHero(uint32_t cid, uint32_t actor, uint32_t lv)
{
    Msg::Hero hero;
    hero.set_cid(cid);
    hero.set_actorid(actor);
    hero.set_lv(lv);
    hero.set_exp(10);
    return hero;
}

// Heroes are held in two places: the list in UIGlobal::heroData, counted by Owned(), and the
// records in CHeroData::heros, keyed by cid and read by Cached() and Record(). A new hero has to
// reach both.
class HeroAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        // One owned hero: Cid 1, actor 100, level 5.
        Msg::HeroData heroes;
        *heroes.add_hero() = PeerHero(1, 100, 5);
        // Answer 23 delivers the hero list. The calls it causes are dropped right after, so the
        // tests see only their own.
        Answer(23, heroes);
        Calls();
    }

    // Returns the message held by the hero's record, or an empty Ref for an unknown cid, so
    // callers can test for presence.
    static Ref<msg::Hero> Cached(uint32_t cid)
    {
        Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache = CHeroData::heros;
        Ref<HeroProperty> property;
        return cache->TryGetValue(cid, &property) ? Ref<msg::Hero>(property->hero.Get()) : Ref<msg::Hero>();
    }
    // Gives null for an unknown cid. The tests dereference the result directly, so the hero must
    // already be known.
    static Ref<HeroProperty> Record(uint32_t cid)
    {
        Ref<HeroProperty> property;
        Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache = CHeroData::heros;
        cache->TryGetValue(cid, &property);
        return property;
    }
    static int Owned()
    {
        Ref<msg::HeroData> heroes = UIGlobal::heroData.Get();
        return heroes->get_Hero()->Count();
    }
};
}

// Answer 26 with an unknown cid adds the hero, and currentUI decides what is shown. The hero
// screen gets the card and a refreshed bag, the VIP screen the card alone. During a fight the
// hero's actor id, 200 and not its cid, is kept in newHero, and on the main screen neither
// happens.
TEST_F(HeroAnswers, ANewHeroIsAddedAndShownWhereItsCardBelongs)
{
    Make<gameui::UIHeroBag>();
    struct Case
    {
        UI front;
        bool card;
        bool bagEntered;
        uint32_t newHero;
    };
    const Case cases[] = {{UI::HERO, true, true, 0}, {UI::VIP, true, false, 0}, {UI::FIGHTING, false, false, 200},
                          {UI::MAIN, false, false, 0}};
    uint32_t cid = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.front));
        UIGlobal::currentUI = c.front;
        UIGlobal::newHero = 0;
        const int before = Owned();
        // The cid is raised first, so the cases send 11 to 14. Repeating one would make it a known
        // hero and take the update path instead. The actor id may repeat.
        Answer(26, PeerHero(++cid, 200, 1));
        EXPECT_EQ(Owned(), before + 1);
        ASSERT_NE(Cached(cid).Get(), nullptr);
        const auto calls = Calls();
        // PeerHero() sends no name, so "h200" has to be filled in when the record is built.
        EXPECT_EQ(String::ToUtf8(Record(cid)->name.Get()), "h200");
        EXPECT_EQ(Has(calls, "UIPopupManager.ShowHero(200,,true)"), c.card);
        EXPECT_EQ(Has(calls, "UIHeroBag.OnEnter"), c.bagEntered);
        EXPECT_EQ(UIGlobal::newHero, c.newHero);
    }
}

// The cases build on each other and their order matters: all change hero 1, and nothing is reset
// between them. The experience of 77 from the second case is therefore still expected in the last
// two.
TEST_F(HeroAnswers, AKnownHeroTakesOnlyTheFieldsItCarries)
{
    Make<gameui::UIHeroBag>();
    Open(UI::HERO);
    struct Case
    {
        const char* name;
        Msg::Hero change;
        uint32_t lv, exp, actor;
        float str; // the record recomputed for a new level or table id

    };
    Msg::Hero none;
    none.set_cid(1);
    // Each message starts as a copy of the one holding just the cid, so it carries exactly one
    // further field.
    Msg::Hero exp = none;
    exp.set_exp(77);
    Msg::Hero level = none;
    level.set_lv(6);
    Msg::Hero actor = none;
    actor.set_actorid(101);
    const Case cases[] = {
        {"no fields", none, 5, 10, 100, 14},
        {"experience", exp, 5, 77, 100, 14},
        {"level", level, 6, 77, 100, 15},
        {"advanced", actor, 6, 77, 101, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Answer(26, c.change);
        Ref<msg::Hero> held = Cached(1);
        EXPECT_EQ(held->get_Lv(), c.lv);
        EXPECT_EQ(held->get_Exp(), c.exp);
        EXPECT_EQ(held->get_ActorId(), c.actor);
        EXPECT_EQ(Owned(), 1);
        const auto calls = Calls();
        // The strength follows level and actor id but not experience: 14 at level 5, still 14
        // after exp 77, 15 at level 6, and 30 once the actor becomes 101.
        EXPECT_FLOAT_EQ(Record(1)->str, c.str);
        // The screens are refreshed whatever came.
        EXPECT_TRUE(Has(calls, "UIHeroBag.SetHeroValue"));
    }
}

// Being open and being in front are separate conditions. The level-up screen stays open for both
// rounds: the experience is updated in each, while the tip and the level update need it to be
// currentUI as well.
TEST_F(HeroAnswers, TheLevelTipShowsOnlyWithTheLevelUpScreenInFront)
{
    Make<gameui::UIBoxManager>();
    // The screen reacts only to answers about the hero it shows, so its curHeroCid has to match
    // the cid sent below.
    Make<gameui::UIHeroLvUp>()->curHeroCid = 1;
    Open(UI::HEROLVUP);
    for (UI front : {UI::HEROLVUP, UI::TEAM})
    {
        SCOPED_TRACE(int(front));
        UIGlobal::currentUI = front;
        Msg::Hero change;
        change.set_cid(1);
        change.set_lv(12);
        change.set_exp(30);
        Answer(26, change);
        const auto calls = Calls();
        EXPECT_EQ(Has(calls, "UIBoxManager.CommonTips(升级到12级)"), front == UI::HEROLVUP);
        EXPECT_EQ(Has(calls, "UIHeroLvUp.UpdataLv(12)"), front == UI::HEROLVUP);
        EXPECT_TRUE(Has(calls, "UIHeroLvUp.UpdataExp(30)"));
    }
    // An answer for a hero the screen does not show leaves the screen alone.
    UIGlobal::currentUI = UI::HEROLVUP;
    Ref<gameui::UIHeroLvUp>(gameui::UIHeroLvUp::instance.Get())->curHeroCid = 2;
    Calls();
    Msg::Hero other;
    other.set_cid(1);
    other.set_lv(13);
    other.set_exp(40);
    Answer(26, other);
    const auto calls = Calls();
    EXPECT_FALSE(Has(calls, "UIHeroLvUp.UpdataLv(13)"));
    EXPECT_FALSE(Has(calls, "UIHeroLvUp.UpdataExp(40)"));
    EXPECT_EQ(Cached(1)->get_Lv(), 13u) << "the hero's own record still takes it";
}

// Answer 26 does not say which request it replies to, so the handler looks at NetworkMgr::msgId.
// The animation plays for 47 and not for 46, while the new actor id is stored either way.
TEST_F(HeroAnswers, TheAdvancementPlaysOnlyAfterTheAdvanceRequest)
{
    Make<gameui::UIHeroAdvanced>();
    Open(UI::HEROADVANCE);
    for (int request : {47, 46})
    {
        SCOPED_TRACE(request);
        NetworkMgr::msgId = request;
        Msg::Hero change;
        change.set_cid(1);
        // Gives 147 and then 146, so each round really changes the actor id and the animation
        // cannot be missing for lack of a change.
        change.set_actorid(uint32_t(100 + request));
        Answer(26, change);
        const auto calls = Calls();
        EXPECT_EQ(Has(calls, "UIHeroAdvanced.PlayAnim"), request == 47);
        EXPECT_EQ(Cached(1)->get_ActorId(), uint32_t(100 + request));
    }
}

// Uses the plain Answers fixture because HeroAnswers would already have sent a hero list.
TEST_F(Answers, TheFormationBeforeAnyHeroListKeepsItsTalentBonusesForLater)
{
    Msg::HeroTeam team;
    team.set_sid(3);
    team.add_team()->set_slot(1);
    team.mutable_team(0)->set_heroid(5);
    // The start record has no hero list yet.
    UIGlobal::heroData = New<msg::HeroData>().Get();
    Answer(38, team);
    Ref<msg::HeroTeam> held = UIGlobal::heroTeam.Get();
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_EQ(held->get_Sid(), 3u);
    EXPECT_TRUE(Calls().empty());
    Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>> slots = CHeroData::slotProperty;
    // Keyed by hero id, while slotProperty is keyed by slot. The same reference is read again at
    // the end, so the second answer 38 must fill this dictionary and not put another in its place.
    Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>> gifts = CHeroData::slotGiftProperty;
    EXPECT_TRUE(slots->ContainsKey(1));
    EXPECT_FALSE(gifts->ContainsKey(5));
    // A hero arriving before the list makes the list.
    Answer(26, PeerHero(5, 500, 1));
    Ref<msg::HeroData> heroes = UIGlobal::heroData.Get();
    EXPECT_EQ(heroes->get_Hero()->Count(), 1);
    EXPECT_TRUE(nettest::LogLines::Contains("heroData.hero初始化"));
    // The same formation again. Hero 5 is now known, so this time its entry can be made.
    Answer(38, team);
    EXPECT_TRUE(gifts->ContainsKey(5)) << "the slot talents follow once the hero is known";
}
