/*
 * Gives the dungeon screens read access to UIGlobal::dungeronData and the dungeon tables, and
 * wraps log and button calls. The player's records and the table rows are separate sources joined
 * by id: PlayerChapter tells how far the player is, ChapterRow what the chapter is. A lookup
 * answers a miss with null, which callers have to check, while the button helpers pass over a
 * missing button silently.
 */
#pragma once
// What the dungeon screens share: the player's dungeon records, the chapter and section rows, and
// the small widget steps that skip a part the prefab lacks.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <cstdint>
#include <string>

namespace gameui::dungeon
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// Null until the player's dungeon data has been set, so loops test the list before its Count.
inline ListOf<msg::Chapter> PlayerChapters()
{
    Ref<msg::DungeonData> data = UIGlobal::dungeronData;
    return data.Get() != nullptr ? data->get_Chapters() : nullptr;
}

inline ListOf<msg::Section> PlayerSections()
{
    Ref<msg::DungeonData> data = UIGlobal::dungeronData;
    return data.Get() != nullptr ? data->get_Sections() : nullptr;
}

// The player's record of the chapter, or null.
inline Ref<msg::Chapter> PlayerChapter(uint32_t chapterId)
{
    ListOf<msg::Chapter> chapters = PlayerChapters();
    for (int32_t i = 0; chapters.Get() != nullptr && i < chapters->Count(); ++i)
        if (Ref<msg::Chapter> chapter = chapters->Get(i); chapter.Get() != nullptr && chapter->get_ChapterId() == chapterId)
            return chapter;
    return nullptr;
}

inline Ref<gamedata::ConfigsData::FB_Chapter> ChapterRow(uint32_t id)
{
    return gamedata::TableRowOf(gamedata::ConfigsData::cfg_FB_Chapter.Get(), id);
}

inline Ref<gamedata::ConfigsData::FB_Section> SectionRow(uint32_t id)
{
    return gamedata::TableRowOf(gamedata::ConfigsData::cfg_FB_Section.Get(), id);
}

inline StringRef Decimal(int64_t value)
{
    return tavrec::vm::String::New(std::to_string(value).c_str());
}

inline void Log(const std::string& text)
{
    gamelogin::Debuger::Log(tavrec::vm::String::New(text.c_str()));
}

inline void LogError(const std::string& text)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New(text.c_str()));
}

// The button's own list is extended, not replaced, so handlers already there stay.
inline void HookClick(Ref<uikit::UIButton> button, Ref<uikit::EventDelegate::Callback> callback)
{
    if (ovrinengine::Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}

inline void EnableButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (ovrinengine::Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// Hides or shows the whole object, whereas EnableButton leaves it in view and only sets whether it
// can be used.
inline void ShowButton(Ref<uikit::UIButton> button, bool shown)
{
    if (ovrinengine::Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}
}
