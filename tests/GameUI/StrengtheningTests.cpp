// The strengthening view: its texts at a level and the next, the checks before a request (the
// level cap, the opening level, the silver, a cost row the table lacks), the one- and ten-level
// requests, the gain tips, and an item the table lacks.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/EquiptIntensify.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIIntesify;
using CostRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtSlotIntensify>>;
using OpenRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>;

// Ids of the rows SetUp puts in the item table. Each row differs in what a test leans on: its
// colour, which attributes it has, or its growth per level. The absent item used further down,
// 404, must stay out of this set.
constexpr uint32_t kSword = 3001, kOddColour = 3002, kLifeSword = 3003, kEveryAttribute = 3004;

// Fixture for the strengthening view. It swaps the cost and opening tables, the player and three
// manager instances for its own, builds the view on top of them, and puts the old values back
// afterwards. The helpers then drive one cycle: Show fills the view, Press reports the request it
// sent, and Recorded and GainTips report its side effects.
class StrengtheningTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so everything changed here is
        // nested inside the item table's lifetime.
        ItemTableTest::SetUp();
        gameui::ClearRecordedCalls();
        // These statics outlive a single test, so their present values are kept in members until
        // TearDown writes them back.
        m_CostsWas = ConfigsData::cfg_IntesifyMoney.Get();
        m_OpenWas = ConfigsData::cfg_openLv.Get();
        m_PlayerWas = gameui::UIGlobal::playerdata.Get();
        m_TeamWas = gameui::UITeamManager::instance.Get();
        m_EquipmentWas = gameui::UIEquiptment::instance.Get();
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        // The waiting tips are one shared list. An entry left by an earlier test would turn up in
        // GainTips.
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> waiting = gameui::UIPopupManager::mBubblingTip;
        waiting->Clear();

        // The cost of reaching level L for colour c: 100 L + c.
        Ref<CostRows> costs = tavrec::vm::New<CostRows>();
        // Rows exist for levels 1 to 20 only. A view looks up the row of the level it would reach,
        // so an item at level 20 asks for row 21 and finds none, which one of the button cases
        // relies on.
        for (uint32_t lv = 1; lv <= 20; ++lv)
        {
            Ref<ConfigsData::TxtSlotIntensify> row = tavrec::vm::New<ConfigsData::TxtSlotIntensify>();
            row->lv = lv;
            row->color1 = 100 * lv + 1, row->color2 = 100 * lv + 2, row->color3 = 100 * lv + 3;
            row->color4 = 100 * lv + 4, row->color5 = 100 * lv + 5;
            costs->Set(lv, row);
        }
        ConfigsData::cfg_IntesifyMoney = costs.Get();
        Ref<OpenRows> open = tavrec::vm::New<OpenRows>();
        // Strengthening opens at player level 5, under key 2. The player made below is level 30,
        // so only a test that lowers the level meets this check.
        Ref<ConfigsData::TxtOpenLv> opening = tavrec::vm::New<ConfigsData::TxtOpenLv>();
        opening->action = 2, opening->lv = 5;
        open->Set(2, opening);
        ConfigsData::cfg_openLv = open.Get();

        // Strent is what one level adds to an attribute, and Color picks the cost column. Quality
        // differs from Color so that the quality text can't pass by showing the wrong field.
        AddItem(kSword, "Sword", "icon_sword", [](Row& r) { r.Type = 1, r.Stype = 1, r.Attack = 100, r.Strent = 12.5f, r.Color = 3, r.Quality = 4; });
        AddItem(kOddColour, "Odd", "icon_sword", [](Row& r) { r.Type = 1, r.Stype = 1, r.Attack = 10, r.Strent = 1, r.Color = 7; });
        // Two attributes on one item show their order in the texts, and which of them the single
        // info line ends with.
        AddItem(kLifeSword, "Life sword", "icon_sword", [](Row& r) { r.Type = 1, r.Stype = 1, r.Con = 300, r.Attack = 100, r.Strent = 2, r.Color = 2; });
        // Every attribute has its own value, so two swapped labels would show. Growth is 0, which
        // keeps the expected figures equal to these at whatever level is shown.
        AddItem(kEveryAttribute, "All", "icon_sword", [](Row& r) {
            r.Type = 1, r.Con = 1, r.Attack = 2, r.Phydef = 3, r.Magdef = 4.5f, r.Blo = 5, r.Cri = 6, r.Criadd = 7, r.Hit = 8,
            r.Pen = 9, r.Rat = 10, r.Res = 11, r.Strent = 0, r.Color = 1;
        });

        player = tavrec::vm::New<msg::PlayerData>().Get();
        player->set_Lv(30);
        player->set_Silver(123456);
        gameui::UIGlobal::playerdata = player.Get();
        Ref<gameui::UITeamManager> team = tavrec::vm::New<gameui::UITeamManager>();
        Ref<msg::TeamData> member = tavrec::vm::New<msg::TeamData>();
        // The member's slot 4 and the equipment slot 2 are deliberately different: Press expects
        // the first as Slot and the second as Eqslot, so a request that mixed them up would fail.
        member->set_Slot(4);
        team->currentTeamData = member;
        gameui::UITeamManager::instance = team.Get();
        Ref<gameui::UIEquiptment> equipment = tavrec::vm::New<gameui::UIEquiptment>();
        equipment->curEqSlot = Slot(2, kSword, 9).Get();
        gameui::UIEquiptment::instance = equipment.Get();
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // On an inactive object the component's Awake doesn't run, so the instance is assigned by
        // hand.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("Intesify");
        // The object stays inactive while the component is added and its fields are filled. Awake
        // then runs at the activation below and finds the item and the labels in place.
        go->SetActive(false);
        view = Add<UIIntesify>(go).Get();
        view->itemMsg = Add<gameui::UIItemBase>(MakeObject("Item", go)).Get();
        // Pointers to members let one loop give each of the six label fields a label object of its
        // own.
        for (auto label : {&UIIntesify::lb_left, &UIIntesify::lb_right, &UIIntesify::lb_quality, &UIIntesify::lb_needMoney,
                           &UIIntesify::lb_hasSilver, &UIIntesify::lb_info1})
            (view.Get()->*label) = Add<uikit::UILabel>(MakeObject("Label", go)).Get();
        go->SetActive(true); // Awake
    }
    // Restores the statics in the reverse order of SetUp, then empties the shared tip list and the
    // call record so that the next test starts without this one's entries.
    void TearDown() override
    {
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        gameui::UIEquiptment::instance = m_EquipmentWas.Get();
        gameui::UITeamManager::instance = m_TeamWas.Get();
        gameui::UIGlobal::playerdata = m_PlayerWas.Get();
        ConfigsData::cfg_openLv = m_OpenWas.Get();
        ConfigsData::cfg_IntesifyMoney = m_CostsWas.Get();
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> waiting = gameui::UIPopupManager::mBubblingTip;
        waiting->Clear();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Builds a new slot with new equipment on each call, so changing what one case shows can't
    // alter an earlier slot object.
    static Ref<msg::EqSlot> Slot(uint32_t slot, uint32_t id, uint32_t lv)
    {
        Ref<msg::EqSlot> eqSlot = tavrec::vm::New<msg::EqSlot>();
        eqSlot->set_Slot(slot);
        Ref<msg::Equiptment> eq = tavrec::vm::New<msg::Equiptment>();
        eq->set_Id(id);
        eq->set_Lv(lv);
        eqSlot->set_Eq(eq);
        return eqSlot;
    }
    // SetStartValue hands over the slot and Init draws the texts, so the order matters. The
    // default slot is the 2 that Press expects in the request.
    void Show(uint32_t id, uint32_t lv, uint32_t slot = 2)
    {
        view->SetStartValue(Slot(slot, id, lv));
        view->Init();
    }
    std::string Label(tavrec::vm::Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    // The request sent by the press, or Num 0 for none.
    uint32_t Press(bool ten)
    {
        // Cleared before the press, because a 40 left by an earlier press would read as a new
        // request.
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        ten ? view->OnIntesify_Ten() : view->OnIntesify();
        if (gamenet::NetworkMgr::recMsgId != 40)
            return 0;
        // The body is decoded only once the id is known to be that of this request. The two slot
        // checks don't stop the helper: a mismatch is reported and Num is still returned.
        Ref<msg::EquiptIntensify> sent = msg::EquiptIntensify::Deserialize(SentBody());
        EXPECT_EQ(sent->get_Slot(), 4u);
        EXPECT_EQ(sent->get_Eqslot(), 2u);
        return sent->get_Num();
    }
    // Matches the whole recorded text, arguments included, so "UIBoxManager.CommonBuy(0)" doesn't
    // match a call with another argument.
    bool Recorded(const std::string& call)
    {
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Reading also empties the list. Tests therefore call it once and drop the result to discard
    // old tips before the step they measure.
    std::vector<std::string> GainTips()
    {
        std::vector<std::string> texts;
        Ref<tavrec::vm::corlib::List<Ref<gameui::BubblingTip>>> waiting = gameui::UIPopupManager::mBubblingTip;
        for (int32_t i = 0; i < waiting->Count(); ++i)
            texts.push_back(Utf8(waiting->Get(i)->tips));
        waiting->Clear();
        return texts;
    }

    tavrec::gc::Root<UIIntesify> view;
    tavrec::gc::Root<msg::PlayerData> player;

private:
    tavrec::gc::Root<CostRows> m_CostsWas;
    tavrec::gc::Root<OpenRows> m_OpenWas;
    tavrec::gc::Root<msg::PlayerData> m_PlayerWas;
    tavrec::gc::Root<gameui::UITeamManager> m_TeamWas;
    tavrec::gc::Root<gameui::UIEquiptment> m_EquipmentWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(StrengtheningTest, TheViewShowsTheLevelAndValuesNowAndAfterOneMore)
{
    Show(kSword, 9);
    // 100 attack plus 9 levels of 12.5 gives 212.5, and one level more gives 225. Attributes that
    // are 0 in the row get no line, and the right-hand text carries the values without their
    // names.
    EXPECT_EQ(Label(view->lb_left), "等级 9\n攻击 212.5\n");
    EXPECT_EQ(Label(view->lb_right), "10\n225\n");
    EXPECT_EQ(Label(view->lb_info1), "攻击 212.5\n");
    EXPECT_EQ(Label(view->lb_quality), "品质 4");
    // The cost is that of the level to be reached: level 10 in colour 3 is 100 * 10 + 3 = 1003.
    EXPECT_EQ(Label(view->lb_needMoney), "消耗银币 1003");
    // 123456 is shown in units of ten thousand, 12.3456 rounded to two decimals.
    EXPECT_EQ(Label(view->lb_hasSilver), "12.35万");
    EXPECT_EQ(view->itemMsg->itemId, kSword);
    EXPECT_EQ(view->itemMsg->itemLv, 9u);
    // Life then attack: the info line keeps the last.
    Show(kLifeSword, 0);
    EXPECT_EQ(Label(view->lb_left), "等级 0\n生命 300\n攻击 100\n");
    EXPECT_EQ(Label(view->lb_right), "1\n302\n102\n");
    EXPECT_EQ(Label(view->lb_info1), "攻击 100\n");
    Show(kEveryAttribute, 3);
    EXPECT_EQ(Label(view->lb_left),
              "等级 3\n生命 1\n攻击 2\n物防 3\n法防 4.5\n格档 5\n暴击 6\n暴击加成 7\n命中 8\n穿透 9\n闪避 10\n韧性 11\n");
    EXPECT_EQ(Label(view->lb_info1), "韧性 11\n");
    // A colour outside 1 to 5 costs nothing.
    Show(kOddColour, 1);
    EXPECT_EQ(Label(view->lb_needMoney), "消耗银币 0");
    EXPECT_EQ(view->NeedMoney(), 0u);
}

TEST_F(StrengtheningTest, EachButtonChecksLevelOpeningAndSilverBeforeItSends)
{
    // sent is the Num expected in the request, with 0 for no request. recorded is the exact call a
    // refusal makes; nullptr means that no call is checked for that case. The silver cases sit on
    // both sides of the price of 1003. The ten-level button needs only the price of the next
    // level, since 1003 silver still sends Num 10.
    struct Case
    {
        const char* name;
        uint32_t id, itemLv, playerLv, silver;
        bool ten;
        uint32_t sent;
        const char* recorded;
    } cases[] = {
        {"one level", kSword, 9, 30, 5000, false, 1, nullptr},
        {"ten levels", kSword, 9, 30, 5000, true, 10, nullptr},
        {"ten with silver for exactly one", kSword, 9, 30, 1003, true, 10, nullptr},
        {"at the player's level", kSword, 30, 30, 99999, false, 0, "UIBoxManager.CommonTips(10202)"},
        {"ten at the player's level", kSword, 30, 30, 99999, true, 0, "UIBoxManager.CommonTips(10202)"},
        {"short of silver", kSword, 9, 30, 1002, false, 0, "UIBoxManager.CommonBuy(0)"},
        {"ten short of silver", kSword, 9, 30, 1002, true, 0, "UIBoxManager.CommonBuy(0)"},
        {"an odd colour always affords it", kOddColour, 1, 30, 0, false, 1, nullptr},
        {"not yet open", kSword, 2, 4, 99999, false, 0, nullptr},
        {"no cost for the next level", kSword, 20, 30, 99999, false, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The player is changed before Show, so the view is drawn and pressed with the same level
        // and silver.
        player->set_Lv(c.playerLv);
        player->set_Silver(c.silver);
        Show(c.id, c.itemLv);
        GainTips();
        // Emptied for every case, so that what is left after the loop comes from the last one
        // alone.
        gameui::UIGlobal::commonTips->Clear();
        EXPECT_EQ(Press(c.ten), c.sent);
        if (c.recorded != nullptr)
        {
            EXPECT_TRUE(Recorded(c.recorded));
        }
        // The view waits for the server: nothing it shows changes.
        EXPECT_EQ(view->itemLv, c.itemLv);
        EXPECT_EQ(player->get_Silver(), c.silver);
    }
    EXPECT_EQ(PendingTips(), std::vector<std::string>{}) << "only the last case's tips wait";
    // The not-yet-open case again, this time for its tip, which the loop throws away. The 5 in the
    // text is the lv of the opening row.
    player->set_Lv(4);
    Show(kSword, 2);
    gameui::UIGlobal::commonTips->Clear();
    Press(false);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"装备强化功能5级开放"});
}

TEST_F(StrengtheningTest, TheGainShowsOneTipALevelLabelledBySlot)
{
    // One tip is expected for each of time levels, and none for zero or a negative count. The
    // label follows the slot, not the item: the sword has only attack, yet slot 2 reads as 物防.
    // Slot 6 has no label and shows the bare figure without a plus sign.
    struct Case
    {
        uint32_t slot;
        int time;
        std::vector<std::string> tips;
    } cases[] = {
        {2, 3, {"[00ff66]物防 +12.5", "[00ff66]物防 +12.5", "[00ff66]物防 +12.5"}},
        {1, 1, {"[00ff66]攻击 +12.5"}},
        {3, 1, {"[00ff66]生命 +12.5"}},
        {4, 1, {"[00ff66]法防 +12.5"}},
        {6, 1, {"[00ff66]12.5"}},
        {1, 0, {}},
        {1, -2, {}},
    };
    for (const Case& c : cases)
    {
        // Puts both values in one number: slot 2 with 3 levels reads 203, and slot 1 with -2
        // levels reads 98.
        SCOPED_TRACE(c.slot * 100 + c.time);
        // Init isn't needed here, as the gain tips depend on the slot handed over and not on the
        // drawn texts.
        view->SetStartValue(Slot(c.slot, kSword, 9));
        GainTips();
        view->IntesifySucceed(c.time);
        EXPECT_EQ(GainTips(), c.tips);
    }
}

TEST_F(StrengtheningTest, AnItemTheTableLacksLeavesTheTextsAndSendsNothing)
{
    GameLogOn logOn;
    Show(kSword, 9);
    // Capturing starts after the known item was shown, so the lines counted below come from item
    // 404.
    ovrintest::LogCapture lines;
    Show(404, 3);
    // The labels keep the sword's texts: a failed lookup neither clears them nor fills them
    // halfway.
    EXPECT_EQ(Label(view->lb_left), "等级 9\n攻击 212.5\n");
    EXPECT_EQ(Press(false), 0u);
    view->IntesifySucceed(2);
    EXPECT_EQ(GainTips(), std::vector<std::string>{});
    // A lower bound, since showing, pressing and the gain each work with the absent id and may log
    // it again.
    EXPECT_GE(lines.CountMessagesContaining("找不到cfg_ItemData ID=404"), 1u);
}

TEST_F(StrengtheningTest, WithoutTheSelectionNothingIsSent)
{
    Show(kSword, 9);
    // The request needs the selected member's slot. Both ways of lacking it are tried: no team
    // manager at all, then a manager without a current member. TearDown restores the instance.
    gameui::UITeamManager::instance = nullptr;
    EXPECT_EQ(Press(false), 0u);
    Ref<gameui::UITeamManager> unselected = tavrec::vm::New<gameui::UITeamManager>();
    unselected->currentTeamData = nullptr;
    gameui::UITeamManager::instance = unselected.Get();
    EXPECT_EQ(Press(true), 0u);
}
}
}
