#include "Game/Battle/Rules/WarFindTarget.tav.h"

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Smvc.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <cstdint>

namespace gamebattle
{
namespace
{
using Cells = uint32_t[9];
// Front first: the own lane front to back, then the neighbouring lanes.
constexpr Cells kAbove = {1, 4, 7, 2, 5, 8, 3, 6, 9};
constexpr Cells kMiddle = {2, 5, 8, 1, 4, 7, 3, 6, 9};
constexpr Cells kFollowing = {3, 6, 9, 2, 5, 8, 1, 4, 7};
// Back first: the back column, then the middle, then the front, each from the own lane.
constexpr Cells kAboveBack = {7, 8, 9, 4, 5, 6, 1, 2, 3};
constexpr Cells kMiddleBack = {8, 7, 9, 5, 4, 6, 2, 1, 3};
constexpr Cells kFollowingBack = {9, 8, 7, 6, 5, 4, 3, 2, 1};

// The cell reads below run several times per cell for every action searched: kept inline.
[[gnu::always_inline]] inline bool Counts(Ref<ZemmoHero> hero)
{
    return hero.Get() != nullptr && hero->Cur_lift >= 1;
}

// The living hero of a cell; none for an empty cell.
[[gnu::always_inline]] inline Ref<ZemmoHero> At(WarFindTarget* finder, uint32_t cell)
{
    if (cell > 9)
        return {};
    Ref<ZemmoHero> hero = finder->grid->Data()[cell];
    return Counts(hero) ? hero : Ref<ZemmoHero>();
}

Ref<ZemmoTeam> SearchedSide(bool left)
{
    return ZemmoTeam::OfSide(left ? 1 : 2);
}

// The grid and its heroes taken anew from the searched dictionary.
[[gnu::noinline]] void FillGrid(WarFindTarget* finder, Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<ZemmoHero>>> from)
{
    Ref<tavrec::vm::ArrayOf<Ref<ZemmoHero>>> grid = finder->grid;
    for (int32_t cell = 0; cell <= 9; ++cell)
        grid->Data()[cell] = nullptr;
    from->ForEach([&grid](int32_t cell, Ref<ZemmoHero> hero) {
        if (cell >= 0 && cell <= 9)
            grid->Data()[cell] = hero;
    });
    Ref<tavrec::vm::ArrayOf<Ref<ZemmoHero>>> heroes = finder->gridHeroes;
    int32_t count = 0;
    for (int32_t cell = 0; cell <= 9; ++cell)
        if (grid->Data()[cell].Get() != nullptr)
            heroes->Data()[count++] = grid->Data()[cell];
    for (int32_t i = count; i < finder->gridHeroCount; ++i)
        heroes->Data()[i] = nullptr;
    finder->gridHeroCount = count;
    finder->gridFrom = from;
    finder->gridVersion = from->Version();
}

// The searched team's dictionary; an empty one when the battle has no such side. Inline: the grid
// mostly stands as the last search left it.
[[gnu::always_inline]] inline void Search(WarFindTarget* finder, Ref<ZemmoTeam> team)
{
    finder->heroteam =
        team.Get() != nullptr ? Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<ZemmoHero>>>(team->heroteam)
                              : tavrec::vm::New<tavrec::vm::corlib::Dictionary<int32_t, Ref<ZemmoHero>>>();
    Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<ZemmoHero>>> from = finder->heroteam;
    if (!ReferenceEquals(from, finder->gridFrom) || from->Version() != finder->gridVersion)
        FillGrid(finder, from);
}

// Each living hero of the grid, in cell order from 0.
template <class Visit> [[gnu::always_inline]] inline void EachLiving(WarFindTarget* finder, Visit visit)
{
    const Ref<ZemmoHero>* heroes = finder->gridHeroes->Data();
    for (int32_t i = 0, count = finder->gridHeroCount; i < count; ++i)
        if (Ref<ZemmoHero> hero = heroes[i]; hero.Get()->Cur_lift >= 1)
            visit(hero);
}

// The acting hero's lane order; null for a cell outside 1 to 9.
const uint32_t* LaneOrder(Ref<ZemmoHero> hero, bool backFirst)
{
    const uint32_t cell = hero.Get() != nullptr ? hero->m_pos_ID : 0;
    if (cell == 0 || cell > 9)
        return nullptr;
    switch ((cell - 1) % 3)
    {
    case 0: return backFirst ? kAboveBack : kAbove;
    case 1: return backFirst ? kMiddleBack : kMiddle;
    default: return backFirst ? kFollowingBack : kFollowing;
    }
}

// The first living hero in the order; none leaves the primary target as it was.
void FirstOf(WarFindTarget* finder, const uint32_t* order)
{
    if (order == nullptr)
        return;
    for (int i = 0; i < 9; ++i)
        if (Ref<ZemmoHero> hero = At(finder, order[i]); hero.Get() != nullptr)
        {
            finder->m_enemy = hero;
            return;
        }
}

// A focus-marked hero in the front-first order of lane 0; each hero asked may spend a trigger.
template <class Ask> bool Focused(WarFindTarget* finder, Ask ask)
{
    for (uint32_t cell : kAbove)
    {
        Ref<ZemmoHero> hero = At(finder, cell);
        if (hero.Get() == nullptr)
            continue;
        Ref<CBuffManager> buffs = hero->c_buffmanager;
        if (buffs.Get() != nullptr && ask(Ref<CBuffManager::CL_Gamebuff>(buffs->Ljihuo)))
        {
            finder->m_enemy = hero;
            return true;
        }
    }
    return false;
}

void BackColumnFirst(WarFindTarget* finder, bool focus)
{
    if (focus && Focused(finder, [](Ref<CBuffManager::CL_Gamebuff> s) { return s->GetBout(); }))
        return;
    FirstOf(finder, LaneOrder(finder->m_oneself, true));
}

void DefaultRule(WarFindTarget* finder, bool focus)
{
    if (focus && Focused(finder, [](Ref<CBuffManager::CL_Gamebuff> s) { return s->GetState(); }))
        return;
    FirstOf(finder, LaneOrder(finder->m_oneself, false));
}

void Primary(WarFindTarget* finder, uint32_t rule, bool focus)
{
    switch (rule)
    {
    case 1: {
        // Above every life, so the first living hero is taken without asking whether one was.
        Ref<ZemmoHero> lowest;
        int64_t least = INT64_MAX;
        EachLiving(finder, [&](Ref<ZemmoHero> hero) {
            if (const int32_t life = hero.Get()->Cur_lift; life < least)
            {
                lowest = hero;
                least = life;
            }
        });
        finder->m_enemy = lowest;
        break;
    }
    case 2: {
        int32_t most = 0;
        EachLiving(finder, [&](Ref<ZemmoHero> hero) {
            if (const int32_t life = hero.Get()->Cur_lift; life > most)
            {
                finder->m_enemy = hero;
                most = life;
            }
        });
        break;
    }
    case 3:
        finder->m_enemy = nullptr;
        for (uint32_t cell = 0; cell <= 9; ++cell)
            if (Ref<ZemmoHero> hero = At(finder, cell); hero.Get() != nullptr && hero->Leader == 1)
            {
                finder->m_enemy = hero;
                return;
            }
        BackColumnFirst(finder, focus);
        break;
    case 4: BackColumnFirst(finder, focus); break;
    case 5: {
        finder->m_enemy = nullptr;
        float least = 100.0f;
        EachLiving(finder, [&](Ref<ZemmoHero> hero) {
            const float share = float(hero->Cur_lift) / hero->life;
            if (finder->m_enemy.Get() == nullptr)
                finder->m_enemy = hero;
            if (share < least)
            {
                finder->m_enemy = hero;
                least = share;
            }
        });
        break;
    }
    default: DefaultRule(finder, focus); break;
    }
}

// The heroes an area rule picks, written straight into listhurt's storage (Refill): clearing the
// managed list and adding hero by hero paid its bounds, count and version for every pick of every
// action. At most the primary target and one draw per candidate.
constexpr int32_t kMostPicked = 10;

struct Picked
{
    Ref<ZemmoHero>* heroes;
    int32_t count = 0;

    void Add(Ref<ZemmoHero> hero) { heroes[count++] = hero; }
};

[[gnu::always_inline]] inline void AddIfLiving(WarFindTarget* finder, Picked& picked, int32_t column, int32_t lane)
{
    if (column < 0 || column > 2 || lane < 0 || lane > 2)
        return;
    if (Ref<ZemmoHero> hero = At(finder, uint32_t(3 * column + lane + 1)); hero.Get() != nullptr)
        picked.Add(hero);
}

void FillCandidates(WarFindTarget* finder)
{
    finder->randomh->Clear();
    for (uint32_t cell = 1; cell <= 9; ++cell)
        if (Ref<ZemmoHero> hero = At(finder, cell); hero.Get() != nullptr)
            finder->randomh->Add(hero);
    finder->m_num = finder->randomh->Count();
}

// The primary target's place on the grid, for the rules around it.
struct Centre
{
    bool onGrid;
    int32_t column;
    int32_t lane;
};

inline Centre CentreOf(Ref<ZemmoHero> primary)
{
    const uint32_t cell = primary.Get() != nullptr ? primary->m_pos_ID : 0;
    if (cell < 1 || cell > 9)
        return {false, 0, 0};
    return {true, int32_t(cell - 1) / 3, int32_t(cell - 1) % 3};
}

int32_t Pick(WarFindTarget* finder, uint32_t rule, Ref<ZemmoHero>* into)
{
    Picked picked{into};
    Ref<ZemmoHero> primary = finder->m_enemy;
    switch (rule)
    {
    case 2: {
        for (uint32_t at = 1; at <= 9; ++at)
            if (Ref<ZemmoHero> hero = At(finder, at); hero.Get() != nullptr)
                picked.Add(hero);
        for (int32_t i = picked.count - 1; i >= 0; --i)
            if (ReferenceEquals(picked.heroes[i], primary))
            {
                picked.heroes[i] = picked.heroes[0];
                picked.heroes[0] = primary;
                break;
            }
        break;
    }
    case 3: {
        FillCandidates(finder);
        for (int32_t k = finder->m_num; k >= 1 && picked.count < finder->number; --k)
        {
            const int32_t i = ovrinengine::Random::Range(0, k);
            picked.Add(finder->randomh->Get(i));
            finder->randomh->RemoveAt(i);
        }
        break;
    }
    case 4:
        if (const Centre at = CentreOf(primary); at.onGrid)
        {
            AddIfLiving(finder, picked, at.column, at.lane - 1);
            AddIfLiving(finder, picked, at.column, at.lane);
            AddIfLiving(finder, picked, at.column, at.lane + 1);
            AddIfLiving(finder, picked, at.column - 1, at.lane);
            AddIfLiving(finder, picked, at.column + 1, at.lane);
        }
        break;
    case 5:
        if (const Centre at = CentreOf(primary); at.onGrid)
            for (int32_t l = 0; l < 3; ++l)
                AddIfLiving(finder, picked, at.column, l);
        break;
    case 6:
        if (const Centre at = CentreOf(primary); at.onGrid)
            for (int32_t c = 0; c < 3; ++c)
                AddIfLiving(finder, picked, c, at.lane);
        break;
    case 7: {
        FillCandidates(finder);
        picked.Add(primary);
        int32_t drawn = 0;
        for (int32_t k = finder->m_num; k >= 1 && drawn < finder->number; --k)
        {
            const int32_t i = ovrinengine::Random::Range(0, k);
            Ref<ZemmoHero> hero = finder->randomh->Get(i);
            if (!ReferenceEquals(hero, primary))
            {
                picked.Add(hero);
                ++drawn;
            }
            finder->randomh->RemoveAt(i);
        }
        break;
    }
    default:
        if (primary.Get() != nullptr)
            picked.Add(primary);
        break;
    }
    return picked.count;
}

void Area(WarFindTarget* finder, uint32_t rule)
{
    finder->listhurt->Refill(kMostPicked, [&](Ref<ZemmoHero>* into) { return Pick(finder, rule, into); });
}

attackscope Recorded(uint32_t scope)
{
    if (scope == 7)
        return attackscope::multiple;
    return scope >= 1 && scope <= 6 ? attackscope(scope) : attackscope::single;
}
}

Ref<WarFindTarget> WarFindTarget::get_instance()
{
    if (Ref<WarFindTarget> current = _instance; !ovrinengine::Object::op_Implicit(current))
        _instance = tavrec::vm::As<WarFindTarget>(Smvc::singletion(ovrinengine::TypeObjectOf<WarFindTarget>()).Get());
    return _instance;
}

ListOf<ZemmoHero> WarFindTarget::Init(Ref<ZemmoHero> her, uint32_t scope, uint32_t protasis, uint32_t renshu, bool isjineng)
{
    m_oneself = her;
    // The area rule clears the selection before it fills it.
    if (her.Get() == nullptr)
    {
        listhurt->Clear();
        return listhurt;
    }
    // Its own team when it acts on its side (1), else the opposing one.
    const bool ownSide = her->m_Usbobject == 1;
    Search(this, SearchedSide(ownSide == (her->TeamID == 1)));
    number = int32_t(renshu);
    Primary(this, protasis, isjineng);
    if (protasis >= 1 && protasis <= 5)
        Protasis = attackprotasis(protasis);
    Area(this, scope);
    Scope = Recorded(scope);
    return listhurt;
}

ListOf<ZemmoHero> WarFindTarget::InitFuwen(Ref<ZemmoHero> her, uint32_t scope, uint32_t renshu, int32_t)
{
    listhurt->Clear();
    m_oneself = her;
    m_enemy = her;
    if (her.Get() == nullptr)
        return listhurt;
    Search(this, SearchedSide(her->TeamID == 1));
    number = int32_t(renshu);
    Area(this, scope);
    Scope = Recorded(scope);
    return listhurt;
}

ListOf<ZemmoHero> WarFindTarget::InitFuwenBuff(Ref<ZemmoHero> her, uint32_t scope, uint32_t renshu, int32_t team)
{
    return InitFuwen(her, scope, renshu, team);
}

Ref<ZemmoHero> WarFindTarget::Init(Ref<ZemmoHero> her)
{
    m_oneself = her;
    if (her.Get() == nullptr)
        return {};
    Search(this, SearchedSide((her->m_Usbobject == 1) == (her->TeamID == 1)));
    DefaultRule(this, false);
    return m_enemy;
}

void WarFindTarget::OnDestroy()
{
    heroteam = nullptr;
    gridFrom = nullptr;
    listhurt = nullptr;
    _instance = nullptr;
}
}
