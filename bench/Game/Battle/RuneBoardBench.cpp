// The rune board and the rune AI's placement against the same rules a user would write over C++
// arrays: merging 1,000 bars of eight rune items (runs of one rune cut greedily into the highest
// levels of its kind the mana allows) beside a run-length pass, and placing a card on 10,000 boards
// of six heroes (main rule full rage, the leader excluded, then wounded, weakest and hurt) beside a
// scan of the nine cells. Before timing, each peer must end as ours: the same merged runes, the same
// cells chosen (the ties' coins drawn from one seed on both sides).

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/RuneAIPlacement.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/Fight.h"

#include <array>
#include <cstdint>

namespace
{
namespace engine = ovrinengine;
using gamebattle::FuwenCell;
using gamebattle::FuwenManager;
using gamebattle::RuneAIPlacement;
using gamebattle::WarFuwenBase;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using gamedata::ConfigsData;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Each pass of either side handles kBars bars of kItems items. kMana is the one mana figure for
// both sides: MergeWork stores it in the manager, and Peer hands it to CutRun. At 2 it keeps the
// level 3 cut out of CutRun, whose test is mana >= level, while level 3 rows still stand in the
// table.
constexpr int kBars = 1000;
constexpr int kItems = 8;
constexpr int kKinds = 3;
constexpr int kLevels = 3;
constexpr int kMana = 2;

// The item's rune kind on the bar: runs of one to four items, now and then unusable.
inline int KindOf(int bar, int item)
{
    // The run length is (bar % 4) + 1, and the kind steps on at each new run. Bar 1 has runs of
    // two and gives 3,3,1,1,2,2,3,3. Bar 2 has runs of three, so its last run is cut short by the
    // end of the bar: 2,2,2,3,3,3,1,1.
    return ((bar * 5 + item / ((bar % 4) + 1)) % kKinds) + 1;
}

inline bool UsableOf(int bar, int item)
{
    // Eight consecutive values taken modulo 11 hit zero at most once, so a bar has one unusable
    // item or none. In bar 0 it is item 0, in bar 3 item 2, and bar 1 has none.
    return (bar * 3 + item) % 11 != 0;
}

// A rune's id from its kind and level; a level costs its number.
inline uint32_t RuneOf(int kind, int level)
{
    // Kind 2 at level 3 gives 203. The ids stay distinct as long as the level is below 100.
    return uint32_t(kind * 100 + level);
}

// One slot of the peer's bar. The eight slots are allocated once and refilled for each bar, as the
// component items are on our side.
struct PeerItem : GlibcHeapObject
{
    uint32_t id = 0;
    uint32_t kind = 0;
    bool usable = true;
    uint32_t useid = 0;
    int cost = 1;
    int group = 0;
};

struct MergeWork
{
    // Builds both sides' boards before anything is timed. The engine is started first, because the
    // rows, components and game objects below are made in it.
    MergeWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        // Leaves the table with just the nine rows made here, ids 101 to 303, whatever an earlier
        // user put in it.
        ConfigsData::cfg_runeSkill->Clear();
        for (int kind = 1; kind <= kKinds; ++kind)
            for (int level = 1; level <= kLevels; ++level)
            {
                auto row = New<ConfigsData::TxtRuneSkill>();
                row->runeId = RuneOf(kind, level);
                row->type = uint32_t(kind);
                row->lv = uint32_t(level);
                // The cost equals the level, which is the cost CutRun assumes when it compares the
                // mana with the level. A different cost here would need the same change there.
                row->consumeValue = level;
                ConfigsData::cfg_runeSkill->Set(row->runeId, row);
            }
        battle = ZemmoManager::Standalone().Get();
        // Its holder goes with the fighters.
        objects.push_back(Ref<ZemmoManager>(battle.Get())->get_gameObject().Get());
        Ref<ZemmoManager>(battle.Get())->m_mofazhi = kMana;
        ZemmoManager::_instance = Ref<ZemmoManager>(battle.Get());
        auto go = New<engine::GameObject>(tavrec::vm::String::New("rune board"));
        objects.push_back(go.Get());
        board = engine::ComponentAs<FuwenManager>(go->AddComponent(engine::TypeObjectOf<FuwenManager>()).Get()).Get();
        Ref<FuwenManager>(board.Get())->initFuwen();
        // One list serves every bar. Its order is the slot order, so index i here is the same item
        // as peer[i].
        bar = New<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>().Get();
        for (int item = 0; item < kItems; ++item)
        {
            auto itemObject = New<engine::GameObject>(tavrec::vm::String::New("rune item"));
            objects.push_back(itemObject.Get());
            Ref<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>(bar.Get())
                ->Add(engine::ComponentAs<WarFuwenBase>(itemObject->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get()));
            peer[size_t(item)] = new PeerItem();
        }
    }
    ~MergeWork()
    {
        // The static instance is cleared before the manager's game object is destroyed, so it is
        // not left pointing at a destroyed manager. The rune table is emptied too, since it is
        // static and outlives this object. The roots are members and are still alive while this
        // body runs.
        ZemmoManager::_instance = nullptr;
        ConfigsData::cfg_runeSkill->Clear();
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        for (PeerItem* item : peer)
            delete item;
    }

    // Refills the same eight components for each bar, lets the board merge them and adds up the
    // ids it left in Useid. The total is what the benchmark compares with Peer's.
    [[gnu::noinline]] int64_t Ours()
    {
        Ref<FuwenManager> merger = board.Get();
        Ref<tavrec::vm::corlib::List<Ref<WarFuwenBase>>> items = bar.Get();
        int64_t merged = 0;
        for (int b = 0; b < kBars; ++b)
        {
            for (int i = 0; i < kItems; ++i)
            {
                Ref<WarFuwenBase> item = items->Get(i);
                item->type = uint32_t(KindOf(b, i));
                item->id = RuneOf(KindOf(b, i), 1);
                item->can_use = UsableOf(b, i);
                // Cleared for each bar, so an item the merge leaves alone adds 0 and not the id
                // from the bar before.
                item->Useid = 0;
            }
            merger->Onliansuo(items);
            for (int i = 0; i < kItems; ++i)
                merged += items->Get(i)->Useid;
        }
        return merged;
    }

    // Cuts the run [first, last] greedily, highest level first, while the mana reaches the cost.
    [[gnu::noinline]] static void CutRun(std::array<PeerItem*, kItems>& items, int first, int last, int mana)
    {
        const int kind = int(items[size_t(first)]->kind);
        int left = last - first + 1;
        int at = first;
        for (int level = kLevels; level >= 1; --level)
            while (left >= level && mana >= level)
            {
                for (int k = at; k < at + level; ++k)
                    if (items[size_t(k)]->usable)
                    {
                        items[size_t(k)]->useid = RuneOf(kind, level);
                        items[size_t(k)]->cost = level;
                        items[size_t(k)]->group = level;
                    }
                at += level;
                left -= level;
            }
    }

    // Finds the runs in one walk over the bar and cuts each as it is found. Bar 3 holds four items
    // of kind 1 and four of kind 2 with item 2 unusable, so its runs are 0-1, 2, 3 and 4-7. The
    // ids come out as 102, 102, 0, 101 and four times 202, which adds 1113 to the total.
    [[gnu::noinline]] int64_t Peer()
    {
        int64_t merged = 0;
        const int mana = OpaqueValue(kMana);
        for (int b = 0; b < kBars; ++b)
        {
            for (int i = 0; i < kItems; ++i)
            {
                peer[size_t(i)]->kind = uint32_t(KindOf(b, i));
                peer[size_t(i)]->id = RuneOf(KindOf(b, i), 1);
                peer[size_t(i)]->usable = UsableOf(b, i);
                peer[size_t(i)]->useid = 0;
            }
            // The step is at the end of the body: first moves to last + 1, so even a run of one
            // item makes progress.
            for (int first = 0; first < kItems;)
            {
                int last = first;
                // Every item starts at level 1, so equal ids mean equal kinds. Both neighbours
                // must be usable for the run to grow.
                while (last + 1 < kItems && peer[size_t(last + 1)]->id == peer[size_t(last)]->id && peer[size_t(last)]->usable &&
                       peer[size_t(last + 1)]->usable)
                    ++last;
                CutRun(peer, first, last, mana);
                first = last + 1;
            }
            for (int i = 0; i < kItems; ++i)
                merged += peer[size_t(i)]->useid;
        }
        return merged;
    }

    // The game objects to destroy at the end, the manager's among them. The PeerItem pointers
    // further down are owned here as well and deleted by the destructor.
    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<FuwenManager> board;
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<WarFuwenBase>>> bar;
    std::array<PeerItem*, kItems> peer{};
};

void BM_RuneBarMerge1000BarsOf8_VsRunLengthPass(benchmark::State& state)
{
    MergeWork work;
    // The two calls may run in either order, because each side rewrites its items for every bar
    // and neither reads the other's.
    if (work.Ours() != work.Peer())
    {
        state.SkipWithError("the run-length pass does not merge the bars as ours: not the same rules");
        return;
    }
    PairedSideBySide(state, 10, kBars, 1.5, [&] { KeepValue(work.Ours()); }, [&] { KeepValue(work.Peer()); });
}
BENCHMARK(BM_RuneBarMerge1000BarsOf8_VsRunLengthPass)->Unit(benchmark::kMicrosecond);

constexpr int kBoards = 10000;
constexpr int kHeroes = 6;
// Six of the nine cells are taken. The leader stands on cell 2, which is hero index 1.
constexpr int kCells[kHeroes] = {1, 2, 4, 5, 7, 9};
constexpr int kLeaderCell = 2;

// Lives run from 60 to 999, and anything lower becomes 0, a dead hero. On board 0 the six lives
// are 0, 211, 422, 633, 844 and 0, the last one computed as 55.
inline int LifeOn(int board, int hero)
{
    const int life = (board * 37 + hero * 211) % 1000;
    return life < 60 ? 0 : life;
}

// Ranges from 0 to 159, so both sides of Peer's threshold of 100 occur. Board 0 gives 0, 47, 94,
// 141, 28 and 75.
inline int FuryOn(int board, int hero)
{
    return (board * 13 + hero * 47) % 160;
}

// The default of most has to equal the Mam_lift given to the fighters, or the wounded and hurt
// tests would differ between the sides.
struct PeerHero : GlibcHeapObject
{
    int cell = 0;
    int life = 0;
    int most = 1000;
    int fury = 0;
    bool leader = false;
};

struct PlacementWork
{
    // Sets up one team of six fighters, each with a rune cell of the same number, and the peer's
    // plain copy of them. The cells, full lives and leader are fixed here; the passes change just
    // life and fury.
    PlacementWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        battle = ZemmoManager::Standalone().Get();
        // Its holder goes with the fighters.
        objects.push_back(Ref<ZemmoManager>(battle.Get())->get_gameObject().Get());
        Ref<ZemmoManager> manager(battle.Get());
        ZemmoManager::_instance = manager;
        manager->ZemmoTeamLeft = New<ZemmoTeam>();
        manager->ZemmoTeamRight = New<ZemmoTeam>();
        for (int h = 0; h < kHeroes; ++h)
        {
            Ref<ZemmoHero> hero = battletool::NewFighter(2, kCells[h]);
            objects.push_back(hero->get_gameObject().Get());
            hero->Mam_lift = 1000;
            auto go = New<engine::GameObject>(tavrec::vm::String::New("rune cell"));
            objects.push_back(go.Get());
            Ref<FuwenCell> cell = engine::ComponentAs<FuwenCell>(go->AddComponent(engine::TypeObjectOf<FuwenCell>()).Get());
            cell->ID = kCells[h];
            // The fighter, its cell and the placement's LR all carry side 2, and the leader is set
            // on the right team to match.
            cell->TeamID = 2;
            cell->SendHero2(hero);
            if (kCells[h] == kLeaderCell)
                manager->ZemmoTeamRight->Leader = hero;
            heroes[size_t(h)] = hero.Get();
            peer[size_t(h)] = new PeerHero();
            peer[size_t(h)]->cell = kCells[h];
            peer[size_t(h)]->leader = kCells[h] == kLeaderCell;
        }
        Ref<RuneAIPlacement> placement = New<RuneAIPlacement>();
        placement->LR = 2;
        // This row picks the rules the placement follows, while Peer has the same rules written
        // out in its loops. Changing a number here means changing Peer, or the check before the
        // timing may fail.
        auto row = New<ConfigsData::TxtRuneAI>();
        row->AIpriority = 6;
        row->AImutex = -1;
        row->AIpri1 = 1;
        row->AIpri2 = 15;
        row->AIpri3 = 2;
        placement->RunAI = row;
        ai = placement.Get();
    }
    ~PlacementWork()
    {
        ZemmoManager::_instance = nullptr;
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        for (PeerHero* hero : peer)
            delete hero;
    }

    [[gnu::noinline]] int64_t Ours()
    {
        Ref<RuneAIPlacement> placement = ai.Get();
        int64_t chosen = 0;
        for (int b = 0; b < kBoards; ++b)
        {
            for (int h = 0; h < kHeroes; ++h)
            {
                heroes[size_t(h)]->Cur_lift = LifeOn(b, h);
                heroes[size_t(h)]->m_fury = FuryOn(b, h);
            }
            placement->FindCellPos();
            // No chosen cell adds 0, the same as Peer adds when it places nothing.
            chosen += placement->m_cell != nullptr ? placement->m_cell->Cell->ID : 0;
        }
        return chosen;
    }

    // Scores the nominated heroes and takes the best. On board 0 only hero 3 has the fury (141)
    // and is not the leader. With 633 of 1000 life it gets one point as wounded and one as hurt,
    // so cell 5 is chosen.
    [[gnu::noinline]] int64_t Peer()
    {
        int64_t chosen = 0;
        for (int b = 0; b < kBoards; ++b)
        {
            for (int h = 0; h < kHeroes; ++h)
            {
                peer[size_t(h)]->life = LifeOn(b, h);
                peer[size_t(h)]->fury = FuryOn(b, h);
            }
            std::array<int, kHeroes> score{};
            std::array<bool, kHeroes> nominated{};
            const PeerHero* weakest = nullptr;
            for (int h = 0; h < kHeroes; ++h)
            {
                const PeerHero* hero = peer[size_t(OpaqueValue(h))];
                if (hero->life < 1)
                    continue;
                nominated[size_t(h)] = hero->fury >= 100 && !hero->leader;
                // The weakest is sought among all the living, the leader and those short of fury
                // included, so its point may go to nobody. The strict comparison keeps the earlier
                // hero when lives are equal.
                if (weakest == nullptr || hero->life < weakest->life)
                    weakest = hero;
            }
            for (int h = 0; h < kHeroes; ++h)
            {
                const PeerHero* hero = peer[size_t(h)];
                if (!nominated[size_t(h)])
                    continue;
                // Life 699 earns this point and 700 does not. The hurt test below reaches up to
                // 949, so a hero under 700 gets both points.
                score[size_t(h)] += double(hero->life) / double(hero->most) < 0.7 ? 1 : 0;
                score[size_t(h)] += hero == weakest ? 1 : 0;
                score[size_t(h)] += hero->life < hero->most - 50 ? 1 : 0;
            }
            int best = -1;
            for (int h = 0; h < kHeroes; ++h)
            {
                if (!nominated[size_t(h)])
                    continue;
                // The coin is drawn only when the scores are equal, and a 1 moves the choice to
                // the later hero. The number and order of draws matter: one extra draw would shift
                // every later tie away from ours.
                if (best < 0 || score[size_t(h)] > score[size_t(best)] ||
                    (score[size_t(h)] == score[size_t(best)] && engine::Random::Range(0, 2) == 1))
                    best = h;
            }
            // A best score of 0 places nothing. That happens, for instance, when the one nominated
            // hero has 960 life and is not the weakest.
            chosen += best >= 0 && score[size_t(best)] > 0 ? peer[size_t(best)]->cell : 0;
        }
        return chosen;
    }

    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<RuneAIPlacement> ai;
    std::array<tavrec::gc::Root<ZemmoHero>, kHeroes> heroes;
    std::array<PeerHero*, kHeroes> peer{};
};

void BM_RuneAIPlacement10000Boards_VsCellScan(benchmark::State& state)
{
    PlacementWork work;
    // The ties' coins drawn from the same seed on both sides.
    GetScriptRandomState() = ScriptRandomStateFromSeed(1);
    const int64_t ours = work.Ours();
    // Ours has moved the random state on, so it is seeded again before Peer runs. Its total is
    // kept in a variable first, which fixes the order of the two passes around this line.
    GetScriptRandomState() = ScriptRandomStateFromSeed(1);
    if (ours != work.Peer())
    {
        state.SkipWithError("the cell scan does not place the cards as ours: not the same rules");
        return;
    }
    PairedSideBySide(state, 10, kBoards, 1.5, [&] { KeepValue(work.Ours()); }, [&] { KeepValue(work.Peer()); });
}
BENCHMARK(BM_RuneAIPlacement10000Boards_VsCellScan)->Unit(benchmark::kMicrosecond);
}
