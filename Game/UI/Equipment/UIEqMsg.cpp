/*
 * Draws two kinds of equipment entry: an item with its level and one main attribute, and a guide
 * line that leads to the dungeon section given to it. UIEqGuideMsg::Init looks that section up
 * among the opened ones and stores the record, or null, in section. The button's handler relies on
 * that field when it starts the move to the pre-battle screen.
 */
#include "Game/UI/Equipment/UIEqMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using corlib::Concat;
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
// The pre-battle screen opens after this delay.
constexpr float kGuideNavigationDelay = 0.001f;
// Indexed by slot type minus 1, so the order must follow types 1 to 4.
constexpr const char* kGuideSlotNames[] = {"武器", "铠甲", "项链", "靴子"};
}

void UIEqMsg::InitBody()
{
    UIItemBase::InitBody();
    if (!Object::op_Implicit(this))
        return;
    SetProperty();
    // Appends the level to whatever name the base has put in the label, so it has to run after the
    // base's InitBody.
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(Concat(lb_name->get_text().Get(), u" +"_managed, itemLv));
}

// Shows only the first attribute in the list whose column isn't 0, so the order of the list is the
// priority. With Con 0, Attack 120, level 5 and Strent 4 the label reads 120 + 20 = 140 for
// attack.
void UIEqMsg::SetProperty()
{
    Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), itemId);
    if (row.Get() == nullptr || !Object::op_Implicit(lb_property))
        return;
    const float growth = float(itemLv) * row->Strent;
    const std::pair<const char*, float> attributes[] = {
        {"生命 +", float(row->Con)}, {"攻击 +", float(row->Attack)}, {"物防 +", float(row->Phydef)},
        {"法防 +", row->Magdef},     {"格档 +", float(row->Blo)},    {"暴击 +", float(row->Cri)},
        {"暴击加成 +", float(row->Criadd)}, {"命中 +", float(row->Hit)}, {"穿透 +", float(row->Pen)},
        {"闪避 +", float(row->Rat)}, {"韧性 +", float(row->Res)},
    };
    for (const auto& [label, column] : attributes)
        if (column != 0.0f)
        {
            lb_property->set_text(Concat(String::New(label), column + growth));
            return;
        }
}

void UIEqMsg::OnDestroy()
{
    lb_property = nullptr;
}

void UIEqGuideMsg::Init(uint32_t sectionId, uint32_t slotType, uint32_t quality)
{
    // Cleared first because the search below stops as soon as section is set; a record from an
    // earlier call would count as found.
    section = nullptr;
    _sectionId = sectionId;
    // Quality 1 gives the white title and any other value the green one. A slot type outside 1 to
    // 4 adds no slot name.
    std::string title = quality == 1 ? "[FFFFFF]白色品质" : "[00ff66]绿色品质";
    if (slotType >= 1 && slotType <= 4)
        title += kGuideSlotNames[slotType - 1];
    if (Object::op_Implicit(lb_title))
        lb_title->set_text(String::New(title.c_str()));
    if (Ref<ConfigsData::FB_Section> row = gamedata::TableRowOf(ConfigsData::cfg_FB_Section.Get(), sectionId);
        row.Get() != nullptr && Object::op_Implicit(lb_section))
        lb_section->set_text(Concat(u"第"_managed, int32_t(row->id_Chapter) - 100, u"章·"_managed, row->name.Get()));
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    ListOf<msg::Section> open = dungeon.Get() != nullptr ? ListOf<msg::Section>(dungeon->get_Sections()) : nullptr;
    const int32_t count = open.Get() != nullptr ? open->Count() : 0;
    for (int32_t i = 0; i < count && section.Get() == nullptr; ++i)
        if (Ref<msg::Section> record = open->Get(i); record.Get() != nullptr && record->get_SectionId() == sectionId)
            section = record;
    // A found record swaps the "not yet open" label for the open marker and enables the button.
    const bool reached = Ref<msg::Section>(section).Get() != nullptr;
    if (Object::op_Implicit(lb_open))
        lb_open->get_gameObject()->SetActive(!reached);
    if (Object::op_Implicit(go_open))
        go_open->SetActive(reached);
    if (Object::op_Implicit(bt))
        bt->set_isEnabled(reached);
    if (reached || !Object::op_Implicit(lb_open))
        return;
    // Counted from the last section opened; with none open yet, from nothing.
    Ref<msg::Section> last = count != 0 ? Ref<msg::Section>(open->Get(count - 1)) : nullptr;
    // Ids are treated as consecutive: target 1012 with 1009 opened last leaves 3 to go. The 64-bit
    // type keeps the difference from wrapping if the last id is the larger one.
    const int64_t missing = int64_t(sectionId) - (last.Get() != nullptr ? int64_t(last->get_SectionId()) : 0);
    lb_open->set_text(String::New(("还差" + std::to_string(missing) + "关开启！").c_str()));
}

void UIEqGuideMsg::Start()
{
    if (Object::op_Implicit(bt))
        EventDelegate::Add(bt->onClick, EventDelegate::Callback::New<&UIEqGuideMsg::OnGoToDungeonReady>(this));
}

// Does nothing without a stored record, even if it is called while the button is disabled.
void UIEqGuideMsg::OnGoToDungeonReady()
{
    if (Ref<msg::Section> open = section; open.Get() != nullptr)
        StartCoroutine(UIQuickEnter::EnterDungeonReady(open, kGuideNavigationDelay));
}

void UIEqGuideMsg::OnDestroy()
{
    section = nullptr;
    lb_title = lb_section = lb_open = nullptr;
    go_open = nullptr;
    bt = nullptr;
}
}
