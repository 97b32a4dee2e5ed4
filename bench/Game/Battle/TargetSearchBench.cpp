// The target search of 100,000 actions against the same rules a user would write as a scan over a
// C++ array of the team's nine cells: each action alternates the default rule by the actor's lane
// with a single target, and the lowest life widened to the cross around it, over a team whose lives
// change between actions.

#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/String.h"

#include <array>
#include <cstdint>

namespace
{
namespace engine = ovrinengine;
using gamebattle::WarFindTarget;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Times two searches over the same battle and compares them. SearchWork builds one actor facing
// nine heroes, and nine bare peer fighters for the same cells. Before each action both sides
// refill their nine lives from LifeOf and take the actor's cell from the action number, so Ours
// and Peer search equal states. The battle has to stand before either runs, and the static manager
// instance is let go before its holder is destroyed.
constexpr int kActions = 100000;

// The life of the cell's hero before the action: a hero falls now and then and comes back later.
inline int LifeOf(int action, int cell)
{
    // A cell's lives repeat after 1000 actions, since 7 shares no factor with 1000, and it is down
    // for 80 of them. Cell 8 gives 48 at action 0 and 76 at action 4, both cut to zero, then 83 at
    // action 5, when it is back. At most two cells are down together, so a living target remains
    // at every action.
    const int life = (action * 7 + cell * 131) % 1000;
    return life < 80 ? 0 : life;
}

struct PeerFighter : GlibcHeapObject
{
    int life = 0;
    int cell = 0;
};

// The row is the actor's lane, (cell - 1) % 3: its own lane comes first, and the cells of a lane
// lie 3 apart. An actor on cell 5 has lane 1 and tries 2, 5 and 8 before the others.
constexpr uint32_t kLaneOrders[3][9] = {
    {1, 4, 7, 2, 5, 8, 3, 6, 9}, {2, 5, 8, 1, 4, 7, 3, 6, 9}, {3, 6, 9, 2, 5, 8, 1, 4, 7}};

struct SearchWork
{
    SearchWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        battle = ZemmoManager::Standalone().Get();
        // Its holder goes with the fighters.
        objects.push_back(Ref<ZemmoManager>(battle.Get())->get_gameObject().Get());
        // The instance and both teams are set before the loop below asks OfSide for a team.
        ZemmoManager::_instance = Ref<ZemmoManager>(battle.Get());
        Ref<ZemmoManager>(battle.Get())->ZemmoTeamLeft = New<ZemmoTeam>();
        Ref<ZemmoManager>(battle.Get())->ZemmoTeamRight = New<ZemmoTeam>();
        // Cell 0 stands for the actor, on team 1 at position 5; 1 to 9 become team 2's heroes at
        // those positions, kept at index cell - 1.
        for (int cell = 0; cell <= 9; ++cell)
        {
            auto go = New<engine::GameObject>(tavrec::vm::String::New("hero"));
            objects.push_back(go.Get());
            Ref<ZemmoHero> hero = engine::ComponentAs<ZemmoHero>(go->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
            hero->m_pos_ID = uint32_t(cell == 0 ? 5 : cell);
            hero->TeamID = cell == 0 ? 1 : 2;
            ZemmoTeam::OfSide(hero->TeamID)->heroteam->Set(int32_t(hero->m_pos_ID), hero);
            (cell == 0 ? actor : heroes[size_t(cell - 1)]) = hero.Get();
            if (cell > 0)
            {
                peer[size_t(cell - 1)] = new PeerFighter();
                peer[size_t(cell - 1)]->cell = cell;
            }
        }
        auto go = New<engine::GameObject>(tavrec::vm::String::New("finder"));
        objects.push_back(go.Get());
        finder = engine::ComponentAs<WarFindTarget>(go->AddComponent(engine::TypeObjectOf<WarFindTarget>()).Get()).Get();
    }
    ~SearchWork()
    {
        // Cleared first, so the static does not go on naming a manager whose holder the loop below
        // destroys.
        ZemmoManager::_instance = nullptr;
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        for (PeerFighter* fighter : peer)
            delete fighter;
    }

    void Ours()
    {
        Ref<WarFindTarget> search = finder.Get();
        Ref<ZemmoHero> acting = actor.Get();
        int hit = 0;
        for (int action = 0; action < kActions; ++action)
        {
            for (int cell = 0; cell < 9; ++cell)
                heroes[size_t(cell)]->Cur_lift = LifeOf(action, cell + 1);
            // The actor moves by this field alone; its team entry stays under key 5.
            acting->m_pos_ID = uint32_t(action % 9 + 1);
            const bool lowest = (action & 1) != 0;
            hit += search->Init(acting, lowest ? 4 : 1, lowest ? 1 : 0, 1, false)->Count();
        }
        KeepValue(hit);
    }

    PeerFighter* At(uint32_t cell) const
    {
        // Cells run from 1 to 9; 0 would wrap to a huge index.
        PeerFighter* fighter = peer[size_t(cell - 1)];
        return fighter->life >= 1 ? fighter : nullptr;
    }

    [[gnu::noinline]] void Peer()
    {
        int hit = 0;
        PeerFighter* primary = nullptr;
        for (int action = 0; action < kActions; ++action)
        {
            for (int cell = 0; cell < 9; ++cell)
                peer[size_t(cell)]->life = LifeOf(action, cell + 1);
            const int actorCell = OpaqueValue(action % 9 + 1);
            // Five slots are enough: the primary and at most four neighbours.
            std::array<PeerFighter*, 5> hurt{};
            int count = 0;
            if ((action & 1) == 0)
            {
                for (uint32_t cell : kLaneOrders[(actorCell - 1) % 3])
                    if (PeerFighter* fighter = At(cell))
                    {
                        primary = fighter;
                        break;
                    }
                if (primary != nullptr)
                    hurt[size_t(count++)] = primary;
            }
            else
            {
                primary = nullptr;
                // Strictly less, so the lower cell number would win a tie.
                for (uint32_t cell = 1; cell <= 9; ++cell)
                    if (PeerFighter* fighter = At(cell); fighter != nullptr && (primary == nullptr || fighter->life < primary->life))
                        primary = fighter;
                if (primary != nullptr)
                {
                    // Primary 5 is column 1, lane 1, and yields cells 4, 5, 6, 2 and 8. Primary 1
                    // drops the two places off the board and yields 1, 2 and 4. The bounds are
                    // tested before the cell number is formed, as lane 3 would otherwise turn into
                    // a cell of the next column.
                    const int column = (primary->cell - 1) / 3, lane = (primary->cell - 1) % 3;
                    const int around[5][2] = {{column, lane - 1}, {column, lane}, {column, lane + 1}, {column - 1, lane}, {column + 1, lane}};
                    for (const auto& at : around)
                        if (at[0] >= 0 && at[0] <= 2 && at[1] >= 0 && at[1] <= 2)
                            if (PeerFighter* fighter = At(uint32_t(3 * at[0] + at[1] + 1)))
                                hurt[size_t(count++)] = fighter;
                }
            }
            hit += count;
            KeepValue(hurt[0]);
        }
        KeepValue(hit);
    }

    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<ZemmoHero> actor;
    std::array<tavrec::gc::Root<ZemmoHero>, 9> heroes;
    tavrec::gc::Root<WarFindTarget> finder;
    std::array<PeerFighter*, 9> peer{};
};

void BM_TargetSearch100000Actions_VsArrayScan(benchmark::State& state)
{
    SearchWork work;
    PairedSideBySide(state, 10, kActions, 1.5, [&] { work.Ours(); }, [&] { work.Peer(); });
}
BENCHMARK(BM_TargetSearch100000Actions_VsArrayScan)->Unit(benchmark::kMicrosecond);
}
