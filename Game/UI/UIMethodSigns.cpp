// The red-dot predicates of UIMethod.
#include "Game/UI/UIMethod.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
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
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Main/UISetMainButton.tav.h"
#include "Game/UI/UIGlobal.tav.h"

#include <algorithm>

namespace gameui
{
using gamedata::ConfigsData;

namespace
{
constexpr uint32_t kCheckInAction = 14;
constexpr uint32_t kMonCheckInAction = 26;
constexpr uint32_t kFirstHardChapter = 201;
// Once this bit of the player's Sign word is set, the daily sign-in is done. Both daily dots test
// it, so they go dark together.
constexpr uint32_t kDailySignedBit = 0x80u;
// Bit 31 of MonSign plays the same part for the monthly sign-in.
constexpr uint32_t kMonthlySignedBit = 0x80000000u;
constexpr uint32_t kLastOnlineReward = 11;
constexpr int32_t kOpenSignInActivity = 7, kGoldRollerActivity = 8, kLoopPayActivity = 4, kLimitedLvUpActivity = 6,
                  kCtsConsumeActivity = 10, kDayPayActivity = 3, kAddPayActivity = 1;

// Reward k (from 1) taken: bit k - 1 of the flag word.
bool SignRewardTaken(uint32_t flags, uint32_t k)
{
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined; a
    // number outside 1 to 32 reads as not taken. With flags 5 (binary 101), rewards 1 and 3 are
    // taken and reward 2 is not.
    return k >= 1 && k <= 32 && ((flags >> (k - 1)) & 1u) != 0;
}

// The player's total topped up (the VIP record's), 0 without a record.
float SignTopUpTotal()
{
    // The 0 given without a player would still meet a tier that costs 0, which is why the callers
    // test for a player themselves.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    return vip.Get() != nullptr ? vip->get_Rmb() : 0.0f;
}

// The shared list scan: it stops at the first record that satisfies the callback, so a callback
// with side effects may not see the whole list. A null list or a null record counts as no match,
// which lets callers pass lists untested and lets callbacks use their record without a null test.
template <class Record, class Each>
bool SignAnyOf(Ref<corlib::List<Ref<Record>>> list, Each each)
{
    if (list.Get() == nullptr)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<Record> record = list->Get(i); record.Get() != nullptr && each(record))
            return true;
    return false;
}

// Every requirement (id 0 skipped) found in the bag list, each stack of it holding enough.
template <class Requirement>
bool SignMaterialsHeld(Ref<corlib::List<Ref<Requirement>>> needs, ListOf<msg::Item> bag)
{
    // No requirement list means nothing is needed, so the answer is true. A real requirement
    // against a null bag fails, because nothing is found.
    if (needs.Get() == nullptr)
        return true;
    for (int32_t i = 0; i < needs->Count(); ++i)
    {
        Ref<Requirement> need = needs->Get(i);
        if (need.Get() == nullptr || need->itemId == 0)
            continue;
        bool found = false;
        // The callback hunts for a stack that is too small, so the answer is negated. It sets
        // found before comparing counts: an item absent from the bag has no small stack either,
        // and only found tells that case apart.
        const bool enough = !SignAnyOf(bag, [&](Ref<msg::Item> stack) {
            if (stack->get_ItemId() != need->itemId)
                return false;
            found = true;
            return stack->get_Num() < need->itemNum;
        });
        if (!enough || !found)
            return false;
    }
    return true;
}

// The progress count of the record's row reached, for a record not yet rewarded.
template <class Row>
bool SignTaskDone(Ref<corlib::Dictionary<uint32_t, Ref<Row>>> rows, uint32_t id, uint32_t state, uint32_t num)
{
    Ref<Row> row;
    // State is tested first, so a rewarded record costs no table lookup, and an id without a row
    // counts as not done. With taskTime 3, a num of 3 passes and 2 does not.
    return state == 0 && rows.Get() != nullptr && rows->TryGetValue(id, &row) && row.Get() != nullptr && num >= row->taskTime;
}

// Some jewel of the bag of the kind: of a quality above `above` for an occupied jewel slot (a
// null `above` asks for any).
bool SignJewelHeld(uint32_t kind, Ref<ConfigsData::ItemDateTxt> above)
{
    ListOf<msg::Item> gems = UIGlobal::gemData;
    return SignAnyOf(gems, [&](Ref<msg::Item> gem) {
        Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), gem->get_ItemId());
        return row.Get() != nullptr && row->Sstype == kind && (above.Get() == nullptr || row->Quality > above->Quality);
    });
}

// An occupied jewel slot takes a better jewel of its kind; an inlaid item the table lacks takes none.
bool SignBetterJewelHeld(Ref<msg::JewelSlot> slot)
{
    Ref<ConfigsData::ItemDateTxt> inlaid = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), slot->get_Id());
    return inlaid.Get() != nullptr && SignJewelHeld(slot->get_Slot(), inlaid);
}
}

bool UIMethod::OpenLvBody(uint32_t action)
{
    return UISetMainButton::CheckLv(action);
}

// Writes openHardFB on each call, to false as well as to true, so the flag drops back when the
// dungeon data is gone or holds no chapter from 201 up.
void UIMethod::CheckHardFbBody()
{
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    UIGlobal::openHardFB = dungeon.Get() != nullptr && SignAnyOf(dungeon->get_Chapters(), [](Ref<msg::Chapter> chapter) {
                               return chapter->get_ChapterId() >= kFirstHardChapter;
                           });
}

// Box k is bit k - 1 of Reward and needs the k-th demand; the dot shows for an untaken box whose
// demand the stars reach. With demands 10, 20 and 30, 20 stars and Reward 1, box 1 is already
// taken and box 2 passes.
bool UIMethod::HasSectionBoxBody(Ref<msg::Chapter> chapter)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Chapter>>> rows = ConfigsData::cfg_FB_Chapter;
    Ref<ConfigsData::FB_Chapter> row;
    if (chapter.Get() == nullptr || rows.Get() == nullptr || !rows->TryGetValue(chapter->get_ChapterId(), &row) || row.Get() == nullptr)
        return false;
    const int32_t stars = CurChapterAllScore(chapter->get_ChapterId());
    const uint32_t demands[] = {row->demand10, row->demand20, row->demand30};
    // The stars are signed and the demands unsigned: without the test for a negative score, -1
    // would convert to 4294967295 and meet every demand.
    for (uint32_t k = 1; k <= 3; ++k)
        if (!SignRewardTaken(chapter->get_Reward(), k) && stars >= 0 && demands[k - 1] <= uint32_t(stars))
            return true;
    return false;
}

bool UIMethod::HasChapterSignBody()
{
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    return dungeon.Get() != nullptr &&
           SignAnyOf(dungeon->get_Chapters(), [](Ref<msg::Chapter> chapter) { return HasSectionBox(chapter); });
}

bool UIMethod::HasTaskBody()
{
    Ref<msg::TaskData> tasks = UIGlobal::taskData;
    return tasks.Get() != nullptr && SignAnyOf(tasks->get_Tasks(), [](Ref<msg::Task> task) {
               return task->get_TaskId() != 0 &&
                      SignTaskDone(ConfigsData::cfg_task.Get(), task->get_TaskId(), task->get_State(), task->get_Num());
           });
}

bool UIMethod::HasAchievementBody()
{
    Ref<msg::AchievementData> achievements = UIGlobal::achievementData;
    return achievements.Get() != nullptr && SignAnyOf(achievements->get_Aches(), [](Ref<msg::Achievement> ach) {
               return SignTaskDone(ConfigsData::cfg_achievement.Get(), ach->get_AchId(), ach->get_State(), ach->get_Num());
           });
}

bool UIMethod::HasAltarBody()
{
    Ref<msg::Altar> altar = UIGlobal::altar;
    if (altar.Get() == nullptr)
        return false;
    // NormalState 1 is not enough alone, as FreeNum must be above zero too; HighState 1 suffices
    // by itself.
    if (altar->get_NormalState() == 1 && altar->get_FreeNum() != 0)
        return true;
    return altar->get_HighState() == 1;
}

bool UIMethod::HasCheckInBody()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr && (player->get_Sign() & kDailySignedBit) == 0 && OpenLv(kCheckInAction);
}

bool UIMethod::HasMonCheckInBody()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr && (player->get_MonSign() & kMonthlySignedBit) == 0 && OpenLv(kMonCheckInAction);
}

// True when some stone stack is large enough to compose a hero of a type not yet owned. The
// stone's item row gives the hero id in compose and the count needed in composeValue. Stones
// without an item row or a hero row are passed over.
bool UIMethod::HasAdamWarCompoundBody()
{
    Ref<msg::HeroData> heroes = UIGlobal::heroData;
    if (heroes.Get() == nullptr)
        return false;
    // This check writes to shared data: a null hero list is replaced by an empty one that stays in
    // UIGlobal::heroData. With an empty list no target counts as owned.
    if (heroes->get_Hero().Get() == nullptr)
        heroes->set_Hero(tavrec::vm::New<corlib::List<Ref<msg::Hero>>>());
    ListOf<msg::Item> stones = UIGlobal::adamWarData;
    for (int32_t i = 0; stones.Get() != nullptr && i < stones->Count(); ++i)
    {
        Ref<msg::Item> stone = stones->Get(i);
        if (stone.Get() == nullptr)
            continue;
        Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(stone->get_ItemId());
        Ref<ConfigsData::Hero> target = row.Get() != nullptr ? gamedata::TableRowOf(ConfigsData::cfg_hero.Get(), row->compose) : nullptr;
        if (target.Get() == nullptr)
            continue;
        // Owned when some owned hero is of the target's type.
        const bool owned = SignAnyOf(heroes->get_Hero(), [&](Ref<msg::Hero> hero) {
            // Ownership goes by type, not by id, so owning one hero row covers the other rows of
            // the same type.
            Ref<ConfigsData::Hero> own = gamedata::TableRowOf(ConfigsData::cfg_hero.Get(), hero->get_ActorId());
            return own.Get() != nullptr && own->type == target->type;
        });
        if (!owned && stone->get_Num() >= row->composeValue)
        {
            gamelogin::Debuger::Log(target->name.Get());
            return true;
        }
    }
    return false;
}

bool UIMethod::HasLevelUpRewardsBody()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    auto rows = ConfigsData::cfg_levelUpRewards.Get();
    if (player.Get() == nullptr || rows.Get() == nullptr)
        return false;
    // There is one reward for each full ten levels, capped at the number of table rows so that a
    // high level does not ask for rewards that do not exist. Level 37 gives 3, or 2 when the table
    // has two rows.
    const uint32_t reached = std::min<uint32_t>(player->get_Lv() / 10, uint32_t(rows->Count()));
    for (uint32_t k = 1; k <= reached; ++k)
        if (!SignRewardTaken(player->get_PrizeLv(), k))
        {
            gamelogin::Debuger::Log(u"HasLevelUpRewards"_managed);
            return true;
        }
    return false;
}

bool UIMethod::HasLivenessBody()
{
    Ref<msg::Liveness> liveness = UIGlobal::LivenessData;
    if (liveness.Get() == nullptr)
        return false;
    const uint32_t score = liveness->get_Score();
    // Each 20 points make a tier: 19 gives 0, 60 gives 3, 100 gives 5. Without the cap, 120 would
    // give 6. Only the highest tier reached is then tested against Prize.
    const uint32_t tier = score >= 120 ? 5 : score / 20;
    return tier >= 1 && !SignRewardTaken(liveness->get_Prize(), tier);
}

bool UIMethod::HasOnlineBody()
{
    Ref<msg::OnLinePrize> online = UIGlobal::onlineData;
    return online.Get() != nullptr && online->get_Id() != kLastOnlineReward && online->get_State() == 1;
}

bool UIMethod::HasActivityBody()
{
    return HasLevelUpRewards() || HasMonCheckIn() || HasLiveness() || HasOnline();
}

bool UIMethod::HasHeroBattleBody(Ref<msg::TeamData> slot)
{
    Ref<msg::HeroData> heroes = UIGlobal::heroData;
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    // Only a slot with Lock 1 and no hero in it can raise this dot.
    if (slot.Get() == nullptr || slot->get_Lock() != 1 || slot->get_HeroId() != 0 || heroes.Get() == nullptr)
        return false;
    ListOf<msg::TeamData> slots = team.Get() != nullptr ? team->get_Team() : nullptr;
    return SignAnyOf(heroes->get_Hero(), [&](Ref<msg::Hero> hero) {
        // A team slot's HeroId is matched with the hero's Cid, not its ActorId. A hero is free
        // when no slot names its Cid; without a team list every hero is free.
        return !SignAnyOf(slots, [&](Ref<msg::TeamData> other) { return other->get_HeroId() == hero->get_Cid(); });
    });
}

bool UIMethod::Icon_HeroAdvancedBody(Ref<msg::Hero> hero)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (hero.Get() == nullptr || player.Get() == nullptr)
        return false;
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros2(hero->get_ActorId());
    // These limits are tested before the bag is searched. Silver and level may equal the row's
    // amounts, but a quality equal to the maximum already rules the hero out.
    if (row.Get() == nullptr || row->quality >= UIConstValue::get_MaxQuality() || player->get_Silver() < row->advanced_money ||
        hero->get_Lv() < row->advanced_Lv)
        return false;
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    return SignMaterialsHeld<ConfigsData::TxtAdvanced_item>(row->advanced_items.Get(), bag.Get() != nullptr ? bag->get_Items() : nullptr);
}

bool UIMethod::Icon_EqEvolutionBody(Ref<msg::EqSlot> slot)
{
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (eq.Get() == nullptr || eq->get_Id() == 0)
        return false;
    Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), eq->get_Id());
    if (row.Get() == nullptr || eq->get_Lv() < row->evolveLv)
        return false;
    // Evolution materials are looked up in stuffData, while hero advancement searches the items of
    // itemData; a material held only in the other list is not found.
    return SignMaterialsHeld<ConfigsData::TxtItem>(row->evolveItem.Get(), UIGlobal::stuffData.Get());
}

bool UIMethod::Icon_EqBody(Ref<msg::EqSlot> slot)
{
    return Icon_EqEvolution(slot) || HasRefineOpen(slot);
}

bool UIMethod::Icon_JewelBody(Ref<msg::TeamData> slot)
{
    Ref<msg::Jewel> jewel = slot.Get() != nullptr ? Ref<msg::Jewel>(slot->get_Jewel()) : nullptr;
    if (jewel.Get() == nullptr)
        return false;
    return SignAnyOf(jewel->get_Slots(), [](Ref<msg::JewelSlot> s) {
        return s->get_Id() != 0 ? SignBetterJewelHeld(s) : SignJewelHeld(s->get_Slot(), nullptr);
    });
}

bool UIMethod::Icon_JewelSlotBody(Ref<msg::JewelSlot> slot)
{
    constexpr uint32_t kAnyEmptySlotKind = 1;
    if (slot.Get() == nullptr)
        return false;
    return slot->get_Id() != 0 ? SignBetterJewelHeld(slot) : SignJewelHeld(kAnyEmptySlotKind, nullptr);
}

// Goes from the formation's heroes to the team slots and then to each worn piece, returning at the
// first cause found. The logged word tells which one it was: advanced, jewel, eqEvolution or
// eqRefine. An empty slot that could be filled logs nothing.
bool UIMethod::TeamSignBody()
{
    if (SignAnyOf(gamebattle::CHeroData::GetFormatHeros(),
                  [](Ref<gamebattle::HeroProperty> placed) { return Icon_HeroAdvanced(placed->hero); }))
    {
        gamelogin::Debuger::Log(u"advanced"_managed);
        return true;
    }
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    ListOf<msg::TeamData> slots = team.Get() != nullptr ? team->get_Team() : nullptr;
    if (SignAnyOf(slots, [](Ref<msg::TeamData> slot) { return HasHeroBattle(slot); }))
        return true;
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
    {
        Ref<msg::TeamData> slot = slots->Get(i);
        if (slot.Get() == nullptr || slot->get_HeroId() == 0)
            continue;
        if (Icon_Jewel(slot))
        {
            gamelogin::Debuger::Log(u"jewel"_managed);
            return true;
        }
        ListOf<msg::EqSlot> worn = slot->get_Eq();
        for (int32_t k = 0; worn.Get() != nullptr && k < worn->Count(); ++k)
        {
            Ref<msg::EqSlot> entry = worn->Get(k);
            Ref<msg::Equiptment> eq = entry.Get() != nullptr ? Ref<msg::Equiptment>(entry->get_Eq()) : nullptr;
            if (eq.Get() == nullptr || eq->get_Id() == 0)
                continue;
            if (Icon_EqEvolution(entry))
            {
                gamelogin::Debuger::Log(u"eqEvolution"_managed);
                return true;
            }
            if (HasRefineOpen(entry))
            {
                gamelogin::Debuger::Log(u"eqRefine"_managed);
                return true;
            }
        }
    }
    return false;
}

// A refine line that already has entries is open and needs no dot. Otherwise the item's Color
// picks the price row, and its first silver amount is what the player must hold.
bool UIMethod::HasRefineOpenBody(Ref<corlib::List<Ref<msg::Refine>>> line, uint32_t itemId)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(itemId);
    auto prices = ConfigsData::cfg_openRefineProperty.Get();
    Ref<ConfigsData::TxtOpenRefineProperty> price;
    // The order matters: item and prices must be known to be non-null before the lookup by Color,
    // and an empty price list must be ruled out before Get(0).
    if ((line.Get() != nullptr && line->Count() > 0) || player.Get() == nullptr || item.Get() == nullptr || prices.Get() == nullptr ||
        !prices->TryGetValue(item->Color, &price) || price.Get() == nullptr || price->silver.Get() == nullptr ||
        price->silver->Count() == 0)
        return false;
    return player->get_Silver() >= price->silver->Get(0);
}

bool UIMethod::HasRefineOpenBody(Ref<msg::EqSlot> slot)
{
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? slot->get_Eq() : nullptr;
    Ref<ConfigsData::ItemDateTxt> item = eq.Get() != nullptr ? ConfigsData::GetItemData(eq->get_Id()) : nullptr;
    if (item.Get() == nullptr)
        return false;
    const uint32_t color = item->Color;
    // Colour sets how many lines are tested: 2 gives the first, 3 the first two, 4 and above all
    // three. A piece of colour 3 with two open lines shows no dot, whatever Refine3 holds.
    return (color >= 2 && HasRefineOpen(eq->get_Refine1(), eq->get_Id())) ||
           (color >= 3 && HasRefineOpen(eq->get_Refine2(), eq->get_Id())) ||
           (color >= 4 && HasRefineOpen(eq->get_Refine3(), eq->get_Id()));
}

bool UIMethod::OpenSerActivity_checkInSignBody()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return UIOpenServiceActivity::CheckTime(kOpenSignInActivity) && player.Get() != nullptr &&
           (player->get_Sign() & kDailySignedBit) == 0 && OpenLv(kCheckInAction);
}

bool UIMethod::OpenSerGoldRollerSignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return UIOpenServiceActivity::CheckTime(kGoldRollerActivity) && info.Get() != nullptr && info->get_CycleNum() > 9;
}

bool UIMethod::OpenSerActivity_loopSignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    if (!UIOpenServiceActivity::CheckTime(kLoopPayActivity) || info.Get() == nullptr || UIGlobal::playerdata.Get() == nullptr)
        return false;
    const float paid = SignTopUpTotal();
    return SignAnyOf(info->get_LoopPrize(), [&](Ref<msg::LoopPrize> tier) { return float(tier->get_NextRmb()) <= paid; });
}

bool UIMethod::OpenSerActivity_lvUpSignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    auto rows = ConfigsData::cfg_open_limitedLvUp.Get();
    return UIOpenServiceActivity::CheckTime(kLimitedLvUpActivity) && rows.Get() != nullptr && rows->Count() > 0 &&
           info.Get() != nullptr && SignAnyOf(info->get_LvPrize(), [](Ref<msg::LvTime> prize) { return prize->get_State() == 1; });
}

bool UIMethod::OpenSerActivity_ctsConsumeSignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    auto rows = ConfigsData::cfg_open_ctsConsume.Get();
    if (!UIOpenServiceActivity::CheckTime(kCtsConsumeActivity) || info.Get() == nullptr || rows.Get() == nullptr)
        return false;
    return SignAnyOf(info->get_SerialPrize(), [&](Ref<msg::SerialCon> day) {
        Ref<ConfigsData::TxtCtsConsume> row;
        // Each record finds its table row by Id, and one without a row is skipped. Prize must
        // still be 0, and Gold equal to num is enough.
        return day->get_Prize() == 0 && rows->TryGetValue(day->get_Id(), &row) && row.Get() != nullptr && day->get_Gold() >= row->num;
    });
}

namespace
{
// Some tier (key k) of the table reached by the amount paid with its bit k - 1 of the taken flags
// clear; the amounts compare as floats.
bool SignTopUpTierReady(Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>> tiers, uint32_t taken, float paid)
{
    if (tiers.Get() == nullptr)
        return false;
    // The table key doubles as the reward number, so keys must follow the bit order of the taken
    // word. With taken 1, paid 30 and tiers 1 at 6 and 2 at 30, tier 1 is skipped and tier 2
    // passes.
    for (auto [k, tier] : *tiers.Get())
        if (tier.Get() != nullptr && !SignRewardTaken(taken, k) && paid >= float(tier->parameter))
            return true;
    return false;
}
}

bool UIMethod::OpenSerActivity_daySignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return UIOpenServiceActivity::CheckTime(kDayPayActivity) && info.Get() != nullptr &&
           SignTopUpTierReady(ConfigsData::cfg_open_DayPay, info->get_DatePrize(), info->get_DateRmb());
}

bool UIMethod::OpenSerActivity_addSignBody()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    // Measures the VIP record's total, where the day-pay dot uses the activity record's DateRmb;
    // each has its own taken word.
    return UIOpenServiceActivity::CheckTime(kAddPayActivity) && info.Get() != nullptr && UIGlobal::playerdata.Get() != nullptr &&
           SignTopUpTierReady(ConfigsData::cfg_open_addPay, info->get_Addprize(), SignTopUpTotal());
}

bool UIMethod::OpenServiceSignBody()
{
    // A new open-service predicate has to join this chain before it can light the combined dot.
    return OpenSerGoldRollerSign() || OpenSerActivity_checkInSign() || OpenSerActivity_ctsConsumeSign() ||
           OpenSerActivity_loopSign() || OpenSerActivity_lvUpSign() || OpenSerActivity_addSign() ||
           OpenSerActivity_daySign();
}
}
