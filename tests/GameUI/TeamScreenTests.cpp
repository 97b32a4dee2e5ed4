// The team screen and its attribute panel over a fixture team of four slots (101 the captain in
// slot 1, 102 in slot 2, slot 3 open and empty, slot 4 locked until level 20): the level-up and
// awakening gates, the slots' states and taps, the stars, the card change's direction, the power
// counter, leaving, and the panel's lines (types, rounding, talents, experience) with the rows and
// records the client may lack.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamHeroAnimation.tav.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamInfo.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/TweenAlpha.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UITeamHeroMsg;
using gameui::UITeamInfo;
using gameui::UITeamManager;
using tavrec::vm::New;
// Tables keyed by an unsigned id. The talent table has a signed key, so it can't use this alias
// and has GiftRows below.
template <class Row> using RowsOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;
using GiftRows = tavrec::vm::corlib::Dictionary<int32_t, Ref<ConfigsData::TxtGift>>;

// Slot numbers run from 1 to kSlots, as in the team messages, so loops over slots start at 1.
constexpr int kSlots = 4;

// Each test starts from the same state: SetUp swaps the static config tables, hero store and panel
// instances for small ones of its own, and TearDown puts the saved ones back. The statics outlive
// a test, so a new swap in SetUp needs both a saved root and a line in TearDown.
class TeamScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, and UIGlobal is reset before the player, heroes and team
        // are written into it further down.
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The roots hold the earlier objects while the statics point elsewhere, so the garbage
        // collector can't reclaim them before TearDown hands them back.
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_SlotLvWas = ConfigsData::cfg_teamSlotLv.Get();
        m_OpenLvWas = ConfigsData::cfg_openLv.Get();
        m_ExpWas = ConfigsData::cfg_Exp.Get();
        m_ListsWas = ConfigsData::cfg_Giftlist.Get();
        m_GiftsWas = ConfigsData::cfg_Gift.Get();
        m_StoreWas = CHeroData::heros.Get();
        m_ReplaceWas = gameui::UIReplaceHero::instance.Get();
        m_InfoWas = UITeamInfo::instance.Get();

        ConfigsData::cfg_hero = New<RowsOf<ConfigsData::Hero>>();
        // Actors 1 and 2 belong to the two owned heroes. Actor 3 has a row but no owner, ready for
        // the test that puts a third hero into the team. Each row has its own stype and quality,
        // so a mix-up of heroes shows in the stars and in the type icon.
        for (uint32_t actor : {1u, 2u, 3u})
        {
            auto row = New<ConfigsData::Hero>();
            row->id = actor;
            row->stype = actor;
            row->quality = 4 + actor; // 5, 6, 7
            row->color = 3;
            row->name = Text(("Hero" + std::to_string(actor)).c_str());
            row->icon = Text("icon_1");
            row->pos = engine::Vector3{1.0f, 2.0f, 0.0f};
            ConfigsData::cfg_hero->Set(actor, row);
        }
        // Holds the sprite name that the rows above use as their icon, so that a slot's icon can
        // be found by name.
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_1"}).Get();
        // One row is enough: slot 4 is the one slot the team data leaves locked, and its lv of 20
        // becomes the label "20级".
        auto slotLv = New<RowsOf<ConfigsData::TxtTeamSlotLv>>();
        auto locked = New<ConfigsData::TxtTeamSlotLv>();
        locked->slot = 4;
        locked->lv = 20;
        slotLv->Set(4u, locked);
        ConfigsData::cfg_teamSlotLv = slotLv;
        auto openLv = New<RowsOf<ConfigsData::TxtOpenLv>>();
        auto awakening = New<ConfigsData::TxtOpenLv>();
        // The row is stored under its action, 3. Its level 15 is the edge the gate test probes,
        // with a player of level 14 and then 15.
        awakening->action = 3;
        awakening->lv = 15;
        openLv->Set(3u, awakening);
        ConfigsData::cfg_openLv = openLv;
        auto exp = New<RowsOf<ConfigsData::Exp>>();
        // A row for each level from 1 to 100, needing 60 times the level. A level 10 hero needs 60
        // * 10 = 600, so the 150 given to the heroes below fills a quarter of the bar.
        for (uint32_t lv = 1; lv <= 100; ++lv)
        {
            auto row = New<ConfigsData::Exp>();
            row->lv = lv;
            row->heroExp = 60 * lv;
            exp->Set(lv, row);
        }
        ConfigsData::cfg_Exp = exp;
        // The talent tables start empty; the talent test adds its own rows.
        ConfigsData::cfg_Giftlist = New<RowsOf<ConfigsData::TxtGiftlist>>();
        ConfigsData::cfg_Gift = New<GiftRows>();

        auto player = New<msg::PlayerData>();
        // Level 30 is past both the awakening level 15 and slot 4's level 20. Slot 4 is still
        // expected to show its lock, because its team record says Lock 0.
        player->set_Lv(30);
        UIGlobal::playerdata = player;
        CHeroData::heros = New<HeroStore>();
        auto owned = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        // The owned list and the store share one msg::Hero object per hero. A test that changes
        // Record(101)->hero therefore changes the hero in the owned list too. The actor id is the
        // cid less 100, so hero 101 uses row 1.
        for (uint32_t cid : {101u, 102u})
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            hero->set_ActorId(cid - 100);
            hero->set_Lv(10);
            hero->set_Exp(150);
            hero->set_Quality(cid - 100);
            // 500 and 700 add up to the team's total of 1200 that the power label shows.
            hero->set_FightCapability(cid == 101 ? 500 : 700);
            owned->Add(hero);
            auto record = New<HeroProperty>();
            record->hero = hero;
            CHeroData::heros->Set(cid, record);
        }
        auto heroData = New<msg::HeroData>();
        heroData->set_Hero(owned);
        UIGlobal::heroData = heroData;
        auto team = New<msg::HeroTeam>();
        auto members = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
        // The order is slot, hero id, lock, leader. Lock 1 means open and 0 locked, and hero id 0
        // means that nobody stands in the slot, so slots 3 and 4 are both empty and differ in the
        // lock.
        for (auto [slot, cid, lock, leader] : {std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>{1, 101, 1, 1},
                                               {2, 102, 1, 0}, {3, 0, 1, 0}, {4, 0, 0, 0}})
        {
            auto data = New<msg::TeamData>();
            data->set_Slot(slot);
            data->set_HeroId(cid);
            data->set_Lock(lock);
            data->set_Leader(leader);
            members->Add(data);
        }
        team->set_Team(members);
        UIGlobal::heroTeam = team;

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Switched off before the manager is added; the instance is then set by hand instead of
        // relying on the object waking up.
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Ref<engine::GameObject> replaceGo = MakeObject("Replace");
        gameui::UIReplaceHero::instance = Add<gameui::UIReplaceHero>(replaceGo).Get();
        gameui::UIReplaceHero::instance->ui_self = MakeObject("ReplaceRoot", replaceGo);
        // Hidden at first, because the tap test takes this object's becoming active as the sign
        // that the replacement panel was opened.
        gameui::UIReplaceHero::instance->ui_self->SetActive(false);

        Ref<engine::GameObject> go = MakeObject("Team");
        // The screen is built while inactive, so its components don't wake or start before their
        // labels, lists and sprites are in place. It is switched on at the end of SetUp.
        go->SetActive(false);
        m_Screen = Add<UITeamManager>(go).Get();
        m_Screen->ui_cur = MakeObject("Root", go);
        m_Screen->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        m_Screen->lb_fightCapability = Add<uikit::UILabel>(MakeObject("Power", go));
        m_Screen->sp_stypeIcon = Add<uikit::UISprite>(MakeObject("Kind", go));
        m_Screen->card = Add<uikit::UITexture>(MakeObject("Card", go));
        m_Screen->go_advancedSign = MakeObject("AdvanceSign", go);
        m_Screen->go_awkeSign = MakeObject("AwakeSign", go);
        // Three stars cover the qualities the tests select: quality 5 shows two of them and
        // quality 6 all three.
        for (int i = 0; i < 3; ++i)
            m_Screen->go_stars->Add(MakeObject("Star", go));
        for (int i = 0; i < 2; ++i)
            m_Screen->toggleList->Add(Add<uikit::UIToggle>(MakeObject("Tab", go)));
        // The order matters: the entries at 0 and 1 become the level-up and awakening buttons just
        // below.
        for (const char* name : {"LvUp", "Awake", "Advance", "Replace", "Rune", "Format"})
            m_Buttons.push_back(Add<uikit::UIButton>(MakeObject(name, go)).Get());
        m_Screen->bt_lvUp = m_Buttons[0].Get();
        m_Screen->bt_awake = m_Buttons[1].Get();
        // Slot i lands at index i - 1 of heroList, the offset that Item() relies on.
        for (int i = 1; i <= kSlots; ++i)
        {
            Ref<engine::GameObject> itemGo = MakeObject("Slot", go);
            Ref<UITeamHeroMsg> item = Add<UITeamHeroMsg>(itemGo);
            // Added disabled, so the slot doesn't start scaling by itself during the test's
            // frames.
            Add<uikit::TweenScale>(itemGo)->set_enabled(false);
            item->slot = i;
            item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", itemGo));
            item->sp_quality = Add<uikit::UISprite>(MakeObject("Quality", itemGo));
            item->go_catainIcon = MakeObject("Captain", itemGo);
            item->go_addHero = MakeObject("Add", itemGo);
            item->go_lock = MakeObject("Lock", itemGo);
            item->go_sign = MakeObject("Sign", itemGo);
            item->lb_openLv = Add<uikit::UILabel>(MakeObject("OpenLv", itemGo));
            // The toggle sits on the same object as the slot item, so an OnClick message sent to
            // that object is offered to both components.
            item->toggle = Add<uikit::UIToggle>(itemGo);
            m_Screen->heroList->Add(item);
        }
        Ref<engine::GameObject> animGo = MakeObject("Anim", go);
        m_Screen->anim = Add<gameui::UITeamHeroAnimation>(animGo);
        m_Screen->anim->set_enabled(false); // its developer keys read a keyboard the tests have not
        m_Screen->anim->go_heroCard = MakeObject("HeroCard", animGo);
        // Opposite signs on the x axis let a test tell from one number which side the card moves
        // to or comes from.
        m_Screen->anim->posLeft = engine::Vector3{-100.0f, 0.0f, 0.0f};
        m_Screen->anim->posRight = engine::Vector3{100.0f, 0.0f, 0.0f};
        Ref<engine::GameObject> cardGo = m_Screen->anim->go_heroCard;
        for (Ref<engine::GameObject> target : {cardGo})
        {
            // The tweens sit on the card's own object, so a copy of the card brings tweens of its
            // own. The card change test reads the copy's position tween apart from the original's.
            m_Screen->anim->mTwPos = Add<uikit::TweenPosition>(target).Get();
            m_Screen->anim->mTwScal = Add<uikit::TweenScale>(target).Get();
            m_Screen->anim->mTwAlp = Add<uikit::TweenAlpha>(target).Get();
        }

        Ref<engine::GameObject> infoGo = MakeObject("Info", go);
        m_Info = Add<UITeamInfo>(infoGo).Get();
        m_Info->lb_info1 = Add<uikit::UILabel>(MakeObject("Info1", infoGo));
        m_Info->lb_info1_2 = Add<uikit::UILabel>(MakeObject("Info1_2", infoGo));
        m_Info->lb_info2 = Add<uikit::UILabel>(MakeObject("Info2", infoGo));
        m_Info->lb_info2_2 = Add<uikit::UILabel>(MakeObject("Info2_2", infoGo));
        m_Info->lb_info3 = Add<uikit::UILabel>(MakeObject("Info3", infoGo));
        m_Info->lb_info3_2 = Add<uikit::UILabel>(MakeObject("Info3_2", infoGo));
        m_Info->lb_info4 = Add<uikit::UILabel>(MakeObject("Info4", infoGo));
        m_Info->lb_info5 = Add<uikit::UILabel>(MakeObject("Info5", infoGo));
        m_Info->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", infoGo));
        m_Info->lb_exp = Add<uikit::UILabel>(MakeObject("Exp", infoGo));
        m_Info->sl_exp = Add<uikit::UISlider>(MakeObject("Bar", infoGo));
        m_Info->sl_exp->foregroundWidget = Add<uikit::UISprite>(MakeObject("Fill", m_Info->sl_exp->get_gameObject())).Get();
        // Everything is wired by now, so the components can wake. The frame that follows runs
        // Start, and OnEnter must come after it; the test calls OnEnter itself, as the screen is
        // not opened through the UI's own navigation.
        go->SetActive(true);
        Frame(); // Start
        m_Screen->OnEnter();
    }
    void TearDown() override
    {
        // Cleared instead of restored, so that the static doesn't keep pointing at this test's
        // screen.
        UITeamManager::instance = nullptr;
        UITeamInfo::instance = m_InfoWas.Get();
        gameui::UIReplaceHero::instance = m_ReplaceWas.Get();
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_teamSlotLv = m_SlotLvWas.Get();
        ConfigsData::cfg_openLv = m_OpenLvWas.Get();
        ConfigsData::cfg_Exp = m_ExpWas.Get();
        ConfigsData::cfg_Giftlist = m_ListsWas.Get();
        ConfigsData::cfg_Gift = m_GiftsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The base fixture is taken down last, the reverse of SetUp.
        ItemTableTest::TearDown();
    }

    // Takes a slot number from 1 to kSlots, not an index: Item(1) reads entry 0.
    Ref<UITeamHeroMsg> Item(int slot) { return m_Screen->heroList->Get(slot - 1); }
    // Selects a slot without a tap. The toggles are settled first, so the chosen one alone is on
    // when onChange runs. As onChange is called by hand, selecting the same slot again works too,
    // and the tests use that to redraw the panel after changing its data.
    void Select(int slot)
    {
        Item(slot)->toggle->set_value(true);
        for (int other = 1; other <= kSlots; ++other)
            if (other != slot)
                Item(other)->toggle->set_value(false);
        Item(slot)->onChange();
    }
    // Gives null for a cid that is not in the store. The callers use the result without a check,
    // so they must ask for a stored hero such as 101 or 102.
    static Ref<HeroProperty> Record(uint32_t cid)
    {
        Ref<HeroProperty> record;
        CHeroData::heros->TryGetValue(cid, &record);
        return record;
    }
    static std::string Label(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    // Counts the stars' own active flags, so the result doesn't depend on whether their parents
    // are shown.
    int ShownStars()
    {
        int shown = 0;
        for (int32_t i = 0; i < m_Screen->go_stars->Count(); ++i)
            shown += Ref<engine::GameObject>(m_Screen->go_stars->Get(i))->get_activeSelf() ? 1 : 0;
        return shown;
    }

    tavrec::gc::Root<UITeamManager> m_Screen;
    tavrec::gc::Root<UITeamInfo> m_Info;
    std::vector<tavrec::gc::Root<uikit::UIButton>> m_Buttons;
    // Filled and given back within the one test that replaces CHeroData::slotProperty, not by
    // SetUp and TearDown.
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>> m_SlotsWas;

private:
    tavrec::gc::Root<RowsOf<ConfigsData::Hero>> m_HeroesWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtTeamSlotLv>> m_SlotLvWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtOpenLv>> m_OpenLvWas;
    tavrec::gc::Root<RowsOf<ConfigsData::Exp>> m_ExpWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtGiftlist>> m_ListsWas;
    tavrec::gc::Root<GiftRows> m_GiftsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<gameui::UIReplaceHero> m_ReplaceWas;
    tavrec::gc::Root<UITeamInfo> m_InfoWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(TeamScreenTest, TheSlotsShowTheirStatesAndOnlyAnOpenEmptySlotsTapOpensTheReplacement)
{
    EXPECT_EQ(Label(m_Screen->lb_fightCapability), "总战力 1200");
    EXPECT_TRUE(Item(1)->toggle->get_enabled());
    EXPECT_TRUE(Item(1)->go_catainIcon->get_activeSelf());
    EXPECT_FALSE(Item(2)->go_catainIcon->get_activeSelf());
    EXPECT_EQ(Utf8(Item(1)->sp_icon->get_spriteName()), "icon_1");
    EXPECT_FALSE(Item(3)->toggle->get_enabled()) << "open and empty";
    EXPECT_FALSE(Item(3)->sp_icon->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Item(3)->go_addHero->get_activeSelf()) << "every owned hero stands in the team";
    EXPECT_TRUE(Item(4)->go_lock->get_activeSelf());
    EXPECT_FALSE(Item(4)->toggle->get_enabled());
    EXPECT_EQ(Label(Item(4)->lb_openLv), "20级");

    // Hero 103 joins the owned list but no slot, which makes it the free hero that the add sign
    // waits for. The screen doesn't notice by itself: Init has to run again to redraw the slots.
    auto free = New<msg::Hero>();
    free->set_Cid(103);
    Ref<msg::HeroData> heroes = UIGlobal::heroData;
    heroes->get_Hero()->Add(free);
    m_Screen->Init();
    EXPECT_TRUE(Item(3)->go_addHero->get_activeSelf()) << "a free hero for the open slot";
    EXPECT_TRUE(Item(3)->go_sign->get_activeSelf());
    EXPECT_FALSE(Item(4)->go_addHero->get_activeSelf()) << "not for a locked one";

    Ref<engine::GameObject> replacement = gameui::UIReplaceHero::instance->ui_self;
    // The locked and the filled slot are tapped before the open one. Once the replacement panel
    // has opened it stays active, and the two checks for a refused tap would mean nothing.
    Item(4)->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_FALSE(replacement->get_activeSelf()) << "a locked slot";
    Item(1)->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_FALSE(replacement->get_activeSelf()) << "a filled slot";
    // Taken before the tap, to show that the panel is handed the selection that stood until then
    // and that the screen still has it afterwards.
    Ref<msg::TeamData> before = m_Screen->currentTeamData;
    Item(3)->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_TRUE(replacement->get_activeSelf());
    // Filling an empty slot is not a swap of one hero for another.
    EXPECT_FALSE(gameui::UIReplaceHero::instance->isReplace);
    EXPECT_EQ(gameui::UIReplaceHero::instance->recTeamData.Get(), before.Get());
    EXPECT_EQ(m_Screen->currentTeamData.Get(), before.Get()) << "the panel gives the team screen its slot back";
}

// A tap reaches the slot's toggle, whose change selects the slot: the card shows its hero. None
// is selected before the first tap.
TEST_F(TeamScreenTest, ATapOnAFilledSlotSelectsItsHero)
{
    for (int slot = 1; slot <= kSlots; ++slot)
        EXPECT_FALSE(Item(slot)->toggle->get_value()) << slot;
    Item(1)->get_gameObject()->SendMessage(Text("OnClick"));
    // An ASSERT, because the next line reads through the pointer and a null would crash the test
    // instead of failing it.
    ASSERT_NE(m_Screen->currentHero.Get(), nullptr);
    EXPECT_EQ(m_Screen->currentHero->get_Cid(), 101u);
    Item(2)->get_gameObject()->SendMessage(Text("OnClick"));
    ASSERT_NE(m_Screen->currentHero.Get(), nullptr);
    EXPECT_EQ(m_Screen->currentHero->get_Cid(), 102u);
    // The label is searched, not compared whole, because colour codes surround the name; "[-]"
    // closes a colour.
    EXPECT_NE(Label(m_Screen->lb_name).find("Hero2[-]"), std::string::npos) << Label(m_Screen->lb_name);
}

TEST_F(TeamScreenTest, TheLevelUpAndAwakeningButtonsAreGated)
{
    Select(1);
    Record(101)->hero->set_Lv(100);
    // Tips pile up in a queue, so it is emptied before each step; otherwise the comparison would
    // also see older ones.
    UIGlobal::commonTips->Clear();
    m_Screen->OnLvUp();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"此英雄已满级了"}));
    Record(101)->hero->set_Lv(99);
    UIGlobal::commonTips->Clear();
    {
        // Opening the level-up screen is recognised by its prefab path in the log, so logging is
        // switched on for this block. The frames give the load time to run before the log is read.
        GameLogOn logOn;
        ovrintest::LogCapture log;
        m_Screen->OnLvUp();
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_TRUE(PendingTips().empty());
        EXPECT_TRUE(log.HasMessageContaining("UIPrefabs/HeroLvUp")) << "level 99 opens the level-up screen";
    }

    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // The awakening gate goes by the player's level, not the hero's, which is still 99 here. Level
    // 14 is refused with the row's 15 in the text, and 15 itself passes.
    player->set_Lv(14);
    m_Screen->OnInlay();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"觉醒功能15级开放"}));
    UIGlobal::commonTips->Clear();
    player->set_Lv(15);
    m_Screen->OnInlay();
    EXPECT_TRUE(PendingTips().empty());
}

TEST_F(TeamScreenTest, SelectingASlotShowsItsHeroAndPlaysTheCardChangeTowardsItsSide)
{
    Select(1);
    EXPECT_EQ(m_Screen->currentHero->get_Cid(), 101u);
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->anim->clone)) << "slot 1 was the last one";
    // The 5 is the config row's quality, 4 + actor 1, not the 1 in the hero message.
    EXPECT_EQ(ShownStars(), 2) << "quality 5";
    EXPECT_NE(Label(m_Screen->lb_name).find("Hero1[-]"), std::string::npos);
    EXPECT_EQ(Utf8(m_Screen->sp_stypeIcon->get_spriteName()), Utf8(gameui::UIMethod::SetHeroStype(1)));

    Select(2);
    EXPECT_EQ(ShownStars(), 3) << "quality 6";
    Ref<engine::GameObject> leaving = m_Screen->anim->clone;
    ASSERT_TRUE(engine::Object::op_Implicit(leaving));
    // From slot 1 to 2 the copy of the old card moves to x 100 while the real card comes in from
    // -100. Going back to slot 1 mirrors this, with a new copy that leaves towards -100.
    EXPECT_EQ(leaving->GetComponent<uikit::TweenPosition>()->to.x, 100.0f) << "going to a later slot: the copy leaves right";
    EXPECT_EQ(m_Screen->anim->mTwPos->from.x, -100.0f);
    Select(1);
    EXPECT_NE(m_Screen->anim->clone.Get(), leaving.Get());
    EXPECT_EQ(Ref<engine::GameObject>(m_Screen->anim->clone)->GetComponent<uikit::TweenPosition>()->to.x, -100.0f);
    leaving = m_Screen->anim->clone;
    Select(1);
    EXPECT_EQ(m_Screen->anim->clone.Get(), leaving.Get()) << "the same slot again plays nothing";
}

TEST_F(TeamScreenTest, ThePowerCounterRunsToTheEndValueThenShowsTheSummedTotal)
{
    Select(1);
    // The range differs from the team's real total on purpose: ending on 1200 and not on 1100
    // proves that the label is summed afresh after the count.
    m_Screen->Amina_fignt(1000, 1100);
    // One frame passes before the first sample, so that the label has left the 1200 drawn on
    // entry; that value at the front would break the ascending order.
    Frame();
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i)
    {
        const std::string text = Label(m_Screen->lb_fightCapability);
        // Cuts off the text up to the space and reads the rest as a number: in "总战力 1000" the
        // space is at byte 9, so the digits start at byte 10. The closing 1200 is above 1100, so
        // the samples stay in order even after the count has ended.
        seen.push_back(std::stoi(text.substr(text.find(' ') + 1)));
        Frame();
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "counts up";
    EXPECT_GE(seen.front(), 1000);
    EXPECT_EQ(Label(m_Screen->lb_fightCapability), "总战力 1200") << "the fresh total once counted";
}

TEST_F(TeamScreenTest, AHeroPutIntoAnEmptySlotCountsThePowerFromWithoutItToWithIt)
{
    Select(1);
    auto hero = New<msg::Hero>();
    hero->set_Cid(103);
    hero->set_ActorId(3);
    hero->set_Lv(1);
    hero->set_FightCapability(300);
    auto record = New<HeroProperty>();
    record->hero = hero;
    // The new hero goes into the store, where the power can be looked up by cid 103.
    CHeroData::heros->Set(103u, record);
    m_SlotsWas = CHeroData::slotProperty.Get();
    // An empty table stands in while the answer is handled. It is swapped back right after the
    // call, before any check, so a failed expectation can't leave it in place.
    CHeroData::slotProperty = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamebattle::SlotProperty>>>();
    UIGlobal::currentUI = gameui::UI::TEAM;
    auto change = New<msg::TeamData>();
    change->set_Slot(3);
    change->set_HeroId(103);
    // The change is serialised and sent in as network answer 39, so the test covers the parsing
    // and the dispatch as well as the screen. The power runs from 500 + 700 = 1200 to 1200 + 300 =
    // 1500.
    New<gamenet::NetworkMgr>()->AnsNetWork(39, New<tavrec::vm::corlib::MemoryStream>(msg::TeamData::SerializeToBytes(change)));
    CHeroData::slotProperty = m_SlotsWas.Get();
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UITeamManager.Amina_fignt(1200,1500)"), calls.end());
    // The answer was about slot 3, yet slot 1 was selected and must remain so.
    EXPECT_EQ(m_Screen->currentTeamData->get_Slot(), 1u) << "the selected slot is read again";
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Label(m_Screen->lb_fightCapability), "总战力 1500");
}

TEST_F(TeamScreenTest, LeavingResetsTheTabsAndTheSlotSelection)
{
    // Both the slot and the tab are moved off their defaults first, or the reset on leaving could
    // not be seen.
    Select(2);
    Ref<uikit::UIToggle> second = m_Screen->toggleList->Get(1);
    second->set_value(true);
    m_Screen->OnExit();
    EXPECT_TRUE(Ref<uikit::UIToggle>(m_Screen->toggleList->Get(0))->get_value());
    EXPECT_FALSE(second->get_value());
    for (int slot = 1; slot <= kSlots; ++slot)
        EXPECT_FALSE(Item(slot)->toggle->get_value()) << slot;
}

TEST_F(TeamScreenTest, ThePanelWritesTheTypeValuesAndExperienceLines)
{
    const std::string o = Utf8(gameui::UIConstValue::get_Orange());
    Ref<HeroProperty> record = Record(101);
    // The fractions test the rounding: 2499.5 is shown as 2500, 10.4 as 10 and 7.4 as 7. The hit
    // value is shown by what it has above 1000: 1095.6 leaves 95.6, written as 96.
    record->hit = 1095.6f;
    record->con = 2499.5f;
    record->attack = 10.4f;
    record->phydef = 30.4f;
    record->magdef = 40.0f;
    record->res = 5.0f;
    record->blo = 6.0f;
    record->pen = 7.4f;
    struct Case
    {
        uint32_t stype;
        const char *type, *attack;
    };
    // Type 3 names its attack magical, types 2 and 1 physical. Type 1 comes last because it is the
    // row's own value, so the shared row ends as SetUp made it and the checks after the loop read
    // the panel drawn for it.
    for (const Case& c : {Case{3, "智力", "魔攻   [-]"}, Case{2, "敏捷", "物攻   [-]"}, Case{1, "力量", "物攻   [-]"}})
    {
        SCOPED_TRACE(c.stype);
        Ref<ConfigsData::Hero> row;
        // The row is found by actor id 1, not by the hero's cid 101.
        ConfigsData::cfg_hero->TryGetValue(1u, &row);
        row->stype = c.stype;
        Select(1);
        EXPECT_EQ(Label(m_Info->lb_info1), o + "类型    [-]" + c.type);
        EXPECT_EQ(Label(m_Info->lb_info2), o + "生命   [-]2500\n" + o + c.attack + "10\n");
    }
    EXPECT_EQ(Label(m_Info->lb_info1_2), o + "战力   [-]500");
    EXPECT_EQ(Label(m_Info->lb_info2_2), o + "物防   [-]30\n" + o + "法防   [-]40");
    EXPECT_EQ(Label(m_Info->lb_info3_2), o + "韧性   [-]5\n" + o + "格档   [-]6\n" + o + "穿透   [-]7");
    // Just the start of this label is compared, so the prefix is cut to the byte length of the
    // expected line.
    EXPECT_EQ(Label(m_Info->lb_info3).substr(0, o.size() + std::string("命中   [-]96\n").size()), o + "命中   [-]96\n");
    EXPECT_EQ(Label(m_Info->lb_lv), "Lv.10");
    EXPECT_EQ(Label(m_Info->lb_exp), "150/600");
    EXPECT_FLOAT_EQ(m_Info->sl_exp->get_value(), 0.25f);

    // The last level's row needs nothing more: a full bar, not the empty one of 0/0.
    Ref<ConfigsData::Exp> last;
    ConfigsData::cfg_Exp->TryGetValue(10u, &last);
    last->heroExp = 0;
    record->hero->set_Exp(0);
    Select(1);
    EXPECT_EQ(Label(m_Info->lb_exp), "0/0");
    EXPECT_FLOAT_EQ(m_Info->sl_exp->get_value(), 1.0f);
    // Row and hero get their earlier values back and the panel is redrawn, so that the next check
    // has a known text, "150/600", to find unchanged.
    last->heroExp = 600;
    record->hero->set_Exp(150);
    Select(1);

    // With no current hero, Init must leave the labels as the last selection drew them instead of
    // clearing them or reading through null.
    m_Screen->currentHero = nullptr;
    m_Info->Init();
    EXPECT_EQ(Label(m_Info->lb_exp), "150/600") << "no hero: the texts stay";
}

TEST_F(TeamScreenTest, TheTalentsAreColouredByPlaceAndAwakeningAndEmptyEntriesSkipped)
{
    for (int32_t id : {11, 12})
    {
        auto gift = New<ConfigsData::TxtGift>();
        gift->ID = id;
        gift->name = Text(id == 11 ? "A" : "B");
        gift->describe = Text("does");
        ConfigsData::cfg_Gift->Set(id, gift);
    }
    auto list = New<ConfigsData::TxtGiftlist>();
    list->ID = 70;
    // The pairs are a talent id and the awakening level it asks for. Id 0 is an empty entry with
    // no row in cfg_Gift; it must add neither text nor a blank line between A and B.
    for (auto [gift, awake] : {std::pair<int32_t, int32_t>{11, 0}, {0, 0}, {12, 5}})
    {
        auto entry = New<ConfigsData::GiftTeam>();
        entry->Gift_id = gift;
        entry->Juexing_LV = awake;
        list->Giftteam->Add(entry);
    }
    ConfigsData::cfg_Giftlist->Set(70u, list);
    Ref<HeroProperty> record = Record(101);
    // GiftID leads to the list stored under 70. With the record's color at 3, the talent asking
    // for 0 is expected in white and the one asking for 5 in gray.
    record->GiftID = 70;
    record->color = 3;
    // The first talent closes its colour and ends its line; the last one has neither "[-]" nor a
    // line break.
    const std::string expected = Utf8(gameui::UIConstValue::get_White()) + "A does[-]\n" + Utf8(gameui::UIConstValue::get_Gray()) + "B does";
    EXPECT_EQ(Utf8(m_Info->Info5(CHeroData::GetHeroPro(101))), expected);
}

TEST_F(TeamScreenTest, MissingRowsAndRecordsLeaveTheirLinesEmptyAndAreLoggedOnce)
{
    GameLogOn logOn;
    // The panel is first drawn with all rows present, so the empty labels later on come from
    // clearing them and not from never having been written. The capture starts after this, so it
    // counts the messages of the later redraws.
    Select(1);
    ASSERT_NE(Label(m_Info->lb_info2), "");
    ovrintest::LogCapture log;
    // The hero's combined record, its talent list and its level's experience row are missing.
    Record(101)->GiftID = 4242;
    // Both heroes are level 10, so this takes away the row that the experience line needs.
    ConfigsData::cfg_Exp->Remove(10u);
    m_Info->Init();
    EXPECT_EQ(Label(m_Info->lb_exp), "");
    EXPECT_EQ(Label(m_Info->lb_info5), "");
    EXPECT_NE(Label(m_Info->lb_info2), "") << "the values are drawn";
    EXPECT_EQ(log.CountMessagesContaining("ExpLv has no entry 10"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Giftlist has no entry 4242"), 1u);
    // The store loses the record, but the screen still holds its current hero. The level comes
    // from that hero and stays, while the values that came from the record go empty.
    CHeroData::heros->Remove(101u);
    m_Info->Init();
    // The second redraw meets the same missing record, so a count of 1 proves that the message
    // isn't repeated on each redraw.
    m_Info->Init();
    EXPECT_EQ(Label(m_Info->lb_info2), "");
    EXPECT_EQ(Label(m_Info->lb_lv), "Lv.10") << "the hero's own lines are drawn";
    EXPECT_EQ(log.CountMessagesContaining("the hero cache has no entry 101"), 1u) << "once";
}
}
}
