/*
 * Runs the world boss screen, which shows either a waiting part or a fight part, as the server's
 * answers decide. Entering and leaving send a request each, and AnsNetWork takes the answers and
 * fills the labels through InitWait or InitFight. The list in rank is shared: an answer replaces
 * it, InitFight sorts it in place and OnRank builds its rows from it. UpdateTime runs once a
 * second after a fight answer and switches between the attack and revive buttons.
 */
#include "Game/UI/BattleMode/UIBoss.tav.h"

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/BossData.tav.h"
#include "Game/Msg/Classes/BossFight.tav.h"
#include "Game/Msg/Classes/NoticeBoss.tav.h"
#include "Game/Msg/Classes/PlayerBoss.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankBoss.tav.h"
#include "Game/Msg/Classes/Relive.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitStrings.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
constexpr int32_t kRankBossAnswer = 124, kNoticeBossAnswer = 125, kBossFightAnswer = 126, kBossDataAnswer = 132,
                  kReliveAnswer = 134;
// Ids of the requests sent from here. 126 and 134 serve as both request and answer, so the two
// sets of names overlap in value.
constexpr int32_t kEnterBoss = 130, kExitBoss = 131, kBossFight = 126, kRelive = 134;
// UIBackMainScene's number of the world boss screen.
constexpr int32_t kTopTen = 10, kTopThree = 3;

void BossLog(const std::string& text)
{
    gamelogin::Debuger::Log(String::New(text.c_str()));
}

// Logged once a text: answers repeat every few seconds.
void BossLogOnce(const std::string& text)
{
    // Keyed by the whole text, so two boss ids in the same message are logged once each.
    static std::set<std::string> logged;
    if (logged.insert(text).second)
        gamelogin::Debuger::LogError(String::New(text.c_str()));
}

void BossTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text));
}

void SendEmpty(int32_t id)
{
    // Sends a request that is only an id, without a body. Without a send handler the request is
    // dropped silently.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->Send(id);
}

void BossHook(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void BossButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

StringRef Text(const std::string& text)
{
    return String::New(text.c_str());
}

void AppendDigits(std::u16string& text, uint64_t value)
{
    // The largest 64-bit number has 20 digits, so 24 places are enough. to_chars writes no
    // terminator, which is why the loop runs to the pointer it returns.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* digit = digits; digit != end; ++digit)
        text.push_back(char16_t(*digit));
}

std::string NameOf(Ref<msg::PlayerBoss> player)
{
    StringRef name = player->get_Name();
    return name.Get() != nullptr ? String::ToUtf8(name.Get()) : std::string();
}

// The gold label and the countdown's restart, as the dispatcher's calls and the fight's refresh
// share them (only the dispatcher's are recorded).
void ShowGold(Ref<UIBoss> screen)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(screen->lb_gold, String::New(std::to_string(player.Get() != nullptr ? player->get_Gold() : 0).c_str()));
}

void RestartCountdown(Ref<UIBoss> screen)
{
    // Only a live screen has a timer.
    if (!Object::op_Implicit(screen))
        return;
    // The old repeat is cancelled first, or each fight answer would add another one running beside
    // it. The delay of 0 updates the label without waiting a full second.
    screen->CancelInvoke(u"UpdateTime"_managed);
    screen->InvokeRepeating(u"UpdateTime"_managed, 0.0f, 1.0f);
}

uint32_t OwnId()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_PlayerId() : 0;
}
}

void UIBoss::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIBoss::StartBody()
{
    UIBase::StartBody();
    // Kept in a field because OnDestroy must hand the same delegate back to remove it.
    m_answers = pelloran::wexa::PacketProc::New<&UIBoss::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    BossHook(bt_attack, EventDelegate::Callback::New<&UIBoss::OnAttack>(this));
    BossHook(bt_revive, EventDelegate::Callback::New<&UIBoss::OnRevive>(this));
    BossHook(bt_confirmRevive, EventDelegate::Callback::New<&UIBoss::OnConfirmRevive>(this));
    BossHook(bt_hurtRank, EventDelegate::Callback::New<&UIBoss::OnRank>(this));
    BossHook(bt_exitRank, EventDelegate::Callback::New<&UIBoss::OnExitRank>(this));
    BossHook(bt_rewards, EventDelegate::Callback::New<&UIBoss::OnReward>(this));
    BossHook(bt_exitRewards, EventDelegate::Callback::New<&UIBoss::OnExitReward>(this));
    if (Object::op_Implicit(tg_revive))
        EventDelegate::Add(tg_revive->onChange, EventDelegate::Callback::New<&UIBoss::OnChangeRevive>(this));
}

void UIBoss::OnEnterBody()
{
    UITimer::CheckTime();
    // The answer to this decides whether the waiting or the fight part is shown.
    SendEmpty(kEnterBoss);
}

void UIBoss::OnExitBody()
{
    SendEmpty(kExitBoss);
}

void UIBoss::OnDestroy()
{
    UnRegisterSelf();
    // Taken off the network before the fields are cleared, so that no later answer reaches a
    // destroyed screen.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    if (Ref<UIBoss> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIBoss::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // The delegate is given answers meant for other screens too; ids not listed here fall to the
    // default and are ignored.
    switch (id)
    {
    case kRankBossAnswer:
    {
        BossLog("RankBoss");
        Ref<msg::RankBoss> answer = msg::RankBoss::Deserialize(body);
        ShowPart(ui_fight, false);
        ShowPart(ui_ready, true);
        rank = answer->get_Ten().Get();
        // The has flags tell a record that was not sent from one that was; InitWait gets null for
        // the former.
        InitWait(answer->hasKill ? answer->get_Kill() : nullptr, answer->hasTen ? answer->get_Ten() : nullptr);
        break;
    }
    case kNoticeBossAnswer:
        BossLog("NoticeBoss");
        msg::NoticeBoss::Deserialize(body);
        break;
    case kBossFightAnswer:
    {
        BossLog("BossFight");
        const uint32_t result = msg::BossFight::Deserialize(body)->get_Result();
        if (result == 0)
        {
            // The war type and the screen to return to are recorded before the main game is
            // loaded, since nothing here runs after that call.
            UIGlobal::warType = int32_t(gamebattle::WarType::BossMode);
            UIBackMainScene::RecUI(UIBackMainScene::BOSS);
            UIQuickEnter::LoadMainGame();
        }
        else if (result == 1)
            BossTip("复活时间未到");
        else if (result == 2)
            BossTip("boss已死亡");
        break;
    }
    case kBossDataAnswer:
    {
        BossLog("BossData");
        Ref<msg::BossData> answer = msg::BossData::Deserialize(body);
        ShowPart(ui_fight, true);
        ShowPart(ui_ready, false);
        // Must be set before InitFight, which sorts this list and draws the standings from it.
        rank = answer->get_Rank().Get();
        InitFight(answer->get_Id(), answer->get_Con());
        UIGlobal::bossCon = int64_t(answer->get_Con());
        UIGlobal::bossId = answer->get_Id();
        break;
    }
    case kReliveAnswer:
        BossLog("Relive");
        // Any other result: the gold did not suffice, and nothing changes.
        if (msg::Relive::Deserialize(body)->get_Result() == 0)
            BossButton(bt_attack, true);
        break;
    default: break;
    }
}

void UIBoss::InitWait(Ref<msg::PlayerBoss> killer, ListOf<msg::PlayerBoss> ten)
{
    // A waiting answer may lack either record: the labels it would fill stay as they are.
    if (killer.Get() != nullptr)
        SetLabelText(lb_killer, Text(NameOf(killer)));
    else
        BossLogOnce("UIBoss: a waiting answer without its killer");
    if (ten.Get() == nullptr)
    {
        BossLogOnce("UIBoss: a waiting answer without its best players");
        return;
    }
    std::string names;
    // Takes the first three in the order they were sent, with no sorting. A null entry uses up one
    // of the three places without adding a name.
    for (int32_t i = 0; i < ten->Count() && i < kTopThree; ++i)
        if (Ref<msg::PlayerBoss> player = ten->Get(i); player.Get() != nullptr)
            names += NameOf(player) + "\n";
    SetLabelText(lb_top_three, Text(names));
}

void UIBoss::InitFight(uint32_t bossId, uint64_t life)
{
    RecordCall(CallText("UIBoss.InitFight", {ArgText(bossId), std::to_string(life)}));
    // A fight answer repeats, so everything drawn from here on must bear being drawn again.
    UpdateHP(bossId, life);
    ShowGold(this);
    Ref<ConfigsData::TxtBossData> row = gamedata::TableRowOf(ConfigsData::cfg_bossData.Get(), bossId);
    if (row.Get() != nullptr)
    {
        SetLabelText(lb_bossName, row->name);
        SetLabelText(lb_bossName2, row->name);
    }
    ListOf<msg::PlayerBoss> standings = rank;
    if (standings.Get() == nullptr)
        standings = rank = tavrec::vm::New<corlib::List<Ref<msg::PlayerBoss>>>().Get();
    // Most damage first; an insertion keeps equal damages in the server's order.
    for (int32_t i = 1; i < standings->Count(); ++i)
        for (int32_t j = i; j > 0; --j)
        {
            Ref<msg::PlayerBoss> later = standings->Get(j), earlier = standings->Get(j - 1);
            const uint32_t laterDamage = later.Get() != nullptr ? later->get_Damage() : 0;
            const uint32_t earlierDamage = earlier.Get() != nullptr ? earlier->get_Damage() : 0;
            if (laterDamage <= earlierDamage)
                break;
            standings->Set(j, earlier);
            standings->Set(j - 1, later);
        }
    // Written in UTF-16, the labels' own text, as the names and colour codes already are.
    std::u16string lines;
    // Only saves the string from growing step by step; longer lines still fit.
    lines.reserve(size_t(kTopTen) * 64);
    const StringRef yellow = UIConstValue::get_Yellow(), red = UIConstValue::get_Red();
    const uint32_t own = OwnId();
    for (int32_t i = 0; i < standings->Count(); ++i)
    {
        Ref<msg::PlayerBoss> player = standings->Get(i);
        if (player.Get() == nullptr)
            continue;
        // The player's own labels are filled wherever they stand in the list. If they are not in
        // it, both labels keep their earlier text.
        if (player->get_PlayerId() == own)
        {
            SetLabelText(lb_myHurt, Text(std::to_string(player->get_Damage())));
            SetLabelText(lb_myRank, Text(std::to_string(i + 1)));
        }
        if (i < kTopTen)
        {
            // Each colour code is closed by [-], the label markup that returns to the previous
            // colour.
            lines += uikit::ViewOf(yellow);
            AppendDigits(lines, uint64_t(i + 1));
            lines += u"[-] ";
            lines += uikit::ViewOf(player->get_Name());
            lines += u' ';
            lines += uikit::ViewOf(red);
            AppendDigits(lines, player->get_Damage());
            lines += u"[-]\n";
        }
        else if (player->get_PlayerId() == own)
            break;
    }
    SetLabelText(lb_top_ten, uikit::ManagedOf(lines));
    RestartCountdown(this);
}

void UIBoss::UpdateHP(uint32_t bossId, uint64_t life)
{
    Ref<ConfigsData::TxtBossData> row = gamedata::TableRowOf(ConfigsData::cfg_bossData.Get(), bossId);
    Ref<ConfigsData::TxtProperty> property = row.Get() != nullptr ? Ref<ConfigsData::TxtProperty>(row->property) : nullptr;
    // A maximum of 0 is refused together with a missing row, since it would be a divisor below.
    if (property.Get() == nullptr || property->con == 0)
    {
        // Without the boss's row there is no maximum to show the health against.
        BossLogOnce("UIBoss: boss " + std::to_string(bossId) + " is not in the boss table");
        return;
    }
    // Divided as doubles because a float keeps only about 7 digits of a large health value. A life
    // of 750 out of 1000 sets the bar to 0.75.
    if (Object::op_Implicit(sl_bossHP))
        sl_bossHP->set_value(float(double(life) / double(property->con)));
    SetLabelText(lb_bossHP, Text(std::to_string(life) + "/" + std::to_string(property->con)));
}

void UIBoss::UpdateGold()
{
    RecordCall("UIBoss.UpdateGold");
    ShowGold(this);
}

void UIBoss::UpdateReviveTime()
{
    RecordCall("UIBoss.UpdateReviveTime");
    RestartCountdown(this);
}

void UIBoss::UpdateTime()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Without player data the time is 0, which is taken like a revive time in the past.
    const uint32_t relive = player.Get() != nullptr ? player->get_ReliveTime() : 0;
    // A negative time sent as a signed number arrives past 2^31, beyond any clock the server has:
    // taken as past, so the player is not locked out until a wrapped countdown ends.
    const bool negative = int32_t(relive) < 0;
    if (negative)
        BossLogOnce("UIBoss: a negative revive time " + std::to_string(int32_t(relive)) + " is taken as past");
    // Both on the server's clock, so a changed device clock moves neither.
    const int32_t left = negative ? -1 : int32_t(relive - uint32_t(UITimer::second));
    if (left >= 0)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", left);
        SetLabelText(lb_reviveTime, Text(std::string("复活") + digits));
    }
    else
        SetLabelText(lb_reviveTime, Text("复活"));
    // Exactly one of the two buttons is enabled. At 0 seconds left it is still the revive button;
    // attack follows one second later, at -1.
    BossButton(bt_attack, left < 0);
    BossButton(bt_revive, left >= 0);
}

void UIBoss::OnAttack()
{
    SendEmpty(kBossFight);
}

void UIBoss::OnRevive()
{
    // True means the player is asked first; otherwise the request goes out at once.
    if (UIState::bossRevive)
        ShowPart(ui_revive, true);
    else
        SendEmpty(kRelive);
}

void UIBoss::OnChangeRevive()
{
    if (Object::op_Implicit(tg_revive))
        UIState::bossRevive = !tg_revive->get_value();
}

void UIBoss::OnConfirmRevive()
{
    SendEmpty(kRelive);
}

void UIBoss::OnRank()
{
    // Removes the rows of an earlier opening first, or the list would be shown twice.
    OnExitRank();
    ShowPart(ui_rank, true);
    ListOf<msg::PlayerBoss> standings = rank;
    for (int32_t i = 0; standings.Get() != nullptr && i < standings->Count(); ++i)
    {
        Ref<msg::PlayerBoss> player = standings->Get(i);
        bool alive = true;
        // The flag comes back false when the screen did not outlive the making of the row; no
        // field may be touched after that.
        Ref<UIBossRankMsg> row = AddGridRow<UIBossRankMsg>(this, rankGrid, go_rankMsg, go_msgList, alive);
        if (!alive)
            return;
        if (row.Get() != nullptr && player.Get() != nullptr)
            row->Init(player);
        if (!Object::op_Implicit(this))
            return;
        // Read again on each pass because an answer may have replaced the list while the row was
        // being made.
        standings = rank;
    }
    if (Object::op_Implicit(rankGrid))
        rankGrid->Reposition();
}

void UIBoss::OnExitRank()
{
    DestroyGridRows(go_msgList);
}

void UIBoss::OnReward()
{
    OnExitReward();
    ShowPart(ui_rewards, true);
    // The rows come from the reward table alone, so this panel needs no answer from the server.
    for (uint32_t key : gamedata::TableKeysOf(ConfigsData::cfg_bossReward.Get()))
    {
        bool alive = true;
        Ref<UIBossRewardMsg> row = AddGridRow<UIBossRewardMsg>(this, rewardGrid, go_rewardMsg, go_rewardList, alive);
        if (!alive)
            return;
        if (row.Get() != nullptr)
            row->Init(key);
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(rewardGrid))
        rewardGrid->Reposition();
}

void UIBoss::OnExitReward()
{
    DestroyGridRows(go_rewardList);
}

void UIBoss::SetNull()
{
    bt_hurtRank = bt_rewards = bt_attack = bt_revive = bt_confirmRevive = bt_exitRank = bt_exitRewards = nullptr;
    lb_killer = lb_top_three = lb_top_ten = lb_myHurt = lb_myRank = lb_reviveMoney = lb_bossHP = nullptr;
    lb_bossName = lb_bossName2 = lb_reviveTime = lb_gold = nullptr;
    sl_bossHP = nullptr;
    ui_fight = ui_ready = ui_revive = ui_rank = ui_rewards = go_rankMsg = go_rewardMsg = nullptr;
    tg_revive = nullptr;
    rankGrid = rewardGrid = nullptr;
}

void UIBossRankMsg::Init(Ref<msg::PlayerBoss> player)
{
    // Kept for OnFormation, which needs the player's id when the button is pressed. The player
    // must not be null; OnRank tests for it.
    mPlayer = player;
    SetLabelText(lb_name, Text(NameOf(player)));
    // The rank shown is the slot sent with the player, not the row's position in the sorted list.
    SetLabelText(lb_rank, Text(std::to_string(player->get_Slot())));
    SetLabelText(lb_damage, Text("伤害血量 " + std::to_string(player->get_Damage())));
    SetLabelText(lb_lv, Text("Lv." + std::to_string(player->get_Lv())));
    if (!Object::op_Implicit(sp_rank))
        return;
    constexpr const char* kMedals[] = {"ui_hdjm_shpm_dy", "ui_hdjm_shpm_de", "ui_hdjm_shpm_ds"};
    const uint32_t slot = player->get_Slot();
    // Slots count from 1 and the array from 0, so slot 2 takes kMedals[1]. Any other slot, 0
    // included, loses its medal object for good, so such a row cannot be given a medal later.
    if (slot >= 1 && slot <= 3)
        sp_rank->set_spriteName(String::New(kMedals[slot - 1]));
    else
        Object::Destroy(sp_rank->get_gameObject());
}

void UIBossRankMsg::Start()
{
    BossHook(bt_formation, EventDelegate::Callback::New<&UIBossRankMsg::OnFormation>(this));
}

void UIBossRankMsg::OnFormation()
{
    Ref<msg::PlayerBoss> player = mPlayer;
    if (player.Get() == nullptr)
        return;
    // Players who pick their own row get a tip and no request is sent.
    if (player->get_PlayerId() == OwnId())
    {
        BossTip("蠢货！这是你自己！！");
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_LOOKUP_INFO(player->get_PlayerId());
}

void UIBossRankMsg::OnDestroy()
{
    lb_name = lb_rank = lb_damage = lb_lv = nullptr;
    bt_formation = nullptr;
    sp_rank = nullptr;
    mPlayer = nullptr;
}

void UIBossRewardMsg::Init(uint32_t rowId)
{
    Ref<ConfigsData::TxtBossRewards> row = gamedata::TableRowOf(ConfigsData::cfg_bossReward.Get(), rowId);
    if (row.Get() == nullptr)
        return;
    SetLabelText(lb_title, row->desc);
    ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(row->rewardsId, UIMethod::RewardType::OTHER);
    for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
        // A null reward is skipped; without the grid or the template no icons are made at all.
        if (reward.Get() == nullptr || !Object::op_Implicit(itemGrid) || !Object::op_Implicit(go_item))
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(itemGrid->get_gameObject(), go_item);
        if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
            return;
        // Switches the copy on in case the template itself is kept inactive.
        go->SetActive(true);
        if (Ref<UIDropItem> icon = go->GetComponent<UIDropItem>(); Object::op_Implicit(icon))
        {
            // Init takes no arguments, so id and count must be set before it is called.
            icon->itemId = reward->itemId;
            icon->itemNum = reward->num;
            icon->Init();
        }
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(itemGrid))
        itemGrid->Reposition();
}

void UIBossRewardMsg::Start()
{
}

void UIBossRewardMsg::OnDestroy()
{
    go_item = nullptr;
    itemGrid = nullptr;
    lb_title = nullptr;
}
}
