/*
 * Shows the player's heroes as rows and, below them, rows for heroes not yet owned whose fragments
 * are in the bag. On entry the fragments are filtered into the shared list UIGlobal::adamWarData,
 * the heroes are sorted, and their rows are created and filled before the fragment rows follow.
 * That order matters: filling records the owned types in hasHeros, which ShowAllHero uses to leave
 * those heroes out, and ShowAllHero takes its position from the last owned row. A sort toggle
 * refills the existing rows in the new order.
 */
#include "Game/UI/Hero/UIHeroBag.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Hero/UIHeroMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
using uikit::EventDelegate;

namespace
{
using HeroBagItems = corlib::List<Ref<msg::Item>>;

// The row's item table entry without logging a miss (the bag holds items of every kind).
Ref<ConfigsData::ItemDateTxt> HeroBagItemRow(uint32_t itemId)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    Ref<ConfigsData::ItemDateTxt> row;
    if (rows.Get() != nullptr)
        rows->TryGetValue(itemId, &row);
    return row;
}

// The bag's items that compound into heroes (item rows of type 2, kind 4), in the bag's order.
void HeroBagCollectFragments()
{
    // The list object is created when missing and otherwise cleared and refilled. HeroBagHeld,
    // NoHeroSortBody and ShowAllHero read it, so on entry this has to run before them.
    Ref<HeroBagItems> fragments = UIGlobal::adamWarData;
    if (fragments.Get() == nullptr)
        UIGlobal::adamWarData = fragments = New<HeroBagItems>();
    fragments->Clear();
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    tavrec::vm::ListOf<msg::Item> items = bag.Get() != nullptr ? tavrec::vm::ListOf<msg::Item>(bag->get_Items()) : nullptr;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr)
            if (Ref<ConfigsData::ItemDateTxt> row = HeroBagItemRow(item->get_ItemId()); row.Get() != nullptr && row->Type == 2 &&
                row->Stype == 4)
                fragments->Add(item);
}

// Sorts the list in place by its keys, each read once: larger first, equal keys in no promised order.
template <class T, class Key>
void HeroBagSortBy(Ref<corlib::List<Ref<T>>> list, Key keyOf)
{
    // A null list counts as empty, so the loops below do nothing for it.
    const int32_t count = list.Get() != nullptr ? list->Count() : 0;
    std::vector<std::pair<uint64_t, int32_t>> keys;
    keys.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        keys.emplace_back(keyOf(Ref<T>(list->Get(i))), i);
    // Each key travels with its old index. Keys 5, 9, 5 at indexes 0, 1, 2 come out as 9 (1), 5
    // (0), 5 (2).
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The sorted order is gathered in a second list first. Writing straight back would overwrite
    // entries that later pairs still refer to by index.
    auto sorted = New<corlib::List<Ref<T>>>();
    for (const auto& [key, at] : keys)
        sorted->Add(list->Get(at));
    for (int32_t i = 0; i < count; ++i)
        list->Set(i, sorted->Get(i));
}

// The first advancement material's id and count of the hero's row; 0 for a row without one.
Ref<ConfigsData::TxtAdvanced_item> HeroBagMaterial(uint32_t actorId)
{
    Ref<ConfigsData::Hero> row = HeroRowOrLog(actorId);
    if (row.Get() == nullptr || row->advanced_items.Get() == nullptr || row->advanced_items->Count() == 0)
        return nullptr;
    return row->advanced_items->Get(0);
}

// Looks in the filtered fragment list, not in the whole bag, and returns the count of the first
// matching entry. A null list and an absent id both give 0.
uint32_t HeroBagHeld(uint32_t itemId)
{
    Ref<HeroBagItems> fragments = UIGlobal::adamWarData;
    for (int32_t i = 0; fragments.Get() != nullptr && i < fragments->Count(); ++i)
        if (Ref<msg::Item> item = fragments->Get(i); item.Get() != nullptr && item->get_ItemId() == itemId)
            return item->get_Num();
    return 0;
}

// Clears both lists together, because a row object and its component share one index. Rows that
// are already destroyed are skipped, and the list objects themselves stay in use for the next
// fill.
void HeroBagDestroyRows(Ref<corlib::List<Ref<GameObject>>> rows, Ref<corlib::List<Ref<UIHeroMsg>>> components)
{
    for (int32_t i = 0; rows.Get() != nullptr && i < rows->Count(); ++i)
        if (Ref<GameObject> row = rows->Get(i); Object::op_Implicit(row))
            Object::Destroy(row);
    if (rows.Get() != nullptr)
        rows->Clear();
    if (components.Get() != nullptr)
        components->Clear();
}

// A row from the template under the parent, at the place of its index in a grid of the cell
// height and row length.
Ref<GameObject> HeroBagAddRow(Ref<GameObject> parent, Ref<GameObject> prefab, int32_t index, Ref<uikit::UIGrid> grid)
{
    Ref<GameObject> row = uikit::NGUITools::AddChild(parent, prefab);
    // A maxPerLine of 0 would divide by zero, so it counts as one row per line. The integer
    // division truncates toward zero: with 4 per line, index 3 gives -3 / 4 = 0 and index 5 gives
    // -5 / 4 = -1, one cell height down.
    const int32_t perLine = grid->maxPerLine != 0 ? grid->maxPerLine : 1;
    // The y is set right away because ShowAllHero reads the last owned row's y in the same pass,
    // when the grid's own layout has merely been requested through repositionNow.
    row->get_transform()->set_localPosition(Vector3{0.0f, grid->cellHeight * float(-index / perLine), 0.0f});
    return row;
}

void HeroBagSetToggle(Ref<uikit::UIToggle> toggle, bool on)
{
    if (Object::op_Implicit(toggle))
        toggle->set_value(on);
}
}

void UIHeroBag::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIHeroBag::StartBody()
{
    UIBase::StartBody();
    // The three toggles share one handler, which tells them apart through UIToggle::current.
    for (Ref<uikit::UIToggle> toggle : {Ref<uikit::UIToggle>(tg_herofight), Ref<uikit::UIToggle>(tg_heroLv), Ref<uikit::UIToggle>(tg_heroQuality)})
        if (Object::op_Implicit(toggle))
            EventDelegate::Add(toggle->onChange, EventDelegate::Callback::New<&UIHeroBag::OnSort>(this));
}

void UIHeroBag::OnEnterBody()
{
    RecordCall("UIHeroBag.OnEnter");
    HeroBagCollectFragments();
    // Fills heroList, which CreateHeroSlot needs for its row count. On a first entry the
    // SetHeroValue call inside OnSort finds no rows yet, so the explicit call after CreateHeroSlot
    // does the filling.
    OnSort();
    CreateHeroSlot();
    SetHeroValue();
    ShowAllHero();
}

void UIHeroBag::OnSort()
{
    // Rebuilt from the store on each sort, so heroes gained or lost since the last one are picked
    // up. Records without a hero are left out.
    heroList->Clear();
    if (Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> store = CHeroData::heros; store.Get() != nullptr)
        for (auto entry : *store.Get())
            if (Ref<HeroProperty> record = entry.Value; record.Get() != nullptr && record->hero.Get() != nullptr)
                heroList->Add(record->hero.Get());
    // NGUI sets UIToggle::current while a toggle's onChange handlers run. Outside such a handler
    // it is null, and the order falls back to the fight value.
    Ref<uikit::UIToggle> current = uikit::UIToggle::current;
    if (Object::op_Implicit(current) && current.Get() == tg_heroLv.Get())
        HeroBagSortBy<msg::Hero>(heroList, [](Ref<msg::Hero> he) { return uint64_t(he->get_Lv()); });
    else if (Object::op_Implicit(current) && current.Get() == tg_heroQuality.Get())
        HeroBagSortBy<msg::Hero>(heroList, [](Ref<msg::Hero> he) { return uint64_t(he->get_Quality()); });
    else
        HeroBagSortBy<msg::Hero>(heroList, [](Ref<msg::Hero> he) { return uint64_t(he->get_Fight()); });
    // The rows are not rebuilt here: SetHeroValue writes the reordered heroes into the existing
    // rows by index.
    if (heroList->Count() != 0)
        SetHeroValue();
}

void UIHeroBag::CreateHeroSlot()
{
    if (Object::op_Implicit(heroPanel))
    {
        // Scrolling moves the panel and shifts its clip offset the opposite way, so both go back
        // to zero together. Resetting one alone would leave the visible window off the rows.
        heroPanel->get_transform()->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
        heroPanel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
    }
    HeroBagDestroyRows(hero_go_list, hero_msg_list);
    if (!Object::op_Implicit(heroGrid) || !Object::op_Implicit(go_heroMsg))
        return;
    // One row per hero of the list (the store's heroes that carry one).
    for (int32_t i = 0; i < heroList->Count(); ++i)
    {
        Ref<GameObject> row = HeroBagAddRow(heroGrid->get_gameObject(), go_heroMsg, i, heroGrid);
        hero_go_list->Add(row);
        // Added even when the component is missing, so that an index means the same row in both
        // lists. SetHeroValue skips the null.
        hero_msg_list->Add(row->GetComponent<UIHeroMsg>());
        uikit::NGUITools::MarkParentAsChanged(row);
    }
    heroGrid->repositionNow = true;
}

void UIHeroBag::SetHeroValue()
{
    RecordCall("UIHeroBag.SetHeroValue");
    // OnSort may rebuild heroList after the rows were made, so the lengths can differ, and the
    // smaller one keeps both reads in range. With 10 heroes and 8 rows, the first 8 heroes are
    // filled in.
    const int32_t count = std::min(hero_msg_list->Count(), heroList->Count());
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<msg::Hero> he = heroList->Get(i);
        Ref<UIHeroMsg> row = hero_msg_list->Get(i);
        if (he.Get() == nullptr || !Object::op_Implicit(row))
            continue;
        Ref<ConfigsData::TxtAdvanced_item> material = HeroBagMaterial(he->get_ActorId());
        // A hero without a material, or with a material id of 0, is shown with a held count of 0.
        const uint32_t held = material.Get() != nullptr && material->itemId != 0 ? HeroBagHeld(material->itemId) : 0;
        row->InitShow(he, held);
        // The row's fill may run handlers that destroy the screen or the row.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(row))
            return;
        auto click = UIHeroMsg::clickDelegate::New<&UIHeroBag::EventOnClick>(this);
        // Rows are refilled on each sort, so the handler is removed before it is added. Otherwise
        // a row filled twice would call EventOnClick twice per click.
        row->remove_onClickEvent(click);
        row->add_onClickEvent(click);
        // Records the table row's type rather than the actor id, because ShowAllHero compares it
        // with the type of a summon entry.
        if (Ref<ConfigsData::Hero> heroRow = HeroRowOrLog(he->get_ActorId()); heroRow.Get() != nullptr && !hasHeros->Contains(heroRow->type))
            hasHeros->Add(heroRow->type);
    }
}

void UIHeroBag::NoHeroSortBody()
{
    Ref<HeroBagItems> fragments = UIGlobal::adamWarData;
    // Enough to summon first (the top bit), then the smaller item id first.
    HeroBagSortBy<msg::Item>(fragments, [](Ref<msg::Item> item) {
        // Key 0 puts null entries behind the real items.
        if (item.Get() == nullptr)
            return uint64_t(0);
        Ref<ConfigsData::ItemDateTxt> row = HeroBagItemRow(item->get_ItemId());
        const bool enough = row.Get() != nullptr && item->get_Num() >= row->composeValue;
        // Bit 32 outweighs the whole id part, and subtracting from UINT32_MAX turns the descending
        // sort into ascending ids. Item 10 with enough pieces gets 4294967296 + 4294967285, item 5
        // without enough gets 4294967290, so item 10 comes first.
        return (uint64_t(enough) << 32) | uint64_t(UINT32_MAX - item->get_ItemId());
    });
}

void UIHeroBag::ShowAllHero()
{
    HeroBagDestroyRows(noHeroGo, noHeroMsg);
    // The sort comes before the rows are made, because they take their places in list order.
    NoHeroSort();
    if (!Object::op_Implicit(heroGrid) || !Object::op_Implicit(gridNoHero) || !Object::op_Implicit(go_heroMsg))
        return;
    // Without owned rows the fragment rows start where the first owned row would stand.
    Ref<GameObject> last = hero_go_list->Count() != 0 ? hero_go_list->Get(hero_go_list->Count() - 1) : nullptr;
    const float y = Object::op_Implicit(last) ? last->get_transform()->get_localPosition().y : heroGrid->cellHeight;
    const float h = heroGrid->cellHeight;
    const Vector3 gridAt = heroGrid->get_transform()->get_localPosition();
    // With a cell height of 100 and the last owned row at y -100, the offset is -100 - 40 - 100 =
    // -240: one cell below that row plus a gap of 40. Without owned rows y equals h, the two
    // cancel out and the offset is -40.
    gridNoHero->get_transform()->set_localPosition(Vector3{gridAt.x, gridAt.y + y - 40.0f - h, gridAt.z});
    Ref<HeroBagItems> fragments = UIGlobal::adamWarData;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeroSummon>>> summons = ConfigsData::cfg_heroSummon;
    // Counts the rows made, not the fragments visited, so a skipped fragment leaves no gap.
    int32_t n = 0;
    for (int32_t i = 0; fragments.Get() != nullptr && summons.Get() != nullptr && i < fragments->Count(); ++i)
    {
        Ref<msg::Item> item = fragments->Get(i);
        if (item.Get() == nullptr)
            continue;
        for (auto entry : *summons.Get())
        {
            Ref<ConfigsData::TxtHeroSummon> summon = entry.Value;
            if (summon.Get() == nullptr || hasHeros->Contains(summon->type) || summon->itemId != item->get_ItemId())
                continue;
            // The row hangs under gridNoHero but takes its cell height and row length from
            // heroGrid, so both blocks have the same spacing.
            Ref<GameObject> row = HeroBagAddRow(gridNoHero->get_gameObject(), go_heroMsg, n, heroGrid);
            noHeroGo->Add(row);
            Ref<UIHeroMsg> msg = row->GetComponent<UIHeroMsg>();
            if (Object::op_Implicit(msg))
                msg->InitShow(entry.Key, item);
            noHeroMsg->Add(msg);
            uikit::NGUITools::MarkParentAsChanged(row);
            ++n;
            // The first matching summon entry wins, so a fragment gets at most one row.
            break;
        }
    }
    if (!Object::op_Implicit(go_label))
        return;
    if (noHeroGo->Count() != 0)
    {
        // Uses the same y and h as the grid above: y -100 with a cell height of 100 gives -65, and
        // no owned rows gives 135.
        go_label->get_transform()->set_localPosition(Vector3{0.0f, y + 135.0f - h, 0.0f});
        go_label->SetActive(true);
        gridNoHero->repositionNow = true;
    }
    else
        go_label->SetActive(false);
}

void UIHeroBag::EventOnClick(Ref<msg::Hero> he)
{
    if (he.Get() == nullptr || !Object::op_Implicit(moreInfo))
        return;
    // The cid is stored before Init so that Init can already read it. The screen is checked again
    // afterwards, before its panel is shown.
    moreInfo->curHeroCid = he->get_Cid();
    moreInfo->Init();
    if (Object::op_Implicit(this) && Object::op_Implicit(ui_moreHeroInfomation))
        ui_moreHeroInfomation->SetActive(true);
}

void UIHeroBag::OnExitBody()
{
    // The rows go before the toggles are reset: a toggle change runs OnSort, whose SetHeroValue
    // then finds no rows to fill.
    HeroBagDestroyRows(hero_go_list, hero_msg_list);
    HeroBagDestroyRows(noHeroGo, noHeroMsg);
    // Puts the selection back on the fight value, the order that OnSort also uses on a plain
    // entry.
    HeroBagSetToggle(tg_herofight, true);
    HeroBagSetToggle(tg_heroLv, false);
    HeroBagSetToggle(tg_heroQuality, false);
}

void UIHeroBag::SetNull()
{
    tg_herofight = nullptr;
    tg_heroQuality = nullptr;
    tg_heroLv = nullptr;
    go_heroMsg = nullptr;
    heroGrid = nullptr;
    heroPanel = nullptr;
    ui_moreHeroInfomation = nullptr;
    lb_heroLeaders = nullptr;
    ui_suit = nullptr;
    lb_suit = nullptr;
    ui_heroBagMain = nullptr;
    go_label = nullptr;
    moreInfo = nullptr;
    gridNoHero = nullptr;
}

void UIHeroBag::OnDestroy()
{
    UnregisterHeroScreen(this);
    // Cleared only while it still points to this screen, so a newer one that took the place in its
    // Awake keeps it.
    if (Ref<UIHeroBag> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}
}
