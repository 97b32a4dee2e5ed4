// The formation, dungeon, chapter and section answers: formation positions, the dungeon progress
// with its chapters and sections kept in id order, and the start of a section's battle. An answer
// before the state it merges into is logged and skipped.

#include "Game/Net/Answers/Answers.h"

#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/SetAllFormation.tav.h"
#include "Game/Msg/Classes/StartDungeon.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

constexpr int32_t kChapterWar = 1;
constexpr int32_t kBackToDungeon = 1;
constexpr int32_t kStaminaPurchase = 1;
constexpr uint32_t kFirstHardChapter = 201;

// Ascending by the key, in place (the lists are short; ids are unique).
template <class Element, class Key>
void SortBy(ListOf<Element> list, Key key)
{
    for (int32_t i = 1; i < list->Count(); ++i)
    {
        Ref<Element> moving = list->Get(i);
        int32_t j = i - 1;
        for (; j >= 0 && key(Ref<Element>(list->Get(j))) > key(moving); --j)
            list->Set(j + 1, list->Get(j));
        list->Set(j + 1, moving);
    }
}

uint32_t SectionKey(Ref<msg::Section> section)
{
    return section->get_SectionId();
}

uint32_t ChapterKey(Ref<msg::Chapter> chapter)
{
    return chapter->get_ChapterId();
}

// The held record an answer merges into; null, logged, before its whole answer came.
template <class Holder>
Ref<Holder> Held(Ref<Holder> held, const char* answer)
{
    if (held.Get() == nullptr)
        Log(std::string(answer) + " before its data set: skipped");
    return held;
}

// The hero team's formation positions, made empty where missing.
ListOf<msg::FormatSlot> FormationSlots(Ref<msg::HeroTeam> team)
{
    if (team->get_Formation().Get() == nullptr)
        team->set_Formation(New<msg::Formation>());
    Ref<msg::Formation> formation = team->get_Formation();
    if (formation->get_Slot().Get() == nullptr)
        formation->set_Slot(New<corlib::List<Ref<msg::FormatSlot>>>());
    return formation->get_Slot();
}

// The dungeon progress's lists, made empty where missing.
ListOf<msg::Chapter> Chapters(Ref<msg::DungeonData> dungeon)
{
    if (dungeon->get_Chapters().Get() == nullptr)
        dungeon->set_Chapters(New<corlib::List<Ref<msg::Chapter>>>());
    return dungeon->get_Chapters();
}

ListOf<msg::Section> Sections(Ref<msg::DungeonData> dungeon)
{
    if (dungeon->get_Sections().Get() == nullptr)
        dungeon->set_Sections(New<corlib::List<Ref<msg::Section>>>());
    return dungeon->get_Sections();
}

void OnFormatSlot(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::FormatSlot> answer = msg::FormatSlot::Deserialize(body);
    Log("ID_FormatSlot");
    Ref<msg::HeroTeam> team = Held(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), "ID_FormatSlot");
    if (team.Get() == nullptr)
        return;
    ListOf<msg::FormatSlot> slots = FormationSlots(team);
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        Ref<msg::FormatSlot> slot = slots->Get(i);
        if (slot->get_Slot() != answer->get_Slot())
            continue;
        slot->set_Id(answer->get_Id());
        if (auto screen = OpenScreen<gameui::UITeamManager>(UI::TEAM); screen.Get() != nullptr)
            if (Ref<gameui::UITeamFormat> format = screen->format; format.Get() != nullptr && format->ui_cur)
                format->Init();
    }
}

void OnSetAllFormation(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::SetAllFormation> answer = msg::SetAllFormation::Deserialize(body);
    Ref<msg::HeroTeam> team = Held(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), "ID_SetAllFormation");
    if (team.Get() == nullptr)
        return;
    FormationSlots(team);
    ListOf<msg::FormatSlot> slots = answer->get_Format();
    team->get_Formation()->set_Slot(slots.Get() != nullptr ? slots : New<corlib::List<Ref<msg::FormatSlot>>>());
}

void OnDungeonData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::DungeonData> dungeon = msg::DungeonData::Deserialize(body);
    SortBy<msg::Section>(Sections(dungeon), SectionKey);
    SortBy<msg::Chapter>(Chapters(dungeon), ChapterKey);
    UIGlobal::dungeronData = dungeon;
    Log("ID_DungeonData");
    Log(std::to_string(dungeon->get_Sections()->Count()));
}

void OnStartDungeon(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::StartDungeon> start = msg::StartDungeon::Deserialize(body);
    Log(std::to_string(start->get_Section()));
    switch (start->get_Result())
    {
    case 0:
        UIGlobal::warType = kChapterWar;
        if (auto back = Instance<gameui::UIBackMainScene>(); back.Get() != nullptr)
            back->RecUI(kBackToDungeon);
        if (auto enter = Instance<gameui::UIQuickEnter>(); enter.Get() != nullptr)
            enter->LoadMainGame();
        break;
    case 1: Log("副本次数不够"); break;
    case 2:
        if (auto box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
            box->CommonBuy(kStaminaPurchase);
        Log("体力不够");
        break;
    case 3:
        Log("包裹满了");
        Tip("包裹满了");
        break;
    default: break;
    }
}

void OnChapter(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Chapter");
    Ref<msg::Chapter> chapter = msg::Chapter::Deserialize(body);
    Ref<msg::DungeonData> dungeon = Held(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()), "ID_Chapter");
    if (dungeon.Get() == nullptr)
        return;
    ListOf<msg::Chapter> chapters = Chapters(dungeon);
    int32_t found = -1;
    for (int32_t i = 0; i < chapters->Count() && found < 0; ++i)
        if (ChapterKey(chapters->Get(i)) == chapter->get_ChapterId())
            found = i;
    if (found >= 0)
        chapters->Set(found, chapter);
    else
    {
        chapters->Add(chapter);
        SortBy<msg::Chapter>(chapters, ChapterKey);
        gameui::UIQuickEnter::enterSction = false;
        if (chapter->get_ChapterId() >= kFirstHardChapter)
            UIGlobal::openHardFB = true;
    }
    if (auto screen = OpenScreen<gameui::UIDungeonManager>(UI::DUNGEON); screen.Get() != nullptr)
    {
        screen->UpdateCurChapter();
        screen->updateChapters();
    }
    if (auto screen = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); screen.Get() != nullptr)
    {
        screen->UpdateChapter();
        screen->ShowBox();
        if (screen->ui_getReward)
            screen->ShowRewards();
    }
    if (auto screen = OpenScreen<gameui::UIMainMessage>(UI::MAIN); screen.Get() != nullptr)
        screen->SetDungeonBoxSign();
}

void OnSection(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Section");
    Ref<msg::Section> section = msg::Section::Deserialize(body);
    Ref<msg::DungeonData> dungeon = Held(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()), "ID_Section");
    if (dungeon.Get() == nullptr)
        return;
    ListOf<msg::Section> sections = Sections(dungeon);
    int32_t found = -1;
    for (int32_t i = 0; i < sections->Count() && found < 0; ++i)
        if (SectionKey(sections->Get(i)) == section->get_SectionId())
            found = i;
    if (found >= 0)
    {
        sections->Set(found, section);
        if (auto screen = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); screen.Get() != nullptr)
            screen->UpdateUISectionMsg(section);
        if (auto screen = OpenScreen<gameui::UIFightReady>(UI::FIGHTREADY); screen.Get() != nullptr)
        {
            screen->curSection = section.Get();
            screen->UpdateLabel();
        }
        UIGlobal::newSection = nullptr;
    }
    else
    {
        sections->Add(section);
        UIGlobal::newSection = section.Get();
        SortBy<msg::Section>(sections, SectionKey);
    }
    if (auto sweep = Instance<gameui::UIDungeonMop_Up>(); sweep.Get() != nullptr && sweep->active)
    {
        sweep->Init();
        if (auto ready = Instance<gameui::UIFightReady>(); ready.Get() != nullptr)
            ready->UpdateLabel();
    }
}

constexpr Answer kFormationAnswers[] = {{42, OnFormatSlot}, {44, OnDungeonData}, {45, OnStartDungeon},
                                        {51, OnChapter},    {52, OnSection},     {57, OnSetAllFormation}};
}

std::span<const Answer> FormationAnswers()
{
    return kFormationAnswers;
}
}
