// The hero heads: the small head's icon, frame and name and its tap (the card popup with an empty
// description), and the settlement head's experience text and bar run (a gain below the hero's
// experience, a level-up passing 1 and marked, a hero at the player's level), and a hero the
// tables lack. The equipment slots: every slot type empty and equipped, an item the tables lack,
// the slot kept when the team has none of its type, the improvement sign and the tap.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Hero/UIHeroSlotBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::SlotSType;
using gameui::UIGlobal;
using gameui::UIHeroSlot;
using gameui::UIHeroSlot_Closing;
using gameui::UIHeroSlotBase;
using tavrec::vm::New;
using ExpRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

// Adds experience and hero rows to the item tables of its base class. The equipment slot tests
// further down build on it in turn, so each level must call its base first in SetUp and last in
// TearDown.
class HeroSlotTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the atlases object used below comes from it.
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_ExpWas = ConfigsData::cfg_Exp.Get();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        ConfigsData::cfg_Exp = New<ExpRows>();
        // A level needs 100 times its number, so level 3 needs 300 and level 5 needs 500. The
        // bar's expected fractions rest on these values.
        for (uint32_t lv = 1; lv <= 20; ++lv)
        {
            auto row = New<ConfigsData::Exp>();
            row->lv = lv;
            row->heroExp = 100 * lv;
            ConfigsData::cfg_Exp->Set(lv, row);
        }
        ConfigsData::cfg_hero = New<HeroRows>();
        auto hero = New<ConfigsData::Hero>();
        hero->id = 8;
        // Colour 4 is what gives the head the frame ui_txk_k_zi in the first test.
        hero->color = 4;
        hero->name = Text("Archer");
        hero->icon = Text("icon_8");
        ConfigsData::cfg_hero->Set(8u, hero);
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_8"}).Get();
        auto player = New<msg::PlayerData>();
        // The player's level is the border in the settlement test, where one hero stands below it
        // at level 3 and one exactly on it at level 5.
        player->set_Lv(5);
        // This has to follow the reset of UIGlobal above. The sign test later sets the silver on
        // this same object.
        UIGlobal::playerdata = player;
    }
    void TearDown() override
    {
        ConfigsData::cfg_Exp = m_ExpWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Builds any head type that has these three widgets, and leaves calling Init to the test. The
    // settlement head needs further widgets, which its test adds before Init.
    template <class Slot>
    Ref<Slot> MakeHead()
    {
        Ref<engine::GameObject> go = MakeObject("Head");
        Ref<Slot> slot = Add<Slot>(go);
        slot->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", go));
        slot->sp_color = Add<uikit::UISprite>(MakeObject("Frame", go));
        slot->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        return slot;
    }

private:
    tavrec::gc::Root<ExpRows> m_ExpWas;
    tavrec::gc::Root<HeroRows> m_HeroesWas;
};

TEST_F(HeroSlotTest, AHeadShowsTheHeroAndItsTapOpensTheCardWithAnEmptyDescription)
{
    Ref<UIHeroSlotBase> head = MakeHead<UIHeroSlotBase>();
    head->Init(8u);
    EXPECT_EQ(Utf8(head->sp_icon->get_spriteName()), "icon_8");
    EXPECT_EQ(Utf8(head->sp_color->get_spriteName()), "ui_txk_k_zi");
    // Only a part is searched for, since this head may wrap the name in a colour code. The
    // settlement head below must show the plain name exactly.
    EXPECT_NE(Utf8(head->lb_name->get_text()).find("Archer"), std::string::npos);
    // Sends the message by name to the components on the object, so the handler is reached without
    // the test calling it directly.
    head->get_gameObject()->SendMessage(Text("OnClick"));
    const std::vector<std::string> calls = gameui::RecordedCalls();
    // The two commas side by side are the empty description between the hero id and the last
    // argument.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIPopupManager.ShowHero(8,,false)"), 1);

    // The same head is used again, so the icon and name of hero 8 have to be replaced: the icon by
    // a stock one and the name by nothing.
    head->Init(4714u);
    EXPECT_EQ(Utf8(head->sp_icon->get_spriteName()), "item_hero_nvjing_09") << "a hero the tables lack";
    EXPECT_EQ(Utf8(head->lb_name->get_text()), "");
}

TEST_F(HeroSlotTest, TheSettlementBarRunsFromBeforeTheBattleAndMarksALevelUp)
{
    struct Case
    {
        const char* name;
        uint32_t lv, exp, gain;
        // Fractions of the bar. An end above 1 means that the bar runs through full once.
        float from, to;
        bool levelUp;
        const char* logged; // the floats' own texts, whatever the process's locale
    };
    // The experience given is what the hero holds after the battle. In the first case 240 - 90 =
    // 150 was held before, so the bar runs from 150 / 300 = 0.5 to 240 / 300 = 0.8. With a
    // level-up the end is the new fraction plus 1: 30 / 300 + 1 = 1.1.
    const Case cases[] = {
        // need(3) = 300
        {"a gain below the experience held", 3, 240, 90, 150.0f / 300, 240.0f / 300, false, "from0.5:to0.8"},
        {"a level-up below the player's level", 3, 30, 90, (90.0f + 200 - 30) / 300, 30.0f / 300 + 1, true,
         "from0.8666667:to1.1"},
        // need(5) = 500, the player's level
        {"a level-up at the player's level", 5, 10, 700, 200.0f / 500, 10.0f / 500 + 1, true, "from0.4:to1.02"},
    };
    // In a locale with a decimal comma, number formatting that follows the locale would write 0,5.
    // The logged text must still have the point. The object lives until the end of the test, so
    // every case runs under it.
    const ovrintest::DecimalCommaLocale comma;
    // Stops the test here, because without the locale the checks of the logged text would prove
    // nothing.
    ASSERT_TRUE(comma.Active()) << "localedef (package locales) made no locale";
    GameLogOn logOn;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of one below refers to this case's line alone.
        ovrintest::LogCapture log;
        Ref<UIHeroSlot_Closing> head = MakeHead<UIHeroSlot_Closing>();
        Ref<engine::GameObject> go = head->get_gameObject();
        head->lb_expAdd = Add<uikit::UILabel>(MakeObject("Gain", go));
        head->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
        head->sl_exp = Add<uikit::UISlider>(MakeObject("Bar", go));
        head->go_lvUp = MakeObject("LvUp", go);
        // Hidden at the start, so finding it active at the end means that the run switched it on.
        head->go_lvUp->SetActive(false);
        // The level and the gain must be on the head before Init, since the hero passed to it
        // carries only the state after the battle.
        head->lv = c.lv;
        head->heroExpAdd = c.gain;
        auto hero = New<msg::Hero>();
        hero->set_ActorId(8);
        hero->set_Lv(c.lv);
        hero->set_Exp(c.exp);
        head->Init(hero);
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u) << log.ConsoleText();
        EXPECT_FLOAT_EQ(head->from, c.from);
        EXPECT_FLOAT_EQ(head->to, c.to);
        // Checked before any frame has run: Init itself puts the bar at its starting point.
        EXPECT_FLOAT_EQ(head->sl_exp->get_value(), c.from);
        EXPECT_EQ(Utf8(head->lb_expAdd->get_text()), "[FFFF00]经验[-] [00ff66]+" + std::to_string(c.gain));
        EXPECT_EQ(Utf8(head->lb_name->get_text()), "Archer") << "the plain name";
        EXPECT_EQ(Utf8(head->lb_lv->get_text()), std::to_string(c.lv));
        // Enough frames for the bar to finish, so the checks after the loop look at the resting
        // state and not at one on the way.
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_EQ(head->go_lvUp->get_activeSelf(), c.levelUp);
        // After a level-up the bar rests at the part beyond 1: an end of 1.1 leaves 0.1. The
        // tolerance allows for float error, as 1.1f - 1 is not exactly 0.1f.
        EXPECT_NEAR(head->sl_exp->get_value(), c.levelUp ? c.to - 1 : c.to, 1e-4);
    }
}

// The battle-team screen showing a team, and equipment slots over it.
class HeroEqSlotTest : public HeroSlotTest
{
protected:
    void SetUp() override
    {
        HeroSlotTest::SetUp();
        m_RefinePricesWas = ConfigsData::cfg_openRefineProperty.Get();
        ConfigsData::cfg_openRefineProperty = New<RefinePrices>();
        auto price = New<ConfigsData::TxtOpenRefineProperty>();
        // The only price row is for colour 4, the colour of the sword below. Its single entry of
        // 600 silver is the amount the sign test stands on and then falls one short of.
        price->color = 4;
        price->silver = New<tavrec::vm::corlib::List<uint32_t>>();
        price->silver->Add(600);
        ConfigsData::cfg_openRefineProperty->Set(4u, price);
        AddItem(8004, "Silver Sword", "icon_sword", [](Row& row) { row.Color = 4; });
        m_Team = New<msg::TeamData>().Get();
        // The list has to be there before a test equips anything, because Equip adds to it
        // directly.
        m_Team->set_Eq(New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>());
        m_ScreenWas = gameui::UITeamManager::instance.Get();
        // The screen object is made on its own, without a game object or widgets. The slots here
        // need only its current team.
        gameui::UITeamManager::instance = New<gameui::UITeamManager>();
        gameui::UITeamManager::instance->currentTeamData = m_Team.Get();
    }
    void TearDown() override
    {
        // The screen's instance goes back before the base classes remove their tables and objects.
        gameui::UITeamManager::instance = m_ScreenWas.Get();
        ConfigsData::cfg_openRefineProperty = m_RefinePricesWas.Get();
        HeroSlotTest::TearDown();
    }

    // The team's slot of the type; item id 0 is an empty slot.
    Ref<msg::EqSlot> Equip(SlotSType type, uint32_t itemId, uint32_t lv = 0)
    {
        // An empty slot still has an equipment object, and only its id of 0 marks it as empty.
        auto eq = New<msg::Equiptment>();
        eq->set_Id(itemId);
        eq->set_Lv(lv);
        // The three refine lines start as empty lists and not as null, so the sign test can add to
        // them straight away.
        eq->set_Refine1(New<RefineLine>());
        eq->set_Refine2(New<RefineLine>());
        eq->set_Refine3(New<RefineLine>());
        auto slot = New<msg::EqSlot>();
        slot->set_Slot(uint32_t(type));
        slot->set_Eq(eq);
        // Appends without looking for an earlier slot of the same type. Tests that equip again
        // clear the list first.
        m_Team->get_Eq()->Add(slot);
        return slot;
    }

    // Builds a slot view with its type set and its sign hidden, but not filled: nothing is taken
    // from the team until the test calls Init.
    Ref<UIHeroSlot> MakeSlot(SlotSType type)
    {
        Ref<engine::GameObject> go = MakeObject("Slot");
        Ref<UIHeroSlot> slot = Add<UIHeroSlot>(go);
        slot->stype = type;
        slot->eqIcon = Add<uikit::UISprite>(MakeObject("Icon", go));
        slot->eqColor = Add<uikit::UISprite>(MakeObject("Frame", go));
        slot->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
        slot->sp_lv = Add<uikit::UISprite>(MakeObject("Badge", go));
        slot->go_sign = MakeObject("Sign", go);
        slot->go_sign->SetActive(false);
        return slot;
    }

    static std::string Sprite(Ref<uikit::UISprite> sprite) { return Utf8(sprite->get_spriteName()); }

    tavrec::gc::Root<msg::TeamData> m_Team;

private:
    using RefineLine = tavrec::vm::corlib::List<Ref<msg::Refine>>;
    using RefinePrices = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenRefineProperty>>;
    tavrec::gc::Root<RefinePrices> m_RefinePricesWas;
    tavrec::gc::Root<gameui::UITeamManager> m_ScreenWas;
};

// Each case puts a slot into the team, fills a view of the same type and compares icon, frame,
// level and badge. A null badge in the table means that the badge must be hidden.
TEST_F(HeroEqSlotTest, ASlotShowsItsItemOrItsTypesPlaceholder)
{
    struct Case
    {
        SlotSType type;
        uint32_t itemId, lv;
        const char *icon, *frame, *level, *badge;
    };
    const Case cases[] = {
        {SlotSType::WEAPON, 0, 0, "ui_wpk_wq", "ui_wpk_pt", "", nullptr},
        {SlotSType::ARMOUR, 0, 0, "ui_wpk_kj", "ui_wpk_pt", "", nullptr},
        {SlotSType::NECKLACE, 0, 0, "ui_wpk_xl", "ui_wpk_pt", "", nullptr},
        {SlotSType::BOOT, 0, 0, "ui_wpk_xz", "ui_wpk_pt", "", nullptr},
        {SlotSType::WING, 0, 0, "", "ui_wpk_pt", "", nullptr},
        {SlotSType::SIT, 0, 0, "", "ui_wpk_pt", "", nullptr},
        {SlotSType::WEAPON, 8004, 12, "icon_sword", "ui_bb_tbk_zi", "12", "ui_bb_tbk_zi_t"},
        // The tables lack it: the icon stays, the grey frame, the level still shown.
        {SlotSType::BOOT, 4714, 3, "Placeholder", "ui_bb_tbk_hui", "3", "ui_bb_tbk_hui_t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.type)) + " with item " + std::to_string(c.itemId));
        // Removes the previous case's slots, which could otherwise match the type looked for now.
        m_Team->get_Eq()->Clear();
        // For types 1 to 6 the formula gives a different type in the same range: 3 becomes 4 and 6
        // becomes 1. This slot stands first and holds the sword at level 1, so a view that simply
        // took the first slot would show the wrong item.
        Equip(SlotSType(int(c.type) % 6 + 1), 8004, 1); // another type first: not taken
        Ref<msg::EqSlot> own = Equip(c.type, c.itemId, c.lv);
        Ref<UIHeroSlot> slot = MakeSlot(c.type);
        // A known name beforehand shows whether Init wrote the icon. An empty wing slot must clear
        // it, while an item without a row must leave it.
        slot->eqIcon->set_spriteName(Text("Placeholder"));
        // The badge starts in the opposite of its expected state, so the check below passes only
        // if Init switched it.
        slot->sp_lv->get_gameObject()->SetActive(c.badge == nullptr);
        slot->Init();
        EXPECT_EQ(slot->eqSlot.Get(), own.Get());
        EXPECT_EQ(Sprite(slot->eqIcon), c.icon);
        EXPECT_EQ(Sprite(slot->eqColor), c.frame);
        EXPECT_EQ(Utf8(slot->lb_lv->get_text()), c.level);
        EXPECT_EQ(slot->sp_lv->get_gameObject()->get_activeSelf(), c.badge != nullptr);
        if (c.badge != nullptr)
        {
            EXPECT_EQ(Sprite(slot->sp_lv), c.badge);
        }
        // The icon's atlas is checked only for the item that has a row and therefore an icon of
        // its own.
        if (c.itemId == 8004)
        {
            EXPECT_EQ(slot->eqIcon->get_atlas().Get(), itemAtlas.Get());
        }
    }
}

TEST_F(HeroEqSlotTest, ASlotKeepsItsItemWhenTheTeamHasNoneOfItsTypeOrNoTeamIsShown)
{
    Ref<msg::EqSlot> boots = Equip(SlotSType::BOOT, 8004, 5);
    Ref<UIHeroSlot> slot = MakeSlot(SlotSType::BOOT);
    slot->Init();
    m_Team->get_Eq()->Clear();
    // The team now holds a weapon only, so the second Init finds nothing of the boots' type and
    // must keep the slot it took before.
    Equip(SlotSType::WEAPON, 0);
    slot->Init();
    EXPECT_EQ(slot->eqSlot.Get(), boots.Get());
    EXPECT_EQ(Utf8(slot->lb_lv->get_text()), "5");
    // No screen means no team to read. The fixture's teardown restores the instance, so the test
    // can leave it null.
    gameui::UITeamManager::instance = nullptr;
    slot->Init();
    EXPECT_EQ(slot->eqSlot.Get(), boots.Get()) << "no battle-team screen";

    // Unlike the boots, this view has no earlier slot to keep, so its slot stays null and the
    // frame must still be drawn.
    Ref<UIHeroSlot> fresh = MakeSlot(SlotSType::WING);
    fresh->Init();
    EXPECT_EQ(fresh->eqSlot.Get(), nullptr);
    EXPECT_EQ(Sprite(fresh->eqColor), "ui_wpk_pt") << "no slot at all shows as empty";
}

TEST_F(HeroEqSlotTest, TheSignShowsWhenARefineLineCanBeOpenedAndAnEmptySlotLeavesIt)
{
    Ref<msg::EqSlot> sword = Equip(SlotSType::WEAPON, 8004, 1);
    Ref<UIHeroSlot> slot = MakeSlot(SlotSType::WEAPON);
    // Exactly the price, which shows that an equal amount is enough. At 599 the sign must go off.
    UIGlobal::playerdata->set_Silver(600);
    slot->Init();
    EXPECT_TRUE(slot->go_sign->get_activeSelf()) << "the price of the first line held";
    UIGlobal::playerdata->set_Silver(599);
    // Refreshes the sign alone, after the silver changed, without filling the slot again.
    slot->UpdateSign();
    EXPECT_FALSE(slot->go_sign->get_activeSelf());
    // The silver is raised again so that only the opened lines can be the reason for the hidden
    // sign.
    UIGlobal::playerdata->set_Silver(600);
    // These are the lists of the very slot the view holds, so one entry in each opens all three
    // lines for it too.
    for (auto line : {sword->get_Eq()->get_Refine1(), sword->get_Eq()->get_Refine2(), sword->get_Eq()->get_Refine3()})
        line->Add(New<msg::Refine>());
    slot->UpdateSign();
    EXPECT_FALSE(slot->go_sign->get_activeSelf()) << "every line its colour allows is open";

    Equip(SlotSType::SIT, 0);
    Ref<UIHeroSlot> empty = MakeSlot(SlotSType::SIT);
    // Switched on by hand, since the helper hides it: if Init touched the sign of an empty slot,
    // it would not stay on.
    empty->go_sign->SetActive(true);
    empty->Init();
    EXPECT_TRUE(empty->go_sign->get_activeSelf()) << "an empty slot changes nothing";
}

TEST_F(HeroEqSlotTest, ATapRaisesTheSlotAndItsTypeToEachHandler)
{
    Ref<msg::EqSlot> ring = Equip(SlotSType::NECKLACE, 8004, 2);
    Ref<UIHeroSlot> slot = MakeSlot(SlotSType::NECKLACE);
    slot->Init();
    slot->get_gameObject()->SendMessage(Text("OnClick")); // no handler: nothing
    auto recorder = New<gameuitest::EqSlotClickRecorder>();
    // Kept in a variable because the same delegate has to be handed over again to remove it.
    Ref<UIHeroSlot::ClickDelegate> handler = UIHeroSlot::ClickDelegate::New<&gameuitest::EqSlotClickRecorder::Clicked>(recorder);
    slot->add_clickEven(handler);
    slot->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->lastSlot.Get(), ring.Get());
    // The type arrives as a plain number, and the necklace's is 3.
    EXPECT_EQ(recorder->lastType, 3u);
    slot->remove_clickEven(handler);
    slot->get_gameObject()->SendMessage(Text("OnClick"));
    // The count stays at 1 after the third tap, so the removed handler was not called again.
    EXPECT_EQ(recorder->calls, 1);
}
}
}
