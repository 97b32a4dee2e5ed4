/*
 * Lists the level milestones with their rewards and lets the player claim each one once reached.
 * The screen builds one row per table level, and a row builds its own reward items and works out
 * its state from the player's level and PrizeLv bits. A claim disables the row's button and sends
 * the level; AnsNetWork enables it again on a refusal, while UpdateState hides it once the claim
 * bit is set. The screen listens for answers from StartBody until OnDestroy.
 */
#include "Game/UI/Event/UILevelUpRewards.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/LvPrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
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
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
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
constexpr int32_t kLvPrizeAnswer = 78;

Ref<msg::PlayerData> LevelUpPlayer()
{
    return UIGlobal::playerdata;
}
}

void UILevelUpRewards::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UILevelUpRewards::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a field because OnDestroy must pass the same one to take it off the
    // network manager's list.
    m_answers = pelloran::wexa::PacketProc::New<&UILevelUpRewards::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
}

void UILevelUpRewards::OnEnterBody()
{
    Init();
}

void UILevelUpRewards::OnExitBody()
{
    DestroyGridRows(go_list);
    msgList->Clear();
}

void UILevelUpRewards::OnDestroy()
{
    // Taken off before the rest is torn down, so that no later packet reaches a destroyed screen.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    UnRegisterSelf();
    if (Ref<UILevelUpRewards> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UILevelUpRewards::Init()
{
    DestroyGridRows(go_list);
    msgList->Clear();
    for (uint32_t level : gamedata::TableKeysOf(ConfigsData::cfg_levelUpRewards.Get()))
    {
        bool alive = true;
        Ref<UILevelUpRewardsMsg> row = AddGridRow<UILevelUpRewardsMsg>(this, grid, go_msg, go_list, alive);
        if (!alive)
            return;
        if (row.Get() == nullptr)
            continue;
        // Listed before it is filled, so an UpdateState that runs during the fill reaches this row
        // as well.
        msgList->Add(row);
        row->Init(level);
        // A row's fill may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

void UILevelUpRewards::UpdateState()
{
    RecordCall("UILevelUpRewards.UpdateState");
    for (int32_t i = 0; i < msgList->Count(); ++i)
        if (Ref<UILevelUpRewardsMsg> row = msgList->Get(i); Object::op_Implicit(row))
            row->UpdateState();
}

void UILevelUpRewards::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // Packets with other ids arrive here too, and their bodies must not be read as an LvPrize.
    if (id != kLvPrizeAnswer)
        return;
    Ref<msg::LvPrize> answer = msg::LvPrize::Deserialize(body);
    // Result 0 needs no work here: the button stays disabled until the player's new flags hide it.
    // Another result is a refusal, and the row of that level gets its button back.
    if (answer->get_Result() == 0)
        return;
    for (int32_t i = 0; i < msgList->Count(); ++i)
        if (Ref<UILevelUpRewardsMsg> row = msgList->Get(i); Object::op_Implicit(row) && row->lv == answer->get_Lv())
        {
            if (Object::op_Implicit(row->bt_get))
                row->bt_get->set_isEnabled(true);
            row->UpdateState();
        }
}

void UILevelUpRewardsMsg::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UILevelUpRewardsMsg::OnGet>(this));
}

void UILevelUpRewardsMsg::Init(uint32_t level)
{
    // Init may run again on the same row, and the items of the earlier fill would otherwise stay
    // beside the new ones.
    DestroyGridRows(itemList);
    lv = level;
    if (Object::op_Implicit(bt_get))
        bt_get->set_isEnabled(true);
    Ref<ConfigsData::TxtLevelUpRewards> milestone = gamedata::TableRowOf(ConfigsData::cfg_levelUpRewards.Get(), level);
    // A level without a table row asks for list 0. A null reward list is accepted below, and the
    // row then shows just its level and state.
    const uint32_t listId = milestone.Get() != nullptr ? milestone->rewardsId : 0;
    gamelogin::Debuger::Log(String::New(std::to_string(listId).c_str()));
    SetLabelText(lb_lv, String::New((std::to_string(level) + "级").c_str()));
    ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(listId, UIMethod::RewardType::OTHER);
    for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
        if (reward.Get() == nullptr)
            continue;
        bool alive = true;
        Ref<UILevelUpItem> item = AddGridRow<UILevelUpItem>(this, grid, go_item, itemList, alive);
        if (!alive)
            return;
        if (item.Get() == nullptr)
            continue;
        item->Init(reward->itemId, reward->itemType, reward->num);
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    UpdateState();
}

// Shows exactly one of three states: level not reached, claimable, or claimed. Without player data
// the level counts as 0, so a row above level 0 shows as not reached.
void UILevelUpRewardsMsg::UpdateState()
{
    Ref<msg::PlayerData> player = LevelUpPlayer();
    const uint32_t level = player.Get() != nullptr ? player->get_Lv() : 0;
    const uint32_t flags = player.Get() != nullptr ? player->get_PrizeLv() : 0;
    const bool reached = level >= lv;
    // The claim bit's position is the level divided by 10: level 30 uses position 3. Levels 30 to
    // 39 would share it, so milestones have to lie in different tens.
    const bool claimed = reached && UIMethod::GetBinary(flags, int32_t(lv / 10)) != 0;
    // This switches the button's visibility and leaves isEnabled alone, so a refresh while a claim
    // is under way does not unlock the button.
    if (Object::op_Implicit(bt_get))
        bt_get->get_gameObject()->SetActive(reached && !claimed);
    ShowPart(go_hasGet, claimed);
    ShowPart(go_noLv, !reached);
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(reached ? u"ui_jm_hdb"_managed : u"ui_jm_hdb_wkq"_managed);
}

void UILevelUpRewardsMsg::OnGet()
{
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    // Leaves before the button is disabled: with nothing sent, no answer would come to enable it
    // again.
    if (send.Get() == nullptr)
        return;
    // One claim at a time: the server's flags or its refusal end it.
    if (Object::op_Implicit(bt_get))
    {
        if (!bt_get->get_isEnabled())
            return;
        bt_get->set_isEnabled(false);
    }
    send->SEND_CG_REQ_LV_PRIZE(lv);
}

void UILevelUpRewardsMsg::OnDestroy()
{
    DestroyGridRows(itemList);
}
}
