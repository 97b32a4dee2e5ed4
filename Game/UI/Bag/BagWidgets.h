#pragma once
// What the bag's screens share: the item icon of their widgets, the in-place sort of their item
// lists and their grids of item slots.

#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gameui
{
// The bag's grids: slots in rows of six, never more than 200.
inline constexpr int32_t kBagSlotsPerRow = 6;
inline constexpr int32_t kBagSlotsMost = 200;
// The item kind (Sstype) of the colourful gems among the usable items.
inline constexpr uint32_t kColourfulGemKind = 1016;

// The sprite from the item atlas holding the icon, or else the first sprite of the atlas the widget
// already has.
inline void ShowBagItemIcon(tavrec::vm::Ref<uikit::UISprite> sprite, tavrec::vm::StringRef icon)
{
    if (!ovrinengine::Object::op_Implicit(sprite))
        return;
    tavrec::vm::Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    tavrec::vm::Ref<uikit::UIAtlas> atlas =
        ovrinengine::Object::op_Implicit(atlases) && icon.Get() != nullptr ? UIMethod::SearchAtlas(atlases->itemAtlas, icon) : nullptr;
    if (atlas.Get() != nullptr)
    {
        sprite->set_atlas(atlas);
        sprite->set_spriteName(icon);
        return;
    }
    tavrec::vm::Ref<uikit::UIAtlas> own = sprite->get_atlas();
    if (!ovrinengine::Object::op_Implicit(own))
        return;
    auto sprites = own->get_spriteList();
    if (sprites.Get() != nullptr && sprites->Count() != 0)
        sprite->set_spriteName(tavrec::vm::Ref<uikit::UISpriteData>(sprites->Get(0))->name);
}

// Sorts the list in place by a key read once per item (ascending; equal keys keep their order).
// The native side holds positions only: the items stay in managed lists.
template <class Key>
void SortBagItems(tavrec::vm::Ref<corlib::List<tavrec::vm::Ref<msg::Item>>> list, Key keyOf)
{
    using Items = corlib::List<tavrec::vm::Ref<msg::Item>>;
    const int32_t count = list.Get() != nullptr ? list->Count() : 0;
    using K = decltype(keyOf(tavrec::vm::Ref<msg::Item>()));
    std::vector<std::pair<K, int32_t>> keyed;
    keyed.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        keyed.emplace_back(keyOf(tavrec::vm::Ref<msg::Item>(list->Get(i))), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto before = tavrec::vm::New<Items>();
    for (int32_t i = 0; i < count; ++i)
        before->Add(list->Get(i));
    for (int32_t i = 0; i < count; ++i)
        list->Set(i, before->Get(keyed[size_t(i)].second));
}

using BagSlotObjects = corlib::List<tavrec::vm::Ref<ovrinengine::GameObject>>;
using BagSlotWidgets = corlib::List<tavrec::vm::Ref<UIBackSackSlot>>;

// Count more slots made from the prefab below the grid, laid out on the grid's next update.
inline void AddBagSlots(tavrec::vm::Ref<uikit::UIGrid> grid, tavrec::vm::Ref<ovrinengine::GameObject> prefab,
                        tavrec::vm::Ref<BagSlotObjects> objects, tavrec::vm::Ref<BagSlotWidgets> slots, int32_t count)
{
    if (count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        tavrec::vm::Ref<ovrinengine::GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), prefab);
        objects->Add(go);
        slots->Add(go->GetComponent<UIBackSackSlot>());
    }
    grid->repositionNow = true;
}

inline void DestroyBagSlots(tavrec::vm::Ref<BagSlotObjects> objects, tavrec::vm::Ref<BagSlotWidgets> slots)
{
    slots->Clear();
    for (int32_t i = 0; i < objects->Count(); ++i)
        if (tavrec::vm::Ref<ovrinengine::GameObject> go = objects->Get(i); ovrinengine::Object::op_Implicit(go))
            ovrinengine::Object::Destroy(go);
    objects->Clear();
}

// The first count slots show itemAt(0) onwards, each with the click handler once however often the
// slots are refilled; the rest are emptied.
template <class ItemAt>
void FillBagSlots(tavrec::vm::Ref<BagSlotWidgets> slots, int32_t count, ItemAt itemAt, tavrec::vm::Ref<UIBackSackSlot::clickDelegate> click)
{
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        tavrec::vm::Ref<UIBackSackSlot> slot = slots->Get(i);
        if (!ovrinengine::Object::op_Implicit(slot))
            continue;
        slot->remove_eventClick(click);
        if (i < count)
        {
            slot->item = itemAt(i);
            slot->Init();
            slot->add_eventClick(click);
        }
        else
            slot->NoItem();
    }
}
}
