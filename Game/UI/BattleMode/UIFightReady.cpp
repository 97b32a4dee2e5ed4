/*
 * Runs the screen shown before a fight: an entry point such as InitDungeonValue records the kind
 * of fight, its reward ids and its enemy waves, and entering the screen turns them into reward
 * items, labels and enemy portraits. The stored fightType steers the later branches, down to which
 * start request the challenge button sends. An entry point therefore has to run before
 * OnEnterBody, which only reads what was stored. Leaving clears the reward ids, the waves, the
 * spawned items and the portraits, so the next fight begins from a blank screen.
 */
#include "Game/UI/BattleMode/UIFightReady.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Game/UI/ItemIds.h"

#include <cstdint>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Key of the open-level row whose lv the player must reach before the sweep button is enabled.
constexpr uint32_t kSweepFeature = 25;
// InitArenaValue takes no reward id from the arena message; arena fights share this one.
constexpr uint32_t kArenaRewards = 50001;
constexpr float kChallengeAgainSeconds = 1.0f;
constexpr float kRuneEnterDelay = 0.002f;
// The reward row's clip region (centre x, centre y, width, height): wide without the fixed row.
const ovrinengine::Vector4 kWideRewards{-114.7f, -168.5f, 500.0f, 102.1f};
// Both regions begin at nearly the same left edge: -114.7 - 250 = -364.7 for the wide one and
// -232.2 - 136.45 = -368.65 for this one. What differs is the right edge, 135.3 against -95.75,
// which leaves room for the fixed row.
const ovrinengine::Vector4 kNarrowRewards{-232.2f, -168.5f, 272.9f, 102.1f};

// A missing table, a missing id and a null row all end the same way: one log call and a null
// result, so callers need just a single null test.
template <class Row>
Ref<Row> ReadyRowOrLog(Ref<corlib::Dictionary<uint32_t, Ref<Row>>> rows, uint32_t id, const char* table)
{
    Ref<Row> row;
    if (rows.Get() != nullptr && rows->TryGetValue(id, &row) && row.Get() != nullptr)
        return row;
    LogMissingRowOnce(table, id);
    return nullptr;
}

Ref<networksendhandler::SendHandler> ReadySender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// Switches the button's whole object, so it disappears; set_isEnabled, used elsewhere, leaves it
// on screen but refusing clicks.
void ReadyShow(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

// Gives 0 while no road data is held. InitHeroArmsValue uses the floor as a row key and
// OnChallenge sends it, each reading the value current at that moment.
uint32_t ReadyFloor()
{
    Ref<msg::HeroLoad> road = UIGlobal::herosRoad;
    return road.Get() != nullptr ? road->get_CurFloor() : 0;
}
}

// Shows the slot as an undisclosed enemy. SetEnemyTeam uses it for the kinds of fight that give no
// preview, and OnExitBody uses it to wipe the last team.
void UIFightReady::EnemySlot::Empty()
{
    if (Object::op_Implicit(color))
        color->set_spriteName(UIMethod::SetHeroColorIcon(1));
    if (Object::op_Implicit(icon))
        icon->set_spriteName(u""_managed);
    if (Object::op_Implicit(leader))
        leader->SetActive(false);
    if (Object::op_Implicit(unknow))
        unknow->SetActive(true);
}

void UIFightReady::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
    // The qualified call goes straight to the base version and bypasses the override below, which
    // wires the buttons.
    UIBase::StartBody();
}

void UIFightReady::StartBody()
{
    WireHeroScreenButton(bt_challenge, EventDelegate::Callback::New<&UIFightReady::OnChallenge>(this));
    WireHeroScreenButton(bt_mop_up, EventDelegate::Callback::New<&UIFightReady::OnMop_UP>(this));
    WireHeroScreenButton(bt_rune, EventDelegate::Callback::New<&UIFightReady::OnRune>(this));
    // The tabs share one handler, which works out the pressed tab from UIButton::current.
    for (int32_t i = 0; i < bt_enemys->Count(); ++i)
        WireHeroScreenButton(bt_enemys->Get(i), EventDelegate::Callback::New<&UIFightReady::OnChangeMonsterTeam>(this));
}

void UIFightReady::InitCityValue(Ref<msg::City> city)
{
    fightType = FightType::CITY;
    mCity = city;
    // With a zero id SetReward returns before it touches the item row, so a city fight lists no
    // items.
    mRewardId = 0;
    mFixRewardId = 0;
    Init();
}

// Without a section or its config row, the reward ids and waves stay as they were, which after
// OnExitBody means zero and empty. Init runs in either case, so the layout still follows the fight
// kind.
void UIFightReady::InitDungeonValue(Ref<msg::Section> section)
{
    fightType = FightType::DUNGEON;
    curSection = section;
    UIGlobal::curSection = section;
    if (section.Get() != nullptr)
        if (Ref<ConfigsData::FB_Section> row = ReadyRowOrLog<ConfigsData::FB_Section>(ConfigsData::cfg_FB_Section,
                                                             section->get_SectionId(), "FB_Section");
            row.Get() != nullptr)
        {
            mRewardId = row->ranReward;
            mFixRewardId = row->fixRewards;
            // The waves are copied into a list of the screen's own. Sharing the row's list would
            // let a later Add on monsterTeam change the config table.
            monsterTeam = New<corlib::List<uint32_t>>();
            for (int32_t i = 0; row->MonsterTeam.Get() != nullptr && i < row->MonsterTeam->Count(); ++i)
                monsterTeam->Add(row->MonsterTeam->Get(i));
        }
    Init();
}

// The id is both the config key and what OnChallenge later sends. The waves copied here decide
// only which tabs are enabled, since SetEnemyTeam shows this kind's enemies as unknown.
void UIFightReady::InitChallengeValue(uint32_t FB_id)
{
    fightType = FightType::CHALLENGE;
    fb_id = FB_id;
    if (Ref<ConfigsData::TxtChallengeFB> row =
            ReadyRowOrLog<ConfigsData::TxtChallengeFB>(ConfigsData::cfg_ChallengeFb, FB_id, "ChallengeFB");
        row.Get() != nullptr)
    {
        mFixRewardId = row->reward;
        mRewardId = row->dropItem;
        monsterTeam = New<corlib::List<uint32_t>>();
        for (int32_t i = 0; row->monster.Get() != nullptr && i < row->monster->Count(); ++i)
            monsterTeam->Add(row->monster->Get(i));
    }
    Init();
}

void UIFightReady::InitArenaValue(Ref<msg::Arena> arena)
{
    fightType = FightType::ARENA;
    mArena = arena;
    mRewardId = kArenaRewards;
    mFixRewardId = 0;
    Init();
}

// The argument is not used; the row is chosen by the floor from ReadyFloor.
void UIFightReady::InitHeroArmsValue(int32_t)
{
    fightType = FightType::HEROSARMS;
    if (Ref<ConfigsData::TxtHerosRoad> row =
            ReadyRowOrLog<ConfigsData::TxtHerosRoad>(ConfigsData::cfg_herosRoad, ReadyFloor(), "HerosRoad");
        row.Get() != nullptr)
    {
        mRewardId = row->dropReward;
        mFixRewardId = row->fixReward;
        // This appends to the list already there, so the wave lands at index 0 only when the list
        // is empty, as OnExitBody leaves it.
        monsterTeam->Add(row->monsterId);
    }
    Init();
}

// Last step of each entry point. It has to follow the assignment of fightType and monsterTeam,
// because the tabs and the reward layout are derived from them.
void UIFightReady::Init()
{
    SetEnemyButton();
    // Challenge and arena fights have no fixed-reward panel, so their item row can take the wide
    // clip region.
    const bool flop = fightType == FightType::CHALLENGE || fightType == FightType::ARENA;
    SetLabelText(lb_reward, flop ? "翻牌奖励" : "几率奖励");
    if (Object::op_Implicit(go_FixReward))
        go_FixReward->SetActive(!flop);
    if (Object::op_Implicit(pa_items))
        pa_items->set_baseClipRegion(flop ? kWideRewards : kNarrowRewards);
}

// Tab i stands for wave i. All tabs but the first are disabled before the waves are read, which
// clears what an earlier fight with more waves left enabled. Waves of 7, 0 and 9 leave tab 1
// disabled and enable tab 2; tab 0 is not touched.
void UIFightReady::SetEnemyButton()
{
    for (int32_t i = 1; i < bt_enemys->Count(); ++i)
        if (Ref<uikit::UIButton> tab = bt_enemys->Get(i); Object::op_Implicit(tab))
            tab->set_isEnabled(false);
    // Waves beyond the tabs have no tab to enable.
    for (int32_t j = 1; j < monsterTeam->Count() && j < bt_enemys->Count(); ++j)
        if (Ref<uikit::UIButton> tab = bt_enemys->Get(j); Object::op_Implicit(tab))
            tab->set_isEnabled(monsterTeam->Get(j) != 0);
}

void UIFightReady::OnEnterBody()
{
    SetReward();
    UpdateLabel();
    SetEnemyTeam();
    if (Ref<UITeamFormat> format = myFormat; Object::op_Implicit(format))
        format->Init();
}

void UIFightReady::SetReward()
{
    using Rewards = ListOf<ConfigsData::TxtReward>;
    // Stays null for arena and city fights, which the loop below accepts as nothing to show.
    Rewards fixed;
    Rewards possible = New<corlib::List<Ref<ConfigsData::TxtReward>>>();
    switch (fightType)
    {
    case FightType::DUNGEON:
        fixed = UIMethod::GetReward(mFixRewardId, UIMethod::RewardType::OTHER);
        possible = UIMethod::GetReward(mRewardId, UIMethod::RewardType::OTHER);
        break;
    case FightType::CHALLENGE:
        fixed = UIMethod::GetReward(mFixRewardId, 1, UIMethod::RewardType::CHALLENG);
        possible = UIMethod::GetReward(mRewardId, 1, UIMethod::RewardType::CHALLENG);
        break;
    case FightType::HEROSARMS:
        fixed = UIMethod::GetReward(mFixRewardId, UIMethod::RewardType::HEROSROAD);
        possible = UIMethod::GetReward(mRewardId, UIMethod::RewardType::HEROSROAD);
        break;
    case FightType::ARENA:
        possible = UIMethod::GetReward(mRewardId, UIMethod::RewardType::OTHER);
        break;
    case FightType::CITY:
        break;
    }
    for (int32_t i = 0; fixed.Get() != nullptr && i < fixed->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> entry = fixed->Get(i);
        if (entry.Get() == nullptr)
            continue;
        // Only these two items have a label. A repeated id overwrites the number shown before;
        // amounts are not added up.
        if (entry->itemId == items::kPlayerExperience)
            SetLabelText(lb_exp, std::to_string(entry->num));
        else if (entry->itemId == items::kSilver)
        {
            SetLabelText(lb_money, std::to_string(entry->num));
            if (fightType == FightType::CHALLENGE)
                LogLine(std::to_string(entry->num));
        }
    }
    // The labels are already written at this point; only the item row is skipped.
    if (mRewardId == 0)
        return;
    // The old items must go first, or entering twice without leaving would show both sets.
    for (int32_t i = 0; i < go_itemList->Count(); ++i)
        if (Ref<GameObject> item = go_itemList->Get(i); Object::op_Implicit(item))
            Object::Destroy(item);
    go_itemList->Clear();
    if (!Object::op_Implicit(itemGrid) || !Object::op_Implicit(go_item))
        return;
    // An item that several entries can yield is shown once, at its first place: ids 5, 5, 8 give
    // two items.
    std::set<uint32_t> shown;
    for (int32_t i = 0; possible.Get() != nullptr && i < possible->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> entry = possible->Get(i);
        if (entry.Get() == nullptr || !shown.insert(entry->itemId).second)
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(itemGrid->get_gameObject(), go_item);
        if (!Object::op_Implicit(go))
            continue;
        // Recorded before Init runs, so a later cleanup finds the object even if this method
        // returns early.
        go_itemList->Add(go);
        if (Ref<UIItemBase> item = go->GetComponent<UIItemBase>(); Object::op_Implicit(item))
        {
            // Init takes no argument, so the id has to be in place before the call.
            item->itemId = entry->itemId;
            item->Init();
        }
        // An item's scripts may have destroyed the screen.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(itemGrid))
            return;
        itemGrid->repositionNow = true;
    }
}

void UIFightReady::UpdateLabel()
{
    const bool dungeon = fightType == FightType::DUNGEON;
    ReadyShow(bt_mop_up, dungeon);
    ReadyShow(bt_rune, fightType == FightType::CHALLENGE);
    if (!dungeon)
        return;
    Ref<ConfigsData::TxtOpenLv> gate = OpenLevelRow(kSweepFeature, "UIFightReady");
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // A missing gate row or missing player data counts as locked. With a gate at level 20, level
    // 19 stays locked and level 20 opens.
    const bool open = gate.Get() != nullptr && player.Get() != nullptr && player->get_Lv() >= gate->lv;
    if (Object::op_Implicit(bt_mop_up))
        bt_mop_up->set_isEnabled(open);
    if (Object::op_Implicit(sp_mop_up))
        sp_mop_up->set_spriteName(open ? u"ui_lvan_zc"_managed : u"ui_an_hui"_managed);
}

// Resolves the chosen wave in steps: wave id to team row, team place to monster id, monster id to
// monster row. Kinds without a preview stop at once with every slot marked unknown.
void UIFightReady::SetEnemyTeam()
{
    if (fightType == FightType::CITY || fightType == FightType::CHALLENGE || fightType == FightType::ARENA)
    {
        for (int32_t i = 0; i < enemys->Count(); ++i)
            if (Ref<EnemySlot> slot = enemys->Get(i); slot.Get() != nullptr)
                slot->Empty();
        return;
    }
    // An index outside the waves reads as 0, the value for no team, and the slots then keep what
    // they show.
    const uint32_t teamId = curEnemyNum >= 0 && curEnemyNum < monsterTeam->Count() ? monsterTeam->Get(curEnemyNum) : 0;
    if (teamId == 0)
        return;
    Ref<ConfigsData::MonsterTeam> team =
        ReadyRowOrLog<ConfigsData::MonsterTeam>(ConfigsData::cfg_MonsterTeam, teamId, "MonsterTeam");
    if (team.Get() == nullptr)
        return;
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
    for (int32_t i = 0; i < enemys->Count(); ++i)
    {
        Ref<EnemySlot> slot = enemys->Get(i);
        if (slot.Get() == nullptr)
            continue;
        if (Object::op_Implicit(slot->unknow))
            slot->unknow->SetActive(false);
        // A team of fewer monsters than slots leaves the other slots empty.
        const uint32_t monsterId = team->team.Get() != nullptr && i < team->team->Count() && team->team->Get(i).Get() != nullptr
                                       ? Ref<ConfigsData::Team>(team->team->Get(i))->id
                                       : 0;
        // Id 0 skips the lookup, so a vacant place is not logged as a missing row.
        Ref<ConfigsData::Monster> monster =
            monsterId != 0 ? ReadyRowOrLog<ConfigsData::Monster>(ConfigsData::cfg_Monster, monsterId, "Monster")
                           : nullptr;
        // Unlike Empty, a vacant place keeps the unknown mark hidden: the team is known and simply
        // has nobody here.
        if (monsterId == 0)
        {
            if (Object::op_Implicit(slot->icon))
                slot->icon->set_spriteName(u""_managed);
            if (Object::op_Implicit(slot->color))
                slot->color->set_spriteName(UIMethod::SetHeroColorIcon(1));
            if (Object::op_Implicit(slot->leader))
                slot->leader->SetActive(false);
            continue;
        }
        if (Object::op_Implicit(slot->icon))
        {
            // The atlas is set before the name, because a sprite name is looked up in the sprite's
            // current atlas.
            slot->icon->set_atlas(atlas);
            // A monster with no row, or with an icon the atlas lacks, gets a stock picture, so its
            // slot still reads as occupied.
            const bool held = monster.Get() != nullptr && monster->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, monster->icon);
            slot->icon->set_spriteName(held ? StringRef(monster->icon.Get()) : u"item_monster_yezhu_1001"_managed);
        }
        if (Object::op_Implicit(slot->color))
            slot->color->set_spriteName(UIMethod::SetHeroColorIcon(monster.Get() != nullptr ? monster->color : 1));
        // The leader is counted from 1: a value of 2 marks the slot at index 1, and 0 marks none.
        if (Object::op_Implicit(slot->leader))
            slot->leader->SetActive(team->leader == uint32_t(i + 1));
    }
}

// The position of the pressed tab is the wave index. A button outside the list or the tab already
// shown changes nothing.
void UIFightReady::OnChangeMonsterTeam()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    const int32_t at = bt_enemys->IndexOf(pressed);
    if (at < 0 || at == curEnemyNum)
        return;
    curEnemyNum = at;
    SetEnemyTeam();
}

void UIFightReady::OnChallenge()
{
    // The kit refuses a disabled button's click; a click sent by name waits the same second.
    if (Object::op_Implicit(bt_challenge) && !bt_challenge->get_isEnabled())
        return;
    // Leaving here, before the button is disabled, lets the player press again at once when there
    // is no sender.
    Ref<networksendhandler::SendHandler> send = ReadySender();
    if (send.Get() == nullptr)
        return;
    switch (fightType)
    {
    case FightType::CITY:
        if (Ref<msg::City> city = mCity; city.Get() != nullptr)
            send->SEND_CG_REQ_ATTACKCITY(city->get_Id());
        break;
    case FightType::DUNGEON:
        if (Ref<msg::Section> section = curSection; section.Get() != nullptr)
        {
            // Set before the request goes out, so it is in place when the answer comes.
            UIGlobal::curTalk = int32_t(section->get_Talk());
            send->SEND_CG_REQ_START_DUNGEON(section->get_SectionId());
        }
        break;
    case FightType::CHALLENGE:
        send->SEND_CG_REQ_START_ACTION_FB(fb_id);
        break;
    case FightType::ARENA:
        if (Ref<msg::Arena> arena = mArena; arena.Get() != nullptr)
            send->SEND_CG_REQ_CHALLENGE_ARENA(arena->get_Slot());
        break;
    case FightType::HEROSARMS:
        send->SEND_CG_REQ_REQ_START_HEROLOAD(ReadyFloor());
        break;
    }
    if (Object::op_Implicit(bt_challenge))
        bt_challenge->set_isEnabled(false);
    // The timer finds its method by this string, so challengeTrue cannot be renamed without
    // changing it here too.
    Invoke(u"challengeTrue"_managed, kChallengeAgainSeconds);
}

// Timer target of OnChallenge. The button may have gone during the wait, hence the test.
void UIFightReady::challengeTrue()
{
    if (Object::op_Implicit(bt_challenge))
        bt_challenge->set_isEnabled(true);
}

// A sweep needs a score of exactly 3; no section or any other score gives the tip and leaves the
// box closed.
void UIFightReady::OnMop_UP()
{
    Ref<msg::Section> section = curSection;
    if (section.Get() == nullptr || section->get_Score() != 3)
    {
        HeroScreenTip("请先通此关,且获得3星");
        return;
    }
    if (!Object::op_Implicit(ui_mop_up))
        return;
    // The box is switched on before its Init. Activation runs its scripts, which might destroy it,
    // so it is tested again.
    ui_mop_up->SetActive(true);
    // The box's own component: its static instance is set only once its Start has run, after the
    // first showing.
    if (Object::op_Implicit(ui_mop_up))
        if (Ref<UIDungeonMop_Up> sweep = ui_mop_up->GetComponent<UIDungeonMop_Up>(); Object::op_Implicit(sweep))
            sweep->Init();
}

void UIFightReady::OnRune()
{
    StartCoroutine(UIQuickEnter::EnterRune(kRuneEnterDelay));
}

void UIFightReady::OnExitBody()
{
    // Brings the highlighted tab back in line with curEnemyNum, which returns to 0 at the end.
    if (tg_enemys->Count() > 0)
        if (Ref<uikit::UIToggle> first = tg_enemys->Get(0); Object::op_Implicit(first))
            first->set_value(true);
    mRewardId = 0;
    mFixRewardId = 0;
    monsterTeam = New<corlib::List<uint32_t>>();
    mCity = nullptr;
    for (int32_t i = 0; i < go_itemList->Count(); ++i)
        if (Ref<GameObject> item = go_itemList->Get(i); Object::op_Implicit(item))
            Object::Destroy(item);
    go_itemList->Clear();
    for (int32_t i = 0; i < enemys->Count(); ++i)
        if (Ref<EnemySlot> slot = enemys->Get(i); slot.Get() != nullptr)
            slot->Empty();
    curEnemyNum = 0;
}

// Drops the single widget references, so a late call such as challengeTrue meets null in its test
// and does nothing.
void UIFightReady::SetNull()
{
    bt_challenge = nullptr;
    bt_mop_up = nullptr;
    sp_mop_up = nullptr;
    lb_exp = nullptr;
    lb_money = nullptr;
    lb_reward = nullptr;
    go_FixReward = nullptr;
    go_ready = nullptr;
    go_section = nullptr;
    ui_mop_up = nullptr;
    go_item = nullptr;
    itemGrid = nullptr;
    myFormat = nullptr;
    pa_items = nullptr;
    go_vsIcon = nullptr;
    bt_rune = nullptr;
}

void UIFightReady::OnDestroy()
{
    // Only its own entry is cleared: a newer screen may already have put itself there in Awake.
    if (Ref<UIFightReady> shown = instance; shown.Get() == this)
        instance = nullptr;
    UnregisterHeroScreen(this);
    SetNull();
}
}
