// 1,000 battles of 6 against 6 simulated headless, turns per second: the bout system over the turn
// ring with the rule engine changing life and rage at once, against the plain C++ loop a user would
// write for the same rules over structs (the ring walked as a vector that drops the dead it passes,
// the lane rule, the base damage and its factor, the dodge, block and critical rolls, rage and the
// skill at 100, the stun and seal checks and the clearing of the buff states after every call),
// drawing from the same generator in the same order. Before timing, both sides play every battle
// once and must end with the same turns and lives.
//
// Second, 1,000 action records received from the computing client and applied by the battle's
// record appliers (each checked against the field, played by its hero, its strikes delivered as the
// hero's walk delivers them headless, and the attack's end), against the same actions computed
// locally by the bout system with the rules changing life and rage at once: the first 1,000 actions
// of the same battles, the field set up alike on both sides. Before timing, both must leave every
// battle with the same lives. The goal is at most 1.2.

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/Game/Battle/Tool/Fight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::Cringnode;
using gamebattle::MainWarManager;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr int kBattles = 1000;
constexpr int kCells = 6;
constexpr int kRoundLimit = 20;

// One fighter's values, by side and cell: the left side hits harder, the right lasts longer.
struct FighterValues
{
    int life, attack, phydef, hit, rat, blo, pen, cri, res, criadd;
};

FighterValues ValuesOf(int team, int cell)
{
    return team == 1 ? FighterValues{600 + 40 * cell, 95 + 5 * cell, 30 + 2 * cell, 900, 50 + 5 * cell, 150, 50, 250, 50, 150}
                     : FighterValues{700 + 30 * cell, 85 + 4 * cell, 35 + 3 * cell, 880, 60, 180 + 10 * cell, 40, 200, 60, 120};
}

// The normal attack and the skill: one target by the lane rule, physical; the skill 150 % + 20.
constexpr uint32_t kSkillRatio = 150, kSkillFlat = 20;

// The outcome a battle leaves: its turns and a sum over every fighter's end life.
struct Outcome
{
    int64_t turns = 0;
    int64_t lives = 0;
    bool operator==(const Outcome&) const = default;
};

// ---- the peer: plain structs, glibc's heap

struct PeerFighter
{
    FighterValues values;
    int team, cell, life, fury;
    // The buff states the rules ask before acting: stunned and sealed rounds.
    int stunned, sealed;
};

template <class T>
using PeerVector = std::vector<T, GlibcAllocator<T>>;

constexpr int kPeerLaneOrders[3][9] = {{1, 4, 7, 2, 5, 8, 3, 6, 9}, {2, 5, 8, 1, 4, 7, 3, 6, 9}, {3, 6, 9, 2, 5, 8, 1, 4, 7}};

inline int PeerChance(int difference)
{
    return std::min(difference > -10 ? difference / 10 : 0, 100);
}

inline int PeerRange(ScriptRandomState& random, int low, int high)
{
    return int(uint32_t(low) + ScriptRandomStep(random) % (uint32_t(high) - uint32_t(low)));
}

struct PeerBattle : GlibcHeapObject
{
    PeerVector<PeerFighter> fighters;
    // The acting order: indices into fighters; a walk drops the dead it passes.
    PeerVector<int> ring;
    // The sides' cells: the fighter's index, -1 when empty.
    std::array<std::array<int, 10>, 3> cells{};

    PeerBattle()
    {
        for (int cell = 1; cell <= kCells; ++cell)
            for (int team = 1; team <= 2; ++team)
                fighters.push_back({ValuesOf(team, cell), team, cell, 0, 0, 0, 0});
    }

    bool HasLiving(int team) const
    {
        return std::any_of(fighters.begin(), fighters.end(), [team](const PeerFighter& f) { return f.team == team && f.life >= 1; });
    }

    [[gnu::noinline]] Outcome Play(uint32_t seed)
    {
        ScriptRandomState random = ScriptRandomStateFromSeed(seed);
        ring.clear();
        for (auto& side : cells)
            side.fill(-1);
        for (size_t i = 0; i < fighters.size(); ++i)
        {
            PeerFighter& f = fighters[i];
            f.life = f.values.life;
            f.fury = f.stunned = f.sealed = 0;
            ring.push_back(int(i));
            cells[size_t(f.team)][size_t(f.cell)] = int(i);
        }
        Outcome outcome;
        int cursor = -1, turn = 0, round = 0;
        while (HasLiving(1) && HasLiving(2))
        {
            // The next living fighter, the dead passed dropped.
            int at = cursor >= 0 ? cursor : 0;
            int acting = -1;
            while (!ring.empty())
            {
                if (fighters[size_t(ring[size_t(at)])].life >= 1)
                {
                    acting = ring[size_t(at)];
                    cursor = (at + 1) % int(ring.size());
                    break;
                }
                ring.erase(ring.begin() + at);
                at = ring.empty() ? 0 : at % int(ring.size());
            }
            ++turn;
            if (at == 0)
            {
                turn = 1;
                ++round;
            }
            if (round > kRoundLimit)
                break;
            ++outcome.turns;
            PeerFighter& actor = fighters[size_t(acting)];
            if (actor.stunned > 0)
                --actor.stunned;
            else
            {
                const bool skill = actor.fury >= 100 && actor.sealed == 0;
                if (skill)
                    actor.fury = 0;
                // The lane rule over the other side.
                const int other = actor.team == 1 ? 2 : 1;
                int target = -1;
                for (int cell : kPeerLaneOrders[(actor.cell - 1) % 3])
                    if (int i = cells[size_t(other)][size_t(cell)]; i >= 0 && fighters[size_t(i)].life >= 1)
                    {
                        target = i;
                        break;
                    }
                if (target >= 0)
                {
                    PeerFighter& struck = fighters[size_t(target)];
                    const int factor = PeerRange(random, 90, 110);
                    int base = int(float((actor.values.attack - struck.values.phydef) * factor) * 0.01f);
                    base = base < 0 ? 1 : base;
                    const float ratio = float(skill ? kSkillRatio : 100) * 0.01f;
                    const int raw = int(float(base) * ratio) + int(skill ? kSkillFlat : 0);
                    const int y = int(float(100 * int(float(100 * raw) * 0.01f)) * 0.01f);
                    const int damage = y >= 1 ? y + 30 : 31;
                    int hurt = 0;
                    bool dodged = false;
                    if (PeerChance(actor.values.hit - struck.values.rat) < PeerRange(random, 0, 100))
                        dodged = true;
                    else if (PeerChance(struck.values.blo - actor.values.pen) > PeerRange(random, 0, 100))
                        hurt = int(float(damage) * 0.5f);
                    else if (PeerChance(actor.values.cri - struck.values.res) > PeerRange(random, 0, 100))
                        hurt = int(float(struck.values.criadd) + float(damage) * 150.0f * 0.01f);
                    else
                        hurt = damage;
                    hurt = std::max(hurt, 1);
                    if (!dodged)
                        struck.life -= hurt;
                    struck.fury += 25;
                }
                // A normal attack's own rage, after its hit.
                if (!skill)
                    actor.fury += 25;
            }
            // The computed battle clears every buff state after each call.
            for (PeerFighter& f : fighters)
                f.stunned = f.sealed = 0;
        }
        for (const PeerFighter& f : fighters)
            outcome.lives += f.life;
        return outcome;
    }
};

// ---- ours: the game's fighters, ring and bout system

Ref<ZemmoAtSkill> BenchSkill(uint32_t type1, uint32_t ratio, uint32_t flat, Ref<ZemmoHero> hero)
{
    auto use = New<ZemmoAtSkill>();
    use->type1 = type1;
    use->type2 = 1;
    use->target = 2;
    use->pos = 1;
    use->target_num = 1;
    use->harmratio = ratio;
    use->harm_num = flat;
    use->heroone = hero;
    return use;
}

struct SimulationWork
{
    SimulationWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        battle = ZemmoManager::Standalone().Get();
        Ref<ZemmoManager> manager(battle.Get());
        manager->warstate = ZemmoManager::War;
        manager->AIData = true;
        manager->ZemmoTeamLeft = New<ZemmoTeam>();
        manager->ZemmoTeamRight = New<ZemmoTeam>();
        manager->Heroring = New<Cringnode>();
        ZemmoManager::_instance = manager;
        left = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>().Get();
        right = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>().Get();
        for (int cell = 1; cell <= kCells; ++cell)
            for (int team = 1; team <= 2; ++team)
            {
                Ref<ZemmoHero> hero = battletool::NewFighter(team, cell);
                objects.push_back(hero->get_gameObject().Get());
                const FighterValues v = ValuesOf(team, cell);
                hero->Mam_lift = v.life;
                hero->life = float(v.life);
                hero->attack = float(v.attack);
                hero->phydef = float(v.phydef);
                hero->hit = float(v.hit);
                hero->rat = float(v.rat);
                hero->blo = float(v.blo);
                hero->pen = float(v.pen);
                hero->cri = float(v.cri);
                hero->res = float(v.res);
                hero->criadd = float(v.criadd);
                hero->zemmoatpugong = BenchSkill(2, 100, 0, hero);
                hero->zemmoatskill = BenchSkill(1, kSkillRatio, kSkillFlat, hero);
                (team == 1 ? Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(left.Get())
                           : Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(right.Get()))
                    ->Add(hero);
            }
        peer = new PeerBattle();
    }
    ~SimulationWork()
    {
        bouts = nullptr;
        ZemmoManager::_instance = nullptr;
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        delete peer;
    }

    // Every fighter at full life and no rage, the ring built afresh and a new bout system over it.
    Ref<MainWarManager> Reset(bool computed)
    {
        Ref<ZemmoManager> manager(battle.Get());
        manager->AIData = computed;
        for (auto side : {Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(left.Get()), Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(right.Get())})
            for (int32_t i = 0; i < side->Count(); ++i)
            {
                Ref<ZemmoHero> hero = side->Get(i);
                hero->Cur_lift = hero->Mam_lift;
                hero->m_fury = 0;
            }
        manager->warstate = ZemmoManager::War;
        // A new battle's records count from 1 again.
        manager->ID_war = 0;
        manager->Heroring->Build(Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(left.Get()),
                                 Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(right.Get()), gamebattle::WarType::Chapter, 1);
        bouts = New<MainWarManager>().Get();
        Ref<MainWarManager> system(bouts.Get());
        system->InitCringnode();
        return system;
    }

    int64_t Lives() const
    {
        int64_t lives = 0;
        for (auto side : {Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(left.Get()), Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(right.Get())})
            for (int32_t i = 0; i < side->Count(); ++i)
                lives += Ref<ZemmoHero>(side->Get(i))->Cur_lift;
        return lives;
    }

    // The seed's battle computed by the bout system for at most `most` actions; each action's
    // record kept, as the computing client sends it, when kept is given.
    Outcome Compute(uint32_t seed, int64_t most, tavrec::gc::ScannedVector<msg::WarALG*>* kept)
    {
        Ref<ZemmoManager> manager(battle.Get());
        Ref<MainWarManager> system = Reset(true);
        GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
        Outcome outcome;
        while (outcome.turns < most && manager->warstate == ZemmoManager::War && !manager->OnWinfail())
        {
            const int32_t before = system->AlgSkill->warAlg->ID_war;
            system->Boutsystem();
            if (system->AlgSkill->warAlg->ID_war == before)
                continue;
            ++outcome.turns;
            if (kept != nullptr)
                kept->push_back(gamebattle::battlemessages::ActionMessage(system->waralg).Get());
        }
        outcome.lives = Lives();
        return outcome;
    }

    // The received records applied to the field, each action played headless by its hero.
    Outcome Apply(const msg::WarALG* const* records, size_t count)
    {
        Ref<ZemmoManager> manager(battle.Get());
        Reset(false);
        Outcome outcome;
        for (size_t i = 0; i < count; ++i)
        {
            manager->ReceiveServerInternetWaralg(Ref<msg::WarALG>(const_cast<msg::WarALG*>(records[i])), nullptr);
            battletool::PlayShownAction(manager->m_at_Zemmo);
            ++outcome.turns;
        }
        outcome.lives = Lives();
        return outcome;
    }

    Outcome PlayOurs(uint32_t seed)
    {
        Ref<ZemmoManager> manager(battle.Get());
        Ref<MainWarManager> system = Reset(true);
        GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
        Outcome outcome;
        while (manager->warstate == ZemmoManager::War && !manager->OnWinfail())
        {
            system->Boutsystem();
            if (system->m_bout <= kRoundLimit)
                ++outcome.turns;
        }
        outcome.lives = Lives();
        return outcome;
    }

    Outcome Ours()
    {
        Outcome all;
        for (int b = 0; b < kBattles; ++b)
        {
            const Outcome one = PlayOurs(uint32_t(b + 1));
            all.turns += one.turns;
            all.lives += one.lives;
        }
        return all;
    }

    Outcome Peer()
    {
        Outcome all;
        for (int b = 0; b < kBattles; ++b)
        {
            const Outcome one = peer->Play(OpaqueValue(uint32_t(b + 1)));
            all.turns += one.turns;
            all.lives += one.lives;
        }
        return all;
    }

    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<ZemmoHero>>> left;
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<ZemmoHero>>> right;
    tavrec::gc::Root<MainWarManager> bouts;
    PeerBattle* peer = nullptr;
};

void BM_ThousandBattlesSixAgainstSix_VsPlainStructLoop(benchmark::State& state)
{
    SimulationWork work;
    const Outcome ours = work.Ours();
    const Outcome peer = work.Peer();
    if (!(ours == peer))
    {
        state.SkipWithError("the peer's battles do not end as ours: not the same rules");
        return;
    }
    state.counters["turns"] = double(ours.turns);
    PairedSideBySide(state, 3, double(ours.turns), 1.5, [&] { KeepValue(work.Ours().turns); }, [&] { KeepValue(work.Peer().turns); });
}
BENCHMARK(BM_ThousandBattlesSixAgainstSix_VsPlainStructLoop)->Unit(benchmark::kMillisecond);

constexpr int64_t kReceivedRecords = 1000;

void BM_ThousandReceivedActionRecordsApplied_VsComputedLocally(benchmark::State& state)
{
    SimulationWork work;
    // As in the player, whose first scene turns the game's log off: a played action's line is
    // the log's work, not the applier's.
    gamelogin::Debuger::EnableLog = false;
    // The headless walk delivers an action's strikes one per part of the attack.
    for (auto side : {Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(work.left.Get()), Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(work.right.Get())})
        for (int32_t i = 0; i < side->Count(); ++i)
            for (Ref<ZemmoAtSkill> use : {Ref<ZemmoAtSkill>(side->Get(i)->zemmoatpugong), Ref<ZemmoAtSkill>(side->Get(i)->zemmoatskill)})
                use->Sum_Skill = 1;
    // The records of battles 1, 2, ... until 1,000 actions, in order, and each battle's count.
    tavrec::gc::ScannedVector<msg::WarALG*> records;
    std::vector<size_t> counts;
    std::vector<int64_t> computedLives;
    while (records.size() < size_t(kReceivedRecords))
    {
        const size_t before = records.size();
        computedLives.push_back(work.Compute(uint32_t(counts.size() + 1), kReceivedRecords - int64_t(before), &records).lives);
        counts.push_back(records.size() - before);
    }
    auto computeAll = [&] {
        int64_t lives = 0;
        for (size_t b = 0; b < counts.size(); ++b)
            lives += work.Compute(uint32_t(b + 1), int64_t(counts[b]), nullptr).lives;
        return lives;
    };
    // Each battle's lives after its records are applied.
    auto applyEach = [&](std::vector<int64_t>& lives) {
        size_t first = 0;
        for (size_t b = 0; b < counts.size(); first += counts[b], ++b)
            lives[b] = work.Apply(records.data() + first, counts[b]).lives;
    };
    std::vector<int64_t> appliedLives(counts.size());
    applyEach(appliedLives);
    if (appliedLives != computedLives)
    {
        state.SkipWithError("the applied records do not leave the field as the computed battle: not the same actions");
        return;
    }
    state.counters["battles"] = double(counts.size());
    PairedSideBySide(state, 5, double(kReceivedRecords), 1.2, [&] { applyEach(appliedLives); KeepValue(appliedLives.back()); },
                     [&] { KeepValue(computeAll()); });
    gamelogin::Debuger::EnableLog = true;
}
BENCHMARK(BM_ThousandReceivedActionRecordsApplied_VsComputedLocally)->Unit(benchmark::kMillisecond);
}
