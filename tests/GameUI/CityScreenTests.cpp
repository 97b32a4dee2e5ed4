// The city contention screen over a prefab-like set-up: the shown cities by holder, the own city's
// holding time and buttons, the refresh countdown and price, the requests of its buttons, the
// attack answer; then the attack panel: its detail form by holder and siege tokens, the attack's
// refusals, give-up, and the occupation form after a won attack with its take and leave requests.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/AttackCity.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/EnterCity.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/GiveUpCity.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/PlayerCity.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/City/UICity.tav.h"
#include "Game/UI/City/UICityAttack.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/PlayersBattleDataCases.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UICity;
using gameui::UICityAttack;
using gameui::UICityMsg;
using gameui::UIGlobal;
using tavrec::vm::New;
// Same shape as the tables behind ConfigsData's static pointers, so a test can build a small table
// and put it in place of the loaded one.
template <class Row>
using TableOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// SetUp puts the game clock at this second. Holding times and refresh deadlines are offsets from
// it, so the expected texts don't depend on real time.
constexpr uint32_t kNow = 1000000;
// SetUp gives the signed-in player this id, and a city is the player's own when its holder has the
// same id.
constexpr uint32_t kOwnId = 7;
constexpr uint32_t kOwnFaction = 1;
// The item counted against a city's useNum. SetTokens puts a different item before it in the bag.
constexpr uint32_t kTokenItem = 122012;

// Builds a city as the server would send it. The two ids differ in use: id names the city in
// requests and updates, cityId picks the config row, and SetUp has rows 1 to 3 only. A holderId of
// 0 stands for a garrison; the holder object is still set, with id 0 and an empty name. produce is
// the silver waiting to be collected, so CityOf(1, 1, 9, 2, 40) reads 40/600 on the panel.
Ref<msg::City> CityOf(uint32_t id, uint32_t cityId, uint32_t holderId = 0, uint32_t camp = 0, uint32_t produce = 0)
{
    auto city = New<msg::City>();
    city->set_Id(id);
    city->set_CityId(cityId);
    city->set_Produce(produce);
    auto holder = New<msg::PlayerCity>();
    holder->set_Id(holderId);
    holder->set_Name(tavrec::vm::String::New(holderId == 0 ? "" : holderId == kOwnId ? "Me" : "Rival"));
    holder->set_Camp(camp);
    // 3,725 seconds held is 1 h 2 min 5 s, so the screens show 01:02:05.
    holder->set_Time(kNow - 3725);
    holder->set_FightScore(4321);
    city->set_Owner(holder);
    return city;
}

// Puts small tables, a player and a fixed clock into the game's statics for each test and takes
// them out again afterwards. The roots at the end hold the tables that were there before.
class CityScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads(); // the attack answer switches to the battle level
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        // The static pointers are about to be redirected, so the roots keep the earlier tables
        // alive for the collector until TearDown puts them back.
        m_Cities = ConfigsData::cfg_city;
        m_Tips = ConfigsData::cfg_boxTip;
        auto cities = New<TableOf<ConfigsData::TxtCity>>();
        for (uint32_t id : {1u, 2u, 3u})
        {
            auto row = New<ConfigsData::TxtCity>();
            row->id = id;
            row->cityName = tavrec::vm::String::New(("城" + std::to_string(id)).c_str());
            // Amounts scale with the id so that a wrong row shows up in the text: city 1 gives 30
            // and holds at most 600, city 2 gives 60 and holds at most 1200.
            row->silver = 30 * id;
            row->maxSilver = 600 * id;
            // An attack on any of the three cities needs 3 tokens, the "/3" in the token line.
            row->useNum = 3;
            row->cityIcon = tavrec::vm::String::New("city_icon");
            cities->Add(id, row);
        }
        ConfigsData::cfg_city = cities;
        auto tips = New<TableOf<ConfigsData::UIBoxTips>>();
        auto tip = New<ConfigsData::UIBoxTips>();
        // The attack refusal looks its text up under this id, so the "已占领城池" the attack test
        // expects comes from this row.
        tip->id = 12002;
        tip->cncontent = tavrec::vm::String::New("已占领城池");
        tips->Add(12002, tip);
        ConfigsData::cfg_boxTip = tips;
        auto player = New<msg::PlayerData>();
        player->set_PlayerId(kOwnId);
        player->set_Faction(kOwnFaction);
        // Exactly the price of one refresh; the refresh test lowers it to 19 to get the refusal.
        player->set_Gold(20);
        UIGlobal::playerdata = player;
        gameui::UITimer::second = kNow;
        // Registers a key query that answers "not pressed", unless one is already there. The unary
        // plus turns the captureless lambda into a plain function pointer, which the cast to const
        // void* needs.
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager"));
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Inactive before the component is added, so that its Awake does not run; instance is
        // therefore set by hand on the next line.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        UIGlobal::commonTips->Clear();
    }
    // Undoes the statics before the base class tears the scene down, so that no static still
    // points at a component of this test when the next one starts. A static that a new test
    // changes needs its reset here as well.
    void TearDown() override
    {
        ConfigsData::cfg_city = m_Cities.Get();
        ConfigsData::cfg_boxTip = m_Tips.Get();
        gameui::UIManager::mUIScript->Clear();
        gameui::UIBoxManager::instance = nullptr;
        UICity::instance = nullptr;
        // The attack answer and the occupation test both change it, and UIBackMainScene::Back acts
        // on it.
        gameui::UIBackMainScene::backUI = 0;
        gameui::UITimer::second = 0;
        uikit::UIButton::current = nullptr;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // Each label starts with the text "prefab", which no screen code writes. A test that still
    // reads "prefab" afterwards knows that the label was left alone.
    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent)
    {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, parent));
        label->set_text(Text("prefab"));
        return label;
    }
    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent)
    {
        return Add<uikit::UIButton>(MakeObject(name, parent));
    }
    // The screen as its prefab holds it, with two entries and the attack panel, inactive until Open.
    Ref<UICity> MakeScreen()
    {
        Ref<engine::GameObject> go = MakeObject("City");
        // Switched off before the components are added, so that Awake runs in Open, when the
        // fields below are filled in.
        go->SetActive(false);
        Ref<UICity> screen = Add<UICity>(go);
        screen->bt_own = Button("Own", go);
        screen->lb_own = Label("OwnTime", go);
        screen->bt_getSilver = Button("GetSilver", go);
        screen->bt_refresh = Button("Refresh", go);
        screen->lb_refreshMoney = Label("RefreshMoney", go);
        screen->lb_refreshTime = Label("RefreshTime", go);
        screen->cities = New<tavrec::vm::corlib::List<Ref<UICityMsg>>>();
        // Two entries against up to three stored cities, which lets a test check that the surplus
        // is dropped.
        for (const char* name : {"Entry1", "Entry2"})
        {
            Ref<engine::GameObject> at = MakeObject(name, go);
            Ref<UICityMsg> entry = Add<UICityMsg>(at);
            entry->sp_camp = Add<uikit::UISprite>(MakeObject("Camp", at));
            entry->sp_camp->set_spriteName(Text("prefab"));
            entry->lb_cityName = Label("Name", at);
            entry->sp_city = Add<uikit::UITexture>(MakeObject("Picture", at));
            entry->lb_ownerNameAndLv = Label("Owner", at);
            entry->bt_getSilver = Button("GetSilver", at);
            screen->cities->Add(entry);
        }
        Ref<engine::GameObject> at = MakeObject("Attack", go);
        Ref<UICityAttack> panel = Add<UICityAttack>(at);
        panel->ui_attack = MakeObject("Root", at);
        // Starts hidden, so a test that finds it active knows that the panel's own code opened it.
        panel->ui_attack->SetActive(false);
        engine::GameObject* root = panel->ui_attack.Get();
        // The labels parented here disappear together when the occupation form hides the group.
        // Those placed under the root, such as the city name, the token line and the state, have
        // to be shown or hidden one by one.
        panel->go_labelGroup = MakeObject("Labels", root);
        engine::GameObject* labels = panel->go_labelGroup.Get();
        panel->lb_at_cityName = Label("CityName", root);
        panel->lb_at_ownName = Label("OwnName", labels);
        panel->lb_at_honor = Label("Honor", labels);
        panel->lb_at_maxSilver = Label("MaxSilver", labels);
        panel->lb_at_ownTime = Label("OwnTime", labels);
        panel->lb_at_useNum = Label("UseNum", root);
        panel->sp_state = Add<uikit::UISprite>(MakeObject("State", root));
        panel->lb_state = Label("StateText", root);
        panel->lb_fight = Label("Fight", labels);
        panel->bt_at_attack = Button("Attack", root);
        panel->bt_at_giveUp = Button("GiveUp", root);
        panel->lb_at_occupy = Label("Occupy", root);
        panel->bt_at_occupy = Button("Take", root);
        panel->bt_at_notOccupy = Button("Leave", root);
        screen->cityAttack = panel;
        return screen;
    }
    // Active (Awake, then Start with the frame), open and in front.
    Ref<UICity> Open()
    {
        Ref<UICity> screen = MakeScreen();
        // SetActive runs Awake and the following frame runs Start. Both come before the screen is
        // marked as the current one, so callers get a screen that has finished starting.
        screen->get_gameObject()->SetActive(true);
        Frame();
        UIGlobal::openUI->Add(gameui::UI::CITY);
        UIGlobal::currentUI = gameui::UI::CITY;
        return screen;
    }
    // The stored city data as the dispatcher leaves it, then the screen drawn as the dispatcher does.
    static void Store(Ref<msg::City> own, const tavrec::gc::ScannedVector<Ref<msg::City>>& shown, uint32_t refreshAt)
    {
        // Only stores the data; the caller draws it with screen->Init(). refreshAt is a moment on
        // the game clock and not a duration: kNow means the refresh is already due, kNow + 61
        // means 61 seconds remain.
        Ref<msg::MyCityData> data = New<msg::MyCityData>();
        // Holding no city is stored as an empty City with id 0, not as a null pointer.
        data->set_OwnCity(own.Get() != nullptr ? own : New<msg::City>());
        auto list = New<tavrec::vm::corlib::List<Ref<msg::City>>>();
        for (const Ref<msg::City>& city : shown)
            list->Add(city);
        data->set_ShowCity(list);
        data->set_Time(refreshAt);
        UIGlobal::cityData = data;
    }
    // A negative count leaves the bag empty, which is a different case from a token item with
    // count 0. Otherwise the token goes in second, behind 99 of another item, so code that took
    // the first item or summed the bag would show the wrong number.
    static void SetTokens(int64_t tokens)
    {
        ListOf<msg::Item> stuff = UIGlobal::stuffData;
        stuff->Clear();
        if (tokens < 0)
            return;
        auto other = New<msg::Item>();
        other->set_ItemId(122013);
        other->set_Num(99);
        stuff->Add(other);
        auto token = New<msg::Item>();
        token->set_ItemId(kTokenItem);
        // The count is unsigned in the message: 0x80000000 fits here but reads as -2147483648 once
        // it is taken as a signed 32-bit number.
        token->set_Num(uint32_t(tokens));
        stuff->Add(token);
    }
    static std::string Shown(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    // Reads the object's own flag and not its parents', so a label inside the hidden label group
    // still counts as visible. The group's flag has to be checked separately.
    static bool Visible(Ref<engine::Component> widget) { return widget->get_gameObject()->get_activeSelf(); }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // The id of the last request, or 0 if there was none since ForgetSent. Without calling
    // ForgetSent first, an earlier request would pass for the one under test.
    static int SentId() { return int(gamenet::NetworkMgr::recMsgId); }
    static void ForgetSent() { gamenet::NetworkMgr::recMsgId = 0; }

    tavrec::gc::Root<TableOf<ConfigsData::TxtCity>> m_Cities;
    tavrec::gc::Root<TableOf<ConfigsData::UIBoxTips>> m_Tips;
    tavrec::gc::Root<gameui::UIManager> m_Manager;
};

// The list, the buttons and the holding time by what the player holds; entering asks for the data.
TEST_F(CityScreenTest, TheDataDrawsTheButtonsAndHoldingTimeByTheOwnCity)
{
    struct Case
    {
        const char* name;
        bool holds;
        uint32_t produce;
        bool ownEnabled, silverShown, refreshEnabled;
        const char* ownText;
    };
    // The refresh is open only to a player who holds no city, and the collect button needs both a
    // city and silver in it. The four spaces before 未占领 are part of the text.
    const Case cases[] = {
        {"holding none", false, 0, false, false, true, "    未占领"},
        {"holding one without silver", true, 0, true, false, false, "已占领01:02:05"},
        {"holding one with silver", true, 50, true, true, false, "已占领01:02:05"},
    };
    Ref<UICity> screen = Open();
    EXPECT_EQ(UICity::instance.Get(), screen.Get());
    ForgetSent();
    screen->OnEnter();
    EXPECT_EQ(SentId(), 91);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The refresh time is kNow, already due, so a countdown cannot be what disables the
        // refresh button in the holding cases.
        Store(c.holds ? CityOf(11, 2, kOwnId, kOwnFaction, c.produce) : nullptr, {CityOf(1, 1)}, kNow);
        screen->Init();
        Frame();
        EXPECT_EQ(screen->bt_own->get_isEnabled(), c.ownEnabled);
        EXPECT_EQ(Visible(screen->bt_getSilver), c.silverShown);
        EXPECT_EQ(screen->bt_refresh->get_isEnabled(), c.refreshEnabled);
        EXPECT_EQ(Shown(screen->lb_own), c.ownText);
    }
}

// Three shown cities on two entries: the third is not shown. The holder's name by faction, the
// garrison without name or badge, the collect button on the player's own city with silver only.
TEST_F(CityScreenTest, EntriesShowTheirHolderByFactionAndTheExtraCitiesAreLeftOut)
{
    Ref<UICity> screen = Open();
    // Holder 9 shares the player's faction and is drawn in green, holder 8 is of faction 2 and is
    // drawn in red; each faction also has its own badge.
    Store(nullptr, {CityOf(1, 1, 9, kOwnFaction), CityOf(2, 2, 8, 2), CityOf(3, 3)}, kNow);
    screen->Init();
    Ref<UICityMsg> first = screen->cities->Get(0), second = screen->cities->Get(1);
    EXPECT_EQ(Shown(first->lb_cityName), "城1");
    EXPECT_EQ(Shown(first->lb_ownerNameAndLv), "[00ff66]Rival");
    EXPECT_TRUE(Visible(first->lb_ownerNameAndLv));
    EXPECT_EQ(Utf8(first->sp_camp->get_spriteName()), "ui_kp_zy_lm");
    EXPECT_EQ(Shown(second->lb_cityName), "城2");
    EXPECT_EQ(Shown(second->lb_ownerNameAndLv), "[FF0000]Rival");
    EXPECT_EQ(Utf8(second->sp_camp->get_spriteName()), "ui_kp_zy_hd");
    EXPECT_EQ(Ref<msg::City>(second->mCity)->get_Id(), 2u) << "the third city is not shown";

    struct Case
    {
        const char* name;
        uint32_t holderId, produce;
        bool nameShown, collectShown;
        const char* badge;
    };
    // Each condition of the collect button is tested alone: the garrison has silver but is not the
    // player's, and the last city is the player's but has no silver.
    const Case cases[] = {{"a garrison", 0, 10, false, false, ""},
                          {"own with silver", kOwnId, 10, true, true, "ui_kp_zy_lm"},
                          {"own without silver", kOwnId, 0, true, false, "ui_kp_zy_lm"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same entry is filled again and again, so Init must also undo what the city before it
        // left: the garrison has to clear the badge and hide the name that the first city put
        // there.
        first->Init(CityOf(4, 1, c.holderId, c.holderId != 0 ? kOwnFaction : 0, c.produce));
        EXPECT_EQ(Visible(first->lb_ownerNameAndLv), c.nameShown);
        EXPECT_EQ(Visible(first->bt_getSilver), c.collectShown);
        EXPECT_EQ(Utf8(first->sp_camp->get_spriteName()), c.badge);
    }
    ForgetSent();
    first->OnGetSilver();
    EXPECT_EQ(SentId(), 193);
}

// The refresh countdown in minutes and seconds (62:05 at 3,725 s), then free; the price rule.
TEST_F(CityScreenTest, TheRefreshCountsDownThenIsFreeAndCostsTwentyGoldBefore)
{
    Ref<UICity> screen = Open();
    Store(nullptr, {}, kNow + 3725);
    screen->Init();
    Frame();
    // Minutes run past 59 here, whereas the same 3,725 seconds as a holding time read 01:02:05.
    EXPECT_EQ(Shown(screen->lb_refreshTime), "62:05");
    EXPECT_EQ(Shown(screen->lb_refreshMoney), "20金币");
    EXPECT_FALSE(screen->isFree);
    struct Case
    {
        uint32_t gold;
        int sent;
    };
    // The two sides of the price: 19 gold sends nothing, 20 is just enough and sends the request.
    for (const Case c : {Case{19, 0}, Case{20, 99}})
    {
        SCOPED_TRACE(c.gold);
        UIGlobal::playerdata->set_Gold(c.gold);
        ForgetSent();
        screen->OnRefresh();
        EXPECT_EQ(SentId(), c.sent);
    }
    // The clock is moved exactly onto the deadline, so zero seconds left already counts as free.
    gameui::UITimer::second = kNow + 3725;
    Frames(9);
    EXPECT_EQ(Shown(screen->lb_refreshTime), "");
    EXPECT_EQ(Shown(screen->lb_refreshMoney), "免费");
    EXPECT_TRUE(screen->isFree);
    UIGlobal::playerdata->set_Gold(0);
    ForgetSent();
    screen->OnRefresh();
    EXPECT_EQ(SentId(), 99) << "free without gold";
    // A new data answer starts the countdown again at the full price.
    Store(nullptr, {}, kNow + 3725 + 61);
    screen->Init();
    Frame();
    EXPECT_EQ(Shown(screen->lb_refreshTime), "01:01");
    EXPECT_EQ(Shown(screen->lb_refreshMoney), "20金币");
    ForgetSent();
    // The screen's collect button sends the same request, 193, as the one on a city entry.
    screen->OnGetSilver();
    EXPECT_EQ(SentId(), 193);
}

// A chosen entry fills the panel; a data answer for another city leaves it, one for the city on
// show redraws it; the own-city button shows the own city.
TEST_F(CityScreenTest, ThePanelFollowsTheChosenCityAndOnlyItsOwnUpdates)
{
    Ref<UICity> screen = Open();
    // Own city 11 uses config row 2 and the shown city 1 uses row 1, so the maximum on the panel,
    // 1200 or 600, tells which of them is drawn.
    Store(CityOf(11, 2, kOwnId, kOwnFaction, 5), {CityOf(1, 1, 9, 2, 40)}, kNow);
    screen->Init();
    Ref<UICityAttack> panel = screen->cityAttack;
    Ref<UICityMsg> entry = screen->cities->Get(0);
    // The click is delivered by method name, so renaming OnClick would break it without a compile
    // error.
    entry->SendMessage(Text("OnClick"));
    EXPECT_EQ(Ref<msg::City>(screen->curCity)->get_Id(), 1u);
    EXPECT_TRUE(panel->ui_attack->get_activeSelf());
    EXPECT_EQ(Shown(panel->lb_at_maxSilver), "[00ff66]40/600[-]银币");
    // Updates are matched by the city's id: 11 is not the 1 on show, so the panel must keep its 40
    // and not take the 77.
    screen->UpdateAttackCity(CityOf(11, 2, kOwnId, kOwnFaction, 77));
    EXPECT_EQ(Shown(panel->lb_at_maxSilver), "[00ff66]40/600[-]银币") << "another city on show";
    screen->UpdateAttackCity(CityOf(1, 1, 9, 2, 41));
    EXPECT_EQ(Shown(panel->lb_at_maxSilver), "[00ff66]41/600[-]银币");
    // The button reads the own city from the stored data, where the silver is still 5. The 77
    // above went to UpdateAttackCity and was not stored.
    screen->OnOwn();
    EXPECT_EQ(Ref<msg::City>(panel->curCity)->get_Id(), 11u);
    EXPECT_EQ(Shown(panel->lb_at_maxSilver), "[00ff66]5/1200[-]银币");
    EXPECT_EQ(Shown(panel->lb_state), "[FFFF00]占领中");
}

// The attack answer: the defenders as the enemy record and the battle loaded; without a team no
// record; the refusals as tips, an unknown result as nothing.
TEST_F(CityScreenTest, TheAttackAnswerLoadsTheBattleOrSaysWhyNot)
{
    Ref<UICity> screen = Open();
    screen->curCity = CityOf(5, 1);
    // Result is left unset, which counts as accepted; the refusals below set it to 1 to 4.
    auto accepted = New<msg::AttackCity>();
    accepted->set_Id(5);
    auto owner = New<msg::FightData>();
    // An empty team is enough: the record depends on the team being present, not on heroes in it.
    owner->set_Team(New<msg::HeroTeam>());
    auto runes = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    auto rune = New<msg::Rune>();
    rune->set_Id(10050);
    runes->Add(rune);
    owner->set_Rune(runes);
    accepted->set_Owner(owner);
    screen->AnsNetWork(92, AnswerBody(accepted));
    ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
    const gamebattle::FightData enemy = UIGlobal::enemyData->Get(0);
    ASSERT_EQ(enemy.rune->Count(), 1);
    EXPECT_NE(enemy.hero.Get(), nullptr);
    EXPECT_FALSE(enemy.AI_play);
    Ref<msg::City> current = UIGlobal::curCity;
    EXPECT_EQ(current->get_Id(), 5u);
    EXPECT_EQ(UIGlobal::warType, 4);
    EXPECT_EQ(gameui::UIBackMainScene::backUI, 3);
    // The level load is recorded by name and argument. Comparing the whole list shows that it was
    // asked for once and that nothing else was recorded.
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});

    // The defenders are present but have no team. The count falls from 1 to 0, so the record of
    // the previous answer is removed too and cannot be fought by mistake.
    accepted->set_Owner(New<msg::FightData>());
    screen->AnsNetWork(92, AnswerBody(accepted));
    EXPECT_EQ(UIGlobal::enemyData->Count(), 0) << "no team, no record";

    struct Case
    {
        uint32_t result;
        std::vector<std::string> tips;
    };
    const Case cases[] = {{1, {"正在战斗"}}, {2, {"异常"}}, {3, {"攻城次数不足"}}, {4, {"数据异常"}}, {5, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // Tips pile up across answers, so each case starts with an empty list.
        UIGlobal::commonTips->Clear();
        gameui::ClearRecordedCalls();
        auto refused = New<msg::AttackCity>();
        refused->set_Result(c.result);
        screen->AnsNetWork(92, AnswerBody(refused));
        EXPECT_EQ(PendingTips(), c.tips);
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIGlobal.OnLoade(MainGame)"), 0) << "no battle";
    }
}

// The detail form by holder and tokens: the token line's colour, the state, the holder line, the
// fight score and the buttons; the holding time ticking once a player holds the city.
TEST_F(CityScreenTest, TheDetailFormShowsTheHolderAndTheTokensAgainstTheNeed)
{
    struct Case
    {
        const char* name;
        uint32_t cityId, holderId;
        int64_t tokens; // negative: no token item in the bag
        bool attack, giveUp, tokenLine;
        const char* tokenText;
        const char* owner;
        const char* state;
        const char* fight;
        bool white;
    };
    // The line is red below the need of 3 and green from 3 upwards; a surplus keeps its real
    // count, as in 5/3. 0x80000000 tokens read as -2147483648 when signed, which is below 3 and
    // therefore red. For the player's own city the line is hidden and its text not written, hence
    // "prefab".
    const Case cases[] = {
        {"a garrison, 2 of 3 tokens", 1, 0, 2, true, false, true, "[ff9000]攻城令 [FF0000]2/3", "[FF0000]怪物", "无领主",
         "[FF0000]????", false},
        {"a garrison, 3 of 3", 1, 0, 3, true, false, true, "[ff9000]攻城令 [00ff66]3/3", "[FF0000]怪物", "无领主",
         "[FF0000]????", false},
        {"no token item", 1, 0, -1, true, false, true, "[ff9000]攻城令 [FF0000]0/3", "[FF0000]怪物", "无领主",
         "[FF0000]????", false},
        {"tokens beyond the signed range", 1, 0, 0x80000000LL, true, false, true,
         "[ff9000]攻城令 [FF0000]-2147483648/3", "[FF0000]怪物", "无领主", "[FF0000]????", false},
        {"another player's", 2, 9, 5, true, false, true, "[ff9000]攻城令 [00ff66]5/3",
         "[FF0000]领主[-][000000]Rival[-][FF0000]阁下", "有领主", "[FF0000]4321", false},
        {"the player's own", 1, kOwnId, 5, false, true, false, "prefab", "[FF0000]领主[-][000000]Me[-][FF0000]阁下",
         "[FFFF00]占领中", "[FF0000]4321", true},
    };
    Ref<UICity> screen = Open();
    Ref<UICityAttack> panel = screen->cityAttack;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The panel is reused, so without this the own-city case would find the 5/3 of the case
        // before it.
        panel->lb_at_useNum->set_text(Text("prefab"));
        SetTokens(c.tokens);
        panel->InitAttackUI(CityOf(3, c.cityId, c.holderId, c.holderId == kOwnId ? kOwnFaction : 2));
        EXPECT_TRUE(panel->ui_attack->get_activeSelf());
        EXPECT_TRUE(panel->go_labelGroup->get_activeSelf());
        EXPECT_TRUE(Visible(panel->sp_state));
        EXPECT_EQ(Shown(panel->lb_at_cityName), "[000000]城" + std::to_string(c.cityId));
        // Taken from the config row: city 2 pays 30 * 2 = 60, which reads "[00ff66]60[-]银币/20分钟".
        EXPECT_EQ(Shown(panel->lb_at_honor), "[00ff66]" + std::to_string(30 * c.cityId) + "[-]银币/20分钟");
        EXPECT_EQ(Visible(panel->bt_at_attack), c.attack);
        EXPECT_EQ(Visible(panel->bt_at_giveUp), c.giveUp);
        EXPECT_EQ(Visible(panel->lb_at_useNum), c.tokenLine);
        EXPECT_EQ(Shown(panel->lb_at_useNum), c.tokenText);
        EXPECT_EQ(Shown(panel->lb_at_ownName), c.owner);
        EXPECT_EQ(Shown(panel->lb_state), c.state);
        EXPECT_EQ(Shown(panel->lb_fight), c.fight);
        // The red channel alone tells the tints apart: 1 while the player holds the city, 0
        // otherwise.
        EXPECT_EQ(panel->sp_state->get_color().r, c.white ? 1.0f : 0.0f);
        EXPECT_FALSE(Visible(panel->lb_at_occupy));
        EXPECT_FALSE(Visible(panel->bt_at_occupy));
        EXPECT_FALSE(Visible(panel->bt_at_notOccupy));
    }
    panel->InitAttackUI(CityOf(2, 2, 9, 2));
    // InitAttackUI writes the bare number of seconds, and the next frame replaces it with the
    // formatted time.
    EXPECT_EQ(Shown(panel->lb_at_ownTime), "3725");
    Frame();
    EXPECT_EQ(Shown(panel->lb_at_ownTime), "01:02:05");
    // Going from a held city to a garrison must clear the time and stop its ticking; otherwise the
    // old holder's time would come back within the next frames.
    panel->InitAttackUI(CityOf(1, 1));
    EXPECT_EQ(Shown(panel->lb_at_ownTime), "");
    Frames(9);
    EXPECT_EQ(Shown(panel->lb_at_ownTime), "") << "the holding time stopped";
}

// Attack: tip 12002 while the player holds a city whatever the tokens, "攻城命不足！" short of
// tokens, otherwise the pre-battle screen's coroutine; give-up names the city.
TEST_F(CityScreenTest, AttackIsRefusedWhileHoldingACityOrShortOfTokens)
{
    Ref<UICity> screen = Open();
    Ref<UICityAttack> panel = screen->cityAttack;
    // Rooted because every pass uses it again while the passes in between allocate new objects.
    tavrec::gc::Root<msg::City> garrison(CityOf(1, 1));
    struct Case
    {
        const char* name;
        bool holding;
        int64_t tokens;
        std::vector<std::string> tips;
        bool opens;
    };
    // One reason to refuse per case: the holder has 9 tokens, more than enough, and the players
    // short of tokens hold no city. The huge count is refused because it turns negative when read
    // as signed.
    const Case cases[] = {
        {"holding, enough tokens", true, 9, {"已占领城池"}, false},
        {"2 of 3", false, 2, {"攻城命不足！"}, false},
        {"none in the bag", false, -1, {"攻城命不足！"}, false},
        {"beyond the signed range", false, 0x80000000LL, {"攻城命不足！"}, false},
        {"3 of 3", false, 3, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Store(c.holding ? CityOf(11, 2, kOwnId, kOwnFaction) : nullptr, {}, kNow);
        SetTokens(c.tokens);
        panel->InitAttackUI(garrison.Get());
        UIGlobal::commonTips->Clear();
        ForgetSent();
        // Logging is on and captured before the attack. Both objects end with the pass, so each
        // case counts from zero.
        GameLogOn logOn;
        ovrintest::LogCapture log;
        panel->OnAttack();
        EXPECT_EQ(PendingTips(), c.tips);
        // The pre-battle screen is opened by a coroutine, so its load shows up only once frames
        // have run.
        Frames(2);
        // The test has no pre-battle prefab: its load is what shows the screen was asked for.
        EXPECT_EQ(log.CountMessagesContaining("UIPrefabs/FightReady"), c.opens ? 1u : 0u);
        EXPECT_EQ(SentId(), 0) << "the attack request is the pre-battle screen's";
    }
    ForgetSent();
    // City id 31 on config row 1: the request must carry 31, the id of the city itself, and not
    // the row's.
    panel->InitAttackUI(CityOf(31, 1, kOwnId, kOwnFaction));
    panel->OnGiveUp();
    // A fatal check, since the body can be read as GiveUpCity only if that was the request sent.
    ASSERT_EQ(SentId(), 96);
    EXPECT_EQ(msg::GiveUpCity::Deserialize(SentBody())->get_Id(), 31u);
}

// After a won attack: the question with the silver seized and only the take and leave buttons;
// take sends Result 1, leave Result 2; the return from a won battle shows the form, once.
TEST_F(CityScreenTest, TheOccupationFormAsksToTakeTheCityWithTheSilverSeized)
{
    Ref<UICity> screen = Open();
    Ref<UICityAttack> panel = screen->cityAttack;
    SetTokens(9);
    // The attack form for a held city comes first, so its buttons, token line and running holding
    // time are all on, and InitOccupy has something to switch off.
    panel->InitAttackUI(CityOf(2, 2, 9, 2));
    // The amount in the question comes from this global and not from the city passed to
    // InitOccupy.
    UIGlobal::citySilver = 1500;
    panel->InitOccupy(CityOf(1, 1));
    EXPECT_TRUE(panel->ui_attack->get_activeSelf());
    EXPECT_FALSE(panel->go_labelGroup->get_activeSelf());
    EXPECT_FALSE(Visible(panel->sp_state));
    EXPECT_EQ(Shown(panel->lb_at_cityName), "[000000]城1");
    EXPECT_EQ(Shown(panel->lb_at_occupy), "您战胜了前任占领者，\n抢获1500银币，\n是否成为新的占领者");
    EXPECT_TRUE(Visible(panel->lb_at_occupy));
    EXPECT_TRUE(Visible(panel->bt_at_occupy));
    EXPECT_TRUE(Visible(panel->bt_at_notOccupy));
    EXPECT_FALSE(Visible(panel->bt_at_attack));
    EXPECT_FALSE(Visible(panel->bt_at_giveUp));
    EXPECT_FALSE(Visible(panel->lb_at_useNum));
    // No frame has run since the attack form was drawn. A clock still running would rewrite this
    // text within the next nine frames, as it turns 3725 into 01:02:05 on the detail form.
    const std::string ownTime = Shown(panel->lb_at_ownTime);
    Frames(9);
    EXPECT_EQ(Shown(panel->lb_at_ownTime), ownTime) << "the holding time stopped";
    enum class Pressed { Take, Leave, None };
    struct Case
    {
        Pressed pressed;
        uint32_t result;
    };
    // Leave is the fallback: only the take button itself sends 1, and a call without a current
    // button sends 2, so a city is not taken by accident.
    const Case cases[] = {{Pressed::Take, 1}, {Pressed::Leave, 2}, {Pressed::None, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.pressed));
        Ref<uikit::UIButton> take = panel->bt_at_occupy, leave = panel->bt_at_notOccupy;
        // Both buttons share one handler, which tells them apart by UIButton::current; it has to
        // be set before OnOccupy is called.
        uikit::UIButton::current = c.pressed == Pressed::Take ? take.Get() : c.pressed == Pressed::Leave ? leave.Get() : nullptr;
        ForgetSent();
        panel->OnOccupy();
        ASSERT_EQ(SentId(), 94);
        EXPECT_EQ(msg::EnterCity::Deserialize(SentBody())->get_Result(), c.result);
    }

    // Brings the attack form back, so that the question seen after Back was put there by Back
    // itself.
    panel->InitAttackUI(CityOf(2, 2, 9, 2));
    UIGlobal::curCity = CityOf(3, 3);
    UIGlobal::citySilver = 20;
    // 1 stands for a won battle whose question is still open. Back shows the question and changes
    // the value to 2.
    UIGlobal::attackCityResult = 1;
    gameui::UIBackMainScene::backUI = gameui::UIBackMainScene::CITY;
    gameui::UIBackMainScene::Back();
    EXPECT_EQ(UIGlobal::attackCityResult, 2u);
    // The city asked about is UIGlobal::curCity, id 3, and not the id 2 that the panel showed
    // before.
    EXPECT_EQ(Ref<msg::City>(panel->curCity)->get_Id(), 3u);
    EXPECT_EQ(Shown(panel->lb_at_occupy), "您战胜了前任占领者，\n抢获20银币，\n是否成为新的占领者");
    panel->InitAttackUI(CityOf(2, 2, 9, 2));
    gameui::UIBackMainScene::Back();
    EXPECT_FALSE(Visible(panel->lb_at_occupy)) << "shown once";
}

// Hero rows of the actors with the rows their records need, so that a defender's record builds;
// the tables as they were are put back when it goes.
struct HeroRows
{
    // The member initialisers run before this body, so heroes already holds the earlier table when
    // cfg_hero is replaced.
    explicit HeroRows(std::initializer_list<uint32_t> actors)
    {
        auto rows = New<TableOf<ConfigsData::Hero>>();
        for (uint32_t actor : actors)
        {
            auto row = New<ConfigsData::Hero>();
            row->id = actor;
            row->quality = 2;
            row->str = 100.0f;
            rows->Add(actor, row);
        }
        ConfigsData::cfg_hero = rows;
    }
    // A destructor's body runs before the members are destroyed, so heroes still keeps the earlier
    // table alive while it is put back.
    ~HeroRows() { ConfigsData::cfg_hero = heroes.Get(); }
    // Not copyable, because each copy would put the table back once more when it ended.
    HeroRows(const HeroRows&) = delete;
    HeroRows& operator=(const HeroRows&) = delete;

    tavrec::gc::Root<TableOf<ConfigsData::Hero>> heroes{ConfigsData::cfg_hero.Get()};
    HeroRecordTables records;
};

// The city screen against the game-server double (contention.json), as a player would reach it:
// signed in as A, entering brings the shown cities (B's drawn in the other faction's red) and the
// own city's not-held state; the attack on B's city brings B's line-up and the battle; the win's
// occupation, taken, comes back as A's own city with the give-up button; the double's log holds
// the requests in order.
TEST_F(CityScreenTest, AgainstTheDoubleACityIsShownAttackedAndTaken)
{
    DoubleSession session(OVRIN_GAME_WORLDS "/contention.json", "city-a", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    // B's line-up is built from its hero's row.
    const HeroRows rows({200405});
    Ref<UICity> screen = Open();
    // The fixture's player has id 7, so 10001 can come only from the double's answer to the
    // sign-in.
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";
    UIGlobal::currentUI = gameui::UI::CITY;

    screen->OnEnter();
    Ref<UICityMsg> second = screen->cities->Get(1);
    // An entry has no city until the data is drawn, so a non-null city on the second one shows
    // that the answer has arrived and been handled.
    ASSERT_TRUE(session.Until([&] { return Ref<msg::City>(second->mCity).Get() != nullptr; })) << "no city data";
    EXPECT_EQ(Shown(screen->cities->Get(0)->lb_cityName), "城1");
    EXPECT_FALSE(Visible(screen->cities->Get(0)->lb_ownerNameAndLv)) << "a garrison";
    EXPECT_EQ(Shown(second->lb_ownerNameAndLv), "[FF0000]Birch");
    EXPECT_EQ(Shown(screen->lb_own), "    未占领");
    EXPECT_FALSE(screen->bt_own->get_isEnabled());

    second->SendMessage(Text("OnClick"));
    Ref<UICityAttack> panel = screen->cityAttack;
    EXPECT_EQ(Shown(panel->lb_at_maxSilver), "[00ff66]450/1200[-]银币");
    // Emptied first, so that the wait for one record cannot be met by an old one.
    UIGlobal::enemyData->Clear();
    // Sent directly because the attack button only opens the pre-battle screen, which is the one
    // that sends this request.
    gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_ATTACKCITY(Ref<msg::City>(screen->curCity)->get_Id());
    ASSERT_TRUE(session.Until([] { return UIGlobal::enemyData->Count() == 1; })) << "no attack answer";
    ASSERT_NE(UIGlobal::enemyData->Get(0).hero.Get(), nullptr);
    EXPECT_EQ(UIGlobal::enemyData->Get(0).hero->Count(), 1) << "B's line-up";
    EXPECT_EQ(UIGlobal::warType, 4);

    // The battle won and the city taken, back on the city screen.
    UIGlobal::currentUI = gameui::UI::CITY;
    // The battle itself is not played. Its result is reported as won first, and then the city is
    // taken with 1, the value the take button sends.
    gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_AttackCityResult(1);
    gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_ENTERCITY(1);
    // The own-city button is enabled only while the player holds a city, so it serves as the sign
    // that the occupation was accepted and came back.
    ASSERT_TRUE(session.Until([&] { return screen->bt_own->get_isEnabled(); })) << "no own city";
    EXPECT_FALSE(screen->bt_refresh->get_isEnabled());
    screen->OnOwn();
    EXPECT_TRUE(Visible(panel->bt_at_giveUp));
    EXPECT_EQ(Shown(panel->lb_state), "[FFFF00]占领中");

    // The whole list is compared, so an extra, missing or misplaced request fails. ID_MyCityData
    // appears once: the taken city reaches the screen without being asked for again.
    EXPECT_EQ(session.RequestNames(), (std::vector<std::string>{"ID_Login", "ID_PlayerData", "ID_MyCityData", "ID_AttackCity",
                                               "ID_AttackCityResult", "ID_EnterCity"}));
}

// The defenders' battle data the attack answer carries, as the arena checks an opponent's: a
// formation naming a hero the data does not carry or the tables lack, a hero past the ninth cell
// and two heroes on one cell are each refused with their reason logged and the confirm box's
// "数据异常", no battle loaded and the enemy record kept; an answer without defenders and one cut
// short are refused the same way.
TEST_F(CityScreenTest, DefendersBattleDataThatCannotBeFoughtStartsNoBattle)
{
    const HeroRows rows({201, 202});

    // The defenders' heroes of actors 201 and 202 (99 of one the tables lack).
    auto attack = [](const std::vector<std::pair<uint32_t, uint32_t>>& cells, const std::vector<uint32_t>& carried) {
        // Hero 11 becomes actor 201 and hero 12 actor 202, which have rows. Hero 99 becomes
        // 999999, which has none, and so gives the case of a hero the tables lack.
        Ref<msg::FightData> owner = PlayersBattleData(cells, carried, [](size_t, uint32_t cid) { return cid == 99 ? 999999u : 190 + cid; });
        auto answer = New<msg::AttackCity>();
        answer->set_Id(5);
        answer->set_Owner(owner);
        return answer;
    };
    Ref<UICity> screen = Open();
    screen->curCity = CityOf(5, 1);
    // Each pair is a cell and the hero standing on it; the second list names the heroes the data
    // carries. This good answer comes first because the record of two heroes it stores is what the
    // refusals below must leave untouched.
    screen->AnsNetWork(92, AnswerBody(attack({{1, 11}, {5, 12}}, {11, 12})));
    ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
    ASSERT_EQ(UIGlobal::enemyData->Get(0).hero->Count(), 2) << "both defenders fight";
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});

    auto expectRefused = [&](const std::string& logged, Ref<tavrec::vm::corlib::MemoryStream> body) {
        UIGlobal::commonTips->Clear();
        gameui::UIPopupManager::confirms->Clear();
        gameui::ClearRecordedCalls();
        ovrintest::LogCapture log;
        screen->AnsNetWork(92, body);
        EXPECT_TRUE(log.HasMessageContaining(logged)) << log.ConsoleText();
        // The refusal goes to the confirm box and not to the tips, although result 4 of the attack
        // answer shows the same words as a tip.
        EXPECT_EQ(PendingTips(), std::vector<std::string>{});
        EXPECT_EQ(PendingConfirms(), std::vector<std::string>{"0|提示|数据异常"});
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIGlobal.OnLoade(MainGame)"), 0) << "no battle";
        // Checked as fatal because the next line reads the first record, which would not exist if
        // a refusal had emptied the list.
        ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
        EXPECT_EQ(UIGlobal::enemyData->Get(0).hero->Count(), 2) << "the record stored before stays";
    };
    for (const BattleDataFault& c : BattleDataFaults())
    {
        SCOPED_TRACE(c.fault);
        expectRefused(std::string("AttackCity: the defenders' battle data: ") + c.logged, AnswerBody(attack(c.cells, c.carried)));
    }
    {
        SCOPED_TRACE("no defenders");
        // Owner is not set at all here. That differs from an Owner without a team, which empties
        // the enemy record instead of keeping it.
        auto bare = New<msg::AttackCity>();
        bare->set_Id(5);
        expectRefused("AttackCity: the answer carries no defenders", AnswerBody(bare));
    }
    SCOPED_TRACE("a body cut short");
    // The same answer that was accepted at the start, so the cut is the only reason left to refuse
    // it.
    auto whole = msg::AttackCity::SerializeToBytes(attack({{1, 11}, {5, 12}}, {11, 12}));
    // Three bytes short leaves the message incomplete, and it must be refused as a whole and not
    // fought with whatever could be read.
    auto cut = tavrec::vm::ArrayOf<uint8_t>::New(whole->Length() - 3);
    // The end of the copy is set by the shorter array, so nothing is written past it.
    std::copy(whole->Data(), whole->Data() + cut->Length(), cut->Data());
    expectRefused("AttackCity: the answer does not decode", New<tavrec::vm::corlib::MemoryStream>(cut));
}
}
}
