/*
 * Runs the arena screen and its list rows, from the server's answers to the start of a battle.
 * Entering the screen asks for the arena data; AnsNetWork stores the answer and, while the screen
 * is open, clears the old rows, draws the top ranks and the opponents and restarts the one-second
 * countdown. An accepted challenge goes the other way: the enemy record is built and checked
 * first, and only then is the battle loaded. The rows share the screen through UIArena::instance,
 * and the drawing code tests this again after calls into row scripts, since those may end the
 * screen.
 */
#include "Game/UI/Arena/UIArena.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/PVPHeroData.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/PlayerHeads.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/ArenaData.tav.h"
#include "Game/Msg/Classes/ChallengeArena.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Arena/UIArenaPanels.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/PlayersBattleData.h"
#include "Game/UI/Shop/UIShop.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/vm/Exception.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Message ids. The screen sends kArenaDataId as a request and recognises the answer by the same
// number; kChallengeArenaId is only matched on arrival here.
constexpr int32_t kArenaDataId = 59, kChallengeArenaId = 60, kJoinArenaPkId = 160, kCancelArenaPkId = 161;
constexpr int kArenaChallengePurchase = int(UICommonShop::ShopType::ARENA_CHALLENGE);
constexpr uint32_t kArenaShop = uint32_t(UIShop::ShopType::ARENA);
constexpr float kArenaEnterDelay = 0.02f;
// Timers are started and cancelled by this name, so it must stay equal to the method name
// UIArena::SetTime.
constexpr const char* kArenaCountdown = "SetTime";

Ref<msg::PlayerData> ArenaPlayer()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player : New<msg::PlayerData>();
}

// Compares player ids, not ranks, so the entry is still recognised after the player's rank has
// changed. A null entry is not the player's own.
bool IsOwnEntry(Ref<msg::Arena> entry)
{
    return entry.Get() != nullptr && entry->get_PlayerId() == ArenaPlayer()->get_PlayerId();
}

// The most challenges the player's VIP level holds; 0 (logged) without its row.
uint32_t ArenaChallengeCap()
{
    // A player without VIP data is looked up as level 0, which needs its own row in the table like
    // any other level.
    Ref<msg::VipInfo> vip = ArenaPlayer()->get_Vip();
    const uint32_t level = vip.Get() != nullptr ? vip->get_Lv() : 0;
    if (Ref<ConfigsData::TxtVip> row = gamedata::TableRowOf(ConfigsData::cfg_vip.Get(), level); row.Get() != nullptr)
        return row->buyArenaTime;
    gamelogin::Debuger::LogError(String::New(("UIArena: the VIP table has no level " + std::to_string(level)).c_str()));
    return 0;
}

// Without a send handler the request is dropped silently; for the arena data this means no answer
// comes and the lists stay undrawn.
void ArenaSend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->Send(id);
}

void ArenaTip(const std::string& text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text.c_str()));
}

// Shared by the screen's buy button and by a row's challenge button when no challenges are left.
void OpenChallengePurchase()
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonBuy(kArenaChallengePurchase);
}

// A button missing from the layout is skipped, so one absent widget does not stop the wiring of
// the others.
void WireArenaClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void ShowArenaButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

void SetArenaSprite(Ref<uikit::UISprite> sprite, const char* name)
{
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(String::New(name));
}

// The avatar when the entry has one (a failing one is logged and the row keeps its sprite).
void SetArenaAvatar(uint32_t head, Ref<uikit::UISprite> icon)
{
    // Head 0 means the entry has no avatar; the row then keeps the sprite it was created with.
    if (head != 0)
        SetPlayerHeadIconOrLog(head, icon);
}

// The panel moved up by the offset and its clipping down by as much: the view scrolls, the rows stay.
void ScrollPanel(Ref<uikit::UIPanel> panel, float offset)
{
    if (!Object::op_Implicit(panel))
        return;
    // Both offsets must change together: moving only the transform would carry the clipping window
    // along with the rows, and nothing would appear to scroll. x and z are reset to 0.
    panel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, offset, 0.0f});
    panel->set_clipOffset(ovrinengine::Vector2{0.0f, -offset});
}

// At least two digits each; hours above 99 keep all theirs.
std::string ArenaCountdownText(int64_t seconds)
{
    char text[48];
    // 3725 seconds give 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, so "01:02:05". The caller
    // passes only values of 1 or more, so no part is negative.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

// The enemy record of an accepted challenge: the owner from the answer's head, the team and runes
// given (a player's) or built for the challenged rank (a computer's). The reason, nothing stored,
// when the answer lacks the opponent's battle data or its head, the hero table cannot build the
// computer's team (a battle without enemies is no battle) or the player's battle data cannot be
// fought; empty once stored.
std::string StoreArenaEnemy(Ref<msg::ChallengeArena> answer)
{
    // UIGlobal::enemyData is touched only after every check below has passed, so a refused answer
    // leaves the earlier record as it was.
    Ref<msg::FightData> data = answer->get_Data();
    if (data.Get() == nullptr)
        return "the answer carries no battle data";
    Ref<msg::HeadInfo> info = data->get_Info();
    if (info.Get() == nullptr)
        return "the battle data carries no head";
    gamebattle::FightData enemy{};
    enemy.Playername = info->get_Name();
    enemy.PlayerFighting = info->get_Score();
    enemy.PlayerAvatar = info->get_Head();
    // Result 0 is a challenge against a player, whose team and runes come with the answer. The
    // other accepted value, 1, is a computer opponent, whose team is built from its rank.
    if (answer->get_Result() == 0)
    {
        enemy.hero = gamebattle::CHeroData::GetFormatHeros(data->get_Hero(), data->get_Team());
        enemy.rune = data->get_Rune();
        // The formatted hero list is checked against the raw data it came from, so a team that
        // cannot be fought is refused here and not during the battle.
        if (std::string fault = battledata::FaultOfPlayersTeam(data, enemy.hero); !fault.empty())
            return "the opponent's battle data: " + fault;
    }
    else
    {
        Ref<gamebattle::PVPHeroData> builder = New<gamebattle::PVPHeroData>();
        enemy.hero = builder->get_npc_hp_list(answer->get_Slot());
        enemy.rune = builder->get_npc_rune(answer->get_Slot());
        ovrinengine::Debug::Log(String::New(std::to_string(enemy.rune->Count()).c_str()));
        // A rank the tables cannot fill gives null or an empty list; both are refused.
        if (enemy.hero.Get() == nullptr || enemy.hero->Count() == 0)
            return "no computer team for rank " + std::to_string(answer->get_Slot());
    }
    // The battle reads both as lists.
    if (enemy.hero.Get() == nullptr)
        enemy.hero = New<corlib::List<Ref<gamebattle::HeroProperty>>>();
    // An opponent may have no runes: a missing list becomes an empty one and is not treated as a
    // fault, unlike a computer team without heroes.
    if (enemy.rune.Get() == nullptr)
        enemy.rune = New<corlib::List<Ref<msg::Rune>>>();
    ListOf<gamebattle::FightData> enemies = UIGlobal::enemyData;
    if (enemies.Get() == nullptr)
        UIGlobal::enemyData = enemies = New<corlib::List<gamebattle::FightData>>();
    // The list is reused and emptied first, so the battle finds exactly one enemy record and none
    // from an earlier challenge.
    enemies->Clear();
    enemies->Add(enemy);
    return {};
}

// Results 0 and 1 start the battle, 3 tells the player that it is not yet time to challenge, and
// any other value is logged and shown as a failed challenge.
void OnChallengeAnswer(Ref<msg::ChallengeArena> answer)
{
    const uint32_t result = answer->get_Result();
    if (result == 0 || result == 1)
    {
        // A fault ends the challenge before the war type or the recorded screen changes, so a
        // refusal leaves no half-prepared battle behind.
        if (std::string fault = StoreArenaEnemy(answer); !fault.empty())
            return battledata::RefuseBattle("ChallengeArena", fault);
        // The war type and the arena as the recorded screen are set before LoadMainGame, so that
        // both are in place when loading begins.
        UIGlobal::warType = int32_t(gamebattle::WarType::Arena);
        UIBackMainScene::RecUI(UIBackMainScene::ARENA);
        UIQuickEnter::LoadMainGame();
        return;
    }
    if (result == 3)
    {
        ArenaTip("挑战时间未到");
        return;
    }
    // Any other refusal would leave the player on the pre-battle screen with no word.
    gamelogin::Debuger::LogError(String::New(("ChallengeArena: refused with Result " + std::to_string(result)).c_str()));
    ArenaTip("挑战失败");
}
}

void UIArena::Awake()
{
    // Row scripts have no reference to their screen; UIArenaRankMsg::OnLookUp reaches the
    // computer-opponent panel through this instance.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIArena::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a member because OnDestroy must hand the same one back to remove it.
    m_answers = pelloran::wexa::PacketProc::New<&UIArena::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    WireArenaClick(bt_challengeMsg, EventDelegate::Callback::New<&UIArena::OnChallengeMsg>(this));
    WireArenaClick(bt_close_challengeMsg, EventDelegate::Callback::New<&UIArena::OnClose_ChallengeMsg>(this));
    WireArenaClick(bt_close_introduce, EventDelegate::Callback::New<&UIArena::OnClose_Introduce>(this));
    WireArenaClick(bt_introduce, EventDelegate::Callback::New<&UIArena::OnIntroduce>(this));
    WireArenaClick(bt_shop, EventDelegate::Callback::New<&UIArena::OnShop>(this));
    WireArenaClick(bt_moreRank, EventDelegate::Callback::New<&UIArena::OnMoreRank>(this));
    WireArenaClick(bt_join, EventDelegate::Callback::New<&UIArena::OnJoin>(this));
    WireArenaClick(bt_buy, EventDelegate::Callback::New<&UIArena::OnBuy>(this));
    // Changes of this toggle call ExitPvp, which does nothing unless the player is taking part in
    // the brawl.
    if (Object::op_Implicit(tg_arena))
        EventDelegate::Add(tg_arena->onChange, EventDelegate::Callback::New<&UIArena::ExitPvp>(this));
}

void UIArena::OnEnterBody()
{
    ArenaSend(kArenaDataId);
}

// Leaving the screen also leaves the brawl, so the server does not keep a player enrolled who has
// closed it. Rows and countdown go too; the next arena answer builds both again.
void UIArena::OnExitBody()
{
    if (!isJoin)
    {
        CancelPvp();
        isJoin = true;
    }
    Clear();
    CancelInvoke(String::New(kArenaCountdown));
}

// Takes the packet delegate off the network manager before SetNull drops the row lists, since an
// answer arriving later would use them.
void UIArena::OnDestroy()
{
    UnRegisterSelf();
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    // Cleared only if it still points here: another arena screen may already have put itself in
    // its place.
    if (Ref<UIArena> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIArena::SetNull()
{
    list_go_rank = nullptr;
    arenaMsgs = nullptr;
    msgList = nullptr;
    introduceMsg = nullptr;
}

// Receives packets of other kinds as well; ids other than the two below are ignored.
void UIArena::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kArenaDataId)
    {
        LogLine("ArenaData");
        Ref<msg::ArenaData> data = msg::ArenaData::Deserialize(body);
        arenaData = data;
        UIGlobal::arenaData = data;
        // The data is stored even while the arena is closed, but rows are drawn only when the
        // screen is listed as open.
        if (ListOf<UI> open = UIGlobal::openUI; open.Get() == nullptr || !open->Contains(UI::ARENA))
            return;
        // InitRank and InitArena both append to list_go_rank and neither empties it, so the old
        // rows must go before either runs.
        Clear();
        InitRank(data->get_Ten());
        // Filling rows runs their scripts, which may destroy this screen. The test is repeated
        // after each step so that nothing more is drawn on a dead object.
        if (!Object::op_Implicit(this))
            return;
        InitArena(data->get_Arena());
        if (Object::op_Implicit(this))
            InitPVP();
    }
    else if (id == kChallengeArenaId)
    {
        LogLine("ChallengeArena");
        // The answer carries the opponent's battle data: one that does not decode starts nothing.
        if (Ref<msg::ChallengeArena> answer = battledata::DecodedOrRefused<msg::ChallengeArena>(body, "ChallengeArena"); answer.Get() != nullptr)
            OnChallengeAnswer(answer);
    }
}

void UIArena::UpdateArenaChallengeNum()
{
    RecordCall("UIArena.UpdateArenaChallengeNum");
    // With 3 challenges and a VIP row allowing 5, the label ends in "3/5".
    SetLabelText(lb_challengeNum, "挑战次数 " + std::to_string(ArenaPlayer()->get_ArenaChallenge()) + "/" +
                                      std::to_string(ArenaChallengeCap()));
}

// isJoin tells what the next press will do, not the present state: true means the player is
// outside the brawl and the press joins. JoinPvp and CancelPvp leave the flag alone, so each
// caller must update it.
void UIArena::OnJoin()
{
    if (isJoin)
        JoinPvp();
    else
        CancelPvp();
    isJoin = !isJoin;
}

void UIArena::JoinPvp()
{
    SetLabelText(lb_join, "取消参与");
    ArenaSend(kJoinArenaPkId);
    ShowPart(go_pvpState, true);
}

void UIArena::CancelPvp()
{
    SetLabelText(lb_join, "参与乱斗");
    ArenaSend(kCancelArenaPkId);
    ShowPart(go_pvpState, false);
}

// Does the same as pressing the button while taking part, but never joins: with isJoin true it
// returns without sending anything.
void UIArena::ExitPvp()
{
    if (isJoin)
        return;
    CancelPvp();
    isJoin = true;
}

void UIArena::OnBuy()
{
    OpenChallengePurchase();
}

void UIArena::OnShop()
{
    StartCoroutine(UIQuickEnter::EnterShop(kArenaShop, kArenaEnterDelay));
}

void UIArena::OnIntroduce()
{
    // self is the player's own entry from the latest arena answer that held one, and is null
    // before the first.
    if (Ref<UIArenaIntroduce> introduce = introduceMsg; Object::op_Implicit(introduce))
        introduce->Init(self);
}

void UIArena::OnClose_Introduce()
{
    if (Ref<UIArenaIntroduce> introduce = introduceMsg; Object::op_Implicit(introduce))
        introduce->OnClear();
}

void UIArena::OnChallengeMsg()
{
    ShowPart(ui_challengeMsg, true);
    Ref<msg::Arena> own = self;
    // Without an own entry or a record list the count is 0 and the panel opens empty.
    ListOf<msg::ArenaRecord> records = own.Get() != nullptr ? own->get_Record() : nullptr;
    const int32_t count = records.Get() != nullptr ? records->Count() : 0;
    LogLine(std::to_string(count));
    // A second press before the close shows the records again, not a second set below the first.
    DestroyRowsOffGrid(msgList);
    if (!Object::op_Implicit(this) || !Object::op_Implicit(challengeMsgGrid) || !Object::op_Implicit(go_challengeMsg))
        return;
    // The live count is tested along with the first one, because the row scripts called in the
    // loop could shorten the list.
    for (int32_t i = 0; i < count && i < records->Count(); ++i)
    {
        Ref<GameObject> row = uikit::NGUITools::AddChild(challengeMsgGrid->get_gameObject(), go_challengeMsg);
        if (Ref<UIChallengeMsg> msg = row->GetComponent<UIChallengeMsg>(); Object::op_Implicit(msg))
        {
            msg->arenaRecord = records->Get(i);
            msg->SetMsg();
            if (Object::op_Implicit(msg))
                msg->SetIcon();
        }
        if (!Object::op_Implicit(this))
            return;
        // Kept so that closing the panel or pressing again can destroy exactly these rows.
        msgList->Add(row);
    }
    if (Object::op_Implicit(challengeMsgGrid))
        challengeMsgGrid->repositionNow = true;
}

void UIArena::OnClose_ChallengeMsg()
{
    DestroyRowsOffGrid(msgList);
}

void UIArena::OnMoreRank()
{
    ShowPart(ui_moreRank, true);
    // The coroutine is started on the ranking panel itself, so it is tied to that object and not
    // to this screen.
    if (Ref<UIArenaMoreRank> more = moreRank; Object::op_Implicit(more))
        more->StartCoroutine(more->Init());
}

// Starts the countdown afresh, with the first call due at once and then one each second. The
// cancel keeps a second timer from running beside the first.
void UIArena::UpdateTime()
{
    CancelInvoke(String::New(kArenaCountdown));
    InvokeRepeating(String::New(kArenaCountdown), 0.0f, 1.0f);
}

// Gives the first entry that belongs to the player, or null when the list is null or holds none.
Ref<msg::Arena> UIArena::GetRank(ListOf<msg::Arena> list)
{
    for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
        if (IsOwnEntry(list->Get(i)))
            return list->Get(i);
    return nullptr;
}

void UIArena::EnemyInfo()
{
}

void UIArena::Clear()
{
    // Off their grids at once: an arena answer redraws both lists in the same frame.
    DestroyRowsOffGrid(list_go_rank);
}

void UIArena::InitRank(ListOf<msg::Arena> list)
{
    ScrollPanel(rankPanel, 0.0f);
    if (!Object::op_Implicit(rankGrid) || !Object::op_Implicit(go_rank))
        return;
    // At most the first two entries get a row, however many the answer holds.
    for (int32_t i = 0; list.Get() != nullptr && i < list->Count() && i < 2; ++i)
    {
        Ref<GameObject> row = uikit::NGUITools::AddChild(rankGrid->get_gameObject(), go_rank);
        if (Ref<UIArenaRankMsg> msg = row->GetComponent<UIArenaRankMsg>(); Object::op_Implicit(msg))
            msg->Init(list->Get(i));
        if (!Object::op_Implicit(this))
            return;
        list_go_rank->Add(row);
    }
    // The grid arranges its children at its next update, so the flag is set once after all rows
    // are added.
    if (Object::op_Implicit(rankGrid))
        rankGrid->repositionNow = true;
}

void UIArena::InitArena(ListOf<msg::Arena> list)
{
    arenaMsgs->Clear();
    int32_t ownPos = 0;
    for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
    {
        Ref<msg::Arena> entry = list->Get(i);
        if (IsOwnEntry(entry))
        {
            self = entry;
            // Positions count from 1, so 0 is left to mean that the player is not in the list.
            ownPos = i + 1;
        }
        // Only the row is skipped when the grid or prefab is missing; the search for the player's
        // own entry goes on, because the labels below need it.
        if (!Object::op_Implicit(arenaGrid) || !Object::op_Implicit(go_arena))
            continue;
        Ref<GameObject> row = uikit::NGUITools::AddChild(arenaGrid->get_gameObject(), go_arena);
        Ref<UIArenaMsg> msg = row->GetComponent<UIArenaMsg>();
        if (Object::op_Implicit(msg))
            msg->Init(entry);
        if (!Object::op_Implicit(this))
            return;
        // Added even when the row has no UIArenaMsg, which keeps arenaMsgs in the same order as
        // the rows; readers must expect an empty reference.
        arenaMsgs->Add(msg);
        list_go_rank->Add(row);
    }
    // The own row in view: from the fourth position on, the list scrolls so it shows third.
    const int32_t scrolled = ownPos - 3 > 0 ? ownPos - 3 : 0;
    if (Object::op_Implicit(arenaGrid))
    {
        // With the own row fifth and cells 110 high, scrolled is 5 - 3 = 2 and the panel moves by
        // 220, which puts that row third. Positions up to 3, or no own row, give 0 and return the
        // list to its top.
        ScrollPanel(arenaPanel, float(scrolled) * arenaGrid->cellHeight);
        arenaGrid->repositionNow = true;
    }
    Ref<msg::Arena> own = self;
    if (own.Get() != nullptr)
    {
        SetLabelText(lb_rank, std::to_string(own->get_Slot()));
        SetLabelText(lb_fight, "总战力 " + std::to_string(own->get_Fight()));
    }
    UpdateArenaChallengeNum();
    // Each arena answer comes through here, so without the cancel every refresh would add another
    // repeating SetTime.
    CancelInvoke(String::New(kArenaCountdown));
    InvokeRepeating(String::New(kArenaCountdown), 0.0f, 1.0f);
}

// Called each second by the countdown timer; it reads the player's data anew each time, so a
// changed challenge count or time shows at the next tick.
void UIArena::SetTime()
{
    Ref<msg::PlayerData> player = ArenaPlayer();
    // A full count has nothing to recover, so the label is blank. A missing VIP row gives a cap of
    // 0, which any count reaches, so the label stays blank then too.
    if (player->get_ArenaChallenge() >= ArenaChallengeCap())
    {
        SetLabelText(lb_time, std::string());
        return;
    }
    // Computed in 64 signed bits, so a time already past gives a negative number and not a huge
    // one. With ArenaTime 1000, recoverTime 600 and second 1500, 100 remain, shown as "00:01:40".
    const int64_t remaining = int64_t(player->get_ArenaTime()) + recoverTime - int64_t(UITimer::second);
    if (remaining < 1)
    {
        SetLabelText(lb_time, std::string());
        return;
    }
    SetLabelText(lb_time, ArenaCountdownText(remaining));
}

void UIArena::InitPVP()
{
    Ref<msg::PlayerData> player = ArenaPlayer();
    SetLabelText(lb_pvpWin, std::to_string(player->get_PvpWin()));
    SetLabelText(lb_pvpNum, std::to_string(player->get_PvpNum()));
}

void UIArenaMsg::Start()
{
    WireArenaClick(bt_challenge, EventDelegate::Callback::New<&UIArenaMsg::OnChallenge>(this));
}

void UIArenaMsg::Init(Ref<msg::Arena> a)
{
    // A null entry leaves the row as the prefab made it, with no arena stored for the button.
    if (a.Get() == nullptr)
        return;
    arena = a;
    SetLabelText(lb_rank, std::to_string(a->get_Slot()));
    SetLabelText(lb_name, a->get_Name());
    SetLabelText(lb_fight, "战力:" + std::to_string(a->get_Fight()));
    const bool own = IsOwnEntry(a);
    // The player's own row has no challenge button and a different background sprite.
    ShowArenaButton(bt_challenge, !own);
    SetArenaSprite(widget, own ? "ui_jm_hdb_xz" : "ui_jm_hdb");
    const uint32_t streak = ArenaPlayer()->get_ArenaNum();
    // The streak is the player's own number, not the entry's, so it appears only on the own row,
    // and only from two wins: 1 hides the label, 2 shows "2连胜".
    const bool streakShown = own && streak >= 2;
    if (Object::op_Implicit(lb_winTime))
    {
        lb_winTime->get_gameObject()->SetActive(streakShown);
        if (streakShown)
            SetLabelText(lb_winTime, std::to_string(streak) + "连胜");
    }
    SetArenaAvatar(a->get_Head(), sp_icon);
}

void UIArenaMsg::OnChallenge()
{
    // With no challenges left the press offers to buy more and does not open the pre-battle
    // screen.
    if (ArenaPlayer()->get_ArenaChallenge() != 0)
        StartCoroutine(UIQuickEnter::EnterArenaReady(arena, kArenaEnterDelay));
    else
        OpenChallengePurchase();
}

void UIArenaRankMsg::Start()
{
    WireArenaClick(bt_formation, EventDelegate::Callback::New<&UIArenaRankMsg::OnLookUp>(this));
}

void UIArenaRankMsg::Init(Ref<msg::Arena> a)
{
    if (a.Get() == nullptr)
        return;
    arena = a;
    SetLabelText(lb_rank, std::to_string(a->get_Slot()));
    SetLabelText(lb_name, a->get_Name());
    SetLabelText(lb_fight, "总战力\n" + std::to_string(a->get_Fight()));
    // Background and title both follow the rank in the entry, not the row's place in the list.
    SetBg(a->get_Slot());
    SetNick(a->get_Slot());
    SetArenaAvatar(a->get_Head(), sp_icon);
}

void UIArenaRankMsg::SetBg(uint32_t rank)
{
    static const char* const kBackgrounds[] = {"ui_jjc_xdk_cheng", "ui_jjc_xdk_zi", "ui_jjc_xdk_lan"};
    // Rank 2 takes kBackgrounds[1]. The lower bound matters because the rank is unsigned: 0 - 1
    // would wrap to a huge index. Ranks outside 1 to 3 get the plain background.
    SetArenaSprite(sp_bg, rank >= 1 && rank <= 3 ? kBackgrounds[rank - 1] : "ui_jm_hdb");
}

void UIArenaRankMsg::SetNick(uint32_t rank)
{
    static const char* const kNicknames[] = {"[战神]",     "[竞技之王]", "[号令三界]",   "[威震四方]",   "[竞技高富帅]",
                                             "[撸塔高手]", "[战斗大湿]", "[人贱合一]", "[顽强的小强]", "[向着炮火前进]"};
    // Ranks 1 to 10 map to the ten titles in order; for any other rank the label keeps the text it
    // had.
    if (rank >= 1 && rank <= 10)
        SetLabelText(lb_nickname, kNicknames[rank - 1]);
}

void UIArenaRankMsg::OnLookUp()
{
    Ref<msg::Arena> entry = arena;
    if (entry.Get() == nullptr)
        return;
    // Player id 0 marks a computer opponent. Its details are shown from the entry at hand in the
    // screen's aiInfo panel, without a request to the server.
    if (entry->get_PlayerId() == 0)
    {
        Ref<UIArena> screen = UIArena::instance;
        Ref<UIArenaAiInfo> info = Object::op_Implicit(screen) ? Ref<UIArenaAiInfo>(screen->aiInfo) : nullptr;
        if (!Object::op_Implicit(info))
            return;
        // The panel is filled before it is made visible, so it does not appear with the previous
        // opponent's details; it is tested again because Init may have destroyed it.
        info->Init(entry);
        if (Object::op_Implicit(info))
            info->get_gameObject()->SetActive(true);
        return;
    }
    if (IsOwnEntry(entry))
    {
        ArenaTip("蠢货！这是你自己！！");
        return;
    }
    // Another player's formation is not in the entry, so it is requested by player id; without a
    // send handler the press does nothing.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_LOOKUP_INFO(entry->get_PlayerId());
}
}
