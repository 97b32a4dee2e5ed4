// The red-dot predicates on one fixture state where every one answers no: each case changes the
// state so that one answers yes (or still no), with the fixed log word where a yes has one.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/LoopPrize.tav.h"
#include "Game/Msg/Classes/LvTime.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/SerialCon.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIMethod;
using tavrec::vm::New;
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

template <class T>
Ref<corlib::List<Ref<T>>> RedDotList(std::initializer_list<Ref<T>> items)
{
    // Keeps the order given, which the cases count on when they reach for an element by index,
    // such as the third stack of the bag.
    auto list = New<corlib::List<Ref<T>>>();
    for (const Ref<T>& item : items)
        list->Add(item);
    return list;
}

template <class Row, class Fill>
Ref<corlib::Dictionary<uint32_t, Ref<Row>>> RedDotRows(std::initializer_list<uint32_t> ids, Fill fill)
{
    // Each id gets a row object of its own, filled before it is stored. A case can therefore
    // change one row without touching another, and the next call builds new rows rather than
    // reusing changed ones.
    auto rows = New<corlib::Dictionary<uint32_t, Ref<Row>>>();
    for (uint32_t id : ids)
    {
        auto row = New<Row>();
        fill(id, row);
        rows->Set(id, row);
    }
    return rows;
}

// The tables the predicates read, put back after each test for the suites after this one.
struct RedDotTables
{
    // Each root takes hold of the present table when the struct is built, so the struct must exist
    // before RedDotNoState replaces the tables. The roots also keep the old tables alive while no
    // static refers to them.
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>> openLv{ConfigsData::cfg_openLv.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTask>>> task{ConfigsData::cfg_task.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTask>>> achievement{ConfigsData::cfg_achievement.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLevelUpRewards>>> levelUp{ConfigsData::cfg_levelUpRewards.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenActivities>>> activities{
        ConfigsData::cfg_OpenActivities.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>> limitedLvUp{
        ConfigsData::cfg_open_limitedLvUp.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCtsConsume>>> ctsConsume{ConfigsData::cfg_open_ctsConsume.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>> dayPay{ConfigsData::cfg_open_DayPay.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>> addPay{ConfigsData::cfg_open_addPay.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> heroes{ConfigsData::cfg_hero.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> items{ConfigsData::cfg_ItemData.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenRefineProperty>>> refinePrices{
        ConfigsData::cfg_openRefineProperty.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Chapter>>> chapters{ConfigsData::cfg_FB_Chapter.Get()};
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<gamebattle::HeroProperty>>> heroCache{gamebattle::CHeroData::heros.Get()};
    uint32_t second = gameui::UITimer::second;

    // Runs however the test's scope is left, an early return from an assertion included. It resets
    // UIGlobal as well, so the player records made here do not reach later tests.
    ~RedDotTables()
    {
        gamebattle::CHeroData::heros = heroCache.Get();
        ConfigsData::cfg_FB_Chapter = chapters.Get();
        ConfigsData::cfg_hero = heroes.Get();
        ConfigsData::cfg_ItemData = items.Get();
        ConfigsData::cfg_openRefineProperty = refinePrices.Get();
        ConfigsData::cfg_openLv = openLv.Get();
        ConfigsData::cfg_task = task.Get();
        ConfigsData::cfg_achievement = achievement.Get();
        ConfigsData::cfg_levelUpRewards = levelUp.Get();
        ConfigsData::cfg_OpenActivities = activities.Get();
        ConfigsData::cfg_open_limitedLvUp = limitedLvUp.Get();
        ConfigsData::cfg_open_ctsConsume = ctsConsume.Get();
        ConfigsData::cfg_open_DayPay = dayPay.Get();
        ConfigsData::cfg_open_addPay = addPay.Get();
        gameui::UITimer::second = second;
        UIGlobal::Reset();
    }
};

// Every predicate answers no here: level 9 below the sign-ins' level 10, both signed in, the
// level-up rewards not yet reached, 19 liveness points, the online rewards all taken, one task and
// one achievement short of their counts, the altar's free draws spent, normal chapters only, the
// roulette at 9 spins, the looping tier above the top-up, no level race prize, a spending day short,
// today's top-up of 49.5 below the daily tiers of 50 and 100, the total of 99.5 below the cumulative
// tiers of 100 and 200, the one owned hero in the formation with an empty jewel slot of kind 2 and
// no jewel held, its equipment below its evolution level, and no soul stone held.
void RedDotNoState()
{
    // Starts from a reset and then replaces the records and tables whole, so nothing a previous
    // case changed in a row or record carries over. Lists that are not set below, such as gemData
    // and adamWarData, are the ones the reset leaves.
    UIGlobal::Reset();
    auto player = New<msg::PlayerData>();
    player->set_Lv(9);
    // Bit 7 is the one that counts as signed: 0x80 alone passes for signed, while 0x7f, with the
    // seven bits below it all set, does not. The monthly mark works the same way with bit 31.
    player->set_Sign(0x80);
    player->set_MonSign(0x80000000u);
    auto vip = New<msg::VipInfo>();
    // Half a unit below the 100 tiers, so a comparison that rounded the amount up would answer yes
    // here.
    vip->set_Rmb(99.5f);
    player->set_Vip(vip);
    UIGlobal::playerdata = player;
    // Both rows ask for level 10, one above the player's 9. The sign-in cases therefore raise the
    // level first, so that the sign bits alone decide.
    ConfigsData::cfg_openLv = RedDotRows<ConfigsData::TxtOpenLv>({14, 26}, [](uint32_t id, auto row) {
        row->action = id;
        row->lv = 10;
    });
    // Row 0 is there on purpose: the case with task id 0 finds a row and meets its count of 3, so
    // its no comes from the id and not from a missing row. For achievements, id 0 is an ordinary
    // id.
    ConfigsData::cfg_task = RedDotRows<ConfigsData::TxtTask>({0, 5}, [](uint32_t id, auto row) { row->taskTime = 3; });
    ConfigsData::cfg_achievement = RedDotRows<ConfigsData::TxtTask>({0}, [](uint32_t, auto row) { row->taskTime = 2; });
    auto task = New<msg::Task>();
    task->set_TaskId(5);
    task->set_Num(2);
    auto tasks = New<msg::TaskData>();
    tasks->set_Tasks(RedDotList<msg::Task>({task}));
    UIGlobal::taskData = tasks;
    auto ach = New<msg::Achievement>();
    ach->set_AchId(0);
    ach->set_Num(1);
    auto achievements = New<msg::AchievementData>();
    achievements->set_Aches(RedDotList<msg::Achievement>({ach}));
    UIGlobal::achievementData = achievements;
    auto altar = New<msg::Altar>();
    // NormalState is up while FreeNum keeps its default of 0, and together they answer no. Setting
    // FreeNum to 1 is enough to turn the answer.
    altar->set_NormalState(1);
    UIGlobal::altar = altar;
    // The rewards fall at levels 10, 20 and 30. Level 9 reaches none of them and level 35 all
    // three, which take bits 0 to 2 of PrizeLv.
    ConfigsData::cfg_levelUpRewards = RedDotRows<ConfigsData::TxtLevelUpRewards>({1, 2, 3}, [](uint32_t id, auto row) {
        row->lv = id * 10;
    });
    auto liveness = New<msg::Liveness>();
    liveness->set_Score(19);
    UIGlobal::LivenessData = liveness;
    auto online = New<msg::OnLinePrize>();
    // The state says ready, so the no rests on the id alone; the cases with ids 1 and 3 keep that
    // state and answer yes.
    online->set_Id(11);
    online->set_State(1);
    UIGlobal::onlineData = online;
    auto dungeon = New<msg::DungeonData>();
    auto chapter = [](uint32_t id) {
        auto c = New<msg::Chapter>();
        c->set_ChapterId(id);
        return c;
    };
    // 200 is the last id that does not count as hard. A case adds 201 to cross the border.
    dungeon->set_Chapters(RedDotList<msg::Chapter>({chapter(101), chapter(200)}));
    UIGlobal::dungeronData = dungeon;
    // The chapters' star boxes ask for 10, 20 and 30 stars; none is earned.
    ConfigsData::cfg_FB_Chapter = RedDotRows<ConfigsData::FB_Chapter>({101, 200}, [](uint32_t, auto row) {
        row->demand10 = 10;
        row->demand20 = 20;
        row->demand30 = 30;
    });
    // A start time of 0 means the activity runs whatever the clock says, so these rows never stand
    // in the way. Cases that test a window or an ended activity change or remove a single row.
    ConfigsData::cfg_OpenActivities = RedDotRows<ConfigsData::TxtOpenActivities>({1, 3, 4, 6, 7, 8, 10}, [](uint32_t id, auto row) {
        row->id = id;
        row->startTime = 0;
        row->endTime = 0;
    });
    ConfigsData::cfg_open_limitedLvUp = RedDotRows<ConfigsData::TxtOpenService>({1}, [](uint32_t id, auto row) { row->id = id; });
    // Day 1 asks for 60 and the player's record below has 59, one short.
    ConfigsData::cfg_open_ctsConsume = RedDotRows<ConfigsData::TxtCtsConsume>({1}, [](uint32_t id, auto row) {
        row->day = id;
        row->num = 60;
    });
    // The tiers come to 50 and 100 for ids 1 and 2, and each has its own taken bit in DatePrize:
    // bit 0 for tier 1, bit 1 for tier 2.
    ConfigsData::cfg_open_DayPay = RedDotRows<ConfigsData::TxtOpenService>({1, 2}, [](uint32_t id, auto row) {
        row->id = id;
        row->parameter = 50 * id;
    });
    // Tiers of 100 and 200, measured against the VIP record's total and not the day's amount.
    // Their taken bits are in Addprize.
    ConfigsData::cfg_open_addPay = RedDotRows<ConfigsData::TxtOpenService>({1, 2}, [](uint32_t id, auto row) {
        row->id = id;
        row->parameter = 100 * id;
    });
    auto info = New<msg::ActivityInfo>();
    info->set_CycleNum(9);
    info->set_DateRmb(49.5f);
    auto loop = New<msg::LoopPrize>();
    loop->set_NextRmb(100);
    info->set_LoopPrize(RedDotList<msg::LoopPrize>({loop}));
    // One entry with its state left at 0, so a case only has to set that state to 1 to have a
    // prize ready.
    info->set_LvPrize(RedDotList<msg::LvTime>({New<msg::LvTime>()}));
    auto day = New<msg::SerialCon>();
    day->set_Id(1);
    day->set_Gold(59);
    info->set_SerialPrize(RedDotList<msg::SerialCon>({day}));
    UIGlobal::activityInfo = info;
    auto hero = New<msg::Hero>();
    hero->set_Cid(1);
    auto heroes = New<msg::HeroData>();
    heroes->set_Hero(RedDotList<msg::Hero>({hero}));
    UIGlobal::heroData = heroes;
    auto slot = [](uint32_t heroId, uint32_t lock) {
        auto s = New<msg::TeamData>();
        s->set_HeroId(heroId);
        s->set_Lock(lock);
        return s;
    };
    auto team = New<msg::HeroTeam>();
    // Three kinds of slot in a fixed order: 0 holds hero 1, 1 is open and empty, 2 is empty but
    // locked. The slot predicates and the equipment and jewel helpers reach for them by index.
    team->set_Team(RedDotList<msg::TeamData>({slot(1, 1), slot(0, 1), slot(0, 0)}));
    UIGlobal::heroTeam = team;
    gameui::UITimer::second = 150;
    // Hero 1 (row 301, quality 5) at level 19 of the 20 its advance needs, with 500 silver and two
    // stacks of the 3 stones it takes (4 and 5); an equipment of colour 1 (item 900, refine lines
    // empty) and the colours' opening prices of 600 silver.
    hero->set_ActorId(301);
    hero->set_Lv(19);
    player->set_Silver(500);
    ConfigsData::cfg_hero = RedDotRows<ConfigsData::Hero>({301}, [](uint32_t, auto row) {
        row->quality = 5;
        row->advanced_Lv = 20;
        row->advanced_money = 500;
        // An entry with neither id nor count stands before the real one. It must be passed over,
        // or the advance would look for an item 0 that the bag does not hold.
        auto none = New<ConfigsData::TxtAdvanced_item>();
        auto stones = New<ConfigsData::TxtAdvanced_item>();
        stones->itemId = 7001;
        stones->itemNum = 3;
        row->advanced_items = RedDotList<ConfigsData::TxtAdvanced_item>({none, stones});
    });
    auto stack = [](uint32_t itemId, uint32_t num) {
        auto item = New<msg::Item>();
        item->set_ItemId(itemId);
        item->set_Num(num);
        return item;
    };
    auto bag = New<msg::ItemData>();
    // Stones at indexes 0 and 2 with another item between them, so a search that stops at the
    // first match is told apart from one that looks at every stack.
    bag->set_Items(RedDotList<msg::Item>({stack(7001, 4), stack(7002, 1), stack(7001, 5)}));
    UIGlobal::itemData = bag;
    // Item 900 the equipment (evolving at level 10, nothing asked); 950 to 953 jewels of kinds 1, 2,
    // 2, 2 and qualities 1, 1, 2, 3; 960 a soul stone that takes 10 to make hero 302.
    ConfigsData::cfg_ItemData = RedDotRows<ConfigsData::ItemDateTxt>({900, 950, 951, 952, 953, 960}, [](uint32_t id, auto row) {
        // All six rows share these values, so fields that do not matter to an item are filled too.
        // Colour 1 opens no refine line, and the empty evolveItem list asks for no material, which
        // leaves the level as the one thing holding back the equipment's evolution.
        row->Color = 1;
        row->evolveLv = 10;
        row->Sstype = id == 950 ? 1 : 2;
        row->Quality = id == 952 ? 2 : id == 953 ? 3 : 1;
        // Hero 302 is not in the hero table yet; SoulStones adds its row when a case needs it.
        row->compose = 302;
        row->composeValue = 10;
        row->evolveItem = New<corlib::List<Ref<ConfigsData::TxtItem>>>();
    });
    // The team's own hero records start empty; PlacedInTheFormation fills them.
    gamebattle::CHeroData::heros = New<corlib::Dictionary<uint32_t, Ref<gamebattle::HeroProperty>>>();
    // The opening price is the first entry, 600. The 1 after it catches a reader of the wrong
    // entry: at 599 silver, a price of 1 would give a yes where a no is expected.
    ConfigsData::cfg_openRefineProperty = RedDotRows<ConfigsData::TxtOpenRefineProperty>({1, 2, 3, 4, 5}, [](uint32_t color, auto row) {
        row->color = color;
        row->silver = New<corlib::List<uint32_t>>();
        row->silver->Add(600);
        row->silver->Add(1);
    });
    auto equipment = New<msg::Equiptment>();
    equipment->set_Id(900);
    // The three lists are empty rather than null. A line counts as opened once its list has an
    // entry, which is how RefineState opens them.
    equipment->set_Refine1(New<corlib::List<Ref<msg::Refine>>>());
    equipment->set_Refine2(New<corlib::List<Ref<msg::Refine>>>());
    equipment->set_Refine3(New<corlib::List<Ref<msg::Refine>>>());
    auto eqSlot = New<msg::EqSlot>();
    eqSlot->set_Eq(equipment);
    // The equipment hangs on the first slot, the one with hero 1, so the team check comes upon it
    // through a placed hero.
    UIGlobal::heroTeam->get_Team()->Get(0)->set_Eq(RedDotList<msg::EqSlot>({eqSlot}));
    auto jewelSlot = New<msg::JewelSlot>();
    // Only the slot's kind is set. Its jewel id stays 0, which is what makes it empty until
    // InlaidJewel fills it.
    jewelSlot->set_Slot(2);
    auto jewel = New<msg::Jewel>();
    jewel->set_Slots(RedDotList<msg::JewelSlot>({jewelSlot}));
    UIGlobal::heroTeam->get_Team()->Get(0)->set_Jewel(jewel);
}

// The engine and the game's assemblies of the kit tests; the predicates need no frames.
using RedDotTest = ScriptFrameTest;

// CheckHardFb returns nothing and answers through a global flag; this wrapper turns that into the
// plain yes or no that the case table calls.
bool HardChapterSign()
{
    UIGlobal::openHardFB = true; // the call must set it either way
    UIMethod::CheckHardFb();
    return UIGlobal::openHardFB;
}
Ref<msg::TeamData> TeamSlot(int32_t index)
{
    return UIGlobal::heroTeam->get_Team()->Get(index);
}
// The case table holds plain function pointers without arguments, so predicates that take an
// object get wrappers like these. The object is looked up at the time of the call, after the state
// has been rebuilt, and never kept from an earlier case.
bool OpenEmptySlotSign() { return UIMethod::HasHeroBattle(TeamSlot(1)); }
bool LockedSlotSign() { return UIMethod::HasHeroBattle(TeamSlot(2)); }
bool OccupiedSlotSign() { return UIMethod::HasHeroBattle(TeamSlot(0)); }
bool AdvanceSign() { return UIMethod::Icon_HeroAdvanced(UIGlobal::heroData->get_Hero()->Get(0)); }
// Goes through the globals on every call, so it gives the equipment of the present state, and a
// change made through it is seen by the predicates.
Ref<msg::Equiptment> Equipment() { return UIGlobal::heroTeam->get_Team()->Get(0)->get_Eq()->Get(0)->get_Eq(); }
bool RefineSign() { return UIMethod::HasRefineOpen(UIGlobal::heroTeam->get_Team()->Get(0)->get_Eq()->Get(0)); }
// The equipment at the colour, the silver at its price, its first `opened` lines already opened.
void RefineState(uint32_t color, int opened)
{
    Ref<ConfigsData::ItemDateTxt> row;
    ConfigsData::cfg_ItemData->TryGetValue(900, &row);
    row->Color = color;
    // Exactly the price of 600, so one silver less is enough to turn a yes into a no.
    UIGlobal::playerdata->set_Silver(600);
    const Ref<corlib::List<Ref<msg::Refine>>> lines[] = {Equipment()->get_Refine1(), Equipment()->get_Refine2(),
                                                          Equipment()->get_Refine3()};
    // The cases show how far a colour reaches: 1 opens no line, 2 the first, 3 the first two and 4
    // all three. So with two lines opened, colour 3 has nothing left and colour 4 still has the
    // third. The count given must stay within 0 to 3, the size of the array.
    for (int i = 0; i < opened; ++i)
        lines[i]->Add(New<msg::Refine>());
}
void AdvanceReady()
{
    // The level is the one thing missing: 500 silver and stacks of 4 and 5 stones already meet the
    // row's 500 and 3. Cases that expect a no after this call take one of those away again.
    UIGlobal::heroData->get_Hero()->Get(0)->set_Lv(20);
}
void AddFreeHero()
{
    auto hero = New<msg::Hero>();
    // No team slot holds hero 2, so this hero is owned but not placed, which is what an open slot
    // needs to light up.
    hero->set_Cid(2);
    UIGlobal::heroData->get_Hero()->Add(hero);
}
Ref<msg::JewelSlot> FirstJewelSlot() { return UIGlobal::heroTeam->get_Team()->Get(0)->get_Jewel()->get_Slots()->Get(0); }
// Looks at the hero's whole jewel record, while JewelSlotSign looks at a single slot, and for the
// same empty slot of kind 2 they differ. With only jewel 950 of kind 1 held, this one says no and
// the other yes; with only 951 of kind 2 it is the reverse.
bool JewelSign() { return UIMethod::Icon_Jewel(TeamSlot(0)); }
bool JewelSlotSign() { return UIMethod::Icon_JewelSlot(FirstJewelSlot()); }
bool EquipmentSign() { return UIMethod::Icon_Eq(UIGlobal::heroTeam->get_Team()->Get(0)->get_Eq()->Get(0)); }
void HoldJewels(std::initializer_list<uint32_t> ids)
{
    // A jewel counts as better by its quality: with 952 of quality 2 inlaid, holding 951 and 952
    // (qualities 1 and 2) is a no and holding 953 of quality 3 a yes.
    for (uint32_t id : ids)
    {
        auto gem = New<msg::Item>();
        gem->set_ItemId(id);
        gem->set_Num(1);
        UIGlobal::gemData->Add(gem);
    }
}
// The first jewel slot holds the inlaid jewel.
void InlaidJewel(uint32_t id) { FirstJewelSlot()->set_Id(id); }
// Hero 302 (of type 2, "Reed Archer") made of soul stone 960; the owned hero 301 is of type 1.
void SoulStones(uint32_t num, uint32_t ownedType)
{
    // The row is added here and not in the base state, so the table has hero 302 only in the soul
    // stone cases.
    ConfigsData::cfg_hero->Set(302, New<ConfigsData::Hero>());
    Ref<ConfigsData::Hero> target, owned;
    ConfigsData::cfg_hero->TryGetValue(302, &target);
    ConfigsData::cfg_hero->TryGetValue(301, &owned);
    target->type = 2;
    target->name = tavrec::vm::String::New("Reed Archer");
    // The types decide whether the hero is already owned. With 1 the owned hero differs from the
    // target's type 2 and ten stones give a yes; with 2 it matches, and the same ten stones give a
    // no.
    owned->type = ownedType;
    auto stone = New<msg::Item>();
    stone->set_ItemId(960);
    stone->set_Num(num);
    UIGlobal::adamWarData->Add(stone);
}
// The owned hero placed in the formation, with its record in the team's own cache.
void PlacedInTheFormation()
{
    // Cell 1 holds hero 1, the id that the owned hero and its team slot carry. The record is
    // stored under that same id, so the formation entry leads to it.
    auto cell = New<msg::FormatSlot>();
    cell->set_Slot(1);
    cell->set_Id(1);
    auto formation = New<msg::Formation>();
    formation->set_Slot(RedDotList<msg::FormatSlot>({cell}));
    UIGlobal::heroTeam->set_Formation(formation);
    auto record = New<gamebattle::HeroProperty>();
    // The record refers to the same hero object as the hero list, so a level set by AdvanceReady
    // is what the team check reads.
    record->hero = UIGlobal::heroData->get_Hero()->Get(0);
    gamebattle::CHeroData::heros->Set(1, record);
}
// Sets the window of activity 8, the roulette's, and the clock, and lifts the spins to 10 so that
// the window alone decides. Both ends belong to the window: with 100 to 200, the clock at 100 and
// 200 answers yes, at 99 and 201 no.
void WindowActivity8(uint32_t start, uint32_t end, uint32_t now)
{
    Ref<ConfigsData::TxtOpenActivities> row;
    ASSERT_TRUE(ConfigsData::cfg_OpenActivities->TryGetValue(8, &row));
    row->startTime = start;
    row->endTime = end;
    gameui::UITimer::second = now;
    UIGlobal::activityInfo->set_CycleNum(10);
}
// Read from the global at each call, because every case gets a new player record.
Ref<msg::PlayerData> Player() { return UIGlobal::playerdata.Get(); }
Ref<ConfigsData::FB_Chapter> ChapterRow(uint32_t id)
{
    // Gives a null reference when the table has no such chapter, so callers use it only while the
    // rows of the base state are in place.
    Ref<ConfigsData::FB_Chapter> row;
    ConfigsData::cfg_FB_Chapter->TryGetValue(id, &row);
    return row;
}
Ref<msg::ActivityInfo> Info() { return UIGlobal::activityInfo.Get(); }

TEST_F(RedDotTest, EachPredicateAnswersFromThePlayersState)
{
    GameLogOn logging;
    // One row of the table: the predicate, the change made to the base state, the answer expected
    // and the word the log must carry. A null word means that none of the watched words may
    // appear, also when the answer is yes.
    struct Case
    {
        const char* name;
        bool (*predicate)();
        std::function<void()> change;
        bool yes;
        const char* logWord;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"hard chapters: up to 200 only", &HardChapterSign, nothing, false, nullptr},
        {"hard chapters: one at 201", &HardChapterSign,
         [] {
             auto c = New<msg::Chapter>();
             c->set_ChapterId(201);
             UIGlobal::dungeronData->get_Chapters()->Add(c);
         },
         true, nullptr},
        {"chapter boxes: no stars for any", &UIMethod::HasChapterSign, nothing, false, nullptr},
        {"chapter boxes: the second chapter's third box asks for none", &UIMethod::HasChapterSign,
         [] { ChapterRow(200)->demand30 = 0; }, true, nullptr},
        {"chapter boxes: every box asks for none but all are taken", &UIMethod::HasChapterSign,
         [] {
             // With demands of 0, the chapters' 0 stars reach all three boxes, so without the
             // reward bits this would be a yes. 0x7 marks the three boxes as taken, and both
             // chapters need it, since one open box anywhere is enough.
             for (uint32_t id : {101u, 200u})
                 ChapterRow(id)->demand10 = ChapterRow(id)->demand20 = ChapterRow(id)->demand30 = 0;
             for (int i = 0; i < 2; ++i)
                 UIGlobal::dungeronData->get_Chapters()->Get(i)->set_Reward(0x7);
         },
         false, nullptr},
        {"chapter boxes: a chapter the table lacks", &UIMethod::HasChapterSign,
         [] {
             // Chapters without a row in the table must be passed over, not looked up and used.
             ConfigsData::cfg_FB_Chapter->Clear();
             UIGlobal::dungeronData->get_Chapters()->Get(0)->set_Reward(0);
         },
         false, nullptr},
        {"task one short", &UIMethod::HasTask, nothing, false, nullptr},
        {"task done", &UIMethod::HasTask, [] { UIGlobal::taskData->get_Tasks()->Get(0)->set_Num(3); }, true, nullptr},
        {"task done and rewarded", &UIMethod::HasTask,
         [] {
             UIGlobal::taskData->get_Tasks()->Get(0)->set_Num(3);
             UIGlobal::taskData->get_Tasks()->Get(0)->set_State(1);
         },
         false, nullptr},
        {"task id 0 is never one", &UIMethod::HasTask,
         [] {
             UIGlobal::taskData->get_Tasks()->Get(0)->set_TaskId(0);
             UIGlobal::taskData->get_Tasks()->Get(0)->set_Num(3);
         },
         false, nullptr},
        {"achievement one short", &UIMethod::HasAchievement, nothing, false, nullptr},
        {"achievement id 0 done", &UIMethod::HasAchievement, [] { UIGlobal::achievementData->get_Aches()->Get(0)->set_Num(2); }, true,
         nullptr},
        {"altar: free draws spent", &UIMethod::HasAltar, nothing, false, nullptr},
        {"altar: a free normal draw", &UIMethod::HasAltar, [] { UIGlobal::altar->set_FreeNum(1); }, true, nullptr},
        {"altar: a high draw ready", &UIMethod::HasAltar,
         [] {
             // The normal draw is switched off as well, so the yes can come only from the high
             // one.
             UIGlobal::altar->set_NormalState(0);
             UIGlobal::altar->set_HighState(1);
         },
         true, nullptr},
        {"check-in: not signed, below its level", &UIMethod::HasCheckIn, [] { Player()->set_Sign(0x7f); }, false, nullptr},
        {"check-in: signed at its level", &UIMethod::HasCheckIn, [] { Player()->set_Lv(10); }, false, nullptr},
        {"check-in: not signed at its level", &UIMethod::HasCheckIn,
         [] {
             Player()->set_Lv(10);
             Player()->set_Sign(0x7f);
         },
         true, nullptr},
        {"monthly check-in: signed", &UIMethod::HasMonCheckIn, [] { Player()->set_Lv(10); }, false, nullptr},
        {"monthly check-in: not signed", &UIMethod::HasMonCheckIn,
         [] {
             Player()->set_Lv(10);
             Player()->set_MonSign(0x7fffffffu);
         },
         true, nullptr},
        {"level-up rewards at level 9: none reached", &UIMethod::HasLevelUpRewards, nothing, false, nullptr},
        {"level 35: bits 0 to 2 taken", &UIMethod::HasLevelUpRewards,
         [] {
             // Level 35 has reached 10, 20 and 30, and 0x7 has a bit for each of them.
             Player()->set_Lv(35);
             Player()->set_PrizeLv(0x7);
         },
         false, nullptr},
        {"level 35: the third not taken", &UIMethod::HasLevelUpRewards,
         [] {
             // 0x3 covers levels 10 and 20. Bit 2, for level 30, is clear, and that one reward is
             // enough.
             Player()->set_Lv(35);
             Player()->set_PrizeLv(0x3);
         },
         true, "HasLevelUpRewards"},
        {"level 90: no more bits than the table's three rows", &UIMethod::HasLevelUpRewards,
         [] {
             // Counting a bit for every ten levels would give nine of them at level 90, and bits 3
             // to 8 would look untaken. The table's three rows set the limit, so 0x7 is
             // everything.
             Player()->set_Lv(90);
             Player()->set_PrizeLv(0x7);
         },
         false, nullptr},
        {"liveness 19: no tier", &UIMethod::HasLiveness, nothing, false, nullptr},
        {"liveness 20: tier 1 not taken", &UIMethod::HasLiveness, [] { UIGlobal::LivenessData->set_Score(20); }, true, nullptr},
        {"liveness 119: tier 5 taken", &UIMethod::HasLiveness,
         [] {
             // At 119 the highest tier reached is 5, whose bit is 0x10. The lower tiers' bits are
             // clear and still the answer is no, so the lower tiers are not looked at.
             UIGlobal::LivenessData->set_Score(119);
             UIGlobal::LivenessData->set_Prize(0x10);
         },
         false, nullptr},
        {"liveness 500: tier 5 not taken", &UIMethod::HasLiveness, [] { UIGlobal::LivenessData->set_Score(500); }, true, nullptr},
        {"liveness: tier 5 taken, tier 1 not", &UIMethod::HasLiveness,
         [] {
             UIGlobal::LivenessData->set_Score(500);
             UIGlobal::LivenessData->set_Prize(0x10);
         },
         false, nullptr},
        {"online: Id 11 though ready", &UIMethod::HasOnline, nothing, false, nullptr},
        {"online: reward 3 ready", &UIMethod::HasOnline, [] { UIGlobal::onlineData->set_Id(3); }, true, nullptr},
        {"online: reward 3 not yet", &UIMethod::HasOnline,
         [] {
             UIGlobal::onlineData->set_Id(3);
             UIGlobal::onlineData->set_State(0);
         },
         false, nullptr},
        {"activity hub: nothing", &UIMethod::HasActivity, nothing, false, nullptr},
        {"activity hub: liveness", &UIMethod::HasActivity, [] { UIGlobal::LivenessData->set_Score(40); }, true, nullptr},
        {"activity hub: online", &UIMethod::HasActivity, [] { UIGlobal::onlineData->set_Id(1); }, true, nullptr},
        {"roulette at 9 spins", &UIMethod::OpenSerGoldRollerSign, nothing, false, nullptr},
        {"roulette at 10 spins", &UIMethod::OpenSerGoldRollerSign, [] { Info()->set_CycleNum(10); }, true, nullptr},
        {"activity start 0 runs at any clock", &UIMethod::OpenSerGoldRollerSign, [] { WindowActivity8(0, 5, 4000000000u); }, true,
         nullptr},
        {"activity window: before its start", &UIMethod::OpenSerGoldRollerSign, [] { WindowActivity8(100, 200, 99); }, false, nullptr},
        {"activity window: at its start", &UIMethod::OpenSerGoldRollerSign, [] { WindowActivity8(100, 200, 100); }, true, nullptr},
        {"activity window: at its end", &UIMethod::OpenSerGoldRollerSign, [] { WindowActivity8(100, 200, 200); }, true, nullptr},
        {"activity window: after its end", &UIMethod::OpenSerGoldRollerSign, [] { WindowActivity8(100, 200, 201); }, false, nullptr},
        {"activity the table lacks", &UIMethod::OpenSerGoldRollerSign,
         [] {
             ConfigsData::cfg_OpenActivities->Remove(8);
             // Ten spins would be enough by themselves, as an earlier case shows, so the missing
             // row is what answers no.
             Info()->set_CycleNum(10);
         },
         false, nullptr},
        {"opening sign-in: signed", &UIMethod::OpenSerActivity_checkInSign, [] { Player()->set_Lv(10); }, false, nullptr},
        {"opening sign-in: not signed", &UIMethod::OpenSerActivity_checkInSign,
         [] {
             Player()->set_Lv(10);
             Player()->set_Sign(0);
         },
         true, nullptr},
        {"looping top-up: 99.5 of 100", &UIMethod::OpenSerActivity_loopSign, nothing, false, nullptr},
        {"looping top-up: 100 reached", &UIMethod::OpenSerActivity_loopSign, [] { Player()->get_Vip()->set_Rmb(100.0f); }, true,
         nullptr},
        {"level race: no prize", &UIMethod::OpenSerActivity_lvUpSign, nothing, false, nullptr},
        {"level race: a prize ready", &UIMethod::OpenSerActivity_lvUpSign, [] { Info()->get_LvPrize()->Get(0)->set_State(1); }, true,
         nullptr},
        {"level race: a prize but no table rows", &UIMethod::OpenSerActivity_lvUpSign,
         [] {
             // The prize is ready, as in the case before, so the no comes from the empty table.
             Info()->get_LvPrize()->Get(0)->set_State(1);
             ConfigsData::cfg_open_limitedLvUp->Clear();
         },
         false, nullptr},
        {"spending: a day short", &UIMethod::OpenSerActivity_ctsConsumeSign, nothing, false, nullptr},
        {"spending: a day reached", &UIMethod::OpenSerActivity_ctsConsumeSign, [] { Info()->get_SerialPrize()->Get(0)->set_Gold(60); },
         true, nullptr},
        {"spending: reached and taken", &UIMethod::OpenSerActivity_ctsConsumeSign,
         [] {
             // 60 meets the day's 60, and the taken mark alone withholds the sign.
             Info()->get_SerialPrize()->Get(0)->set_Gold(60);
             Info()->get_SerialPrize()->Get(0)->set_Prize(1);
         },
         false, nullptr},
        {"daily top-up: 49.5 of 50", &UIMethod::OpenSerActivity_daySign, nothing, false, nullptr},
        {"daily top-up: 50 reached", &UIMethod::OpenSerActivity_daySign, [] { Info()->set_DateRmb(50.0f); }, true, nullptr},
        {"daily top-up: tier 1 taken, tier 2 short", &UIMethod::OpenSerActivity_daySign,
         [] {
             // 99.5 reaches tier 1 at 50, which bit 0 marks as taken, and falls half a unit short
             // of tier 2 at 100.
             Info()->set_DateRmb(99.5f);
             Info()->set_DatePrize(1);
         },
         false, nullptr},
        {"daily top-up: tier 1 taken, tier 2 reached", &UIMethod::OpenSerActivity_daySign,
         [] {
             Info()->set_DateRmb(100.0f);
             Info()->set_DatePrize(1);
         },
         true, nullptr},
        {"daily top-up: tier 2 taken, tier 1 reached and not", &UIMethod::OpenSerActivity_daySign,
         [] {
             // The value 2 is bit 1, tier 2's, and not a count of tiers taken. Bit 0 is clear and
             // 50 reaches tier 1, so tier 1 is still due.
             Info()->set_DateRmb(50.0f);
             Info()->set_DatePrize(2);
         },
         true, nullptr},
        {"daily top-up: both taken", &UIMethod::OpenSerActivity_daySign,
         [] {
             // 3 has both bits set, so reaching both tiers leaves nothing due.
             Info()->set_DateRmb(100.0f);
             Info()->set_DatePrize(3);
         },
         false, nullptr},
        {"daily top-up: reached, the activity over", &UIMethod::OpenSerActivity_daySign,
         [] {
             Info()->set_DateRmb(100.0f);
             // Activity 3 governs the daily top-up. Both tiers are reached and neither is taken,
             // so its missing row alone gives the no.
             ConfigsData::cfg_OpenActivities->Remove(3);
         },
         false, nullptr},
        {"daily top-up: reached, no tiers", &UIMethod::OpenSerActivity_daySign,
         [] {
             Info()->set_DateRmb(100.0f);
             ConfigsData::cfg_open_DayPay->Clear();
         },
         false, nullptr},
        {"cumulative top-up: 99.5 of 100", &UIMethod::OpenSerActivity_addSign, nothing, false, nullptr},
        {"cumulative top-up: 100 reached", &UIMethod::OpenSerActivity_addSign, [] { Player()->get_Vip()->set_Rmb(100.0f); }, true,
         nullptr},
        {"cumulative top-up: tier 1 taken, tier 2 short", &UIMethod::OpenSerActivity_addSign,
         [] {
             // 199.5 passes tier 1, already taken through bit 0, and stops half a unit below tier
             // 2 at 200.
             Player()->get_Vip()->set_Rmb(199.5f);
             Info()->set_Addprize(1);
         },
         false, nullptr},
        {"cumulative top-up: tier 1 taken, tier 2 reached", &UIMethod::OpenSerActivity_addSign,
         [] {
             Player()->get_Vip()->set_Rmb(200.0f);
             Info()->set_Addprize(1);
         },
         true, nullptr},
        {"cumulative top-up: reached, the activity over", &UIMethod::OpenSerActivity_addSign,
         [] {
             Player()->get_Vip()->set_Rmb(200.0f);
             // Activity 1 governs the cumulative top-up; without its row, a reached total counts
             // for nothing.
             ConfigsData::cfg_OpenActivities->Remove(1);
         },
         false, nullptr},
        {"cumulative top-up: no VIP record", &UIMethod::OpenSerActivity_addSign, [] { Player()->set_Vip(nullptr); }, false, nullptr},
        {"opening activities: nothing", &UIMethod::OpenServiceSign, nothing, false, nullptr},
        {"opening activities: a daily top-up tier", &UIMethod::OpenServiceSign, [] { Info()->set_DateRmb(50.0f); }, true, nullptr},
        {"opening activities: the roulette", &UIMethod::OpenServiceSign, [] { Info()->set_CycleNum(10); }, true, nullptr},
        {"opening activities: the spending", &UIMethod::OpenServiceSign, [] { Info()->get_SerialPrize()->Get(0)->set_Gold(61); }, true,
         nullptr},
        {"advance: one level short", &AdvanceSign, nothing, false, nullptr},
        {"advance: level, silver and stones", &AdvanceSign, &AdvanceReady, true, nullptr},
        {"advance: a silver short", &AdvanceSign,
         [] {
             AdvanceReady();
             Player()->set_Silver(499);
         },
         false, nullptr},
        {"advance: one stack of the stones too small", &AdvanceSign,
         [] {
             AdvanceReady();
             // Leaves stacks of 4 and 2. The total of 6 would cover the 3 asked for, yet the
             // answer is no: each stack is held against the need by itself, and one that is too
             // small denies it.
             UIGlobal::itemData->get_Items()->Get(2)->set_Num(2);
         },
         false, nullptr},
        {"advance: no stones at all", &AdvanceSign,
         [] {
             AdvanceReady();
             // Renames both stacks of stones, so none matches. Finding no stack has to be a no in
             // its own right, as there is then no stack to fail the comparison.
             UIGlobal::itemData->get_Items()->Get(0)->set_ItemId(7003);
             UIGlobal::itemData->get_Items()->Get(2)->set_ItemId(7003);
         },
         false, nullptr},
        {"advance: at the highest quality", &AdvanceSign,
         [] {
             AdvanceReady();
             Ref<ConfigsData::Hero> row;
             ConfigsData::cfg_hero->TryGetValue(301, &row);
             // Level, silver and stones are all in place, so the quality of 12 alone stops the
             // advance.
             row->quality = 12;
         },
         false, nullptr},
        {"refine: colour 1 opens no line", &RefineSign, [] { RefineState(1, 0); }, false, nullptr},
        {"refine: green opens line 1", &RefineSign, [] { RefineState(2, 0); }, true, nullptr},
        {"refine: green with line 1 open tests no other", &RefineSign, [] { RefineState(2, 1); }, false, nullptr},
        {"refine: purple with lines 1 and 2 open, line 3 left", &RefineSign, [] { RefineState(4, 2); }, true, nullptr},
        {"refine: blue with lines 1 and 2 open", &RefineSign, [] { RefineState(3, 2); }, false, nullptr},
        {"refine: a silver short of the price", &RefineSign,
         [] {
             RefineState(2, 0);
             Player()->set_Silver(599);
         },
         false, nullptr},
        {"open empty slot, every hero placed", &OpenEmptySlotSign, nothing, false, nullptr},
        {"open empty slot, a hero free", &OpenEmptySlotSign, &AddFreeHero, true, nullptr},
        {"locked slot, a hero free", &LockedSlotSign, &AddFreeHero, false, nullptr},
        {"occupied slot, a hero free", &OccupiedSlotSign, &AddFreeHero, false, nullptr},
        {"open empty slot, no hero list", &OpenEmptySlotSign, [] { UIGlobal::heroData->set_Hero(nullptr); }, false, nullptr},
        {"empty jewel slot: a jewel of another kind", &JewelSign, [] { HoldJewels({950}); }, false, nullptr},
        {"empty jewel slot: a jewel of its kind", &JewelSign, [] { HoldJewels({950, 951}); }, true, nullptr},
        {"one empty jewel slot of kind 2 takes a jewel of kind 1", &JewelSlotSign, [] { HoldJewels({950}); }, true, nullptr},
        {"one empty jewel slot: none of kind 1", &JewelSlotSign, [] { HoldJewels({951}); }, false, nullptr},
        {"inlaid jewel: one as good", &JewelSign, [] { InlaidJewel(952), HoldJewels({951, 952}); }, false, nullptr},
        {"inlaid jewel: a better one", &JewelSign, [] { InlaidJewel(952), HoldJewels({953}); }, true, nullptr},
        {"one inlaid jewel slot: a better one", &JewelSlotSign, [] { InlaidJewel(951), HoldJewels({952}); }, true, nullptr},
        {"inlaid jewel the table lacks", &JewelSign, [] { InlaidJewel(999), HoldJewels({953}); }, false, nullptr},
        {"no jewel record", &JewelSign, [] { TeamSlot(0)->set_Jewel(nullptr), HoldJewels({951}); }, false, nullptr},
        {"equipment below its evolution level", &EquipmentSign, nothing, false, nullptr},
        {"equipment at its level, nothing asked", &EquipmentSign, [] { Equipment()->set_Lv(10); }, true, nullptr},
        {"equipment at its level, a material missing", &EquipmentSign,
         [] {
             Equipment()->set_Lv(10);
             auto need = New<ConfigsData::TxtItem>();
             need->itemId = 7001;
             need->itemNum = 1;
             ConfigsData::GetItemData(900)->evolveItem->Add(need);
         },
         false, nullptr},
        {"equipment that can open a refine line", &EquipmentSign, [] { RefineState(2, 0); }, true, nullptr},
        {"soul stones: 9 of the 10", &UIMethod::HasAdamWarCompound, [] { SoulStones(9, 1); }, false, nullptr},
        {"soul stones: 10 of the 10", &UIMethod::HasAdamWarCompound, [] { SoulStones(10, 1); }, true, "Reed Archer"},
        {"soul stones: a hero of the type owned", &UIMethod::HasAdamWarCompound, [] { SoulStones(10, 2); }, false, nullptr},
        {"soul stones: no hero list", &UIMethod::HasAdamWarCompound,
         [] {
             // A missing hero list counts as owning no hero, so the ten stones still give a yes
             // and the target's name still goes to the log.
             SoulStones(10, 1);
             UIGlobal::heroData->set_Hero(nullptr);
         },
         true, "Reed Archer"},
        {"soul stone the table lacks", &UIMethod::HasAdamWarCompound,
         [] {
             SoulStones(10, 1);
             // Item 961 has no row in the item table, so neither the number it needs nor its hero
             // is known, and the stone is passed over.
             UIGlobal::adamWarData->Get(0)->set_ItemId(961);
         },
         false, nullptr},
        {"team: nothing to do", &UIMethod::TeamSign, &PlacedInTheFormation, false, nullptr},
        {"team: a placed hero can advance", &UIMethod::TeamSign,
         [] {
             // Both halves are needed: the next case has the same advanceable hero without the
             // formation and answers no.
             AdvanceReady();
             PlacedInTheFormation();
         },
         true, "advanced"},
        {"team: an advanceable hero outside the formation", &UIMethod::TeamSign, &AdvanceReady, false, nullptr},
        {"team: an open slot and a free hero", &UIMethod::TeamSign, &AddFreeHero, true, nullptr},
        {"team: a jewel for the placed hero", &UIMethod::TeamSign, [] { HoldJewels({951}); }, true, "jewel"},
        {"team: the placed hero's equipment can evolve", &UIMethod::TeamSign, [] { Equipment()->set_Lv(10); }, true, "eqEvolution"},
        {"team: the placed hero's equipment can open a line", &UIMethod::TeamSign, [] { RefineState(2, 0); }, true, "eqRefine"},
        {"team: a slot's equipment of id 0 is not looked at", &UIMethod::TeamSign,
         [] {
             // The same state without the id change answers yes in the case above, so the id of 0
             // is what makes the difference.
             RefineState(2, 0);
             Equipment()->set_Id(0);
         },
         false, nullptr},
    };
    // Built before the first case replaces a table, and destroyed after the last one.
    RedDotTables tables;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The order matters: the full state is rebuilt first, then the case changes it, and the
        // capture starts only afterwards, so the messages counted are those of the predicate's
        // single call.
        RedDotNoState();
        c.change();
        ovrintest::LogCapture log;
        EXPECT_EQ(c.predicate(), c.yes);
        // Exactly one message: a predicate that logged the word for every match, or was evaluated
        // twice, would fail here.
        if (c.logWord != nullptr)
            EXPECT_EQ(log.CountMessagesContaining(c.logWord), 1u);
        // Checks that a sign is given for the stated reason and no other. For a case expecting
        // "jewel", the other five words must be absent; for one without a word, all six must be.
        for (const char* word : {"HasLevelUpRewards", "advanced", "jewel", "eqEvolution", "eqRefine", "Reed Archer"})
        {
            if (c.logWord == nullptr || std::string(word) != c.logWord)
                EXPECT_EQ(log.CountMessagesContaining(word), 0u) << word;
        }
    }
}

TEST_F(RedDotTest, RecordsNotYetArrivedAnswerNo)
{
    // The reset below and the tables' return at the end of the test are tied to this object,
    // though this test replaces no table itself.
    RedDotTables tables;
    UIGlobal::Reset();
    // The records are set to null one by one after the reset, so the test does not depend on which
    // of them a reset leaves as empty objects.
    UIGlobal::playerdata = nullptr;
    UIGlobal::taskData = nullptr;
    UIGlobal::achievementData = nullptr;
    UIGlobal::altar = nullptr;
    UIGlobal::LivenessData = nullptr;
    UIGlobal::onlineData = nullptr;
    UIGlobal::activityInfo = nullptr;
    UIGlobal::dungeronData = nullptr;
    UIGlobal::heroData = nullptr;
    // Each of these must check for its record before reading it. HardChapterSign presets its flag
    // to true, so it passes only if CheckHardFb clears the flag even without any dungeon data.
    for (bool (*predicate)() : {&UIMethod::HasTask, &UIMethod::HasAchievement, &UIMethod::HasAltar, &UIMethod::HasCheckIn,
                                &UIMethod::HasMonCheckIn, &UIMethod::HasLevelUpRewards, &UIMethod::HasLiveness, &UIMethod::HasOnline,
                                &UIMethod::HasActivity, &UIMethod::OpenServiceSign, &UIMethod::OpenSerActivity_daySign,
                                &UIMethod::OpenSerActivity_addSign, &HardChapterSign})
        EXPECT_FALSE(predicate());
    // These three take their object as an argument, so a null argument stands for the record that
    // has not arrived.
    EXPECT_FALSE(UIMethod::HasHeroBattle(nullptr));
    EXPECT_FALSE(UIMethod::Icon_HeroAdvanced(nullptr));
    EXPECT_FALSE(UIMethod::HasRefineOpen(nullptr));
}
}
}
