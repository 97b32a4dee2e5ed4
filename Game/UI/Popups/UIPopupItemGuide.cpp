/*
 * Shows one item of the config table: name, quality, icon, amount owned, attribute lines and the
 * sources linked to it. InitBody looks the row up and drives the rest, handing the row to SetInfo
 * for the text and to SetLink for the source rows. The links list is a fixed set of row widgets
 * that is hidden and refilled on each pass, so one popup can serve one item after another.
 */
#include "Game/UI/Popups/UIPopupItemGuide.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using corlib::Concat;

void UIPopupItemGuide::InitBody(uint32_t _itemId)
{
    itemId = _itemId;
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    // An id the table lacks ends the fill here: labels, icon and source rows keep what they had.
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(row->Name);
    if (Object::op_Implicit(lb_quality))
        lb_quality->set_text(Concat(u"品质："_managed, row->Quality));
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    // Without a live atlas manager the atlas passed is null; the call itself is made either way.
    UIMethod::SetSpriteFromAtlases(sp_icon, Object::op_Implicit(atlases) ? atlases->itemAtlas : nullptr, row->Icon);
    if (Object::op_Implicit(itemNum))
    {
        // The first stack of the item in the bag.
        uint32_t owned = 0;
        Ref<msg::ItemData> bag = UIGlobal::itemData;
        ListOf<msg::Item> items = bag.Get() != nullptr ? bag->get_Items() : nullptr;
        // The null test sits in the loop condition, so a missing bag or list runs no pass and the
        // label shows 0. With stacks of 20 and 5 in that order it shows 20, not 25.
        for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
            if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_ItemId() == itemId)
            {
                owned = item->get_Num();
                break;
            }
        itemNum->set_text(Concat(u"拥有数量  "_managed, owned));
    }
    SetInfo(row);
    if (Object::op_Implicit(this))
        SetLink(row);
}

void UIPopupItemGuide::SetInfo(Ref<ConfigsData::ItemDateTxt> it)
{
    if (!Object::op_Implicit(lb_info) || it.Get() == nullptr)
        return;
    // The order here is the order on screen. The attributes are split into two lists because
    // Magdef, compared as a float, is printed between them.
    const std::pair<const char*, uint32_t> whole[] = {
        {"生命 +", it->Con}, {"攻击 +", it->Attack}, {"物防 +", it->Phydef},
    };
    const std::pair<const char*, uint32_t> rest[] = {
        {"格档 +", it->Blo}, {"暴击 +", it->Cri}, {"暴击加成 +", it->Criadd}, {"命中 +", it->Hit},
        {"穿透 +", it->Pen}, {"闪避 +", it->Rat}, {"韧性 +", it->Res},
    };
    StringRef text = u""_managed;
    // Appends to text through the reference capture. The value is generic so that integers and the
    // float share one path: Con 120 adds "生命 +120" and a line break.
    auto line = [&](const char* label, auto value) { text = Concat(text.Get(), String::New(label), value, u"\n"_managed); };
    for (const auto& [label, value] : whole)
        if (value != 0)
            line(label, value);
    if (it->Magdef != 0.0f)
        line("法防 +", it->Magdef);
    for (const auto& [label, value] : rest)
        if (value != 0)
            line(label, value);
    // The description closes the text, and stands alone when every attribute is 0.
    lb_info->set_text(Concat(text.Get(), it->desc.Get()));
}

void UIPopupItemGuide::SetLink(Ref<ConfigsData::ItemDateTxt> it)
{
    if (it.Get() == nullptr)
        return;
    // Rows are hidden before any is filled, so an item with two sources does not keep the third
    // row of the item shown before it.
    for (int32_t i = 0; links.Get() != nullptr && i < links->Count(); ++i)
        if (Ref<UIGetItemGuide> link = links->Get(i); Object::op_Implicit(link))
            link->get_gameObject()->SetActive(false);
    gamelogin::Debuger::Log(Concat(it->LinkType));
    const bool linked = it->LinkType == 1;
    if (Object::op_Implicit(go_links))
        go_links->SetActive(linked);
    // Only LinkType 1 goes on to fill rows; for other types the container has just been switched
    // off.
    if (!linked || it->Link.Get() == nullptr)
        return;
    for (int32_t i = 0; i < it->Link->Count(); ++i)
    {
        // Source i goes to row i, and an index past the end of the rows counts as a missing row.
        Ref<UIGetItemGuide> link = links.Get() != nullptr && i < links->Count() ? Ref<UIGetItemGuide>(links->Get(i)) : nullptr;
        if (!Object::op_Implicit(link))
        {
            // A prefab with fewer rows than the item's sources shows the ones it has.
            gamelogin::Debuger::LogError(Concat(u"Item guide "_managed, get_gameObject()->get_name().Get(), u" has no link row "_managed, i));
            return;
        }
        link->Init(it->Link->Get(i));
        // Filling a row may destroy the row or this popup, so both are tested again before the row
        // is shown.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(link))
            return;
        link->get_gameObject()->SetActive(true);
    }
}

void UIPopupItemGuide::OnDestroy()
{
    itemNum = nullptr;
    lb_name = nullptr;
    lb_quality = nullptr;
    lb_info = nullptr;
    sp_icon = nullptr;
    sp_color = nullptr;
    go_links = nullptr;
    links = nullptr;
}
}
