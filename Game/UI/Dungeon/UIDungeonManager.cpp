/*
 * Shows the dungeon map, where chapter groups are chosen by buttons and the chapters of the open
 * group are markers. Init collects the player's chapters of the chosen difficulty into
 * curChapters, SetToggle unlocks the group buttons up to the furthest one and runs the click list
 * of the group to open, and OnChange builds the markers. A marker's click comes back through
 * EventClick, which enters the chapter's sections. Engine calls and callbacks can destroy the
 * screen, so several steps are followed by a check of this before members are used again.
 */
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"

#include "Game/UI/Dungeon/DungeonParts.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Hero/UIHeroSlotBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
using namespace dungeon;

namespace
{
constexpr uint32_t kNormalChapter = 1, kEliteChapter = 2;
constexpr const char* kGroupNames[] = {"第一章 英雄复苏", "第二章 远征之路", "第三章 末日神殿", "第四章 燃烧军团", "第五章 命运之轮"};

uint32_t ChosenType()
{
    return UIGlobal::isNormalChapter ? kNormalChapter : kEliteChapter;
}

// The table group of the last chapter the player has at this difficulty; 0 with none.
int32_t FurthestGroup(ListOf<msg::Chapter> chapters)
{
    if (chapters.Get() == nullptr || chapters->Count() == 0)
        return 0;
    // Takes the list's last entry, so it relies on the player's chapters being listed in order of
    // progress.
    Ref<msg::Chapter> last = chapters->Get(chapters->Count() - 1);
    Ref<ConfigsData::FB_Chapter> row = last.Get() != nullptr ? ChapterRow(last->get_ChapterId()) : nullptr;
    return row.Get() != nullptr ? int32_t(row->group) : 0;
}

// The sprite a group button shows: its own UISprite (this kit's button keeps no sprite names).
void SetButtonSprite(Ref<uikit::UIButton> button, const std::string& name)
{
    if (!Object::op_Implicit(button))
        return;
    if (Ref<uikit::UISprite> sprite = button->get_gameObject()->GetComponent<uikit::UISprite>(); Object::op_Implicit(sprite))
        sprite->set_spriteName(String::New(name.c_str()));
}

// Add and Remove each get a newly made callback, so removal depends on matching screen and method,
// not the same object.
void ToggleChange(Ref<uikit::UIToggle> toggle, Ref<UIDungeonManager> screen, bool add)
{
    if (!Object::op_Implicit(toggle))
        return;
    auto callback = EventDelegate::Callback::New<&UIDungeonManager::OnChangeDifficulty>(screen);
    if (add)
        EventDelegate::Add(toggle->onChange, callback);
    else
        EventDelegate::Remove(toggle->onChange, callback);
}

// The group buttons run OnChange: opening a group is a click sent to its button.
void WireGroupButtons(Ref<UIDungeonManager> screen)
{
    for (int32_t i = 0; screen->buttons.Get() != nullptr && i < screen->buttons->Count(); ++i)
        HookClick(screen->buttons->Get(i), EventDelegate::Callback::New<&UIDungeonManager::OnChange>(screen));
}
}

void UIDungeonManager::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIDungeonManager::StartBody()
{
    UIBase::StartBody();
    WireGroupButtons(this);
}

void UIDungeonManager::OnEnterBody()
{
    // The way back from a battle enters the map in the frame its copy is made, before its Start:
    // unwired, the group's click would open nothing. Wiring twice adds nothing.
    WireGroupButtons(this);
    Init();
    if (!Object::op_Implicit(this))
        return;
    // Hooked after Init, so that a toggle reporting a change during Init does not start
    // OnChangeDifficulty and with it a second Init.
    ToggleChange(tg_hard, this, true);
    ToggleChange(tg_normal, this, true);
}

void UIDungeonManager::OnExitBody()
{
    ToggleChange(tg_hard, this, false);
    ToggleChange(tg_normal, this, false);
    // The markers in chapterList sit on the objects destroyed here, so that list is emptied with
    // them.
    DestroyGridRows(go_chaptersList);
    if (chapterList.Get() != nullptr)
        chapterList->Clear();
    // Zero means no preset group: the next entry opens the furthest one unless Group is set again
    // before.
    Group = 0;
}

void UIDungeonManager::Init()
{
    if (Object::op_Implicit(tg_hard))
        tg_hard->set_enabled(UIGlobal::openHardFB);
    // Rebuilt from the player's data each time, since it holds one difficulty only; a chapter
    // without a table row is left out because its type is unknown.
    curChapters->Clear();
    const uint32_t type = ChosenType();
    ListOf<msg::Chapter> chapters = PlayerChapters();
    for (int32_t i = 0; chapters.Get() != nullptr && i < chapters->Count(); ++i)
        if (Ref<msg::Chapter> chapter = chapters->Get(i); chapter.Get() != nullptr)
            if (Ref<ConfigsData::FB_Chapter> row = ChapterRow(chapter->get_ChapterId()); row.Get() != nullptr && row->type == type)
                curChapters->Add(chapter);
    SetToggle();
}

void UIDungeonManager::SetToggle()
{
    // A preset group wins over the furthest. With neither a preset nor chapters, the buttons and
    // the map stay as they are.
    if (Group != 0)
        SetToggle(Group);
    else if (curChapters->Count() > 0)
        SetToggle(FurthestGroup(curChapters));
}

// Groups count from 1 and buttons from 0. With five buttons and a furthest group of 2, all five
// are locked first, then buttons 0 and 1 are enabled with sprites ending in _01 and _02; a request
// for group 3 would find button 2 disabled and stop there.
void UIDungeonManager::SetToggle(int32_t group)
{
    const int32_t furthest = FurthestGroup(curChapters);
    // The buttons are read again at each step: a sprite set may run scripts.
    for (int32_t i = 0; buttons.Get() != nullptr && i < buttons->Count(); ++i)
    {
        Ref<uikit::UIButton> button = buttons->Get(i);
        EnableButton(button, false);
        SetButtonSprite(button, "ui_mlhzj_gqan_lock");
    }
    for (int32_t i = 0; buttons.Get() != nullptr && i < buttons->Count() && i < furthest; ++i)
    {
        Ref<uikit::UIButton> button = buttons->Get(i);
        EnableButton(button, true);
        SetButtonSprite(button, "ui_mlhzj_gqan_0" + std::to_string(i + 1));
    }
    for (int32_t i = 0; buttons.Get() != nullptr && i < buttons->Count(); ++i)
        if (Ref<uikit::UIButton> button = buttons->Get(i); Object::op_Implicit(button))
            uikit::NGUITools::MarkParentAsChanged(button->get_gameObject());
    Log("SetToggle " + std::to_string(group));
    // A locked button ignores the click: a preselected group beyond the furthest opens nothing.
    // A reopened map is entered inside the city button's click, where a click sent to the group
    // button would be refused as nested: its click list runs directly, the group button current.
    if (buttons.Get() != nullptr && group >= 1 && group <= buttons->Count())
        if (Ref<uikit::UIButton> button = buttons->Get(group - 1); Object::op_Implicit(button) && button->get_isEnabled())
        {
            // OnChange finds its group through UIButton::current, so it is set for the call and
            // then put back for the click still running outside.
            Ref<uikit::UIButton> outer = uikit::UIButton::current;
            uikit::UIButton::current = button;
            EventDelegate::Execute(button->onClick);
            uikit::UIButton::current = outer;
        }
}

// Runs with the chosen group button in UIButton::current. toggleIndex, counted from 0, picks the
// map texture, the hero and, plus 1, the table group: button 2 loads map_03 and shows the chapters
// of group 3. A current button that is not in the list leaves toggleIndex as it was, and the same
// group is built again.
void UIDungeonManager::OnChange()
{
    Log("OnChange");
    for (int32_t i = 0; buttonCurSp.Get() != nullptr && i < buttonCurSp->Count(); ++i)
        ShowPart(buttonCurSp->Get(i), false);
    Ref<uikit::UIButton> clicked = uikit::UIButton::current;
    const int32_t found = buttons.Get() != nullptr && clicked.Get() != nullptr ? buttons->IndexOf(clicked) : -1;
    if (found >= 0)
    {
        toggleIndex = found;
        Log("toggleIndex " + std::to_string(found));
        if (buttonCurSp.Get() != nullptr && found < buttonCurSp->Count())
            ShowPart(buttonCurSp->Get(found), true);
        SetName(found + 1);
    }
    if (Object::op_Implicit(tex_map))
        tex_map->set_mainTexture(tavrec::vm::As<ovrinengine::Texture>(ovrinengine::Resources::Load(
            String::New(("Texture/map/map_0" + std::to_string(toggleIndex + 1)).c_str()), ovrinengine::TypeObjectOf<ovrinengine::Texture>())));
    if (Ref<corlib::List<uint32_t>> heroes = ConfigsData::cfg_dungeoHero;
        Object::op_Implicit(hero) && heroes.Get() != nullptr && toggleIndex >= 0 && toggleIndex < heroes->Count())
        hero->Init(heroes->Get(toggleIndex));
    if (!Object::op_Implicit(this))
        return;
    DestroyGridRows(go_chaptersList);
    chapterList->Clear();
    const uint32_t type = ChosenType();
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_FB_Chapter.Get()))
    {
        Ref<ConfigsData::FB_Chapter> row = ChapterRow(id);
        if (row.Get() == nullptr || row->group != uint32_t(toggleIndex + 1) || row->type != type)
            continue;
        if (!Object::op_Implicit(chapterGroup) || !Object::op_Implicit(go_chapter))
            return;
        Ref<GameObject> go = uikit::NGUITools::AddChild(chapterGroup, go_chapter);
        if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
            return;
        go->SetActive(true);
        go->get_transform()->set_localScale(ovrinengine::Vector3::get_one());
        go->get_transform()->set_localPosition(row->pos);
        // Listed before the marker is looked up, so that a copy without a UIDungeonChapterMsg is
        // destroyed with the rest.
        go_chaptersList->Add(go);
        Ref<UIDungeonChapterMsg> marker = go->GetComponent<UIDungeonChapterMsg>();
        if (!Object::op_Implicit(marker))
            continue;
        // Init finds the table row and the player's record by chapterId, so the id has to be set
        // first.
        marker->chapterId = id;
        marker->Init();
        if (!Object::op_Implicit(this) || !Object::op_Implicit(marker))
            return;
        // Hooked here and not in Init, which updateChapters runs again on the same marker.
        marker->add_eventClick(UIDungeonChapterMsg::ClickDelegate::New<&UIDungeonManager::EventClick>(this));
        chapterList->Add(marker);
    }
}

// level counts from 1; outside 1 to 5 the label keeps its text.
void UIDungeonManager::SetName(int32_t level)
{
    if (level >= 1 && level <= int32_t(std::size(kGroupNames)))
        SetLabelText(lb_name, String::New(kGroupNames[level - 1]));
}

void UIDungeonManager::OnChangeDifficulty()
{
    Log("OnChangeDifficulty");
    // The toggle that reports decides, not its value: in the exclusive pair the one switched off
    // reports first, so the last Init follows the chosen difficulty.
    Ref<uikit::UIToggle> changed = uikit::UIToggle::current;
    if (changed.Get() != nullptr && changed.Get() == tg_normal.Get())
        UIGlobal::isNormalChapter = true;
    else if (changed.Get() != nullptr && changed.Get() == tg_hard.Get())
        UIGlobal::isNormalChapter = false;
    // Going from hard to normal, tg_hard reports first and Init runs with false; tg_normal follows
    // with true, and its Init replaces that result.
    Init();
}

void UIDungeonManager::EventClick(Ref<msg::Chapter> chapter)
{
    // Markers pass null for a chapter the player has no record of.
    if (chapter.Get() == nullptr)
        return;
    currentChapter = chapter;
    UIQuickEnter::EnterSection(chapter);
}

void UIDungeonManager::UpdateCurChapter()
{
    RecordCall("UIDungeonManager.UpdateCurChapter");
    // The player's data may hold a new object for the same chapter: the old record supplies the
    // id, the current data the record. If the chapter is not found there, the old record is kept.
    if (Ref<msg::Chapter> shown = currentChapter; shown.Get() != nullptr)
        if (Ref<msg::Chapter> now = PlayerChapter(shown->get_ChapterId()); now.Get() != nullptr)
            currentChapter = now;
}

// Refreshes the open map's markers from the player's chapters without building them anew. Only
// chapters in the player's list are matched to markers, and the group buttons are left to Init.
void UIDungeonManager::updateChapters()
{
    RecordCall("UIDungeonManager.updateChapters");
    ListOf<msg::Chapter> chapters = PlayerChapters();
    for (int32_t i = 0; chapters.Get() != nullptr && i < chapters->Count(); ++i)
    {
        Ref<msg::Chapter> chapter = chapters->Get(i);
        // The marker list is read again for each: a marker's Init may run scripts.
        for (int32_t m = 0; chapter.Get() != nullptr && chapterList.Get() != nullptr && m < chapterList->Count(); ++m)
            if (Ref<UIDungeonChapterMsg> marker = chapterList->Get(m);
                Object::op_Implicit(marker) && marker->chapterId == chapter->get_ChapterId())
            {
                marker->chapter = chapter;
                marker->Init();
            }
        if (!Object::op_Implicit(this))
            return;
    }
}

void UIDungeonManager::SetNull()
{
    tg_normal = tg_hard = nullptr;
    chapterGroup = go_chapter = nullptr;
    currentChapter = nullptr;
    tex_map = nullptr;
    lb_name = nullptr;
    hero = nullptr;
}

void UIDungeonManager::OnDestroy()
{
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        UnRegisterSelf();
    if (Ref<UIDungeonManager> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

// Sets the marker from two sources. Name, level text and icon come from the table row and are
// shown even for a chapter not reached. The rest follows from the player's record: none gives an
// empty marker, state 1 a locked one, state 2 an open one with go_section shown, and another state
// an open one without it.
void UIDungeonChapterMsg::Init()
{
    // Cleared first, so that an early return leaves no old record for OnClick to pass on.
    chapter = nullptr;
    Ref<ConfigsData::FB_Chapter> row = ChapterRow(chapterId);
    if (row.Get() == nullptr)
    {
        // Markers are made from table rows: a miss means the table changed under the screen.
        LogError("UIDungeonChapterMsg: chapter " + std::to_string(chapterId) + " is not in the chapter table");
        SetEmpty();
        ShowPart(go_scores, false);
        return;
    }
    SetLabelText(lb_name, row->name);
    SetLabelText(lb_lv, row->lvDesc);
    if (Object::op_Implicit(sp_icon))
    {
        Ref<uikit::UIAtlas> atlas = sp_icon->get_atlas();
        // An icon missing from the row or from the atlas is replaced by a stock picture.
        const bool held = row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
        sp_icon->set_spriteName(held ? StringRef(row->icon) : StringRef(String::New("sign_chengbao_01")));
    }
    if (!Object::op_Implicit(this))
        return;
    chapter = PlayerChapter(chapterId);
    Ref<msg::Chapter> mine = chapter;
    // No box can be opened in a chapter not reached or locked: its dot is hidden too.
    if (mine.Get() == nullptr)
    {
        SetEmpty();
        ShowPart(go_scores, false);
        ShowPart(go_sign, false);
        return;
    }
    if (mine->get_State() == 1)
    {
        SetCruuentIcon(false);
        EnableButton(button, false);
        ShowPart(go_scores, false);
        ShowPart(go_sign, false);
        return;
    }
    SetCruuentIcon(mine->get_State() == 2);
    EnableButton(button, true);
    ShowPart(go_scores, true);
    SetScores();
    ShowPart(go_sign, UIMethod::HasSectionBox(mine));
}

// Also clears chapter, so a click that arrives in spite of the disabled button carries null, which
// EventClick ignores.
void UIDungeonChapterMsg::SetEmpty()
{
    EnableButton(button, false);
    SetCruuentIcon(false);
    chapter = nullptr;
}

void UIDungeonChapterMsg::SetCruuentIcon(bool isTrue)
{
    ShowPart(go_section, isTrue);
}

void UIDungeonChapterMsg::SetScores()
{
    SetLabelText(lb_AllScores, Decimal(UIMethod::ChapterAllScores(chapterId)));
    SetLabelText(lb_curScores, Decimal(UIMethod::CurChapterAllScore(chapterId)));
}

void UIDungeonChapterMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(chapter);
}

void UIDungeonChapterMsg::Start()
{
}

void UIDungeonChapterMsg::OnDestroy()
{
    chapter = nullptr;
    sp_icon = nullptr;
    go_section = go_scores = go_sign = nullptr;
    button = nullptr;
    lb_name = lb_AllScores = lb_curScores = lb_lv = nullptr;
}
}
