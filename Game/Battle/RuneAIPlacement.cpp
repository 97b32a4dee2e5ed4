#include "Game/Battle/RuneAIPlacement.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"

#include <cstdint>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runeplacement
{
using ovrinengine::Object;
using HeroTeam = corlib::Dictionary<int32_t, Ref<ZemmoHero>>;

Ref<ZemmoTeam> Team(bool left)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return Ref<ZemmoTeam>();
    return left ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
}

DictionaryOf<int32_t, ZemmoHero> HeroesOf(Ref<ZemmoTeam> team)
{
    return team != nullptr && team->heroteam != nullptr ? team->heroteam : New<HeroTeam>();
}

// heroteam's heroes in team order taken again (none without heroteam); its living are then to be
// found again.
[[gnu::noinline]] void TakeTeam(RuneAIPlacement* ai)
{
    ai->m_LivingKept = false;
    DictionaryOf<int32_t, ZemmoHero> team = ai->heroteam;
    if (team == nullptr)
    {
        ai->m_TeamCount = 0;
        ai->m_TeamFrom = nullptr;
        return;
    }
    if (ai->m_TeamHeroes->Length() < team->Count())
    {
        ai->m_TeamHeroes = ArrayOf<Ref<ZemmoHero>>::New(team->Count());
        ai->m_Living = ArrayOf<Ref<ZemmoHero>>::New(team->Count());
        ai->m_Rated = ArrayOf<Ref<ZemmoHero>>::New(team->Count());
        ai->m_RatedCells = ArrayOf<Ref<RuneAIPlacement::AICell>>::New(team->Count());
    }
    // The walks leave what is past their counts (heroes of the kept team, held there anyway, and
    // candidate entries): a team taken again lets go of them.
    for (int32_t i = 0; i < ai->m_Living->Length(); ++i)
        ai->m_Living->Data()[i] = nullptr;
    for (int32_t i = 0; i < ai->m_Rated->Length(); ++i)
    {
        ai->m_Rated->Data()[i] = nullptr;
        ai->m_RatedCells->Data()[i] = nullptr;
    }
    ai->m_LivingCount = 0;
    ai->m_RatedCount = 0;
    Ref<ArrayOf<Ref<ZemmoHero>>> kept = ai->m_TeamHeroes;
    int32_t count = 0;
    for (auto entry : *team)
        kept->Data()[count++] = entry.Value;
    for (int32_t rest = count; rest < kept->Length(); ++rest)
        kept->Data()[rest] = nullptr;
    ai->m_TeamCount = count;
    ai->m_TeamFrom = team;
    ai->m_TeamVersion = team->Version();
}

// heroteam's heroes in team order, taken again only when heroteam or its version changed: every
// walk asks, and mostly nothing changed.
inline void KeepTeam(RuneAIPlacement* ai)
{
    DictionaryOf<int32_t, ZemmoHero> team = ai->heroteam;
    if (team == nullptr || !ReferenceEquals(team, ai->m_TeamFrom) || team->Version() != ai->m_TeamVersion)
        TakeTeam(ai);
}

// The kept team's living heroes found again; which of them are rated, too.
[[gnu::noinline]] void TakeLiving(RuneAIPlacement* ai)
{
    Ref<ZemmoHero>* kept = ai->m_TeamHeroes->Data();
    Ref<ZemmoHero>* living = ai->m_Living->Data();
    const int32_t heroes = ai->m_TeamCount;
    int32_t count = 0;
    for (int32_t i = 0; i < heroes; ++i)
        if (LivingHero(kept[i]))
            living[count++] = kept[i];
    ai->m_LivingCount = count;
    ai->m_LivingKept = true;
    ai->m_RatedVersion = -1;
}

// heroteam's living heroes in team order, found again only when they may have changed.
inline void KeepLiving(RuneAIPlacement* ai)
{
    KeepTeam(ai);
    if (!ai->m_LivingKept)
        TakeLiving(ai);
}

// Visits heroteam's living heroes in team order while the visit returns true; false when one
// stopped it. For visits that run nobody else's code: the living stay as the evaluation's first
// walk found them.
template <class Visit>
bool EachLiving(Ref<RuneAIPlacement> ai, Visit&& visit)
{
    KeepLiving(ai.Get());
    Ref<ArrayOf<Ref<ZemmoHero>>> living = ai->m_Living;
    const int32_t count = ai->m_LivingCount;
    for (int32_t i = 0; i < count; ++i)
        if (!visit(Ref<ZemmoHero>(living->Data()[i])))
            return false;
    return true;
}

// EachLiving for visits that run others' code (a buff manager's, a skill's), which may change any
// hero: each one's life is read as the walk reaches it, and the living are found again after.
template <class Visit>
bool EachLivingNow(Ref<RuneAIPlacement> ai, Visit&& visit)
{
    KeepTeam(ai.Get());
    Ref<ArrayOf<Ref<ZemmoHero>>> kept = ai->m_TeamHeroes;
    const int32_t count = ai->m_TeamCount;
    bool completed = true;
    for (int32_t i = 0; i < count && completed; ++i)
        if (Ref<ZemmoHero> hero = kept->Data()[i]; LivingHero(hero))
            completed = visit(hero);
    ai->m_LivingKept = false;
    return completed;
}

// The living heroes whose cells are candidates, with their candidates, found again only when the
// living or the candidate table changed: the secondary rules add to scores but change no key.
void KeepRated(Ref<RuneAIPlacement> ai)
{
    KeepLiving(ai.Get());
    DictionaryOf<int32_t, RuneAIPlacement::AICell> candidates = ai->runeHoer;
    if (candidates != nullptr && candidates->Version() == ai->m_RatedVersion)
        return;
    Ref<ArrayOf<Ref<ZemmoHero>>> living = ai->m_Living;
    Ref<ArrayOf<Ref<ZemmoHero>>> rated = ai->m_Rated;
    Ref<ArrayOf<Ref<RuneAIPlacement::AICell>>> cells = ai->m_RatedCells;
    int32_t count = 0;
    for (int32_t i = 0; i < ai->m_LivingCount; ++i)
    {
        Ref<ZemmoHero> hero = living->Data()[i];
        Ref<FuwenCell> cell = hero->m_fuwenCell;
        Ref<RuneAIPlacement::AICell> candidate;
        if (cell != nullptr && candidates->TryGetValue(cell->ID, &candidate))
        {
            rated->Data()[count] = hero;
            cells->Data()[count++] = candidate;
        }
    }
    ai->m_RatedCount = count;
    ai->m_RatedVersion = candidates != nullptr ? candidates->Version() : -1;
}

// The living hero of a grid cell; none for an empty cell.
Ref<ZemmoHero> OnCell(Ref<RuneAIPlacement> ai, int32_t column, int32_t row)
{
    Ref<ZemmoHero> hero;
    const uint32_t cell = ai->CellArr->Data()[column * 3 + row];
    if (!ai->heroteam->TryGetValue(int32_t(cell), &hero) || !LivingHero(hero))
        return Ref<ZemmoHero>();
    return hero;
}

int32_t LivingInColumn(Ref<RuneAIPlacement> ai, int32_t column)
{
    int32_t count = 0;
    for (int32_t row = 0; row < 3; ++row)
        count += OnCell(ai, column, row) != nullptr ? 1 : 0;
    return count;
}

void Nominate(Ref<RuneAIPlacement> ai, Ref<ZemmoHero> hero, int32_t score, bool addlist)
{
    if (hero == nullptr)
        return;
    if (addlist)
        ai->AddList(hero->m_fuwenCell, score);
    else
        ai->Addscore(hero->m_fuwenCell, score);
}

void NominateColumn(Ref<RuneAIPlacement> ai, int32_t column, int32_t score, bool addlist)
{
    for (int32_t row = 0; row < 3; ++row)
        Nominate(ai, OnCell(ai, column, row), score, addlist);
}

// The buff kind the card's rune lays: its rune-skill row's first buff's type; 0 without the rows.
int32_t CardBuffKind(uint32_t rune)
{
    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(rune);
    if (row == nullptr)
        return 0;
    Ref<gamedata::ConfigsData::HeroBuff> buff = gamedata::ConfigsData::Getcfg_herobuff(int32_t(row->buff1));
    return buff != nullptr ? buff->type : 0;
}

// Rule 11: the lanes (cells 1 4 7, 2 5 8, 3 6 9) with the most living heroes.
void FullestLanes(Ref<RuneAIPlacement> ai, int32_t score, bool addlist)
{
    int32_t counts[3] = {};
    int32_t most = 0;
    for (int32_t lane = 0; lane < 3; ++lane)
    {
        for (int32_t column = 0; column < 3; ++column)
            counts[lane] += OnCell(ai, column, lane) != nullptr ? 1 : 0;
        most = counts[lane] > most ? counts[lane] : most;
    }
    for (int32_t lane = 0; lane < 3; ++lane)
        if (counts[lane] == most)
            for (int32_t column = 0; column < 3; ++column)
                Nominate(ai, OnCell(ai, column, lane), score, addlist);
}

// The rules over heroteam; false when one ends the evaluation.
bool ApplyRule(Ref<RuneAIPlacement> ai, uint32_t rule, int32_t num, int32_t score, bool addlist)
{
    auto nominateIf = [&](auto&& selected) {
        EachLiving(ai, [&](Ref<ZemmoHero> hero) {
            if (selected(hero))
                Nominate(ai, hero, score, addlist);
            return true;
        });
    };
    // A secondary rule only scores cells already nominated: a hero off them need not be asked its
    // life share (its most life with talents, a division), which could change no score, and the
    // candidate found for its cell is the one Addscore would find.
    auto lifeRule = [&](auto&& selected) {
        if (addlist)
            return nominateIf(selected);
        KeepRated(ai);
        Ref<ArrayOf<Ref<ZemmoHero>>> rated = ai->m_Rated;
        Ref<ArrayOf<Ref<RuneAIPlacement::AICell>>> cells = ai->m_RatedCells;
        for (int32_t i = 0; i < ai->m_RatedCount; ++i)
            if (selected(Ref<ZemmoHero>(rated->Data()[i])))
                Ref<RuneAIPlacement::AICell>(cells->Data()[i])->priorityLv += score;
    };
    switch (rule)
    {
    case 1:
        lifeRule([&](Ref<ZemmoHero> hero) { return ai->OnHPless70(hero) != nullptr; });
        return true;
    case 2:
        lifeRule([&](Ref<ZemmoHero> hero) { return ai->OnHPless99(hero) != nullptr; });
        return true;
    case 3:
    case 4: {
        Ref<ZemmoHero> picked;
        if (!ai->ThehandZemmo(picked))
            return false;
        if (rule == 3 || picked == nullptr)
        {
            Nominate(ai, picked, score, addlist);
            return true;
        }
        if (picked->zemmoatskill == nullptr)
            return false;
        ListOf<ZemmoHero> targets = picked->zemmoatskill->FindAtHerosTest();
        ai->m_LivingKept = false; // the skill's search is its own code
        for (int32_t i = targets->Count() - 1; i >= 0; --i)
            Nominate(ai, targets->Get(i), score, addlist);
        return true;
    }
    case 5:
        NominateColumn(ai, LivingInColumn(ai, 0) > 0 ? 0 : 1, score, addlist);
        return true;
    case 6:
        nominateIf([](Ref<ZemmoHero> hero) { return hero->m_fury >= 100; });
        return true;
    case 7: {
        bool any = false;
        int32_t highest = 0;
        EachLiving(ai, [&](Ref<ZemmoHero> hero) {
            highest = !any || hero->m_fury > highest ? hero->m_fury : highest;
            any = true;
            return true;
        });
        nominateIf([&](Ref<ZemmoHero> hero) { return hero->m_fury == highest; });
        return true;
    }
    case 8:
        nominateIf([](Ref<ZemmoHero> hero) { return hero->m_fury >= 51 && hero->m_fury <= 99; });
        return true;
    case 9:
    case 15: {
        // The first of the highest attack, or of the lowest life.
        Ref<ZemmoHero> best;
        EachLiving(ai, [&](Ref<ZemmoHero> hero) {
            if (best == nullptr || (rule == 9 ? hero->showAttack > best->showAttack : hero->Cur_lift < best->Cur_lift))
                best = hero;
            return true;
        });
        if (rule == 15 && best == nullptr)
            return false;
        Nominate(ai, best, score, addlist);
        return true;
    }
    case 10:
        return true;
    case 11:
        FullestLanes(ai, score, addlist);
        return true;
    case 12:
        NominateColumn(ai, LivingInColumn(ai, 0) > LivingInColumn(ai, 1) ? 0 : 1, score, addlist);
        return true;
    case 13:
        Nominate(ai, ai->Leaderhero, score, addlist);
        return true;
    case 14:
        return EachLivingNow(ai, [&](Ref<ZemmoHero> hero) {
            if (hero->c_buffmanager == nullptr)
                return false;
            if (!hero->c_buffmanager->HasFindBuff(num))
                Nominate(ai, hero, score, addlist);
            return true;
        });
    default:
        return true;
    }
}

// onFindcell's steps, in the evaluation's own body too: it runs four rules for each card.
[[gnu::always_inline]] inline bool FindCell(RuneAIPlacement& ai, uint32_t Lv, int32_t score, bool addlist)
{
    if (Lv < 1 || Lv > 15)
        return true;
    const bool targetLeft = ai.LR == 1;
    Ref<ZemmoTeam> scanned = Team(Lv == 4 ? !targetLeft : targetLeft);
    int32_t num = 0;
    if (Lv == 13)
        ai.Leaderhero = scanned != nullptr ? Ref<ZemmoHero>(scanned->Leader) : Ref<ZemmoHero>();
    else
        ai.heroteam = HeroesOf(scanned);
    if (Lv == 14)
        num = CardBuffKind(ai.fuwenID);
    return ApplyRule(&ai, Lv, num, score, addlist);
}
}

using namespace runeplacement;

void RuneAIPlacement::CtorBody()
{
    CellArr = ArrayOf<uint32_t>::New(9);
    for (uint32_t cell = 1; cell <= 9; ++cell)
        CellArr->Data()[cell - 1] = cell;
}

bool RuneAIPlacement::FindCellPos()
{
    if (RunAI != nullptr)
    {
        runeHoer->Clear();
        m_CellsUsed = 0;
        m_LivingKept = false;
        const bool completed = FindCell(*this, RunAI->AIpriority, 4, true) && OnImutex(RunAI->AImutex, -8) &&
                               FindCell(*this, RunAI->AIpri1, 1, false) && FindCell(*this, RunAI->AIpri2, 1, false) &&
                               FindCell(*this, RunAI->AIpri3, 1, false);
        if (!completed)
        {
            m_cell = nullptr;
            return false;
        }
    }
    FindWay();
    return true;
}

bool RuneAIPlacement::onFindcell(uint32_t Lv, int32_t score, bool addlist)
{
    m_LivingKept = false; // the heroes may have changed since the last rule
    return FindCell(*this, Lv, score, addlist);
}

bool RuneAIPlacement::OnImutex(int32_t p_bufftype, int32_t)
{
    if (p_bufftype >= 1)
    {
        Ref<RuneAIPlacement> self(this);
        const bool completed = EachLivingNow(self, [&self, p_bufftype](Ref<ZemmoHero> hero) {
            if (hero->c_buffmanager == nullptr)
                return false;
            if (hero->c_buffmanager->HasFindBuff(p_bufftype))
                self->deleteList(hero->m_fuwenCell, 0);
            return true;
        });
        if (!completed)
            return false;
    }
    else if (p_bufftype == -1)
    {
        // A side without a leader (a monster wave) has no leader's cell to strike out.
        Ref<ZemmoTeam> target = Team(LR == 1);
        Leaderhero = target != nullptr ? Ref<ZemmoHero>(target->Leader) : Ref<ZemmoHero>();
        if (Leaderhero != nullptr)
            deleteList(Leaderhero->m_fuwenCell, 0);
    }
    return true;
}

void RuneAIPlacement::FindWay()
{
    m_cell = nullptr;
    for (auto entry : *runeHoer)
    {
        Ref<AICell> candidate = entry.Value;
        if (m_cell == nullptr || candidate->priorityLv > m_cell->priorityLv)
            m_cell = candidate;
        else if (candidate->priorityLv == m_cell->priorityLv && ovrinengine::Random::Range(0, 2) == 1)
            m_cell = candidate;
    }
    if (m_cell != nullptr && m_cell->priorityLv <= 0)
        m_cell = nullptr;
}

void RuneAIPlacement::AddList(Ref<FuwenCell> p_ell, int32_t score)
{
    if (p_ell == nullptr)
        return;
    // The next pool entry goes in unless the cell is a candidate already: one look-up for a new
    // candidate. It is set only once in, as it may be the last evaluation's m_cell.
    Ref<AICell> entry;
    if (m_CellsUsed < m_CellPool->Count())
        entry = m_CellPool->Get(m_CellsUsed);
    else
    {
        entry = New<AICell>();
        m_CellPool->Add(entry);
    }
    if (runeHoer->TryAdd(p_ell->ID, entry))
    {
        ++m_CellsUsed;
        entry->priorityLv = 0;
        entry->Cell = p_ell;
        return;
    }
    Ref<AICell> present;
    runeHoer->TryGetValue(p_ell->ID, &present);
    present->priorityLv += score;
}

void RuneAIPlacement::Addscore(Ref<FuwenCell> p_ell, int32_t score)
{
    Ref<AICell> entry;
    if (p_ell != nullptr && runeHoer->TryGetValue(p_ell->ID, &entry))
        entry->priorityLv += score;
}

void RuneAIPlacement::deleteList(Ref<FuwenCell> p_ell, int32_t)
{
    if (p_ell != nullptr)
        runeHoer->Remove(p_ell->ID);
}

Ref<FuwenCell> RuneAIPlacement::OnHPless70(Ref<ZemmoHero> p_hero)
{
    if (p_hero == nullptr)
        return Ref<FuwenCell>();
    const int32_t most = p_hero->get_getMamlift();
    if (most <= 0)
        return Ref<FuwenCell>();
    const double share = double(p_hero->Cur_lift) / double(most);
    return share < 0.7 ? Ref<FuwenCell>(p_hero->m_fuwenCell) : Ref<FuwenCell>();
}

Ref<FuwenCell> RuneAIPlacement::OnHPless99(Ref<ZemmoHero> p_hero)
{
    if (p_hero == nullptr)
        return Ref<FuwenCell>();
    return p_hero->Cur_lift < p_hero->get_getMamlift() - 50 ? Ref<FuwenCell>(p_hero->m_fuwenCell) : Ref<FuwenCell>();
}

bool RuneAIPlacement::ThehandZemmo(Ref<ZemmoHero>& picked)
{
    picked = nullptr;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || !Object::op_Implicit(battle->m_at_Zemmo))
        return false;
    const int32_t cur = battle->m_at_Zemmo->Num_AtID;
    EachLivingNow(Ref<RuneAIPlacement>(this), [&](Ref<ZemmoHero> hero) {
        if (picked == nullptr)
            picked = hero;
        else if (picked->Num_AtID >= cur ? hero->Num_AtID < picked->Num_AtID
                                         : hero->Num_AtID > cur || hero->Num_AtID < picked->Num_AtID)
            picked = hero;
        return true;
    });
    return true;
}
}
