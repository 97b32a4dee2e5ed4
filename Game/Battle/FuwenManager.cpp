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
// Whether the group holds exactly the run's first n items, in order.
inline bool HoldsRun(ListOf<WarFuwenBase> group, ListOf<WarFuwenBase> run, int32_t n)
{
    if (group == nullptr || group->Count() != n)
        return false;
    for (int32_t j = 0; j < n; ++j)
        if (!ReferenceEquals(group->Get(j), run->Get(j)))
            return false;
    return true;
}

// The group a usable item of the run's first n items already keeps, when it holds exactly those
// items in order; none otherwise.
inline ListOf<WarFuwenBase> KeptGroup(ListOf<WarFuwenBase> run, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
    {
        Ref<WarFuwenBase> item = run->Get(k);
        if (item == nullptr || !item->can_use)
            continue;
        ListOf<WarFuwenBase> kept = item->m_ObjectFuwen2;
        return HoldsRun(kept, run, n) ? kept : nullptr;
    }
    return nullptr;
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

inline ListOf<WarFuwenBase> CutBefore(FuwenManager& board, ListOf<WarFuwenBase> run, int32_t n)
{
    ListOf<WarFuwenList> cut = board.m_GroupsCut;
    if (cut->Count() < kSlots)
        return nullptr;
    const int32_t first = FirstSlot(run->Get(0), n);
    for (int32_t p = 0; p < kProbe; ++p)
        if (ListOf<WarFuwenBase> group = cut->Get((first + p) & (kSlots - 1)); HoldsRun(group, run, n))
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

// The group of the run's first n items; none when no item of them is usable (no item would keep
// it). A bar is merged again whenever it changes and mostly cuts the runs it cut before, now or
// some merges ago: a group that still holds these very items serves again, unchanged for whatever
// else holds it (a cell, a drag), rather than a copy of it.
ListOf<WarFuwenBase> GroupOf(FuwenManager& board, ListOf<WarFuwenBase> run, int32_t n)
{
    bool anyUsable = false;
    for (int32_t k = 0; k < n && !anyUsable; ++k)
        anyUsable = run->Get(k) != nullptr && run->Get(k)->can_use;
    if (!anyUsable)
        return nullptr;
    if (ListOf<WarFuwenBase> kept = KeptGroup(run, n); kept != nullptr)
        return kept;
    if (ListOf<WarFuwenBase> before = CutBefore(board, run, n); before != nullptr)
        return before;
    auto group = New<WarFuwenList>();
    group->SetInitialCapacity(n); // new List<WarFuwenBase>(n): the group's size is known
    for (int32_t k = 0; k < n; ++k)
        group->Add(run->Get(k));
    KeepCut(board, group, n);
    return group;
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
    for (int32_t n = 0; n < bar->Count();)
    {
        F_list->Clear();
        n = Setfewenright(n, bar) + 1;
        Onjiuma();
    }
}

int32_t FuwenManager::Setfewenright(int32_t n, ListOf<WarFuwenBase> bar)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const bool tutorial = battle != nullptr && battle->wartype == WarType::Guide;
    F_list->Add(bar->Get(n));
    while (n + 1 < bar->Count())
    {
        Ref<WarFuwenBase> item = bar->Get(n);
        Ref<WarFuwenBase> next = bar->Get(n + 1);
        if (item == nullptr || next == nullptr || next->id != item->id)
            break;
        if (!tutorial && (!item->can_use || !next->can_use))
            break;
        F_list->Add(next);
        ++n;
    }
    return n;
}

void FuwenManager::Onjiuma()
{
    if (F_list->Count() == 0 || F_list->Get(0) == nullptr || F_list->Get(0)->type == 0)
        return;
    ListOf<FuData> levels;
    if (!cfg_fudata->TryGetValue(F_list->Get(0)->type, &levels))
        return;
    for (int32_t k = levels->Count() - 1; k >= 0; --k)
        // A level bigger than what is left of the run would take nothing.
        if (Ref<FuData> level = levels->Get(k); level->dengji <= uint32_t(F_list->Count()))
            Ondiguei(level->dengji, level->ID, level->mofazhi);
}

void FuwenManager::Ondiguei(uint32_t n, uint32_t p_id, int32_t cost)
{
    for (;;)
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        if (n == 0 || uint32_t(F_list->Count()) < n || battle == nullptr || battle->m_mofazhi < cost)
            return;
        Getliansuo(liansuoLR, int32_t(n));
        ListOf<WarFuwenBase> group = runegroups::GroupOf(*this, F_list, int32_t(n));
        F_list->RemoveRange(0, int32_t(n));
        for (int32_t k = 0; group != nullptr && k < group->Count(); ++k)
        {
            Ref<WarFuwenBase> item = group->Get(k);
            if (item != nullptr && item->can_use)
                item->OnAddFuwen(group, p_id, cost);
        }
    }
}

void FuwenManager::Getliansuo(bool right, int32_t n)
{
    if (right ? n != 3 : n < 3)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<WarMainUI> screen = battle != nullptr ? battle->mainui : Ref<WarMainUI>();
    bool markedBefore;
    if (!right)
    {
        b_liangsuo_L = true;
        markedBefore = screen != nullptr && screen->c_fuwenliansuoL->Bm_fuwenliansuo;
    }
    else
    {
        b_liangsuo_R = true;
        markedBefore = screen != nullptr && screen->c_fuwenliansuoR->Bm_fuwenliansuo;
    }
    if (markedBefore || !Object::op_Implicit(FW02))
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
