/*
 * Fills the item information panel from the item table's row for itemId. InitBody writes what all
 * kinds share, then picks one Show routine by the row's Type and, for Type 2, by its Stype. The
 * routines write the quality and build one text in lb_info from attribute lines, the description
 * and the function text. Equipment alone adds the level's growth and the refine lines. The order
 * matters, because the equipment routine extends the name InitBody has written.
 */
#include "Game/UI/Items/UIItemInfoBase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using ItemRow = ConfigsData::ItemDateTxt;

namespace
{
// A null managed string reads as empty, so callers need to test only for empty text.
std::string ItemInfoUtf8(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

// A single-precision value as the managed float's own text gives it (142.5, 150, 0.5).
std::string ItemInfoFloat(float value)
{
    return ItemInfoUtf8(tavrec::vm::corlib::Concat(value));
}

void ItemInfoSet(uikit::UILabel* label, const std::string& text)
{
    label->set_text(String::New(text.c_str()));
}

// Indexed by kind minus 1, so kind 4 is "法防+". The order has to match the refine Type numbers,
// since refines index the same table.
const char* const kItemInfoLabels[] = {"生命+", "攻击+", "物防+", "法防+", "命中+", "闪避+", "暴击+", "暴伤+", "韧性+", "格挡+", "穿透+"};

// The attribute lines of the row: each kind (refine Type numbering, 1 life to 11 penetration) in
// the order given whose value is not zero (magic defence: above zero). Grown, the value is the
// row's plus growth in single precision; otherwise an integer shows in decimal.
std::string ItemInfoAttributeLines(const ItemRow& row, std::initializer_list<int> kinds, bool grown, float growth)
{
    std::string lines;
    for (const int kind : kinds)
    {
        // A kind without a case keeps 0 and so yields no line. Kind 4 has none because its column
        // is a float and is read on its own below.
        uint32_t value = 0;
        switch (kind)
        {
        case 1: value = row.Con; break;
        case 2: value = row.Attack; break;
        case 3: value = row.Phydef; break;
        case 5: value = row.Hit; break;
        case 6: value = row.Rat; break;
        case 7: value = row.Cri; break;
        case 8: value = row.Criadd; break;
        case 10: value = row.Blo; break;
        case 11: value = row.Pen; break;
        default: break;
        }
        std::string text;
        if (kind == 4)
        {
            // Written as a negated test so that a NaN is skipped along with zero and negative
            // values.
            if (!(row.Magdef > 0.0f))
                continue;
            text = ItemInfoFloat(row.Magdef + growth);
        }
        else if (value == 0)
            continue;
        else
            text = grown ? ItemInfoFloat(float(value) + growth) : std::to_string(value);
        lines += std::string(kItemInfoLabels[kind - 1]) + "[00ff66]" + text + "[-]\n";
    }
    return lines;
}
}

// The first required widget the prefab lacks, or null.
static const char* ItemInfoMissingWidget(const UIItemInfoBase& panel)
{
    // These are the widgets the fill uses without a test of their own. A widget that is used
    // untested has to be listed here; sp_lv, lb_lv and go_debris are left out because each use of
    // them tests first.
    const std::pair<bool, const char*> required[] = {
        {Object::op_Implicit(panel.sp_itemIcon), "sp_itemIcon"}, {Object::op_Implicit(panel.sp_itemColor), "sp_itemColor"},
        {Object::op_Implicit(panel.lb_quality), "lb_quality"},   {Object::op_Implicit(panel.lb_name), "lb_name"},
        {Object::op_Implicit(panel.lb_info), "lb_info"},         {Object::op_Implicit(panel.lb_function), "lb_function"},
        {Object::op_Implicit(panel.lb_sellMoney), "lb_sellMoney"}, {Object::op_Implicit(panel.lb_num), "lb_num"},
        {Object::op_Implicit(panel.go_stype), "go_stype"},       {Object::op_Implicit(panel.lb_stype), "lb_stype"},
    };
    for (const auto& [set, name] : required)
        if (!set)
            return name;
    return nullptr;
}

void UIItemInfoBase::InitBody()
{
    // Stays false on each early return, so true means that the row was found, the widgets were
    // there and the fill ran to its end.
    filled = false;
    Ref<ItemRow> row = ConfigsData::GetItemData(itemId);
    if (row.Get() == nullptr)
        return;
    // Checked before anything is written: a broken prefab shows nothing half filled.
    if (const char* missing = ItemInfoMissingWidget(*this))
    {
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat(
            {u"Item information "_managed, get_gameObject()->get_name().Get(), String::New((std::string(" has no ") + missing).c_str())}));
        return;
    }
    // Written before the switch below, since ShowEquipInfo reads this label back and appends the
    // level to it.
    lb_name->set_text(tavrec::vm::corlib::Concat({UIMethod::ItemStringColor(row->Color).Get(), row->Name.Get()}));
    ItemInfoSet(lb_num.Get(), "[000000]数量：[-][00ff66]" + std::to_string(itemNum));
    ItemInfoSet(lb_sellMoney.Get(), "出售获得 " + std::to_string(row->SalePrice));
    sp_itemColor->set_spriteName(UIMethod::SetItemColorIcon(row->Color));
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    if (!UIMethod::SetSpriteFromAtlases(sp_itemIcon, Object::op_Implicit(atlases) ? atlases->allAtlas : nullptr, row->Icon))
        gamelogin::Debuger::Log(tavrec::vm::corlib::Concat({u"can't find "_managed, row->Icon.Get()}));
    // Both are blanked so that a kind without a routine keeps no text from the item shown before.
    // lb_function stays blank, as the function text goes into lb_info.
    lb_function->set_text(u""_managed);
    lb_info->set_text(u""_managed);
    if (Object::op_Implicit(go_debris))
        go_debris->SetActive(row->hasDebrisIcon == 1);
    switch (row->Type)
    {
    case 3:
        ShowVirtual();
        break;
    // Type 2 items have neither a slot name nor a level badge, so both are switched off in case
    // the panel showed equipment before.
    case 2:
        go_stype->SetActive(false);
        if (Object::op_Implicit(sp_lv))
            sp_lv->get_gameObject()->SetActive(false);
        switch (row->Stype)
        {
        case 1: ShowConsumeInfo(); break;
        case 2: ShowStuffInfo(); break;
        case 3: ShowDebrisInfo(); break;
        case 4: ShowAdamWarInfo(); break;
        case 5: ShowGenInfo(); break;
        case 6: ShowTreasureInfo(); break;
        // An unknown Stype still counts as filled: the shared parts are shown and the information
        // text stays blank.
        default: break;
        }
        break;
    case 1:
        ShowEquipInfo();
        go_stype->SetActive(true);
        break;
    default:
        break;
    }
    filled = true;
}

namespace
{
// "[FFFFFF]", the lines before, then desc with its line end and function, each when not empty.
std::string ItemInfoDescription(const ItemRow& row, const std::string& before, const char* descEnd)
{
    // The line end belongs to the description, so an empty one leaves no blank line and no closing
    // code. With desc "A", function "B" and "\n" the text is "[FFFFFF]A", a line break, then "B".
    std::string text = "[FFFFFF]" + before;
    if (const std::string desc = ItemInfoUtf8(row.desc); !desc.empty())
        text += desc + descEnd;
    text += ItemInfoUtf8(row.function);
    return text;
}

// The routines of the kinds other than equipment: the quality and the description.
void ItemInfoPlain(UIItemInfoBase* panel, bool quality, const std::string& before, const char* descEnd)
{
    Ref<ItemRow> row = ConfigsData::GetItemData(panel->itemId);
    if (row.Get() == nullptr)
        return;
    // The label is written even when no quality is wanted, which clears the one left from the item
    // before.
    ItemInfoSet(panel->lb_quality.Get(), quality ? "品质：" + std::to_string(row->Quality) : std::string());
    ItemInfoSet(panel->lb_info.Get(), ItemInfoDescription(*row, before, descEnd));
}
}

void UIItemInfoBase::ShowEquipInfo()
{
    // Relies on InitBody having found the row and checked the widgets, as neither is tested here.
    Ref<ItemRow> row = ConfigsData::GetItemData(itemId);
    // Appends to the label's present text: level 5 turns "name" into "name +5". A second call
    // without InitBody in between would append again.
    lb_name->set_text(tavrec::vm::corlib::Concat({lb_name->get_text().Get(), String::New((" +" + std::to_string(itemLv)).c_str())}));
    if (Object::op_Implicit(sp_lv))
    {
        sp_lv->get_gameObject()->SetActive(true);
        sp_lv->set_spriteName(tavrec::vm::corlib::Concat({UIMethod::SetItemColorIcon(row->Color).Get(), u"_t"_managed}));
        if (Object::op_Implicit(lb_lv))
            ItemInfoSet(lb_lv.Get(), std::to_string(itemLv));
    }
    ItemInfoSet(lb_quality.Get(), "品质：" + std::to_string(row->Quality));
    static const char* const kSlots[] = {"武器", "铠甲", "项链", "靴子", "翅膀", "坐骑"};
    // A Stype outside 1 to 6 would index past the table, so it leaves the slot label as it is.
    if (row->Stype >= 1 && row->Stype <= 6)
        ItemInfoSet(lb_stype.Get(), kSlots[row->Stype - 1]);
    // Growth is the row's Strent times the item's level: 1.5 at level 10 adds 15 to each attribute
    // shown, magic defence included. Kinds 7 and 8 are not listed, so critical values from the row
    // do not appear for equipment.
    std::string lines = ItemInfoAttributeLines(*row, {1, 2, 3, 4, 5, 6, 10, 11}, true, row->Strent * float(itemLv));
    if (Ref<corlib::List<Ref<msg::Refine>>> list = refines; list.Get() != nullptr && list->Count() > 0)
    {
        // One green code opens the block; the desc's "[-]" closes it.
        lines += "[00ff66]";
        // The range test guards the label table, so a refine of Type 0 or 12 is skipped. Refine
        // values are shown as they come, without growth.
        for (int32_t i = 0; i < list->Count(); ++i)
            if (Ref<msg::Refine> refine = list->Get(i); refine.Get() != nullptr && refine->get_Type() >= 1 && refine->get_Type() <= 11)
                lines += std::string(kItemInfoLabels[refine->get_Type() - 1]) + "[00ff66]" + std::to_string(refine->get_Value()) + "[-]\n";
    }
    ItemInfoSet(lb_info.Get(), ItemInfoDescription(*row, lines, "[-]\n"));
}

void UIItemInfoBase::ShowGenInfo()
{
    Ref<ItemRow> row = ConfigsData::GetItemData(itemId);
    // The lines show the row's plain integers, with no growth, and include the critical kinds 7
    // and 8 that equipment leaves out. The row is tested here because the lines are built before
    // ItemInfoPlain makes its own test.
    if (row.Get() != nullptr)
        ItemInfoPlain(this, true, ItemInfoAttributeLines(*row, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, false, 0.0f), "\n");
}

void UIItemInfoBase::ShowConsumeInfo()
{
    // The "[-]" after the description closes a colour code, so the function text no longer follows
    // in that colour. The routines that pass a plain "\n" leave the colour open.
    ItemInfoPlain(this, true, {}, "[-]\n");
}

void UIItemInfoBase::ShowDebrisInfo()
{
    ItemInfoPlain(this, true, {}, "\n");
}

void UIItemInfoBase::ShowStuffInfo()
{
    ItemInfoPlain(this, true, {}, "[-]\n");
}

void UIItemInfoBase::ShowTreasureInfo()
{
    ItemInfoPlain(this, true, {}, "\n");
}

void UIItemInfoBase::ShowAdamWarInfo()
{
    ItemInfoPlain(this, true, {}, "\n");
}

void UIItemInfoBase::ShowVirtual()
{
    ItemInfoPlain(this, false, {}, "[-]\n");
}

void UIItemInfoBase::OnDestroyBody()
{
    // Drops the references to the widgets and the refine list; a later InitBody would stop at the
    // widget check.
    sp_itemIcon = nullptr;
    sp_itemColor = nullptr;
    sp_lv = nullptr;
    lb_lv = nullptr;
    lb_quality = nullptr;
    lb_name = nullptr;
    lb_info = nullptr;
    lb_function = nullptr;
    lb_sellMoney = nullptr;
    lb_num = nullptr;
    go_stype = nullptr;
    lb_stype = nullptr;
    refines = nullptr;
    go_debris = nullptr;
}
}
