#include "Game/Battle/FuwenManager.tav.h"

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"

#include <cstdint>

namespace gamebattle
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using WarFuwenList = corlib::List<Ref<WarFuwenBase>>;

// Named, not anonymous: the battle's files share unity batches.
namespace runegroups
{
// The groups below are of a run's items: n items of a list from an index on, the list being
// the run being merged (from 0) or the bar itself while the board cuts a run straight from it.

// Whether the group holds exactly the n items, in order.
inline bool HoldsRun(ListOf<WarFuwenBase> group, ListOf<WarFuwenBase> items, int32_t from, int32_t n)
{
    if (group == nullptr || group->Count() != n)
        return false;
    for (int32_t j = 0; j < n; ++j)
        if (!ReferenceEquals(group->Get(j), items->Get(from + j)))
            return false;
    return true;
}

// The board's groups cut before: kSlots slots, a group looked for in the kProbe slots from its
// first item's and size's hash, a new one put in a free one of them or else in turn over them.
constexpr int32_t kSlots = 64;
constexpr int32_t kProbe = 4;
static_assert(kSlots == 64, "FirstSlot takes the hash's top 6 bits");

inline int32_t FirstSlot(Ref<WarFuwenBase> first, int32_t n)
{
    const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(first.Get())) >> 4) + uint64_t(n);
    return int32_t((key * 0x9E3779B97F4A7C15ull) >> 58); // the top 6 bits: 0 to kSlots - 1
}

inline ListOf<WarFuwenBase> CutBefore(FuwenManager& board, ListOf<WarFuwenBase> items, int32_t from, int32_t n)
{
    ListOf<WarFuwenList> cut = board.m_GroupsCut;
    if (cut->Count() < kSlots)
        return nullptr;
    const int32_t first = FirstSlot(items->Get(from), n);
    for (int32_t p = 0; p < kProbe; ++p)
        if (ListOf<WarFuwenBase> group = cut->Get((first + p) & (kSlots - 1)); HoldsRun(group, items, from, n))
            return group;
    return nullptr;
}

void KeepCut(FuwenManager& board, ListOf<WarFuwenBase> group, int32_t n)
{
    ListOf<WarFuwenList> cut = board.m_GroupsCut;
    while (cut->Count() < kSlots)
        cut->Add(nullptr);
    const int32_t first = FirstSlot(group->Get(0), n);
    for (int32_t p = 0; p < kProbe; ++p)
    {
        const int32_t slot = (first + p) & (kSlots - 1);
        // A slot is free when empty or when its group was emptied (a dropped group given back).
        if (ListOf<WarFuwenBase> old = cut->Get(slot); old == nullptr || old->Count() == 0)
        {
            cut->Set(slot, group);
            return;
        }
    }
    board.m_GroupsNext = (board.m_GroupsNext + 1) % kProbe;
    cut->Set((first + board.m_GroupsNext) & (kSlots - 1), group);
}

// A new group of the n items, kept among the groups cut.
[[gnu::noinline]] ListOf<WarFuwenBase> NewGroup(FuwenManager& board, ListOf<WarFuwenBase> items, int32_t from, int32_t n)
{
    auto group = New<WarFuwenList>();
    group->SetInitialCapacity(n); // new List<WarFuwenBase>(n): the group's size is known
    for (int32_t k = 0; k < n; ++k)
        group->Add(items->Get(from + k));
    KeepCut(board, group, n);
    return group;
}

// The group of the n items; none when no item of them is usable (no item would keep it). A
// bar is merged again whenever it changes and mostly cuts the runs it cut before, now or some
// merges ago: a group that still holds these very items (the one the first usable item keeps, or
// one the board cut before) serves again, unchanged for whatever else holds it (a cell, a drag),
// rather than a copy of it.
[[gnu::always_inline]] inline ListOf<WarFuwenBase> GroupOf(FuwenManager& board, ListOf<WarFuwenBase> items, int32_t from, int32_t n)
{
    int32_t usable = from;
    while (usable < from + n && !(items->Get(usable) != nullptr && items->Get(usable)->can_use))
        ++usable;
    if (usable == from + n)
        return nullptr;
    if (ListOf<WarFuwenBase> kept = items->Get(usable)->m_ObjectFuwen2; HoldsRun(kept, items, from, n))
        return kept;
    if (ListOf<WarFuwenBase> before = CutBefore(board, items, from, n); before != nullptr)
        return before;
    return NewGroup(board, items, from, n);
}

// Each usable item of the group joins it with the rune and cost.
inline void JoinGroup(ListOf<WarFuwenBase> group, uint32_t rune, int32_t cost)
{
    for (int32_t k = 0; group != nullptr && k < group->Count(); ++k)
        if (Ref<WarFuwenBase> item = group->Get(k); item != nullptr && item->can_use)
            item->OnAddFuwen(group, rune, cost);
}

// The index of the last item of the run that starts at n: identical ids, both usable unless in a
// tutorial battle.
inline int32_t RunEnd(ListOf<WarFuwenBase> bar, int32_t n, bool tutorial)
{
    if (n + 1 >= bar->Count())
        return n;
    // Each item read and tested once: the next of one step is the item of the following one, and
    // nothing runs in between.
    Ref<WarFuwenBase> item = bar->Get(n);
    if (item == nullptr)
        return n;
    while (n + 1 < bar->Count())
    {
        Ref<WarFuwenBase> next = bar->Get(n + 1);
        if (next == nullptr || next->id != item->id)
            break;
        if (!tutorial && (!item->can_use || !next->can_use))
            break;
        item = next;
        ++n;
    }
    return n;
}

inline bool Tutorial()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle != nullptr && battle->wartype == WarType::Guide;
}

// The levels of the rune kind of a run starting at the item; none for a run that merges into
// nothing (a missing first item, kind 0 or a kind without levels).
inline ListOf<FuwenManager::FuData> LevelsOf(FuwenManager& board, Ref<WarFuwenBase> first)
{
    ListOf<FuwenManager::FuData> levels;
    if (first == nullptr || first->type == 0 || !board.cfg_fudata->TryGetValue(first->type, &levels))
        return nullptr;
    return levels;
}

// Onjiuma's steps from level k down, over F_list.
void CutLevelsFrom(FuwenManager& board, ListOf<FuwenManager::FuData> levels, int32_t k)
{
    for (; k >= 0; --k)
        // A level bigger than what is left of the run would take nothing.
        if (Ref<FuwenManager::FuData> level = levels->Get(k); level->dengji <= uint32_t(board.F_list->Count()))
            board.Ondiguei(level->dengji, level->ID, level->mofazhi);
}

// Whether a group of n items is a chain on the bar: three or more on the left, exactly three on
// the right.
inline bool IsChain(bool right, int32_t n)
{
    return right ? n == 3 : n >= 3;
}

// Sets the bar's chain flag for a chain; true when its markers are then to be made: the screen's
// flag for the bar still clear and a marker prefab set.
[[gnu::noinline]] bool MarksNewChain(FuwenManager& board, bool right)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<WarMainUI> screen = battle != nullptr ? battle->mainui : Ref<WarMainUI>();
    bool markedBefore;
    if (!right)
    {
        board.b_liangsuo_L = true;
        markedBefore = screen != nullptr && screen->c_fuwenliansuoL->Bm_fuwenliansuo;
    }
    else
    {
        board.b_liangsuo_R = true;
        markedBefore = screen != nullptr && screen->c_fuwenliansuoR->Bm_fuwenliansuo;
    }
    return !markedBefore && Object::op_Implicit(board.FW02);
}

// F_list holds the bar's items from at to last: what is left of a run.
[[gnu::noinline]] void HandOver(FuwenManager& board, ListOf<WarFuwenBase> bar, int32_t at, int32_t last)
{
    board.F_list->Clear();
    for (int32_t i = at; i <= last; ++i)
        board.F_list->Add(bar->Get(i));
}

// The run [n, last] of the bar cut as Onjiuma cuts it from F_list, but straight from the bar, so
// that its items are not copied into F_list and taken out of it group by group. Nothing it does
// runs anyone else's code (OnAddFuwen only records the group), so the battle, the mana and the
// levels stay as read. Where the steps would run such code (a chain's markers, whose scripts may
// change anything) or fail (a missing level), F_list takes what is left of the run and the steps
// of Onjiuma go on from there. Returns where the run's uncut items start, or -1 once F_list took
// over.
int32_t CutRunFromBar(FuwenManager& board, ListOf<WarFuwenBase> bar, int32_t n, int32_t last)
{
    ListOf<FuwenManager::FuData> levels = LevelsOf(board, bar->Get(n));
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (levels == nullptr || battle == nullptr)
        return n;
    const int32_t mana = battle->m_mofazhi;
    const bool right = board.liansuoLR;
    int32_t at = n;
    for (int32_t k = levels->Count() - 1; k >= 0; --k)
    {
        Ref<FuwenManager::FuData> level = levels->Get(k);
        if (level == nullptr)
        {
            HandOver(board, bar, at, last);
            CutLevelsFrom(board, levels, k);
            return -1;
        }
        const uint32_t size = level->dengji;
        const int32_t cost = level->mofazhi;
        if (size == 0 || mana < cost)
            continue;
        for (; uint32_t(last + 1 - at) >= size; at += int32_t(size))
        {
            if (IsChain(right, int32_t(size)) && MarksNewChain(board, right))
            {
                HandOver(board, bar, at, last);
                board.Ondiguei(size, level->ID, cost);
                CutLevelsFrom(board, levels, k - 1);
                return -1;
            }
            JoinGroup(GroupOf(board, bar, at, int32_t(size)), level->ID, cost);
        }
    }
    return at;
}
}

void FuwenManager::Awake()
{
    _inst = this;
}

void FuwenManager::Start()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mainui == nullptr)
        return;
    m_ObjectFuwen = battle->mainui->m_ObjectFuwen;
    m_ObjectFuwenLeft = battle->mainui->m_ObjectFuwenLeft;
    m_ObjectFuwenRight = battle->mainui->m_ObjectFuwenRight;
}

void FuwenManager::Update()
{
    initFuwen();
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!b_no_init || battle == nullptr || Object::op_Implicit(WarFuwenMove::_inst.Get()) || !battle->UPdataFuwen)
        return;
    Fewen();
    battle = ZemmoManager::_instance;
    if (battle != nullptr)
        battle->UPdataFuwen = false;
}

void FuwenManager::OnDestroys()
{
    if (_inst.Get() == this)
        _inst = nullptr;
}

void FuwenManager::initFuwen()
{
    if (b_no_init)
        return;
    for (auto entry : *gamedata::ConfigsData::cfg_runeSkill)
    {
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = entry.Value;
        if (row == nullptr)
            continue;
        auto level = New<FuData>();
        level->zhonglei = row->type;
        level->dengji = row->lv;
        level->ID = row->runeId;
        level->mofazhi = row->consumeValue;
        ListOf<FuData> levels;
        if (!cfg_fudata->TryGetValue(row->type, &levels))
        {
            levels = New<corlib::List<Ref<FuData>>>();
            cfg_fudata->Add(row->type, levels);
        }
        levels->Add(level);
    }
    for (auto entry : *cfg_fudata)
    {
        ListOf<FuData> levels = entry.Value;
        for (int32_t i = 0; i + 1 < levels->Count(); ++i)
            for (int32_t j = i + 1; j < levels->Count(); ++j)
                if (levels->Get(i)->dengji > levels->Get(j)->dengji)
                {
                    Ref<FuData> lower = levels->Get(j);
                    levels->Set(j, levels->Get(i));
                    levels->Set(i, lower);
                }
    }
    b_no_init = true;
}

void FuwenManager::Fewen()
{
    liansuoLR = false;
    b_liangsuo_L = false;
    b_liangsuo_R = false;
    Onliansuo(m_ObjectFuwenLeft);
    liansuoLR = true;
    Onliansuo(m_ObjectFuwenRight);
    Setlianuopandu();
}

void FuwenManager::Onliansuo(ListOf<WarFuwenBase> bar)
{
    if (bar == nullptr)
        return;
    m_fuwengeshu = bar->Count();
    // Each run cut straight from the bar; F_list ends holding the last run's uncut items, as the
    // steps leave it (from leftFrom to leftTo of the bar, unless it took them over itself).
    int32_t leftFrom = -1;
    int32_t leftTo = -1;
    for (int32_t n = 0; n < bar->Count();)
    {
        const int32_t last = runegroups::RunEnd(bar, n, runegroups::Tutorial());
        leftFrom = runegroups::CutRunFromBar(*this, bar, n, last);
        leftTo = last;
        n = last + 1;
    }
    if (leftFrom >= 0)
        runegroups::HandOver(*this, bar, leftFrom, leftTo);
}

int32_t FuwenManager::Setfewenright(int32_t n, ListOf<WarFuwenBase> bar)
{
    const bool tutorial = runegroups::Tutorial();
    F_list->Add(bar->Get(n));
    const int32_t last = runegroups::RunEnd(bar, n, tutorial);
    for (int32_t i = n + 1; i <= last; ++i)
        F_list->Add(bar->Get(i));
    return last;
}

void FuwenManager::Onjiuma()
{
    if (F_list->Count() == 0)
        return;
    if (ListOf<FuData> levels = runegroups::LevelsOf(*this, F_list->Get(0)); levels != nullptr)
        runegroups::CutLevelsFrom(*this, levels, levels->Count() - 1);
}

void FuwenManager::Ondiguei(uint32_t n, uint32_t p_id, int32_t cost)
{
    for (;;)
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        if (n == 0 || uint32_t(F_list->Count()) < n || battle == nullptr || battle->m_mofazhi < cost)
            return;
        Getliansuo(liansuoLR, int32_t(n));
        ListOf<WarFuwenBase> group = runegroups::GroupOf(*this, F_list, 0, int32_t(n));
        F_list->RemoveRange(0, int32_t(n));
        runegroups::JoinGroup(group, p_id, cost);
    }
}

void FuwenManager::Getliansuo(bool right, int32_t n)
{
    if (!runegroups::IsChain(right, n) || !runegroups::MarksNewChain(*this, right))
        return;
    for (int32_t k = 0; k < n && k < F_list->Count(); ++k)
    {
        Ref<WarFuwenBase> item = F_list->Get(k);
        if (!Object::op_Implicit(item))
            continue;
        Ref<GameObject> marker = tavrec::vm::As<GameObject>(Object::Instantiate(FW02));
        if (!Object::op_Implicit(marker))
            continue;
        marker->get_transform()->set_parent(item->get_transform());
        marker->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        p_Fw = marker;
    }
}

void FuwenManager::Setlianuopandu()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mainui == nullptr)
        return;
    battle->mainui->c_fuwenliansuoL->Bm_fuwenliansuo = b_liangsuo_L;
    battle->mainui->c_fuwenliansuoR->Bm_fuwenliansuo = b_liangsuo_R;
}
}
