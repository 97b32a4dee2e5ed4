/*
 * Fills a box that shows one item: its details, the amount held, its attributes with icons, and
 * the places it comes from. Init drives everything: it stores the item id, fills the nested item
 * information, then calls SetLinks for the source rows and ShowInfo for the attributes. Both work
 * from the stored id and first destroy what an earlier call created, so the box can be filled
 * again for another item. The created objects are tracked in msgList and infoIcon.
 */
#include "Game/UI/Popups/UIBox_ItemGuide.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gameui
{
using corlib::Concat;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
// The row without a second miss line: Init's lookup has logged it.
Ref<ConfigsData::ItemDateTxt> GuideRow(uint32_t itemId)
{
    return gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), itemId);
}

// Accepts a null list and skips entries that are already destroyed. Clearing the list afterwards
// keeps a later call from meeting the same objects again.
void GuideDestroyAll(Ref<corlib::List<Ref<GameObject>>> objects)
{
    for (int32_t i = 0; objects.Get() != nullptr && i < objects->Count(); ++i)
        if (Ref<GameObject> go = objects->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    if (objects.Get() != nullptr)
        objects->Clear();
}

// A source row under the grid, kept in the box's list.
Ref<UIGetItemGuide> GuideAddRow(Ref<UIBox_ItemGuide> box)
{
    // Without the grid or the row template nothing is created, and the callers skip the null
    // result.
    if (!Object::op_Implicit(box->grid_msg) || !Object::op_Implicit(box->go_guideMsg))
        return nullptr;
    Ref<GameObject> row = uikit::NGUITools::AddChild(box->grid_msg->get_gameObject(), box->go_guideMsg);
    // Recorded before the component lookup, so a row whose template lacks the component is still
    // destroyed with the others.
    box->msgList->Add(row);
    return row->GetComponent<UIGetItemGuide>();
}

// One attribute's line, its icon key and the icon's name, which keeps the table's order in a
// grid sorted by name.
struct GuideLine
{
    const char* line;
    const char* key;
    const char* letter;
};

// A non-zero attribute's line appended to the text and its icon added under the box's grid.
template <class Value>
void GuideAttribute(Ref<UIBox_ItemGuide> box, Ref<uikit::UIAtlas> atlas, StringRef& text, const GuideLine& attribute, Value value)
{
    // A zero attribute gets neither a line nor an icon, so the box lists only what the item
    // changes.
    if (value == 0)
        return;
    // The text is passed by reference and grows with each call: a Con of 120 appends "    生命 +120"
    // and a line break. It is extended before the grid test, so a box without the icon grid still
    // shows its lines.
    text = Concat(text.Get(), String::New(attribute.line), value, u"\n"_managed);
    if (!Object::op_Implicit(box->infoGrid))
        return;
    Ref<GameObject> icon = uikit::NGUITools::AddChild(box->infoGrid->get_gameObject());
    icon->set_name(String::New(attribute.letter));
    Ref<uikit::UISprite> sprite = icon->AddComponent<uikit::UISprite>();
    if (atlas.Get() != nullptr)
        sprite->set_atlas(atlas);
    sprite->set_spriteName(UIMethod::SetHeroPropertyIcon(String::New(attribute.key)));
    // Comes after the atlas and the sprite name, because the size is taken from the sprite those
    // two select.
    sprite->MakePixelPerfect();
    box->infoIcon->Add(icon);
}

bool IsHeroSoul(Ref<ConfigsData::ItemDateTxt> row)
{
    // Type 2 with Stype 4 marks a hero soul. An item without a row is not one.
    return row.Get() != nullptr && row->Type == 2 && row->Stype == 4;
}
}

void UIBox_ItemGuide::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIBox_ItemGuide::OnExit>(this));
    if (Object::op_Implicit(bt_heroInfo))
        EventDelegate::Add(bt_heroInfo->onClick, EventDelegate::Callback::New<&UIBox_ItemGuide::OnShowHeroInfo>(this));
}

void UIBox_ItemGuide::Init(uint32_t id)
{
    // One above the current depth, so the box draws over what is open at that depth.
    if (Object::op_Implicit(panel))
        panel->set_depth(UIGlobal::curDepth + 1);
    if (Object::op_Implicit(sviewPanel))
    {
        sviewPanel->SetDepth();
        sviewPanel->ResetPanel();
    }
    // Must be stored before SetLinks and ShowInfo, which look the row up by this field and not by
    // the parameter.
    itemId = id;
    gamelogin::Debuger::Log(Concat(u"UIBox_ItemGuide "_managed, id));
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(id);
    if (Object::op_Implicit(itemMsg))
    {
        itemMsg->itemId = id;
        itemMsg->Init();
    }
    // Filling the item information may have destroyed this box, and its fields must not be used
    // after that.
    if (!Object::op_Implicit(this))
        return;
    SetLinks();
    // The last stack of the item in the bag.
    uint32_t held = 0;
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    ListOf<msg::Item> items = bag.Get() != nullptr ? ListOf<msg::Item>(bag->get_Items()) : ListOf<msg::Item>(nullptr);
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_ItemId() == id)
            held = item->get_Num();
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(Concat(u"拥有数量 "_managed, held));
    // An item without a row hides the debris mark, as does any flag value other than 1.
    if (Object::op_Implicit(go_debris))
        go_debris->SetActive(row.Get() != nullptr && row->hasDebrisIcon == 1);
    if (Object::op_Implicit(bt_heroInfo))
        bt_heroInfo->get_gameObject()->SetActive(IsHeroSoul(row));
    // Runs after SetLinks on purpose of order: both write lb_info, and the text that stays is this
    // one, with the attribute lines ahead of the description.
    ShowInfo();
}

void UIBox_ItemGuide::OnExit()
{
    // Only the source rows go here. The attribute icons stay until the next ShowInfo clears them.
    GuideDestroyAll(msgList);
}

void UIBox_ItemGuide::OnShowHeroInfo()
{
    // The row is looked up again from the stored id, and an item without one opens nothing.
    if (Ref<ConfigsData::ItemDateTxt> row = GuideRow(itemId); row.Get() != nullptr)
        UIPopupManager::ShowHeroMoreInfo(row->compose);
}

void UIBox_ItemGuide::SetLinks()
{
    // Rows of the previous item go first, or a second Init would list both items' sources.
    GuideDestroyAll(msgList);
    Ref<ConfigsData::ItemDateTxt> row = GuideRow(itemId);
    if (Object::op_Implicit(lb_info))
        lb_info->set_text(row.Get() != nullptr && row->desc.Get() != nullptr ? StringRef(row->desc.Get()) : StringRef(u""_managed));
    // The features that list the item, in the table's order, then the sections that drop it.
    for (uint32_t key : gamedata::TableKeysOf(ConfigsData::cfg_itemSystemGuide.Get()))
    {
        Ref<ConfigsData::TxtItemSystemGuide> system = gamedata::TableRowOf(ConfigsData::cfg_itemSystemGuide.Get(), key);
        // A feature is listed only if its own item list contains this id. An entry without a list
        // is passed over.
        if (system.Get() == nullptr || system->itemId.Get() == nullptr || !system->itemId->Contains(itemId))
            continue;
        if (Ref<UIGetItemGuide> entry = GuideAddRow(this); Object::op_Implicit(entry))
            entry->InitSystem(key);
        // Filling a row may destroy the box, so this is tested before the next round uses its grid
        // and list again.
        if (!Object::op_Implicit(this))
            return;
    }
    Ref<ConfigsData::TxtItemGuide> sections = gamedata::TableRowOf(ConfigsData::cfg_itemGuide.Get(), itemId);
    for (int32_t i = 0; sections.Get() != nullptr && sections->chapterId.Get() != nullptr && i < sections->chapterId->Count(); ++i)
    {
        // The same row template serves both kinds of source: InitSystem takes a feature's key,
        // Init a chapter id.
        if (Ref<UIGetItemGuide> entry = GuideAddRow(this); Object::op_Implicit(entry))
            entry->Init(sections->chapterId->Get(i));
        if (!Object::op_Implicit(this))
            return;
    }
    // Flagged once, after the last row, so the grid arranges the complete set.
    if (Object::op_Implicit(grid_msg))
        grid_msg->repositionNow = true;
}

void UIBox_ItemGuide::ShowInfo()
{
    // Clears the icons of the previous item, which would otherwise stand beside the new ones.
    GuideDestroyAll(infoIcon);
    Ref<ConfigsData::ItemDateTxt> row = GuideRow(itemId);
    StringRef text = u""_managed;
    if (row.Get() != nullptr)
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        // Without the manager the atlas is null: the icon objects are still created, only no atlas
        // is assigned, and the text is unaffected.
        Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroPropertyAtlas) : nullptr;
        // The order of these calls sets the order of the text lines, while the letters set that of
        // the icons. A new attribute needs both to agree. The second string is the icon key and
        // may differ from the label, as 暴击伤害 does from 暴击加成.
        GuideAttribute(this, atlas, text, {"    生命 +", "生命", "A"}, row->Con);
        GuideAttribute(this, atlas, text, {"    攻击 +", "攻击", "B"}, row->Attack);
        GuideAttribute(this, atlas, text, {"    物防 +", "物防", "C"}, row->Phydef);
        GuideAttribute(this, atlas, text, {"    法防 +", "法防", "D"}, row->Magdef);
        GuideAttribute(this, atlas, text, {"    格档 +", "格挡", "E"}, row->Blo);
        GuideAttribute(this, atlas, text, {"    暴击 +", "暴击", "F"}, row->Cri);
        GuideAttribute(this, atlas, text, {"    暴击加成 +", "暴击伤害", "G"}, row->Criadd);
        GuideAttribute(this, atlas, text, {"    命中 +", "命中", "H"}, row->Hit);
        GuideAttribute(this, atlas, text, {"    穿透 +", "穿透", "I"}, row->Pen);
        GuideAttribute(this, atlas, text, {"    闪避 +", "闪避", "J"}, row->Rat);
        GuideAttribute(this, atlas, text, {"    韧性 +", "韧性", "K"}, row->Res);
    }
    if (Object::op_Implicit(infoGrid))
        infoGrid->repositionNow = true;
    // The description follows directly after the attribute lines, each of which ends in a line
    // break. An item without a row contributes neither.
    if (Object::op_Implicit(lb_info))
        lb_info->set_text(Concat(text.Get(), row.Get() != nullptr ? row->desc.Get() : nullptr));
}

void UIBox_ItemGuide::SetNull()
{
    // Drops references only and destroys no object.
    itemMsg = nullptr;
    lb_num = lb_info = nullptr;
    go_debris = go_guideMsg = nullptr;
    panel = nullptr;
    bt_exit = bt_heroInfo = nullptr;
    sviewPanel = nullptr;
    grid_msg = infoGrid = nullptr;
}

void UIBox_ItemGuide::OnDestroy()
{
    SetNull();
}
}
