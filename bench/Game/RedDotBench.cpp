// The main city's 20 red-dot predicates on a full player state (20 tasks and achievements, 60 bag
// stacks, 8 chapters, a formation of 6 slots, the opening-period records) against one plain C++
// function answering the same 20 questions over the same data in std::vector and
// std::unordered_map, called through a pointer the optimiser cannot see through. The state answers
// no almost everywhere, so every walk runs to its end, as on most refreshes (goal: within 3x).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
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
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "bench/Game/GameRuntimeStart.h"
#include "bench/Support/BenchRatio.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIMethod;
using tavrec::vm::New;
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

// Twelve heroes against six slots leave cids 7 to 12 outside the formation. Every loop in
// BuildStates bounded by one of these fills the game's list and the plain vector together, so both
// sides keep the same lengths when a count changes.
constexpr uint32_t kTasks = 20, kStacks = 60, kChapters = 8, kSlots = 6, kHeroes = 12;

// The plain form of the same state.
struct PlainRecord
{
    // One shape serves four lists: for tasks and achievements num is the progress, for the bag it
    // is the stack's count and for serial the gold of that day. The bag leaves state at 0 and
    // PeerAll does not read it there.
    uint32_t id, num, state;
};
// The scalars are chosen so that conditions fail narrowly or late. Those that BuildStates copies
// into the game's objects can be changed here alone; freeNum, highState and limitedRows are read
// by PeerAll only, so the game's side has to be changed by hand with them.
struct PlainState
{
    // With lv 60, six level rewards are reached and prizeLv 0x3f has exactly those six bits set,
    // so none is left to take. Bit 7 of sign and bit 31 of monSign mark both check-ins as done.
    uint32_t lv = 60, silver = 1000, sign = 0x80, monSign = 0x80000000u, prizeLv = 0x3f, score = 100, prize = 0x10;
    uint32_t onlineId = 11, onlineState = 1, normalState = 1, freeNum = 0, highState = 0, cycleNum = 3;
    float rmb = 50.0f;
    std::vector<PlainRecord> tasks, achievements, bag, serial;
    std::vector<uint32_t> chapters, heroCids, slotHeroes, slotLocks, loopNextRmb, lvPrizeStates;
    std::unordered_map<uint32_t, uint32_t> taskTime, achievementTime, openLv, ctsNum;
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> activityWindows;
    // Level 19 against a required 20 keeps the advance answer at no, although quality and silver
    // would allow it.
    uint32_t levelUpRows = 10, limitedRows = 1, clock = 150;
    // The hero in slot 0 and its advance row, the equipment in it.
    uint32_t heroLv = 19, heroQuality = 5, advanceLv = 20, advanceMoney = 500, stoneId = 7001, stoneNum = 3;
    // Colour 1 is under the 2 that PeerAll asks for, so refining is refused even though 1000
    // silver covers the price of 600.
    uint32_t eqColor = 1, refinePrice = 600;
};

template <class T>
Ref<corlib::List<Ref<T>>> RedDotBenchList()
{
    return New<corlib::List<Ref<T>>>();
}

// The form of every config table that BuildStates assigns: rows keyed by a uint32_t id, each held
// by reference, so one row object may stand in two tables.
template <class Row>
Ref<corlib::Dictionary<uint32_t, Ref<Row>>> RedDotBenchRows()
{
    return New<corlib::Dictionary<uint32_t, Ref<Row>>>();
}

// Both forms of the state, built from the plain one.
void BuildStates(PlainState& plain)
{
    // The game's state is held in statics that outlast a run of the benchmark, so the reset
    // precedes every assignment below.
    UIGlobal::Reset();
    auto player = New<msg::PlayerData>();
    player->set_Lv(plain.lv);
    player->set_Silver(plain.silver);
    player->set_Sign(plain.sign);
    player->set_MonSign(plain.monSign);
    player->set_PrizeLv(plain.prizeLv);
    auto vip = New<msg::VipInfo>();
    vip->set_Rmb(plain.rmb);
    player->set_Vip(vip);
    UIGlobal::playerdata = player;
    auto openLv = RedDotBenchRows<ConfigsData::TxtOpenLv>();
    // 14 and 26 are the two actions PeerAll asks about. Both open at level 10, which the player's
    // 60 passes, so 14 gives the one yes among the answers and the expected word is 1.
    for (uint32_t action : {14u, 26u})
    {
        auto row = New<ConfigsData::TxtOpenLv>();
        row->lv = 10;
        openLv->Set(action, row);
        plain.openLv[action] = 10;
    }
    ConfigsData::cfg_openLv = openLv;
    auto taskRows = RedDotBenchRows<ConfigsData::TxtTask>();
    auto achRows = RedDotBenchRows<ConfigsData::TxtTask>();
    auto tasks = RedDotBenchList<msg::Task>();
    auto aches = RedDotBenchList<msg::Achievement>();
    // Ids start at 1 because PlainDone passes over id 0 for tasks. Progress 9 against the 10 in
    // the row leaves each record one short, so no walk stops early. The state of the new messages
    // is not set here; the plain records state it as 0.
    for (uint32_t i = 1; i <= kTasks; ++i)
    {
        auto row = New<ConfigsData::TxtTask>();
        row->taskTime = 10;
        taskRows->Set(i, row);
        achRows->Set(i, row);
        plain.taskTime[i] = plain.achievementTime[i] = 10;
        auto task = New<msg::Task>();
        task->set_TaskId(i);
        task->set_Num(9);
        tasks->Add(task);
        auto ach = New<msg::Achievement>();
        ach->set_AchId(i);
        ach->set_Num(9);
        aches->Add(ach);
        plain.tasks.push_back({i, 9, 0});
        plain.achievements.push_back({i, 9, 0});
    }
    ConfigsData::cfg_task = taskRows;
    ConfigsData::cfg_achievement = achRows;
    auto taskData = New<msg::TaskData>();
    taskData->set_Tasks(tasks);
    UIGlobal::taskData = taskData;
    auto achData = New<msg::AchievementData>();
    achData->set_Aches(aches);
    UIGlobal::achievementData = achData;
    auto altar = New<msg::Altar>();
    altar->set_NormalState(plain.normalState);
    UIGlobal::altar = altar;
    // The rows stay empty, as the plain side needs no more than their number: it caps the reached
    // rewards at levelUpRows.
    auto levelUp = RedDotBenchRows<ConfigsData::TxtLevelUpRewards>();
    for (uint32_t i = 1; i <= plain.levelUpRows; ++i)
        levelUp->Set(i, New<ConfigsData::TxtLevelUpRewards>());
    ConfigsData::cfg_levelUpRewards = levelUp;
    auto liveness = New<msg::Liveness>();
    liveness->set_Score(plain.score);
    liveness->set_Prize(plain.prize);
    UIGlobal::LivenessData = liveness;
    auto online = New<msg::OnLinePrize>();
    online->set_Id(plain.onlineId);
    online->set_State(plain.onlineState);
    UIGlobal::onlineData = online;
    auto chapters = RedDotBenchList<msg::Chapter>();
    // Ids run from 101 to 108, all below the 201 from which PeerAll counts a chapter, so the whole
    // list is walked.
    for (uint32_t i = 1; i <= kChapters; ++i)
    {
        auto chapter = New<msg::Chapter>();
        chapter->set_ChapterId(100 + i);
        chapters->Add(chapter);
        plain.chapters.push_back(100 + i);
    }
    auto dungeon = New<msg::DungeonData>();
    dungeon->set_Chapters(chapters);
    UIGlobal::dungeronData = dungeon;
    auto activities = RedDotBenchRows<ConfigsData::TxtOpenActivities>();
    // These are the five ids PeerAll passes to PlainRunning. All are open at clock 150, so the
    // answers depend on the conditions behind the window, not on the window itself.
    for (uint32_t id : {4u, 6u, 7u, 8u, 10u})
    {
        auto row = New<ConfigsData::TxtOpenActivities>();
        row->startTime = 100;
        row->endTime = 200;
        activities->Set(id, row);
        plain.activityWindows[id] = {100, 200};
    }
    ConfigsData::cfg_OpenActivities = activities;
    auto limited = RedDotBenchRows<ConfigsData::TxtOpenService>();
    limited->Set(1, New<ConfigsData::TxtOpenService>());
    ConfigsData::cfg_open_limitedLvUp = limited;
    auto cts = RedDotBenchRows<ConfigsData::TxtCtsConsume>();
    auto info = New<msg::ActivityInfo>();
    info->set_CycleNum(plain.cycleNum);
    auto loops = RedDotBenchList<msg::LoopPrize>();
    auto lvPrizes = RedDotBenchList<msg::LvTime>();
    auto serial = RedDotBenchList<msg::SerialCon>();
    // Each day misses its threshold: day 1 has 50 gold against 100, day 7 has 50 against 700, and
    // the lowest NextRmb of 100 is above the player's 50. The LvTime entries are left as
    // constructed, matched by a plain state of 0, where 1 would mean yes.
    for (uint32_t day = 1; day <= 7; ++day)
    {
        auto row = New<ConfigsData::TxtCtsConsume>();
        row->num = 100 * day;
        cts->Set(day, row);
        plain.ctsNum[day] = 100 * day;
        auto con = New<msg::SerialCon>();
        con->set_Id(day);
        con->set_Gold(50);
        serial->Add(con);
        plain.serial.push_back({day, 50, 0});
        auto loop = New<msg::LoopPrize>();
        loop->set_NextRmb(100 * day);
        loops->Add(loop);
        plain.loopNextRmb.push_back(100 * day);
        lvPrizes->Add(New<msg::LvTime>());
        plain.lvPrizeStates.push_back(0);
    }
    ConfigsData::cfg_open_ctsConsume = cts;
    info->set_LoopPrize(loops);
    info->set_LvPrize(lvPrizes);
    info->set_SerialPrize(serial);
    UIGlobal::activityInfo = info;
    gameui::UITimer::second = plain.clock;
    auto heroes = RedDotBenchList<msg::Hero>();
    // All twelve heroes share ActorId 301, so the single row put into cfg_hero below serves each
    // of them.
    for (uint32_t cid = 1; cid <= kHeroes; ++cid)
    {
        auto hero = New<msg::Hero>();
        hero->set_Cid(cid);
        hero->set_ActorId(301);
        hero->set_Lv(plain.heroLv);
        heroes->Add(hero);
        plain.heroCids.push_back(cid);
    }
    auto heroData = New<msg::HeroData>();
    heroData->set_Hero(heroes);
    UIGlobal::heroData = heroData;
    auto heroRows = RedDotBenchRows<ConfigsData::Hero>();
    auto heroRow = New<ConfigsData::Hero>();
    heroRow->quality = plain.heroQuality;
    heroRow->advanced_Lv = plain.advanceLv;
    heroRow->advanced_money = plain.advanceMoney;
    auto stones = New<ConfigsData::TxtAdvanced_item>();
    stones->itemId = plain.stoneId;
    stones->itemNum = plain.stoneNum;
    heroRow->advanced_items->Add(stones);
    heroRows->Set(301, heroRow);
    ConfigsData::cfg_hero = heroRows;
    auto bag = RedDotBenchList<msg::Item>();
    // Ids 7000 to 7059 occur once each, with counts cycling from 0 to 4. The stone 7001 is at i =
    // 1 and so has a count of 1, below the 3 that advancing takes.
    for (uint32_t i = 0; i < kStacks; ++i)
    {
        auto item = New<msg::Item>();
        item->set_ItemId(7000 + i);
        item->set_Num(i % 5);
        bag->Add(item);
        plain.bag.push_back({7000 + i, i % 5, 0});
    }
    auto itemData = New<msg::ItemData>();
    itemData->set_Items(bag);
    UIGlobal::itemData = itemData;
    auto itemRows = RedDotBenchRows<ConfigsData::ItemDateTxt>();
    auto itemRow = New<ConfigsData::ItemDateTxt>();
    itemRow->Color = plain.eqColor;
    itemRows->Set(900, itemRow);
    ConfigsData::cfg_ItemData = itemRows;
    auto prices = RedDotBenchRows<ConfigsData::TxtOpenRefineProperty>();
    auto price = New<ConfigsData::TxtOpenRefineProperty>();
    price->silver = New<corlib::List<uint32_t>>();
    price->silver->Add(plain.refinePrice);
    // The price is keyed by the colour of item 900, the equipment worn in every slot, so changing
    // eqColor moves the item's row and the price row together.
    prices->Set(plain.eqColor, price);
    ConfigsData::cfg_openRefineProperty = prices;
    auto team = RedDotBenchList<msg::TeamData>();
    // Slot 0 already holds hero 1, which makes the battle answer no even though its lock is 1 and
    // heroes are free.
    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        auto data = New<msg::TeamData>();
        data->set_HeroId(slot + 1);
        data->set_Lock(1);
        auto equipment = New<msg::Equiptment>();
        equipment->set_Id(900);
        auto eqSlot = New<msg::EqSlot>();
        eqSlot->set_Eq(equipment);
        auto eqs = RedDotBenchList<msg::EqSlot>();
        eqs->Add(eqSlot);
        data->set_Eq(eqs);
        team->Add(data);
        plain.slotHeroes.push_back(slot + 1);
        plain.slotLocks.push_back(1);
    }
    auto heroTeam = New<msg::HeroTeam>();
    heroTeam->set_Team(team);
    UIGlobal::heroTeam = heroTeam;
}

// The 20 answers as one bit word.
uint32_t OursAll()
{
    Ref<msg::TeamData> slot = UIGlobal::heroTeam->get_Team()->Get(0);
    // Has to run before the array is built, because the second answer is read from the field
    // UIGlobal::openHardFB and not returned by a call.
    UIMethod::CheckHardFb();
    const bool answers[] = {
        UIMethod::OpenLv(14),          UIGlobal::openHardFB,          UIMethod::HasTask(),
        UIMethod::HasAchievement(),    UIMethod::HasAltar(),          UIMethod::HasCheckIn(),
        UIMethod::HasMonCheckIn(),     UIMethod::HasLevelUpRewards(), UIMethod::HasLiveness(),
        UIMethod::HasOnline(),         UIMethod::HasActivity(),       UIMethod::HasHeroBattle(slot),
        UIMethod::Icon_HeroAdvanced(UIGlobal::heroData->get_Hero()->Get(0)),
        UIMethod::HasRefineOpen(slot->get_Eq()->Get(0)),
        UIMethod::OpenSerActivity_checkInSign(), UIMethod::OpenSerGoldRollerSign(),
        UIMethod::OpenSerActivity_loopSign(),    UIMethod::OpenSerActivity_lvUpSign(),
        UIMethod::OpenSerActivity_ctsConsumeSign(), UIMethod::OpenServiceSign(),
    };
    uint32_t word = 0;
    for (size_t i = 0; i < std::size(answers); ++i)
        word |= uint32_t(answers[i]) << i;
    return word;
}

// An id without a window is not running, a start of 0 means running at any time, and both ends are
// inclusive: 100 to 200 holds at 100, 150 and 200.
bool PlainRunning(const PlainState& s, uint32_t id)
{
    auto found = s.activityWindows.find(id);
    return found != s.activityWindows.end() &&
           (found->second.first == 0 || (found->second.first <= s.clock && s.clock <= found->second.second));
}
// A record counts when its state is 0 and its progress reaches the row's number; one without a row
// never counts. skipZero, set for tasks alone, leaves out records with id 0.
bool PlainDone(const std::vector<PlainRecord>& records, const std::unordered_map<uint32_t, uint32_t>& rows, bool skipZero)
{
    return std::any_of(records.begin(), records.end(), [&](const PlainRecord& r) {
        auto row = rows.find(r.id);
        return (!skipZero || r.id != 0) && r.state == 0 && row != rows.end() && r.num >= row->second;
    });
}

// Conditions that several answers share are worked out once as locals; the two combined answers,
// bits 10 and 19, are put together from them.
[[gnu::noinline]] uint32_t PeerAll(const PlainState& s)
{
    auto openLv = [&](uint32_t action) {
        auto row = s.openLv.find(action);
        return row != s.openLv.end() && s.lv >= row->second;
    };
    const uint32_t reached = std::min(s.lv / 10, s.levelUpRows);
    bool levelUp = false;
    // Bit k - 1 belongs to reward k, and the first clear bit ends the loop. With prizeLv 0x1f, k =
    // 6 would find bit 5 clear and answer yes; 0x3f runs through all six.
    for (uint32_t k = 1; k <= reached && !levelUp; ++k)
        levelUp = ((s.prizeLv >> (k - 1)) & 1u) == 0;
    // Each 20 points make a tier, held at 5 from 120 up, where the division would give 6. A score
    // of 100 gives tier 5, whose bit 4 is set in prize 0x10, so nothing is left to take. Tier 0
    // must be ruled out before the shift, since tier - 1 would wrap.
    const uint32_t tier = s.score >= 120 ? 5 : s.score / 20;
    const bool liveness = tier >= 1 && ((s.prize >> (tier - 1)) & 1u) == 0;
    // Id 11 answers no whatever the state, which is why onlineState can stay at 1 here.
    const bool onlineReady = s.onlineId != 11 && s.onlineState == 1;
    const bool monCheckIn = (s.monSign & 0x80000000u) == 0 && openLv(26);
    const bool heroBattle = s.slotLocks[0] == 1 && s.slotHeroes[0] == 0 &&
                            std::any_of(s.heroCids.begin(), s.heroCids.end(), [&](uint32_t cid) {
                                return std::find(s.slotHeroes.begin(), s.slotHeroes.end(), cid) == s.slotHeroes.end();
                            });
    // stonesHeld starts true and stays so when no stack matches, hence the separate stonesFound.
    // Counts are not summed: each matching stack must hold stoneNum by itself.
    bool stonesHeld = true, stonesFound = false;
    for (const PlainRecord& stack : s.bag)
        if (stack.id == s.stoneId)
        {
            stonesFound = true;
            stonesHeld = stonesHeld && stack.num >= s.stoneNum;
        }
    const bool advance = s.heroQuality < 12 && s.silver >= s.advanceMoney && s.heroLv >= s.advanceLv && stonesHeld && stonesFound;
    const bool refine = s.eqColor >= 2 && s.silver >= s.refinePrice;
    const bool checkInSign = PlainRunning(s, 7) && (s.sign & 0x80) == 0 && openLv(14);
    const bool roller = PlainRunning(s, 8) && s.cycleNum > 9;
    const bool loop = PlainRunning(s, 4) && std::any_of(s.loopNextRmb.begin(), s.loopNextRmb.end(),
                                                        [&](uint32_t next) { return float(next) <= s.rmb; });
    const bool lvUp = PlainRunning(s, 6) && s.limitedRows > 0 &&
                      std::any_of(s.lvPrizeStates.begin(), s.lvPrizeStates.end(), [](uint32_t st) { return st == 1; });
    const bool cts = PlainRunning(s, 10) && std::any_of(s.serial.begin(), s.serial.end(), [&](const PlainRecord& day) {
                         auto row = s.ctsNum.find(day.id);
                         return day.state == 0 && row != s.ctsNum.end() && day.num >= row->second;
                     });
    const bool answers[] = {
        openLv(14),
        std::any_of(s.chapters.begin(), s.chapters.end(), [](uint32_t id) { return id >= 201; }),
        PlainDone(s.tasks, s.taskTime, true),
        PlainDone(s.achievements, s.achievementTime, false),
        (s.normalState == 1 && s.freeNum != 0) || s.highState == 1,
        (s.sign & 0x80) == 0 && openLv(14),
        monCheckIn,
        levelUp,
        liveness,
        onlineReady,
        levelUp || monCheckIn || liveness || onlineReady,
        heroBattle,
        advance,
        refine,
        checkInSign,
        roller,
        loop,
        lvUp,
        cts,
        roller || checkInSign || cts || loop || lvUp,
    };
    // Twenty answers fit the 32-bit word, the first in bit 0.
    uint32_t word = 0;
    for (size_t i = 0; i < std::size(answers); ++i)
        word |= uint32_t(answers[i]) << i;
    return word;
}

void BM_RedDotPredicates_VsPlainFunction(benchmark::State& state)
{
    // Declared first, so it is destroyed last and outlives everything the benchmark builds, the
    // closing reset included.
    const gamebench::GameRuntimeStandIns standIns;
    PlainState plain;
    BuildStates(plain);
    uint32_t (*const peer)(const PlainState&) = OpaqueValue(&PeerAll);
    const uint32_t expected = peer(plain);
    // Compared before any timing, so that a ratio is reported only for equal answers. The bits in
    // which the two printed numbers differ name the questions: 5 against 1 differs in bit 2,
    // HasTask.
    if (OursAll() != expected)
    {
        state.SkipWithError(("the predicates answered " + std::to_string(OursAll()) + ", the plain function " +
                             std::to_string(expected)).c_str());
        return;
    }
    SideBySide(state, 1000, 3.0, [] { KeepValue(OursAll()); }, [&] { KeepValue(peer(plain)); });
    // Leaves none of this player's state in the statics for a benchmark that runs later in the
    // same process.
    UIGlobal::Reset();
}
BENCHMARK(BM_RedDotPredicates_VsPlainFunction)->Unit(benchmark::kMillisecond);
}
