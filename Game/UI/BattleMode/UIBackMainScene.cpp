/*
 * Remembers which screen the player left and opens it again later. RecUIBody stores the screen's
 * number and whether the task screen was open; BackBody reads both, so it depends on an earlier
 * record. The task screen is reopened first and the recorded one after it. Cases for improving a
 * hero open the team screen before the hero's own.
 */
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/City/UICity.tav.h"
#include "Game/UI/City/UICityAttack.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "libtavrec/vm/String.h"

namespace gameui
{
namespace
{
// The hero the improvement shortcuts reopen: the first of the player's team list (0: none).
uint32_t FirstTeamHero()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    ListOf<Ref<msg::TeamData>> entries = team.Get() != nullptr ? team->get_Team() : nullptr;
    // Covers a missing team, an empty list and a null first entry alike.
    if (entries.Get() == nullptr || entries->Count() == 0 || entries->Get(0).Get() == nullptr)
        return 0;
    return entries->Get(0)->get_HeroId();
}

// The city's own content steps aside for the reopened full screen (not over the task screen).
void HideCityContent()
{
    if (UIBackMainScene::hasTask)
        return;
    Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> screens = UIManager::mUIScript;
    Ref<UIBase> hud;
    // The screen is found by its registered name; if it is not registered, nothing is hidden.
    if (screens.Get() != nullptr && screens->TryGetValue(tavrec::vm::String::New("UIMainMessage"), &hud) && hud.Get() != nullptr)
        ShowPart(hud->ui_cur, false);
}
}

void UIBackMainScene::RecUIBody(int32_t screen)
{
    // Taken at the time of recording, because the list of open screens may differ by the time
    // BackBody runs.
    hasTask = UIGlobal::openUI->Contains(UI::TASK);
    backUI = screen;
}

void UIBackMainScene::BackBody()
{
    if (hasTask && backUI != NULL_UI)
        UIQuickEnter::EnterTask();
    switch (backUI)
    {
    case DUNGEON: {
        // The new section goes before the current one; with neither, no dungeon screen opens.
        Ref<msg::Section> section = UIGlobal::newSection;
        if (section.Get() == nullptr)
            section = UIGlobal::curSection;
        if (section.Get() != nullptr)
            UIQuickEnter::EnterDungeonChapterAndSection(section);
        break;
    }
    case ARENA: UIQuickEnter::EnterArena(); break;
    case CITY:
        UIQuickEnter::EnterCity();
        // A won attack offers the city taken on the city screen's panel, once.
        if (UIGlobal::attackCityResult == 1)
        {
            if (Ref<UICity> city = UICity::instance; ovrinengine::Object::op_Implicit(city))
                if (Ref<UICityAttack> panel = city->cityAttack; ovrinengine::Object::op_Implicit(panel))
                    panel->InitOccupy(UIGlobal::curCity);
            // Moves the result off 1 even when the panel was not found, so a later return makes no
            // second offer.
            UIGlobal::attackCityResult = 2;
        }
        HideCityContent();
        break;
    case CHALLENGE: UIQuickEnter::EnterActivityFB(); break;
    case BOSS:
        UIQuickEnter::EnterBoss();
        HideCityContent();
        break;
    case HEROSROAD:
        UIQuickEnter::EnterHerosArms();
        HideCityContent();
        break;
    case TEAM: UIQuickEnter::EnterTeam(); break;
    case VS: UIQuickEnter::EnterVS(); break;
    case TEAMPVP:
        gamelogin::Debuger::Log(tavrec::vm::String::New("待改"));
        UIQuickEnter::EnterTeamPvp(true);
        break;
    case WANTED: UIQuickEnter::EnterWanted(); break;
    case EQINTESIFY: UIQuickEnter::EnterEqIntesify(); break;
    case HEROADVANCE:
        UIQuickEnter::EnterTeam();
        UIQuickEnter::EnterHeroAdvanced(FirstTeamHero());
        break;
    case HEROLEVELUP:
        UIQuickEnter::EnterTeam();
        UIQuickEnter::EnterHeroLvUp(FirstTeamHero());
        break;
    case INLAY:
        UIQuickEnter::EnterTeam();
        UIQuickEnter::EnterHeroAwake(FirstTeamHero());
        break;
    default: break;
    }
}
}
