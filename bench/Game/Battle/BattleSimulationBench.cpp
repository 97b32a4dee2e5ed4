// 1,000 battles of 6 against 6 simulated headless, turns per second: the bout system over the turn
// ring with the rule engine changing life and rage at once, against the plain C++ loop a user would
// write for the same rules over structs (the ring walked as a vector that drops the dead it passes,
// the lane rule, the base damage and its factor, the dodge, block and critical rolls, rage and the
// skill at 100), drawing from the same generator in the same order, and the same buff rules: each
// fighter keeps the states of the 37 buff kinds and its carried and cast buffs, the start of an
// action runs its buffs, and stun, sleep, petrification, freezing, seal, focus, immunities, the
// attribute bonuses, the forced outcomes, rage blocking, thorns, lifesteal and shields are asked
// where the rules ask them; every state is cleared after every call. These battles lay no buffs,
// so every ask finds its state empty, as ours does. Before timing, both sides play every battle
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
#include "Game/Battle/Rules/WarFindTarget.tav.h"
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
using gamebattle::WarFindTarget;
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

// The buff kinds the rules read, by their numbers in the hero-buff table.
enum PeerKind : int
{
    kPoison = 1, kStun, kSleep, kThorns, kShield, kHealing, kAttackUp, kAttackDown, kMagicImmune, kPhysicalImmune,
    kInvincible, kSeal, kLifesteal, kFocus, kSacrifice, kRageUp, kRageDown, kCriticalUp, kCriticalDamageUp, kDodgeUp,
    kBlockUp, kDealtUp, kTakenDown, kHealNow, kForcedBlock, kForcedDodge, kForcedCritical, kRageBlock,
    kNormalDamageUp, kSkillDamageUp, kPetrified, kFrozen, kHitUp, kMagicDefenceDown, kPhysicalDefenceDown,
    kHitDown, kChain, kKinds
};

// A timed state of one kind: its value, triggers and rounds left, as the rules keep it.
struct PeerTimedState
{
    int value = 0, triggers = 0, rounds = 0;
    bool on = false;

    // On while triggers and rounds remain; every ask spends a trigger.
    bool Spend()
    {
        on = triggers > 0 && rounds > 0;
        --triggers;
        return on;
    }
    // On while rounds remain; spends nothing.
    bool Lasts()
    {
        on = rounds > 0;
        return on;
    }
    // The value while rounds remain, else 0 (and the state ends).
    int Value()
    {
        if (rounds > 0)
            return value;
        on = false;
        value = 0;
        return 0;
    }
    // The value while on; reading spends nothing.
    int OnValue() const { return on ? value : 0; }
};

// A forced outcome (block, dodge, critical): every ask spends a use.
struct PeerForcedState
{
    int uses = 0;
    bool on = false;

    bool Spend()
    {
        if (uses <= 0)
            on = false;
        --uses;
        return on;
    }
};

// One buff on a fighter's lists: its kind, rounds left, activation point (1 to 7) and value.
struct PeerBuff
{
    int kind, rounds, point, value, triggers;
    bool counting;
};

template <class T>
using PeerVector = std::vector<T, GlibcAllocator<T>>;

// Every buff state of a fighter: a timed state per kind (the kinds without one leave theirs
// unused), the forced outcomes, and the flags and bonuses the other kinds set.
struct PeerStates
{
    std::array<PeerTimedState, kKinds> timed{};
    PeerForcedState block, dodge, critical;
    int stun = 0, sleep = 0, seal = 0, magicImmune = 0, physicalImmune = 0, invincible = 0;
    int rat = 0, cri = 0, criadd = 0, criPercent = 0, res = 0, blo = 0, pen = 0;
};

// The states and the buffs a fighter carries and those it cast.
struct PeerBuffs : PeerStates
{
    PeerVector<PeerBuff> carried, cast;

    // The states as one block, the lists emptied.
    void Clear()
    {
        static_cast<PeerStates&>(*this) = PeerStates{};
        carried.clear();
        cast.clear();
    }
};

struct PeerFighter
{
    FighterValues values;
    int team, cell, life, fury;
    PeerBuffs buffs;

    // The battle values: the record's plus the buffs' raw bonuses.
    int Attack() const { return values.attack + buffs.timed[kAttackUp].value - buffs.timed[kAttackDown].value; }
    int Phydef() const
    {
        return values.phydef + buffs.timed[kPetrified].value - buffs.timed[kFrozen].value - buffs.timed[kPhysicalDefenceDown].value;
    }
    int Hit() const { return values.hit + buffs.timed[kHitUp].value - buffs.timed[kHitDown].value; }
    int Rat() const { return values.rat + buffs.rat; }
    int Blo() const { return values.blo + buffs.blo; }
    int Pen() const { return values.pen + buffs.pen; }
    int Cri() const { return values.cri + buffs.cri; }
    int Res() const { return values.res + buffs.res; }
    int Criadd() const { return buffs.criadd + int(float(values.criadd) * (float(buffs.criPercent) * 0.01f + 1.0f)); }
    // The rage a hit or an action gives, none while rage is blocked.
    int RageGained() { return buffs.timed[kRageBlock].Lasts() ? 0 : 25; }

    // The start of its action: the cast buffs count down from now, and the carried buffs of the
    // start of action set their states, last first.
    void StartAction()
    {
        for (PeerBuff& buff : buffs.cast)
            buff.counting = true;
        buffs.stun = buffs.sleep = buffs.seal = 0;
        for (size_t i = buffs.carried.size(); i-- > 0;)
        {
            const PeerBuff buff = buffs.carried[i];
            if (buff.rounds < 1 || (buff.point != 1 && buff.point != 5 && buff.point != 6))
                continue;
            PeerTimedState& state = buffs.timed[size_t(buff.kind)];
            switch (buff.kind)
            {
            case kPoison:
                if (state.Spend())
                    life -= state.value;
                break;
            case kStun:
                state.rounds = buff.rounds;
                buffs.stun = state.Lasts() ? 1 : buffs.stun;
                break;
            case kSleep:
                state.rounds = buff.rounds;
                buffs.sleep = state.Lasts() ? 1 : buffs.sleep;
                break;
            case kHealNow: life += buff.value; break;
            case kHealing:
                if (state.Spend())
                    life += state.value;
                break;
            case kSeal: buffs.seal = 1; break;
            case kRageUp:
            case kRageDown:
                if (state.Spend() && !buffs.timed[kRageBlock].Lasts())
                    fury = std::clamp(fury + (buff.kind == kRageUp ? state.value : -state.value), 0, 100);
                break;
            default: break;
            }
        }
    }
    // Whether it may act: not stunned, asleep, petrified or frozen.
    bool CanAct()
    {
        const bool petrified = buffs.timed[kPetrified].Lasts();
        const bool frozen = buffs.timed[kFrozen].Lasts();
        return buffs.stun + buffs.sleep + (petrified ? 1 : 0) + (frozen ? 1 : 0) == 0;
    }
    // What a shield leaves of a hurt (never under 1 once it absorbs).
    int Shielded(int hurt)
    {
        PeerTimedState& shield = buffs.timed[kShield];
        const int amount = shield.Value();
        if (amount < hurt)
        {
            shield = {};
            return hurt - amount;
        }
        shield.value -= hurt;
        return 1;
    }
};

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
                fighters.push_back({ValuesOf(team, cell), team, cell, 0, 0, {}});
    }

    bool HasLiving(int team) const
    {
        return std::any_of(fighters.begin(), fighters.end(), [team](const PeerFighter& f) { return f.team == team && f.life >= 1; });
    }

    // A normal attack goes to a focus-marked fighter first, front first in the first lane's order
    // (each one asked spends a trigger); else, and for a skill, the lane rule over the other side.
    int TargetOf(const PeerFighter& actor, bool skill)
    {
        const size_t other = actor.team == 1 ? 2 : 1;
        if (!skill)
            for (int cell : kPeerLaneOrders[0])
                if (int i = cells[other][size_t(cell)]; i >= 0 && fighters[size_t(i)].life >= 1 &&
                                                        fighters[size_t(i)].buffs.timed[kFocus].Spend())
                    return i;
        for (int cell : kPeerLaneOrders[(actor.cell - 1) % 3])
            if (int i = cells[other][size_t(cell)]; i >= 0 && fighters[size_t(i)].life >= 1)
                return i;
        return -1;
    }

    // One physical hit: immunities, the base and its factor, the dealt and taken bonuses, the forced
    // outcomes before each roll, rage, thorns, lifesteal and the shield.
    static void Strike(ScriptRandomState& random, PeerFighter& actor, PeerFighter& struck, bool skill)
    {
        PeerBuffs& guards = struck.buffs;
        if (guards.invincible >= 1 || guards.physicalImmune > 1)
            return;
        const int factor = PeerRange(random, 90, 110);
        int base = int(float((actor.Attack() - struck.Phydef()) * factor) * 0.01f);
        base = base < 0 ? 1 : base;
        const float ratio = float(skill ? kSkillRatio : 100) * 0.01f;
        const int raw = int(float(base) * ratio) + int(skill ? kSkillFlat : 0) +
                        actor.buffs.timed[skill ? kSkillDamageUp : kNormalDamageUp].Value();
        const int dealt = int(float((actor.buffs.timed[kDealtUp].OnValue() + 100) * raw) * 0.01f);
        const int taken = int(float((100 - guards.timed[kTakenDown].OnValue()) * dealt) * 0.01f);
        const int damage = taken >= 1 ? taken + 30 : 31;
        int hurt = 0;
        bool dodged = false;
        if (guards.dodge.Spend() || PeerChance(actor.Hit() - struck.Rat()) < PeerRange(random, 0, 100))
            dodged = true;
        else if (guards.block.Spend() || PeerChance(struck.Blo() - actor.Pen()) > PeerRange(random, 0, 100))
            hurt = int(float(damage) * 0.5f);
        else if (actor.buffs.critical.Spend() || PeerChance(actor.Cri() - struck.Res()) > PeerRange(random, 0, 100))
            hurt = int(float(struck.Criadd()) + float(damage) * 150.0f * 0.01f);
        else
            hurt = damage;
        const int rage = struck.RageGained();
        const int rebound = int(float(guards.timed[kThorns].Value() * hurt) * 0.01f);
        const int drains = hurt >= 1 ? int(float(hurt) * float(actor.buffs.timed[kLifesteal].Value()) * 0.01f) : 0;
        hurt = std::max(struck.Shielded(hurt), 1);
        if (!dodged)
            struck.life -= hurt;
        struck.fury += rage;
        actor.life += drains - rebound;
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
            f.fury = 0;
            f.buffs.Clear();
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
            actor.StartAction();
            if (actor.CanAct())
            {
                const bool skill = actor.fury >= 100 && !actor.buffs.timed[kSeal].Spend();
                // A normal attack's own rage, as its start finds it, given after its hit.
                const int ownRage = skill ? 0 : actor.RageGained();
                if (skill)
                    actor.fury = 0;
                if (const int target = TargetOf(actor, skill); target >= 0)
                    Strike(random, actor, fighters[size_t(target)], skill);
                actor.fury += ownRage;
            }
            // The computed battle clears every buff state after each call.
            for (PeerFighter& f : fighters)
                f.buffs.Clear();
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
        // Its holder goes with the fighters.
        objects.push_back(Ref<ZemmoManager>(battle.Get())->get_gameObject().Get());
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
        // The target finder the fights' first search made on a holder of its own (as the battle
        // level's would be), which no fighter holds.
        if (Ref<WarFindTarget> finder = engine::ComponentAs<WarFindTarget>(
                engine::Object::FindObjectOfType(engine::TypeObjectOf<WarFindTarget>()).Get());
            engine::Object::op_Implicit(finder))
            objects.push_back(finder->get_gameObject().Get());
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
