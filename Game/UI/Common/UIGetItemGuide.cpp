/*
 * Fills one row that says where an item can be found and takes the player there on a click. Init
 * sets the row up for a dungeon section and InitSystem for a feature; both store the type and the
 * id, and enable the button by the player's progress or level. OnClick branches on that type,
 * checks the condition again and closes the window before it navigates.
 */
#include "Game/UI/Common/UIGetItemGuide.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr const char* kOpenSprite = "ui_hqlj_wphq_ykq_zc";
constexpr const char* kClosedSprite = "ui_hqlj_wphq_wkq";
// The navigations of the features start after this delay.
constexpr float kNavigationDelay = 0.001f;

// The features that give items: the opening-level row that gates each, and where it leads.
struct SystemRow
{
    uint32_t systemId;
    uint32_t openLvRow;
    Ref<corlib::IEnumerator> (*navigation)(float delay);
};
// Two systems may share a gate and a destination, as 1002 and 1003 do; systemId must stay unique,
// since FindSystem returns the first match.
const SystemRow kSystems[] = {
    {1001, 4, &UIQuickEnter::EnterArena},      {1002, 12, &UIQuickEnter::EnterWanted},
    {1003, 12, &UIQuickEnter::EnterWanted},    {1004, 9, &UIQuickEnter::EnterActivityFB},
    {1005, 7, &UIQuickEnter::EnterHerosArms},
};

const SystemRow* FindSystem(uint32_t systemId)
{
    for (const SystemRow& row : kSystems)
        if (row.systemId == systemId)
            return &row;
    return nullptr;
}

// The level a system opens at: 0 for a system outside the table (and, logged, for an opening row
// the table lacks).
uint32_t OpeningLevel(uint32_t systemId)
{
    const SystemRow* system = FindSystem(systemId);
    // An opening level of 0 means no gate: each player level passes the >= test, even the 0 that
    // PlayerLevel gives without player data.
    if (system == nullptr)
        return 0;
    Ref<ConfigsData::TxtOpenLv> row = gamedata::TableRowOf(ConfigsData::cfg_openLv.Get(), system->openLvRow);
    if (row.Get() == nullptr)
    {
        LogLine("UIGetItemGuide: no opening level row " + std::to_string(system->openLvRow) + " for system " + std::to_string(systemId));
        return 0;
    }
    return row->lv;
}

uint32_t PlayerLevel()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

// The player's progress record of the section; null while it is locked.
Ref<msg::Section> OpenSection(uint32_t sectionId)
{
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    ListOf<msg::Section> sections = dungeon.Get() != nullptr ? dungeon->get_Sections() : nullptr;
    // The null test sits in the loop condition, so missing dungeon data or a missing list just
    // means no pass and a locked section.
    for (int32_t i = 0; sections.Get() != nullptr && i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr && section->get_SectionId() == sectionId)
            return section;
    return nullptr;
}

void SetOpen(Ref<uikit::UIButton> button, bool open)
{
    if (!Object::op_Implicit(button))
        return;
    // A button without a sprite still gets its enabled state below.
    if (Ref<uikit::UISprite> sprite = button->GetComponentInChildren<uikit::UISprite>(); Object::op_Implicit(sprite))
        sprite->set_spriteName(String::New(open ? kOpenSprite : kClosedSprite));
    button->set_isEnabled(open);
}

void CloseWindow(Ref<UIGetItemGuide> row)
{
    // Found by walking up from the row's transform, so the row need not know which window holds
    // it.
    if (Ref<UIWindowAnimation2> window = UIMethod::FindInParents<UIWindowAnimation2>(row->get_transform()); Object::op_Implicit(window))
        window->OnClose();
}
}

void UIGetItemGuide::Init(uint32_t sectionId)
{
    section_id = sectionId;
    // Type 0 makes OnClick read section_id, type 1 makes it read systemId. The other id may be
    // left over from an earlier use of the row.
    type = 0;
    Ref<ConfigsData::FB_Section> section =
        gamedata::TableRowOf(ConfigsData::cfg_FB_Section.Get(), sectionId);
    if (section.Get() == nullptr)
    {
        LogLine("UIGetItemGuide: no section " + std::to_string(sectionId));
        SetLabelText(lb_section, std::string());
    }
    else
    {
        // A chapter whose group is 3 gives "第3章·" followed by the section's name; without a
        // chapter row the name stands alone.
        Ref<ConfigsData::FB_Chapter> chapter =
            gamedata::TableRowOf(ConfigsData::cfg_FB_Chapter.Get(), section->id_Chapter);
        if (chapter.Get() == nullptr)
        {
            LogLine("UIGetItemGuide: no chapter " + std::to_string(section->id_Chapter) + " of section " + std::to_string(sectionId));
            SetLabelText(lb_section, Utf8Of(section->name));
        }
        else // in UTF-16 throughout: a list of rows sets one each
            SetLabelText(lb_section, corlib::Concat(u"第"_managed, chapter->group, u"章·"_managed, section->name));
    }
    // Depends on the player's progress alone, not on whether the table rows for the text were
    // found.
    SetOpen(bt_get, OpenSection(sectionId).Get() != nullptr);
}

void UIGetItemGuide::InitSystem(uint32_t system)
{
    type = 1;
    systemId = system;
    Ref<ConfigsData::TxtItemSystemGuide> row =
        gamedata::TableRowOf(ConfigsData::cfg_itemSystemGuide.Get(), system);
    if (row.Get() == nullptr)
        LogLine("UIGetItemGuide: no item system guide row " + std::to_string(system));
    SetLabelText(lb_section, row.Get() != nullptr ? Utf8Of(row->name) : std::string());
    // Reaching the level is enough: level 12 opens a feature whose row says 12.
    SetOpen(bt_get, PlayerLevel() >= OpeningLevel(system));
}

void UIGetItemGuide::OnClick()
{
    if (type == 1)
    {
        // Points into the static kSystems table, so it stays valid even if the close below
        // destroys this row.
        const SystemRow* system = FindSystem(systemId);
        if (system == nullptr)
            return;
        // Below the level the window stays open, while the navigation still starts.
        if (PlayerLevel() >= OpeningLevel(systemId))
            CloseWindow(this);
        // The navigation checks the level again and tells its own tip; the close may have run
        // handlers that destroyed the row.
        if (Object::op_Implicit(this))
            StartCoroutine(system->navigation(kNavigationDelay));
        return;
    }
    // Looked up again at the click, so a section unlocked or replaced since Init is judged by its
    // present state.
    if (Ref<msg::Section> section = OpenSection(section_id); section.Get() != nullptr)
    {
        // After the close only the local section reference is used and no member of this row,
        // which is why no test of this follows as in the branch above.
        CloseWindow(this);
        UIQuickEnter::EnterDungeonSection(section);
    }
    else if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonTips(u"未解锁本关卡"_managed);
}

void UIGetItemGuide::OnDestroy()
{
    bt_get = nullptr;
    tex_miniMap = nullptr;
}
}
