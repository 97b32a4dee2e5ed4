/*
 * Shows the hall of fame, where tab buttons switch between ranking boards and a set of glory
 * panels. Entering the screen or pressing a tab leads to SetButtonCur, which shows the parts that
 * belong to curType and asks the server for that tab's data. AnsNetWork keeps the glory answer in
 * glorys, and Init draws whatever curType names at that moment: the panels from glorys, or the
 * ranking rows from curRankDatas. A glory panel receives the full list and picks out its own
 * holder. StartBody registers the packet handler, which OnDestroy has to take off again.
 */
#include "Game/UI/Rank/UIHallofFame.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/Glory.tav.h"
#include "Game/Msg/Classes/GloryDatas.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include <cstdint>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// The glory request and its answer share this id: SendMsg sends it and AnsNetWork ignores packets
// with another one.
constexpr int32_t kGloryAnswer = 112;
// Whoever ranks first is shown with this hero's card.
constexpr uint32_t kChampionHero = 204401;

// Returns null for an id the table lacks. The static set outlives the screen, so a missing id is
// logged once per run and not on every redraw.
Ref<ConfigsData::TxtHOFGlory> GloryRow(uint32_t evtId)
{
    Ref<ConfigsData::TxtHOFGlory> row = gamedata::TableRowOf(ConfigsData::cfg_HOFGlory.Get(), evtId);
    static std::set<uint32_t> logged;
    if (row.Get() == nullptr && logged.insert(evtId).second)
        gamelogin::Debuger::LogError(String::New(("UIHallofFame: glory " + std::to_string(evtId) + " is not in the glory table").c_str()));
    return row;
}
}

void UIHallofFame::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIHallofFame::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a field because OnDestroy has to hand the same one back to
    // NetworkMgr.
    m_answers = pelloran::wexa::PacketProc::New<&UIHallofFame::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    // One handler serves the three tabs; OnChange tells them apart by the button being clicked.
    for (Ref<uikit::UIButton> tab : {bt_allFight.Get(), bt_glory.Get(), bt_heroNum.Get()})
        if (Object::op_Implicit(tab))
            EventDelegate::Add(tab->onClick, EventDelegate::Callback::New<&UIHallofFame::OnChange>(this));
}

void UIHallofFame::OnEnterBody()
{
    // curType survives a close, so the screen reopens on the tab last shown and requests its data
    // afresh.
    SetButtonCur();
}

void UIHallofFame::OnExitBody()
{
    DestroyGridRows(go_msg);
}

void UIHallofFame::OnDestroy()
{
    UnRegisterSelf();
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    // Cleared only while it still points here, so a newer screen that has already registered
    // itself in Awake keeps its entry.
    if (Ref<UIHallofFame> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIHallofFame::SetNull()
{
    bt_glory = bt_allFight = bt_heroNum = curButton = nullptr;
    go_glory = go_allFight = go_heroNum = go_rankMsg = ui_glory = ui_rank = nullptr;
    lb_rankTitle = lb_myRank = lb_firstName = lb_firstTitle = nullptr;
    panel = nullptr;
    grid = nullptr;
    tx_hero = nullptr;
}

void UIHallofFame::OnChange()
{
    // The current button is the one whose click is being handled. Pressing the tab that is already
    // chosen ends here, which saves a second request.
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (!Object::op_Implicit(pressed) || pressed.Get() == curButton.Get())
        return;
    curButton = pressed;
    if (pressed.Get() == bt_allFight.Get())
        curType = UIType::ALLFIGHT;
    else if (pressed.Get() == bt_glory.Get())
        curType = UIType::GLORY;
    else if (pressed.Get() == bt_heroNum.Get())
        curType = UIType::HERONUM;
    SetButtonCur();
}

void UIHallofFame::SetButtonCur()
{
    ShowPart(go_allFight, curType == UIType::ALLFIGHT);
    ShowPart(go_heroNum, curType == UIType::HERONUM);
    ShowPart(go_glory, curType == UIType::GLORY);
    if (curType == UIType::ALLFIGHT)
        SetLabelText(lb_rankTitle, u"排名  玩家名称      玩家等级  总战力"_managed);
    else if (curType == UIType::HERONUM)
        SetLabelText(lb_rankTitle, u"排名  玩家名称      玩家等级  英雄个数"_managed);
    // The parts are switched before the request goes out, so the tab changes at once and its
    // contents follow with the answer.
    SetUI();
    SendMsg();
}

void UIHallofFame::SetUI()
{
    const bool glory = curType == UIType::GLORY;
    ShowPart(ui_glory, glory);
    ShowPart(ui_rank, !glory);
}

void UIHallofFame::SendMsg()
{
    // Without a sender nothing is requested and the screen keeps what it last drew.
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    // The rank request numbers the boards its own way: HEROFIGHT has none.
    switch (curType)
    {
    case UIType::ALLFIGHT: send->SEND_CG_REQ_RANK_DATA(1); break;
    case UIType::HERONUM: send->SEND_CG_REQ_RANK_DATA(2); break;
    case UIType::HEROAWAKE: send->SEND_CG_REQ_RANK_DATA(3); break;
    case UIType::GLORY: send->SEND_CG_REQ_MSGID(kGloryAnswer); break;
    default: break;
    }
}

void UIHallofFame::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    if (id != kGloryAnswer)
        return;
    gamelogin::Debuger::Log(u"GloryDatas"_managed);
    Ref<msg::GloryDatas> answer = msg::GloryDatas::Deserialize(body);
    ListOf<msg::Glory> shows = answer->get_Shows();
    // A missing list becomes an empty one, so the panels can still be redrawn and fall back to
    // their unheld look.
    glorys = shows.Get() != nullptr ? shows : tavrec::vm::New<corlib::List<Ref<msg::Glory>>>();
    // Kept while closed; drawn on the next entry's answer or now.
    if (UIGlobal::openUI->Contains(UI::HOF))
        Init();
}

void UIHallofFame::Init()
{
    RecordCall("UIHallofFame.Init");
    if (curType == UIType::GLORY)
    {
        for (int32_t i = 0; i < gloryMsg->Count(); ++i)
            if (Ref<UIHOFGloryMsg> panelOfKind = gloryMsg->Get(i); Object::op_Implicit(panelOfKind))
                panelOfKind->Init(glorys);
        return;
    }
    DestroyGridRows(go_msg);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Zero stands for no known player. The test against it further down keeps an entry with id 0
    // from being taken for the player's own.
    const uint32_t me = player.Get() != nullptr ? player->get_PlayerId() : 0;
    uint32_t myRank = 0;
    // The local reference keeps this list alive through the loop even if a row's scripts replace
    // the field.
    ListOf<msg::RankData> ranks = curRankDatas;
    for (int32_t i = 0; ranks.Get() != nullptr && i < ranks->Count(); ++i)
    {
        Ref<msg::RankData> rd = ranks->Get(i);
        if (rd.Get() == nullptr)
            continue;
        // The slot of a rank entry is its place on the board, counted from 1, so slot 1 fills the
        // champion's name and card.
        if (rd->get_Slot() == 1)
        {
            SetLabelText(lb_firstName, rd->get_Name());
            if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance;
                Object::op_Implicit(downloads) && Object::op_Implicit(tx_hero))
                downloads->SetHeroCard(tx_hero, kChampionHero);
        }
        bool alive = true;
        Ref<UIRankMsgBase> row = AddGridRow<UIRankMsgBase>(this, grid, go_rankMsg, go_msg, alive);
        // Adding a row can run scripts that destroy this screen. The flag reports that, and no
        // member may be touched afterwards.
        if (!alive)
            return;
        if (row.Get() != nullptr)
            row->Init(rd);
        // Filling the row may have the same effect, so the screen is checked again before the loop
        // goes on.
        if (!Object::op_Implicit(this))
            return;
        // Done even when no row could be made, so the player's rank does not depend on the prefab.
        if (me != 0 && rd->get_PlayerId() == me)
            myRank = rd->get_Slot();
    }
    // Scrolling moves the panel and its clip offset in opposite directions, so both go back to
    // zero together; resetting just one would leave the rows shifted against the visible window.
    if (Ref<uikit::UIPanel> list = panel; Object::op_Implicit(list))
    {
        list->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
        list->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    }
    // A rank of 0 means the player was not found in the list, and the text then says so. With rank
    // 7 the M of the template becomes 7.
    const std::string rank = myRank != 0 ? std::to_string(myRank) : std::string("未上榜");
    SetLabelText(lb_myRank, String::New(ReplaceEvery(String::ToUtf8(SetMyRank().Get()), 'M', rank).c_str()));
    // Asks the grid to lay itself out on its next update, once for the whole set of rows.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Returns the player's summary line with the letter M where Init puts the rank, and also sets the
// title above the champion. The fixed text must therefore hold no other capital M, since every one
// is replaced.
StringRef UIHallofFame::SetMyRank()
{
    if (curType == UIType::ALLFIGHT)
    {
        SetLabelText(lb_firstTitle, u"战神无双"_managed);
        return String::New(("我的总战力" + std::to_string(UIMethod::AllFightCapability()) + "    我的排名 M").c_str());
    }
    if (curType == UIType::HERONUM)
    {
        SetLabelText(lb_firstTitle, u"英雄之家"_managed);
        Ref<msg::HeroData> heroes = UIGlobal::heroData;
        // Missing hero data counts as zero heroes.
        ListOf<msg::Hero> list = heroes.Get() != nullptr ? heroes->get_Hero() : nullptr;
        const int32_t count = list.Get() != nullptr ? list->Count() : 0;
        return String::New(("我的英雄数量" + std::to_string(count) + "    我的排名 M").c_str());
    }
    return u""_managed;
}

// Looks for the glory whose event equals this panel's type. Entries with player id 0 count as
// unheld, and if several match, the last one in the list wins.
void UIHOFGloryMsg::Init(ListOf<msg::Glory> glorys)
{
    glory = nullptr;
    for (int32_t i = 0; glorys.Get() != nullptr && i < glorys->Count(); ++i)
        if (Ref<msg::Glory> held = glorys->Get(i);
            held.Get() != nullptr && held->get_Event() == uint32_t(type) && held->get_PlayerId() != 0)
            glory = held;
    Ref<msg::Glory> shown = glory;
    if (shown.Get() == nullptr)
    {
        // With no holder, the description from the table takes the place of the holder's name.
        ShowPart(sp_color, false);
        ShowPart(lb_desc, true);
        GetFristGlory();
        return;
    }
    ShowPart(sp_color, true);
    SetLabelText(lb_name, shown->get_Name());
    ShowPart(lb_desc, false);
    // The event picks the panel, while the event id picks the table row that gives the title.
    // Without a row the title label keeps its earlier text.
    if (Ref<ConfigsData::TxtHOFGlory> row = GloryRow(shown->get_EvtId()); row.Get() != nullptr)
        SetLabelText(lb_title, row->title);
}

void UIHOFGloryMsg::GetFristGlory()
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHOFGlory>>> table = ConfigsData::cfg_HOFGlory;
    // Stops at the first row of this type in the order the keys come; with no such row both labels
    // stay as they are.
    for (uint32_t id : gamedata::TableKeysOf(table))
        if (Ref<ConfigsData::TxtHOFGlory> row = gamedata::TableRowOf(table, id); row.Get() != nullptr && row->type == uint32_t(type))
        {
            SetLabelText(lb_desc, row->desc);
            SetLabelText(lb_title, row->title);
            return;
        }
}

void UIHOFGloryMsg::OnDestroy()
{
    sp_color = sp_icon = nullptr;
    lb_title = lb_name = lb_desc = nullptr;
    glory = nullptr;
}
}
