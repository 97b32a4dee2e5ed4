/*
 * Shows the daily activities with their points, a progress bar in five segments and five chests to
 * claim. Init builds a row per table entry, then fills the bar from the score and the chests from
 * the score and the Prize bits. Score, prizes and progress live in UIGlobal::LivenessData and are
 * read again on each update, so that record must be changed before an Update method is called.
 * Tapping a row opens the screen where its activity is done.
 */
#include "Game/UI/Event/UILiveness.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/LivenessData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
namespace String = tavrec::vm::String;
using uikit::EventDelegate;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr uint32_t kLivenessChests = 5;
// Chest k opens at 20 times k points, so the five chests stand at 20, 40, 60, 80 and 100. The same
// product is the chest's key in the reward table and in the claim request.
constexpr uint32_t kLivenessPointsPerChest = 20;
// The navigation steps start a frame's sliver later, the liveness screen staying open below.
constexpr float kLivenessEnterDelay = 0.001f;
// The shop and VIP shop pages the rows open.
constexpr uint32_t kLivenessShopSilver = 0, kLivenessShopGold = 1, kLivenessShopArena = 2,
                   kLivenessVipShopShop = 2;

Ref<msg::Liveness> HeldLivenessRecord()
{
    return UIGlobal::LivenessData;
}

// The player's entry of the activity, or null.
Ref<msg::LivenessData> LivenessEntryOf(uint32_t id)
{
    // Walks the list in order and returns the first match. A missing record, a missing list and an
    // unknown id all give null.
    Ref<msg::Liveness> held = HeldLivenessRecord();
    ListOf<msg::LivenessData> entries = held.Get() != nullptr ? held->get_Data() : nullptr;
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
        if (Ref<msg::LivenessData> entry = entries->Get(i); entry.Get() != nullptr && entry->get_Id() == id)
            return entry;
    return nullptr;
}

// A missing record counts as no points, which leaves the bar empty and the chests without a claim
// button.
uint32_t LivenessScore()
{
    Ref<msg::Liveness> held = HeldLivenessRecord();
    return held.Get() != nullptr ? held->get_Score() : 0;
}

uint32_t LivenessPrize()
{
    Ref<msg::Liveness> held = HeldLivenessRecord();
    return held.Get() != nullptr ? held->get_Prize() : 0;
}

// The equipment view of the team screen just opened: the first equipment slot chosen and its
// refining (type 1) or strengthening (type 2) tab switched on; nothing while either is not loaded.
void SelectFirstEquipmentSlot(uint32_t eventType)
{
    // Both screens are needed. If one is not loaded, the player stays on whatever is open and
    // nothing is selected.
    Ref<UITeamManager> team = UITeamManager::instance;
    Ref<UIEquiptment> equipment = UIEquiptment::instance;
    if (team.Get() == nullptr || equipment.Get() == nullptr)
        return;
    // Follows the first team member to its equipment slots. A null or empty link on the way ends
    // in null slots, so the one test below covers them.
    Ref<msg::HeroTeam> teams = UIGlobal::heroTeam;
    ListOf<msg::TeamData> members = teams.Get() != nullptr ? teams->get_Team() : nullptr;
    Ref<msg::TeamData> first = members.Get() != nullptr && members->Count() > 0 ? members->Get(0) : nullptr;
    ListOf<msg::EqSlot> slots = first.Get() != nullptr ? first->get_Eq() : nullptr;
    if (slots.Get() == nullptr || slots->Count() == 0)
        return;
    equipment->OnSlotClick(slots->Get(0), 1);
    // The call may have run handlers: the view is looked up again.
    equipment = UIEquiptment::instance;
    if (equipment.Get() == nullptr)
        return;
    if (eventType == 1)
        equipment->OnRefine();
    else
        equipment->OnIntesify();
    // Again: the tab's handlers may have run others.
    equipment = UIEquiptment::instance;
    if (equipment.Get() == nullptr)
        return;
    // The toggle is set after the tab's own method has run, so the highlighted tab matches the
    // page shown.
    if (Ref<uikit::UIToggle> tab = eventType == 1 ? equipment->tg_refine : equipment->tg_intesify; Object::op_Implicit(tab))
        tab->set_value(true);
}
}

void UILiveness::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UILiveness::StartBody()
{
    UIBase::StartBody();
}

void UILiveness::OnEnterBody()
{
    Init();
}

void UILiveness::OnExitBody()
{
    DestroyGridRows(go_msgs);
    msgs->Clear();
}

void UILiveness::Init()
{
    // Reset here because the loop adds up the points again; without this a second Init would
    // double the total.
    all = 0.0f;
    OnExit();
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_liveness.Get()))
    {
        Ref<ConfigsData::TxtLiveness> row = gamedata::TableRowOf(ConfigsData::cfg_liveness.Get(), id);
        if (row.Get() == nullptr)
            continue;
        // Added before the row object is made, so the total also counts an activity whose row
        // could not be created.
        all += float(row->livenessNum);
        bool alive = true;
        if (Ref<UILivenessMsg> msg = AddGridRow<UILivenessMsg>(this, grid, go_livenessMsg, go_msgs, alive);
            msg.Get() != nullptr)
        {
            msg->Init(id, row);
            msgs->Add(msg);
        }
        // The screen went away while the row was made. Bar and chests are left alone, as they
        // belong to it.
        if (!alive)
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    UpdateSlider();
    UpdateRewards();
}

void UILiveness::UpdateSlider()
{
    RecordCall("UILiveness.UpdateSlider");
    const uint32_t score = LivenessScore();
    // Number of full segments, capped at five before the cast. A score of 50 gives 2, so the first
    // two markers in go_sl are shown.
    const int32_t reached = int32_t(std::min(score / kLivenessPointsPerChest, kLivenessChests));
    for (int32_t k = 0; k < go_sl->Count(); ++k)
        ShowPart(go_sl->Get(k), k < reached);
    // Index of the segment that is partly filled. At 100 points there is no sixth segment, so the
    // last one, index 4, takes this part and gets (100 - 80) / 20 = 1.
    const int32_t partial = reached == int32_t(kLivenessChests) ? reached - 1 : reached;
    for (int32_t k = 0; k < sl_all->Count(); ++k)
    {
        Ref<uikit::UISlider> segment = sl_all->Get(k);
        if (!Object::op_Implicit(segment))
            continue;
        // For a score of 50, segments 0 and 1 are full, segment 2 gets (50 - 40) / 20 = 0.5, and
        // segments 3 and 4 are empty.
        if (k < partial)
            segment->set_value(1.0f);
        else if (k > partial)
            segment->set_value(0.0f);
        else
            segment->set_value(float(int64_t(score) - int64_t(kLivenessPointsPerChest) * k) /
                               float(kLivenessPointsPerChest));
    }
}

void UILiveness::UpdateRewards()
{
    RecordCall("UILiveness.UpdateRewards");
    // Chests are numbered from 1, unlike their list index, because the number is multiplied by 20
    // and also serves as the bit position of the claim.
    for (int32_t i = 0; i < rewards->Count(); ++i)
        if (Ref<UILivenessRewards> chest = rewards->Get(i); Object::op_Implicit(chest))
            chest->Init(uint32_t(i + 1));
}

void UILiveness::UpdateMsg(Ref<msg::LivenessData> task)
{
    RecordCall(CallText("UILiveness.UpdateMsg",
                        {task.Get() != nullptr ? ArgText(task->get_Id()) : std::string("null")}));
    if (task.Get() == nullptr)
        return;
    // Repaints the row of this activity and stops there. Bar and chests are not touched;
    // UpdateSlider and UpdateRewards do that.
    for (int32_t i = 0; i < msgs->Count(); ++i)
    {
        Ref<UILivenessMsg> row = msgs->Get(i);
        Ref<ConfigsData::TxtLiveness> info =
            Object::op_Implicit(row) ? Ref<ConfigsData::TxtLiveness>(row->localInfo) : nullptr;
        if (info.Get() != nullptr && info->id == task->get_Id())
        {
            row->UpdateMsg();
            return;
        }
    }
}

void UILiveness::OnDestroy()
{
    UnRegisterSelf();
    if (Ref<UILiveness> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

// Keeps id and table row so that UpdateMsg can run the same fill again later. With a null row the
// texts and icon stay as they were, and OnClick does nothing.
void UILivenessMsg::Init(uint32_t id, Ref<ConfigsData::TxtLiveness> info)
{
    localId = id;
    localInfo = info;
    if (info.Get() == nullptr)
        return;
    if (Ref<uikit::UISprite> icon = sp_icon; Object::op_Implicit(icon))
    {
        // The current atlas is kept when it already holds the icon. Otherwise item_other is put in
        // before the name is set, as the name is looked up in the atlas.
        if (!UIMethod::SearchAtlas(icon->get_atlas(), info->icon))
            if (Ref<UIAtlasManager> atlases = UIAtlasManager::instance; Object::op_Implicit(atlases))
                icon->set_atlas(atlases->item_other);
        icon->set_spriteName(info->icon);
    }
    SetLabelText(lb_name,
                 corlib::Concat({UIConstValue::get_Orange().Get(), info->title.Get(), u"\n"_managed,
                                 UIConstValue::get_Greed().Get(), u" + "_managed,
                                 String::New(std::to_string(info->livenessNum).c_str()), u"[-]"_managed,
                                 UIConstValue::get_White().Get(), u"活跃值[-]"_managed}));
    // Hidden first, because an activity without a player entry skips the block below and would
    // keep the mark of an earlier fill.
    ShowPart(go_finish, false);
    if (Ref<msg::LivenessData> entry = LivenessEntryOf(id); entry.Get() != nullptr)
    {
        SetLabelText(
            lb_num,
            String::New((std::to_string(entry->get_Num()) + "/" + std::to_string(info->num)).c_str()));
        // The mark appears when progress equals the goal: 3/3 shows it and 2/3 does not.
        ShowPart(go_finish, entry->get_Num() == info->num);
    }
}

// The fill reads the player's entry again, so the new progress shows without the caller passing it
// in.
void UILivenessMsg::UpdateMsg()
{
    Init(localId, localInfo);
}

void UILivenessMsg::OnClick()
{
    Ref<ConfigsData::TxtLiveness> info = localInfo;
    if (info.Get() == nullptr)
        return;
    const uint32_t eventType = info->eventType;
    Ref<corlib::IEnumerator> step;
    // The cases that open a screen through UIQuickEnter mostly just pick the step, and the call
    // after the switch starts it. Cases that return have done their work or have no step to start.
    switch (eventType)
    {
    case 1:
    case 2:
        // Types 1 and 2 share the team screen and differ in the tab chosen afterwards, so the
        // coroutine is started here and not after the switch.
        StartCoroutine(UIQuickEnter::EnterTeam(kLivenessEnterDelay));
        SelectFirstEquipmentSlot(eventType);
        return;
    case 3:
        step = UIQuickEnter::EnterDailyQuiz(kLivenessEnterDelay);
        break;
    case 4:
        step = UIQuickEnter::EnterDungeon(kLivenessEnterDelay, true);
        break;
    case 5:
        step = UIQuickEnter::EnterActivityFB(kLivenessEnterDelay);
        break;
    case 6:
        step = UIQuickEnter::EnterArena(kLivenessEnterDelay);
        break;
    case 7:
        step = UIQuickEnter::EnterCity(kLivenessEnterDelay);
        break;
    case 8:
        step = UIQuickEnter::EnterHerosArms(kLivenessEnterDelay);
        break;
    case 9:
        step = UIQuickEnter::EnterTask(kLivenessEnterDelay);
        break;
    case 10:
        step = UIQuickEnter::EnterShop(kLivenessShopSilver, kLivenessEnterDelay);
        break;
    case 11:
        step = UIQuickEnter::EnterShop(kLivenessShopArena, kLivenessEnterDelay);
        break;
    case 12:
        step = UIQuickEnter::EnterShop(kLivenessShopGold, kLivenessEnterDelay);
        break;
    case 13:
        step = UIQuickEnter::EnterVipShop(kLivenessVipShopShop, kLivenessEnterDelay);
        break;
    case 14:
        // Opens the purchase box for POWER over this screen; there is no screen to enter, hence
        // the return.
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonBuy(int32_t(UICommonShop::ShopType::POWER));
        return;
    case 15:
        // Set before the coroutine starts, so the flag already holds when the entered screen comes
        // up.
        UIGlobal::isEnterCampFight = true;
        step = UIQuickEnter::EnterVS(kLivenessEnterDelay);
        break;
    case 16:
        step = UIQuickEnter::EnterBoss(kLivenessEnterDelay);
        break;
    case 17:
        step = UIQuickEnter::EnterAltar(kLivenessEnterDelay);
        break;
    case 18:
        step = UIQuickEnter::EnterCompound(kLivenessEnterDelay, true);
        break;
    default:
        // An unknown type leaves step null, so it must not reach StartCoroutine.
        return;
    }
    StartCoroutine(step);
}

void UILivenessMsg::OnDestroy()
{
    sp_icon = nullptr;
    lb_name = nullptr;
    lb_num = nullptr;
    go_finish = nullptr;
}

void UILivenessRewards::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UILivenessRewards::OnGet>(this));
}

// Fills chest number 1 to 5. For chest 3 the reward row has key 60, the claim bit is at position
// 3, and the button shows from 60 points on while the bit is not set.
void UILivenessRewards::Init(uint32_t chest)
{
    slot = chest;
    // Cleared first, so a chest without a table row does not keep the item of an earlier fill.
    itemId = 0;
    itemNum = 0;
    if (Ref<ConfigsData::TxtLivenessReward> row =
            gamedata::TableRowOf(ConfigsData::cfg_livenessRewards.Get(), kLivenessPointsPerChest * chest);
        row.Get() != nullptr)
    {
        itemId = row->itemId;
        itemNum = row->itemNum;
    }
    // Runs after itemId and itemNum are set, because it takes no arguments and has just the fields
    // to go by.
    UIItemBase::InitBody();
    const bool claimed = UIMethod::GetBinary(LivenessPrize(), int32_t(chest)) != 0;
    ShowPart(go_hasGet, claimed);
    if (Object::op_Implicit(bt_get))
        bt_get->get_gameObject()->SetActive(!claimed && LivenessScore() >= kLivenessPointsPerChest * chest);
}

void UILivenessRewards::OnGet()
{
    // Sends the points threshold and not the chest number: chest 3 sends 60. The button stays as
    // it is until Init runs with the new Prize bits.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_GET_LIVENESS_PRIZE(kLivenessPointsPerChest * slot);
}

// Empty, so this handler opens nothing for a chest; claiming goes through bt_get and OnGet.
void UILivenessRewards::OnClickBody() {}
}
