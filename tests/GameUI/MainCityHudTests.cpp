// The main city's heads-up display over a prefab-like set-up and a world's player state: the
// counters, the red dots each from its own part of the state, the feature labels by opening level,
// the boss and camp countdowns by the server clock, the chat dot, and its place at the bottom of
// the screen stack with the root shown once loading has finished.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIRoot.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UI;
using gameui::UIGlobal;
using gameui::UIMainMessage;
using tavrec::vm::New;
template <class Row>
using HudTable = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// The server clock at a wall-clock time of the server's zone (eight hours east of UTC).
void SetServerClock(int year, int month, int day, int hour, int minute, int second)
{
    // Zeroed so the fields not set below are defined. tm counts years from 1900 and months from 0,
    // hence the two subtractions: January 2027 is year 127, month 0.
    std::tm wall{};
    wall.tm_year = year - 1900;
    wall.tm_mon = month - 1;
    wall.tm_mday = day;
    wall.tm_hour = hour;
    wall.tm_min = minute;
    wall.tm_sec = second;
    // timegm reads the fields as UTC, so taking off eight hours gives the instant at which the
    // server's zone shows them: 12:00 becomes 04:00 UTC. mktime would apply the machine's own zone
    // instead, and the result would vary between machines.
    gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(uint32_t(timegm(&wall) - 8 * 3600));
}

// Puts a small world in the static tables and UIGlobal, then lets MakeHud() build the display over
// it. MakeHud() runs a frame, so state that should show from the start must be set before it;
// later changes reach a widget through the matching Update or Set method. Signs() ties the dot
// fields to their names, both for making the dots and for reading them back through ShownSigns().
// The config tables and the bag are kept in roots by SetUp() and restored by TearDown().
class MainCityHudTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gameui::UIManager::openUIScript->Clear();
        // The display keeps its root hidden while this is false, so a test starts in the loading
        // state.
        gamedata::LocalData::get_instance()->LoadRun = false;
        // The roots hold the old tables while the statics point at test ones; without them the
        // collector could take a table TearDown() still has to restore.
        m_OpenLv = ConfigsData::cfg_openLv;
        m_Levels = ConfigsData::cfg_Exp;
        m_Heads = ConfigsData::cfg_headIcon;
        m_Tasks = ConfigsData::cfg_task;
        m_Bag = gameui::UIBackSack::items;
        // Opening levels: the boss at 20, the camp battle at 25, the labelled features at 10 and 40.
        auto openLv = New<HudTable<ConfigsData::TxtOpenLv>>();
        for (auto [action, lv] : {std::pair{6u, 20u}, {22u, 25u}, {7u, 10u}, {4u, 40u}, {9u, 10u}, {10u, 10u}, {12u, 40u}})
        {
            auto row = New<ConfigsData::TxtOpenLv>();
            row->action = action;
            row->lv = lv;
            openLv->Add(action, row);
        }
        ConfigsData::cfg_openLv = openLv;
        // Level 30 is the one level with a row, so its stamina limit reads 120 and level 31
        // exercises the missing row, shown as "87/0".
        auto levels = New<HudTable<ConfigsData::Exp>>();
        auto level = New<ConfigsData::Exp>();
        level->lv = 30;
        level->maxPower = 120;
        levels->Add(30, level);
        ConfigsData::cfg_Exp = levels;
        auto heads = New<HudTable<ConfigsData::TxtHeadIcon>>();
        auto head = New<ConfigsData::TxtHeadIcon>();
        head->id = 11;
        head->icon = Text("head_rook");
        heads->Add(11, head);
        ConfigsData::cfg_headIcon = heads;
        auto tasks = New<HudTable<ConfigsData::TxtTask>>();
        auto taskRow = New<ConfigsData::TxtTask>();
        // Task 5 counts as done at 3, the number the task dot case gives it.
        taskRow->taskTime = 3;
        tasks->Add(5, taskRow);
        ConfigsData::cfg_task = tasks;

        Ref<engine::GameObject> managers = MakeObject("Managers");
        m_Atlas = MakeAtlas("Heroes", {"head_rook"}).Get();
        Add<gameui::UIAtlasManager>(managers)->heroAtlas = m_Atlas.Get();

        PlayerAtLevel(30);
        gameui::UIBackSack::items = New<HudTable<msg::Item>>();
        // Noon lies outside the boss and camp windows, so neither countdown is running when a test
        // begins.
        SetServerClock(2027, 1, 1, 12, 0, 0);
    }
    void TearDown() override
    {
        ConfigsData::cfg_openLv = m_OpenLv.Get();
        ConfigsData::cfg_Exp = m_Levels.Get();
        ConfigsData::cfg_headIcon = m_Heads.Get();
        ConfigsData::cfg_task = m_Tasks.Get();
        gameui::UIBackSack::items = m_Bag.Get();
        gameui::UIAtlasManager::instance = nullptr;
        gameui::UIManager::openUIScript->Clear();
        gamedata::LocalData::get_instance()->LoadRun = false;
        // MakeHud() leaves Load set once the display starts, so it is put back by hand along with
        // LoadRun.
        gamedata::LocalData::get_instance()->Load = false;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // Installs a new player instead of editing the current one, so changes made by an earlier case
    // are gone. The chat test relies on id 4242 and the first counters on the other values.
    static void PlayerAtLevel(uint32_t lv)
    {
        auto player = New<msg::PlayerData>();
        player->set_Nickname(Text("Rook"));
        player->set_PlayerId(4242);
        player->set_Faction(1);
        player->set_Gold(1250);
        player->set_Silver(98765);
        player->set_Power(87);
        player->set_Lv(lv);
        player->set_HeadIcon(11);
        auto vip = New<msg::VipInfo>();
        vip->set_Lv(4);
        player->set_Vip(vip);
        UIGlobal::playerdata = player;
    }

    template <class Widget>
    Ref<Widget> Part(const char* name, Ref<engine::GameObject> parent)
    {
        return Add<Widget>(MakeObject(name, parent));
    }

    // The HUD with every widget it writes, started by one frame.
    Ref<UIMainMessage> MakeHud()
    {
        Ref<engine::GameObject> go = MakeObject("Main");
        m_Hud = Add<UIMainMessage>(go).Get();
        Ref<UIMainMessage> hud = m_Hud.Get();
        hud->myPanel = Add<uikit::UIPanel>(go);
        // The root is a child of the component's object, so hiding it while loading leaves the
        // component itself running.
        hud->ui_cur = MakeObject("Main", go);
        Ref<engine::GameObject> root = hud->ui_cur;
        hud->lb_gold = Part<uikit::UILabel>("lb_gold", root);
        hud->lb_power = Part<uikit::UILabel>("lb_power", root);
        hud->lb_powerWater = Part<uikit::UILabel>("lb_powerWater", root);
        hud->lb_silver = Part<uikit::UILabel>("lb_silver", root);
        hud->lb_name = Part<uikit::UILabel>("lb_name", root);
        hud->lb_vip = Part<uikit::UILabel>("lb_vip", root);
        hud->lb_lv = Part<uikit::UILabel>("lb_lv", root);
        hud->lb_fightNum = Part<uikit::UILabel>("lb_fightNum", root);
        hud->lb_camp = Part<uikit::UILabel>("lb_camp", root);
        hud->sp_head = Part<uikit::UISprite>("sp_head", root);
        hud->lb_newMail = Part<uikit::UILabel>("lb_newMail", root);
        // The prefab's dots start hidden.
        for (auto [field, name] : Signs())
        {
            hud.Get()->*field = MakeObject(name, root);
            (hud.Get()->*field)->SetActive(false);
        }
        hud->go_boss = Part<uikit::UIWidget>("go_boss", root);
        hud->lb_bossTime = Part<uikit::UILabel>("lb_bossTime", root);
        hud->go_campFight = Part<uikit::UIWidget>("go_campFight", root);
        hud->lb_campFightTime = Part<uikit::UILabel>("lb_campFightTime", root);
        hud->wg_lb_herosRoad = Part<uikit::UILabel>("wg_lb_herosRoad", root);
        hud->wg_lb_arena = Part<uikit::UILabel>("wg_lb_arena", root);
        hud->wg_lb_challengeFb = Part<uikit::UILabel>("wg_lb_challengeFb", root);
        hud->wg_lb_shop = Part<uikit::UILabel>("wg_lb_shop", root);
        hud->wg_lb_wanted = Part<uikit::UILabel>("wg_lb_wanted", root);
        // Start runs here, after the widgets are in place; it fills the labels and enters the
        // screen on the stack.
        Frame();
        return hud;
    }

    using SignField = Ref<engine::GameObject> UIMainMessage::*;
    // New dots belong in this table: MakeHud() creates them from it, and ShownSigns() can report
    // nothing that is missing from it.
    static std::span<const std::pair<SignField, const char*>> Signs()
    {
        static const std::pair<SignField, const char*> signs[] = {
            {&UIMainMessage::go_hero_sign, "go_hero_sign"},         {&UIMainMessage::go_team_sign, "go_team_sign"},
            {&UIMainMessage::go_task_sign, "go_task_sign"},         {&UIMainMessage::go_achievement_sign, "go_achievement_sign"},
            {&UIMainMessage::go_friend_sign, "go_friend_sign"},     {&UIMainMessage::go_altar_sign, "go_altar_sign"},
            {&UIMainMessage::go_herosRoad_sign, "go_herosRoad_sign"}, {&UIMainMessage::go_chat_sign, "go_chat_sign"},
            {&UIMainMessage::go_activity_sign, "go_activity_sign"}, {&UIMainMessage::go_dungeon_sign, "go_dungeon_sign"},
            {&UIMainMessage::go_city_sign, "go_city_sign"},         {&UIMainMessage::go_openServices_sign, "go_openServices_sign"}};
        return signs;
    }
    // The names of the signs shown.
    std::vector<std::string> ShownSigns()
    {
        std::vector<std::string> shown;
        // The dot's own flag is read, because the root above it stays hidden until loading ends
        // and activeInHierarchy would be false for every dot. Names come back in table order, not
        // in the order they lit.
        for (auto [field, name] : Signs())
            if (Ref<engine::GameObject> sign = m_Hud.Get()->*field; sign->get_activeSelf())
                shown.push_back(name);
        return shown;
    }
    static std::string TextOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }

    // Replaces the mailbox with mails numbered from 1 that carry just an id and a state, enough
    // for the new-mail count. States 1 and 2 count and 3 does not.
    static void AddMails(std::initializer_list<uint32_t> states)
    {
        auto mails = New<tavrec::vm::corlib::List<Ref<msg::Email>>>();
        uint32_t id = 1;
        for (uint32_t state : states)
        {
            auto mail = New<msg::Email>();
            mail->set_EmailId(id++);
            mail->set_State(state);
            mails->Add(mail);
        }
        auto box = New<msg::EmailData>();
        box->set_Emails(mails);
        UIGlobal::emailData = box;
    }

    tavrec::gc::Root<HudTable<ConfigsData::TxtOpenLv>> m_OpenLv;
    tavrec::gc::Root<HudTable<ConfigsData::Exp>> m_Levels;
    tavrec::gc::Root<HudTable<ConfigsData::TxtHeadIcon>> m_Heads;
    tavrec::gc::Root<HudTable<ConfigsData::TxtTask>> m_Tasks;
    tavrec::gc::Root<HudTable<msg::Item>> m_Bag;
    tavrec::gc::Root<uikit::UIAtlas> m_Atlas;
    tavrec::gc::Root<UIMainMessage> m_Hud;
};

// The counters as the world gives them, then after a change of each part of the state and the
// refresh the dispatcher calls for it.
TEST_F(MainCityHudTest, CountersShowTheWorldAndEachRefreshWritesItsOwnLabel)
{
    // Six of item 121001 in the indexed bag are what the potion label shows.
    auto potions = New<msg::Item>();
    potions->set_ItemId(121001);
    potions->set_Num(6);
    gameui::UIBackSack::items->Set(121001, potions);
    // Set before MakeHud(), so the starting frame counts them: three of the five are not in state
    // 3.
    AddMails({1, 2, 3, 3, 1});
    Ref<UIMainMessage> hud = MakeHud();

    // The 120 in "87/120" comes from the level 30 row, and the camp name follows from faction 1.
    const std::pair<Ref<uikit::UILabel>, const char*> shown[] = {
        {hud->lb_gold, "1250"}, {hud->lb_silver, "98765"}, {hud->lb_power, "87/120"}, {hud->lb_powerWater, "6"},
        {hud->lb_name, "Rook"}, {hud->lb_camp, "秩序"},     {hud->lb_vip, "VIP 4"},     {hud->lb_lv, "30"},
        {hud->lb_fightNum, "0"}, {hud->lb_newMail, "3"}};
    for (auto [label, text] : shown)
        EXPECT_EQ(TextOf(label), text) << Utf8(label->get_gameObject()->get_name());
    EXPECT_EQ(Utf8(hud->sp_head->get_spriteName()), "head_rook");
    EXPECT_TRUE(hud->lb_newMail->get_gameObject()->get_activeSelf());

    // A change to the world paired with the refresh that follows it, held as a member pointer;
    // text is what that refresh should leave in its label.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        void (UIMainMessage::*refresh)();
        const char* text;
    };
    // The second potion case empties the indexed bag and fills UIGlobal::itemData instead, which
    // the refresh then falls back on. The list holds stacks of 1 and 3 of item 121001 with another
    // item between them, and the label shows 3, the last stack, not the sum of 4.
    const Case cases[] = {
        {"gold", [] { UIGlobal::playerdata->set_Gold(7); }, &UIMainMessage::UpdateGold, "7"},
        {"silver", [] { UIGlobal::playerdata->set_Silver(0); }, &UIMainMessage::UpdateSilver, "0"},
        {"stamina of a level the table lacks", [] { UIGlobal::playerdata->set_Lv(31); }, &UIMainMessage::UpdatePower, "87/0"},
        {"no potion left", [] { gameui::UIBackSack::items->Remove(121001); }, &UIMainMessage::UpdatePowerWater, ""},
        {"potions before the bag screen indexed them: the last stack",
         [] {
             gameui::UIBackSack::items->Clear();
             auto list = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
             for (auto [id, num] : {std::pair{121001u, 1u}, {3001u, 9u}, {121001u, 3u}})
             {
                 auto stack = New<msg::Item>();
                 stack->set_ItemId(id);
                 stack->set_Num(num);
                 list->Add(stack);
             }
             auto data = New<msg::ItemData>();
             data->set_Items(list);
             UIGlobal::itemData = data;
         },
         &UIMainMessage::UpdatePowerWater, "3"},
        {"vip", [] { UIGlobal::playerdata->get_Vip()->set_Lv(12); }, &UIMainMessage::UpdateVip, "VIP 12"},
        {"level", [] { UIGlobal::playerdata->set_Lv(31); }, &UIMainMessage::UpdateLv, "31"},
        {"mails, one read", [] { AddMails({1, 3, 2}); }, &UIMainMessage::UpdateNewMail, "2"},
    };
    // Matched to the cases by position, not by name, so a new case needs its label at the same
    // index.
    const std::pair<const char*, Ref<uikit::UILabel>> labels[] = {
        {"gold", hud->lb_gold},   {"silver", hud->lb_silver}, {"stamina of a level the table lacks", hud->lb_power},
        {"no potion left", hud->lb_powerWater}, {"potions before", hud->lb_powerWater}, {"vip", hud->lb_vip}, {"level", hud->lb_lv}, {"mails, one read", hud->lb_newMail}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Puts back the whole player, so level 31 from the stamina case does not reach the next
        // one.
        PlayerAtLevel(30);
        cases[i].change();
        // After the first case the label keeps "7" although the new player has 1250 gold, so a
        // refresh that also wrote the gold label would show up as a change.
        const std::string goldBefore = TextOf(hud->lb_gold);
        (hud.Get()->*cases[i].refresh)();
        EXPECT_EQ(TextOf(labels[i].second), cases[i].text) << cases[i].what;
        if (labels[i].second.Get() != hud->lb_gold.Get())
            EXPECT_EQ(TextOf(hud->lb_gold), goldBefore) << cases[i].what << " writes only its own label";
    }

    // All mails read hide the count; camp 0 and 2 are both chaos.
    AddMails({3, 3, 3});
    hud->UpdateNewMail();
    EXPECT_FALSE(hud->lb_newMail->get_gameObject()->get_activeSelf());
    for (uint32_t camp : {0u, 2u})
    {
        UIGlobal::playerdata->set_Faction(camp);
        hud->Init();
        EXPECT_EQ(TextOf(hud->lb_camp), "混沌") << camp;
    }
}

// Each red dot from its own part of the state: one change lights exactly its dot.
TEST_F(MainCityHudTest, EachRedDotLightsFromItsOwnState)
{
    Ref<UIMainMessage> hud = MakeHud();
    EXPECT_EQ(ShownSigns(), std::vector<std::string>{}) << "an empty world lights nothing";

    struct Case
    {
        const char* sign;
        std::function<void()> change;
        void (UIMainMessage::*refresh)();
    };
    const Case cases[] = {
        {"go_task_sign",
         [] {
             auto task = New<msg::Task>();
             task->set_TaskId(5);
             // Three of the three needed by task 5's row, so the task is complete.
             task->set_Num(3);
             auto tasks = New<msg::TaskData>();
             auto list = New<tavrec::vm::corlib::List<Ref<msg::Task>>>();
             list->Add(task);
             tasks->set_Tasks(list);
             UIGlobal::taskData = tasks;
         },
         &UIMainMessage::SetTaskSign},
        {"go_friend_sign",
         [] {
             auto friends = New<msg::Friends>();
             auto asking = New<tavrec::vm::corlib::List<Ref<msg::Friend>>>();
             asking->Add(New<msg::Friend>());
             friends->set_Reqfriends(asking);
             UIGlobal::freinds = friends;
         },
         &UIMainMessage::SetFriendSign},
        {"go_altar_sign",
         [] {
             auto altar = New<msg::Altar>();
             altar->set_HighState(1);
             UIGlobal::altar = altar;
         },
         &UIMainMessage::SetAltarSign},
        {"go_herosRoad_sign",
         [] {
             auto road = New<msg::HeroLoad>();
             road->set_State(2);
             UIGlobal::herosRoad = road;
         },
         &UIMainMessage::SetHerosRoadSign},
        {"go_city_sign",
         [] {
             auto own = New<msg::City>();
             own->set_Produce(5);
             auto city = New<msg::MyCityData>();
             city->set_OwnCity(own);
             UIGlobal::cityData = city;
         },
         &UIMainMessage::SetCitySign},
        // An open empty formation slot while an owned hero stands nowhere in the formation.
        {"go_team_sign",
         [] {
             // The hero is owned but in no slot, and the one slot is unlocked and holds nobody.
             auto hero = New<msg::Hero>();
             hero->set_Cid(7);
             auto heroes = New<msg::HeroData>();
             heroes->set_Hero(New<tavrec::vm::corlib::List<Ref<msg::Hero>>>());
             heroes->get_Hero()->Add(hero);
             UIGlobal::heroData = heroes;
             auto open = New<msg::TeamData>();
             open->set_Lock(1);
             auto team = New<msg::HeroTeam>();
             team->set_Team(New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>());
             team->get_Team()->Add(open);
             UIGlobal::heroTeam = team;
         },
         &UIMainMessage::SetTeamSign},
        // Enough soul stones for a hero of a type not owned.
        {"go_hero_sign",
         [] {
             // Row 302 is a hero of type 3. Item 960 composes it at 10 stones and the player holds
             // exactly 10, so reaching the limit is enough. This case sets no owned heroes, so the
             // type counts as not owned.
             auto target = New<ConfigsData::Hero>();
             target->type = 3;
             target->name = Text("Reed Archer");
             ConfigsData::cfg_hero->Set(302, target);
             auto stoneRow = New<ConfigsData::ItemDateTxt>();
             stoneRow->compose = 302;
             stoneRow->composeValue = 10;
             ConfigsData::cfg_ItemData->Set(960, stoneRow);
             auto stone = New<msg::Item>();
             stone->set_ItemId(960);
             stone->set_Num(10);
             UIGlobal::adamWarData->Add(stone);
         },
         &UIMainMessage::SetHeroBagSign},
    };
    // The hero and item tables the hero sign reads, put back afterwards.
    tavrec::gc::Root<HudTable<ConfigsData::Hero>> heroRows{ConfigsData::cfg_hero.Get()};
    tavrec::gc::Root<HudTable<ConfigsData::ItemDateTxt>> itemRows{ConfigsData::cfg_ItemData.Get()};
    // Replaced before the loop, since the hero case writes its rows into whatever tables are
    // current, and those must not be the shared ones.
    ConfigsData::cfg_hero = New<HudTable<ConfigsData::Hero>>();
    ConfigsData::cfg_ItemData = New<HudTable<ConfigsData::ItemDateTxt>>();
    for (const Case& c : cases)
    {
        // Clearing the world and refreshing puts out the dot of the case before, so a single name
        // may remain in the list. Reset() drops the player too, which is why one is made again
        // before the refreshes read it.
        UIGlobal::Reset();
        PlayerAtLevel(30);
        hud->Init();
        hud->SetTaskSign();
        hud->SetFriendSign();
        hud->SetTeamSign();
        hud->SetHeroBagSign();
        c.change();
        (hud.Get()->*c.refresh)();
        // Compares the whole list, so a second dot lit by the same change fails too.
        EXPECT_EQ(ShownSigns(), std::vector<std::string>{c.sign}) << c.sign;
    }

    // The near misses stay dark: a hero road in another state, a city producing nothing, a task short
    // of its count, no pending friend request.
    UIGlobal::Reset();
    PlayerAtLevel(30);
    auto road = New<msg::HeroLoad>();
    road->set_State(1);
    UIGlobal::herosRoad = road;
    auto city = New<msg::MyCityData>();
    city->set_OwnCity(New<msg::City>());
    UIGlobal::cityData = city;
    UIGlobal::freinds = New<msg::Friends>();
    hud->Init();
    hud->SetFriendSign();
    hud->SetTaskSign();
    hud->SetAchievementSign();
    hud->SetTeamSign();
    hud->SetHeroBagSign();
    EXPECT_EQ(ShownSigns(), std::vector<std::string>{});
    // These lines sit in the body, not in TearDown(). The checks above are EXPECTs, which carry on
    // after a failure; an ASSERT among them could return first and leave the test's tables in
    // place.
    ConfigsData::cfg_hero = heroRows.Get();
    ConfigsData::cfg_ItemData = itemRows.Get();
}

// The feature labels: white from the opening level, grey below it.
TEST_F(MainCityHudTest, FeatureLabelsAreWhiteFromTheirOpeningLevels)
{
    Ref<UIMainMessage> hud = MakeHud();
    // The red part tells the two apart.
    const float white = engine::Color::get_white().r, grey = engine::Color::get_grey().r;
    // At level 30 the features opening at 10 are white and those opening at 40 grey.
    const std::pair<Ref<uikit::UIWidget>, float> at30[] = {
        {hud->wg_lb_herosRoad, white}, {hud->wg_lb_arena, grey}, {hud->wg_lb_challengeFb, white},
        {hud->wg_lb_shop, white},      {hud->wg_lb_wanted, grey}};
    for (auto [label, colour] : at30)
        EXPECT_FLOAT_EQ(label->get_color().r, colour) << Utf8(label->get_gameObject()->get_name());
    // Exactly the higher opening level, so the limit itself counts as open.
    UIGlobal::playerdata->set_Lv(40);
    hud->SetMainLabel();
    // The table is reused for its labels; the colour stored with them is ignored here.
    for (auto [label, colour] : at30)
        EXPECT_FLOAT_EQ(label->get_color().r, white) << Utf8(label->get_gameObject()->get_name());
    // One below the lower opening level of 10, so none is open.
    UIGlobal::playerdata->set_Lv(9);
    hud->SetMainLabel();
    for (auto [label, colour] : at30)
        EXPECT_FLOAT_EQ(label->get_color().r, grey) << Utf8(label->get_gameObject()->get_name());
}

// The boss and camp countdowns by the server clock (2027-01-01 is a Friday, 2026-12-29 a Tuesday).
TEST_F(MainCityHudTest, CountdownsFollowTheServerClock)
{
    Ref<UIMainMessage> hud = MakeHud();
    struct Case
    {
        // Date fields run day, month, year here, while SetServerClock() takes the year first.
        int day, month, year, hour, minute, second;
        uint32_t lv;
        // Red text counts down to an opening and green to an end; alpha 1 marks a running event
        // and 0.5 one that is closed or still to come.
        const char* boss;
        float bossAlpha;
        const char* camp;
        float campAlpha;
    };
    // The text is one second less than the gap. At 19:57:10 the boss is 2:50 away and shows 02:49;
    // at 20:00:00 the end at 20:30 is 30:00 away and shows 29:59. At 20:31:05 the camp shows
    // 03:54, being 3:55 short of 20:35, and at 20:40:00 its end at 20:55 gives 14:59. The moments
    // 20:30:00 and 20:55:00 already count as over for the boss and the camp.
    const Case cases[] = {
        {1, 1, 2027, 19, 57, 10, 30, "[FF0000]02:49", 0.5f, "", 0.5f},
        {1, 1, 2027, 20, 0, 0, 30, "[00ff66]29:59", 1.0f, "", 0.5f},
        {1, 1, 2027, 20, 30, 0, 30, "", 0.5f, "[FF0000]04:59", 0.5f},
        {1, 1, 2027, 20, 31, 5, 30, "", 0.5f, "[FF0000]03:54", 0.5f},
        {1, 1, 2027, 20, 40, 0, 30, "", 0.5f, "[00ff66]14:59", 1.0f},
        {1, 1, 2027, 20, 55, 0, 30, "", 0.5f, "", 0.5f},
        {29, 12, 2026, 20, 31, 5, 30, "", 0.5f, "", 0.5f},
        {29, 12, 2026, 20, 40, 0, 30, "", 0.5f, "", 0.5f},
        {1, 1, 2027, 20, 10, 0, 19, "", 0.5f, "", 0.5f},
        {1, 1, 2027, 20, 40, 0, 24, "", 0.5f, "", 0.5f},
    };
    // The Tuesday rows repeat Friday times at which the camp shows text, so the weekday alone
    // blanks them. Levels 19 and 24 are one short of the boss's 20 and the camp's 25.
    for (const Case& c : cases)
    {
        SetServerClock(c.year, c.month, c.day, c.hour, c.minute, c.second);
        UIGlobal::playerdata->set_Lv(c.lv);
        hud->UpdateBossTime();
        hud->UpdateCampTime();
        const std::string at = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day) + " " +
                               std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second) +
                               " level " + std::to_string(c.lv);
        EXPECT_EQ(TextOf(hud->lb_bossTime), c.boss) << at;
        EXPECT_FLOAT_EQ(hud->go_boss->get_alpha(), c.bossAlpha) << at;
        EXPECT_EQ(TextOf(hud->lb_campFightTime), c.camp) << at;
        EXPECT_FLOAT_EQ(hud->go_campFight->get_alpha(), c.campAlpha) << at;
    }
}

// A countdown repeats once a second while it runs and stops itself outside its window: the boss
// from 20:00 to its end at 20:30, the camp battle (on a Friday) from 20:40 to its end at 20:55.
TEST_F(MainCityHudTest, ACountdownStopsItselfOutsideItsWindow)
{
    Ref<UIMainMessage> hud = MakeHud();
    struct Countdown
    {
        // The name under which the countdown records its runs; the runs lambda below counts
        // entries equal to it.
        const char* call;
        void (UIMainMessage::*check)();
        std::function<std::string(Ref<UIMainMessage>)> text;
        // Minutes after 20:00 on the Friday: one inside the window, and the one at which it ends.
        int runningMinute, endMinute;
        const char* runningText;
    };
    const Countdown countdowns[] = {
        {"UIMainMessage.UpdateBossTime", &UIMainMessage::CheckBossTime, [](Ref<UIMainMessage> h) { return TextOf(h->lb_bossTime); }, 0,
         30, "[00ff66]29:59"},
        {"UIMainMessage.UpdateCampTime", &UIMainMessage::CheckCampTime,
         [](Ref<UIMainMessage> h) { return TextOf(h->lb_campFightTime); }, 40, 55, "[00ff66]14:59"},
    };
    for (const Countdown& countdown : countdowns)
    {
        SCOPED_TRACE(countdown.call);
        auto runs = [&] {
            size_t n = 0;
            for (const std::string& call : gameui::RecordedCalls())
                n += call == countdown.call;
            return n;
        };
        SetServerClock(2027, 1, 1, 20, countdown.runningMinute, 0);
        // Drops the runs recorded while the display started, so the count begins with this check.
        gameui::ClearRecordedCalls();
        (hud.Get()->*countdown.check)();
        Frame();
        const size_t started = runs();
        EXPECT_GE(started, 1u) << "at once";
        EXPECT_EQ(countdown.text(hud), countdown.runningText);
        // Eight frames have to cover one repeat but not two; if the frame length of the fixture
        // changes, this number changes with it.
        for (int i = 0; i < 8; ++i)
            Frame();
        EXPECT_EQ(runs(), started + 1) << "once a second";
        SetServerClock(2027, 1, 1, 20, countdown.endMinute, 0);
        // Enough frames for one more run, which finds the window closed, blanks the text and stops
        // the repeat.
        for (int i = 0; i < 8; ++i)
            Frame();
        EXPECT_EQ(countdown.text(hud), "");
        const size_t stopped = runs();
        // Three times the span that held one repeat, so a countdown still going would be seen.
        for (int i = 0; i < 24; ++i)
            Frame();
        EXPECT_EQ(runs(), stopped) << "stopped";
    }
}

// A line to the player lights the chat dot only while the chat screen is closed; a private line
// (type 3) plays the chat sound whatever the dot did.
TEST_F(MainCityHudTest, AChatToThePlayerLightsTheChatDotWhileTheChatIsClosed)
{
    Ref<UIMainMessage> hud = MakeHud();
    // The interface sounds play on the UI root.
    Ref<engine::GameObject> uiRoot = MakeObject("UI Root");
    Add<uikit::UIRoot>(uiRoot);
    // NGUITools skips playback when the volume is about zero, so it is set to full here.
    uikit::NGUITools::set_soundVolume(1.0f);
    // One second of one channel at 44100 samples with no data written; the test looks for the
    // source, not for audible sound.
    gameui::UISoundEffectManager::mS_chat = engine::AudioClip::Create(Text("com_receive"), 44100, 1, 44100, false, false);
    // The sound played: the UI root's source, made by the play and taken away again here.
    auto chatSoundPlayed = [&] {
        // Asking also resets: a source found is destroyed at once, so the next case starts without
        // one. Call it once per case, as a second call would report false.
        auto source = engine::ComponentAs<engine::AudioSource>(uiRoot->GetComponent(engine::TypeObjectOf<engine::AudioSource>()).Get());
        if (!engine::Object::op_Implicit(source))
            return false;
        engine::Object::DestroyImmediate(source);
        return true;
    };
    struct Case
    {
        const char* what;
        bool chatOpen;
        uint32_t to;
        uint32_t type;
        bool lit;
    };
    // 4242 is the player's id from PlayerAtLevel(). The dot needs that id and a closed chat, the
    // sound needs type 3, and the two are independent: the line to player 17 plays the sound with
    // no dot, and the type 1 line to the player lights the dot in silence.
    const Case cases[] = {
        {"to the player, chat closed", false, 4242, 3, true},
        {"to the player, chat open", true, 4242, 3, false},
        {"to another player", false, 17, 3, false},
        {"a world line, chat open", true, 4242, 1, false},
        {"a world line to the player", false, 4242, 1, true},
    };
    for (const Case& c : cases)
    {
        // The dot, the flag and the open list carry over between cases, so they are set back by
        // hand. Clearing the list also removes the main screen that MakeHud() entered.
        hud->go_chat_sign->SetActive(false);
        gameui::UIState::chat_hasPM = false;
        UIGlobal::openUI->Clear();
        if (c.chatOpen)
            UIGlobal::openUI->Add(UI::CHAT);
        auto line = New<msg::Chat>();
        line->set_Tid(c.to);
        line->set_Type(c.type);
        hud->SetChatSign(line);
        EXPECT_EQ(hud->go_chat_sign->get_activeSelf(), c.lit) << c.what;
        EXPECT_EQ(gameui::UIState::chat_hasPM, c.lit) << c.what;
        EXPECT_EQ(chatSoundPlayed(), c.type == 3) << c.what;
    }
    gameui::UISoundEffectManager::mS_chat = nullptr;
    // The last case leaves the dot lit, which this check depends on; keep a lighting case at the
    // end of the table.
    hud->SetChatSign(nullptr);
    EXPECT_TRUE(hud->go_chat_sign->get_activeSelf()) << "a missing line changes nothing";
}

// The HUD enters at the bottom of the stack as the main screen; its root stays hidden until the
// loading screen has finished, then shows once.
TEST_F(MainCityHudTest, StartsAtTheBottomOfTheStackAndShowsOnceLoaded)
{
    Ref<UIMainMessage> hud = MakeHud();
    EXPECT_TRUE(UIMainMessage::instance.Get() == hud.Get());
    // The list was emptied in SetUp(), so a count of one means the display entered once and
    // nothing is below it.
    ASSERT_EQ(gameui::UIManager::openUIScript->Count(), 1);
    EXPECT_TRUE(gameui::UIManager::openUIScript->Get(0).Get() == hud.Get());
    EXPECT_EQ(UIGlobal::currentUI, UI::MAIN);
    EXPECT_TRUE(UIGlobal::openUI->Contains(UI::MAIN));
    EXPECT_TRUE(gamedata::LocalData::get_instance()->Load);
    EXPECT_FALSE(hud->ui_cur->get_activeSelf());
    // A further frame with LoadRun unchanged shows that the root waits for the flag, not merely
    // for the next frame.
    Frame();
    EXPECT_FALSE(hud->ui_cur->get_activeSelf()) << "still loading";
    // Stands for the loading screen having finished; the display notices it in the frame that
    // follows.
    gamedata::LocalData::get_instance()->LoadRun = true;
    Frame();
    EXPECT_TRUE(hud->ui_cur->get_activeSelf());
    EXPECT_FALSE(hud->firstEnter);
    EXPECT_FALSE(UIGlobal::isChechGuide) << "the tutorial's next step ran once";
    // Destroy takes effect at the end of the frame, unlike DestroyImmediate, so the instance is
    // checked after one more.
    engine::Object::Destroy(hud->get_gameObject());
    Frame();
    EXPECT_EQ(UIMainMessage::instance.Get(), nullptr);
}
}
}
