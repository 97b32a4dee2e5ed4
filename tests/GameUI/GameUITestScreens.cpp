// The test screens' and the call counter's bodies.

#include "tests/GameUI/GameUITestScreens.tav.h"

#include "Game/UI/Items/UIItemCard.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gameuitest
{
// Gives the game's UI tests screens and click listeners whose calls can be read back. The plain
// screens and the call counter bump integers, the navigation screen turns its calls into lines of
// text through RecordNav, and the recorders keep what a click handed them. A NavScreen registers
// in Awake, so the manager has to be up by then, and its entry line carries the start count, which
// shows whether StartBody ran before the entry.
void TestScreen::OnEnterBody()
{
    ++enters;
}

void TestScreen::OnExitBody()
{
    ++exits;
}

void TestScreen::CountBeforeActive()
{
    ++beforeActive;
}

void CallCounter::Count()
{
    ++count;
}

void OtherTestScreen::OnEnterBody() {}
void OtherTestScreen::OnExitBody() {}
}

#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"

#include <string>

namespace gameuitest
{
using gameui::ArgText;
using gameui::CallText;
using gameui::RecordCall;

namespace
{
std::string NavName(NavScreen* screen)
{
    return tavrec::vm::String::ToUtf8(screen->ScreenName().Get());
}

void RecordNav(NavScreen* screen, const char* member, std::initializer_list<std::string> arguments)
{
    // The joined name is a temporary that lives to the end of this statement, so its c_str() stays
    // valid while CallText reads it.
    RecordCall(CallText((NavName(screen) + "." + member).c_str(), arguments));
}
}

void NavScreen::Awake()
{
    // The engine's own truth test decides here. With no manager the screen stays unregistered and
    // nothing fails.
    if (tavrec::vm::Ref<gameui::UIManager> manager = gameui::UIManager::instance; ovrinengine::Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void NavScreen::StartBody()
{
    // The base start goes first, so a count of 1 means that it has already returned.
    UIBase::StartBody();
    ++starts;
}

void NavScreen::OnEnterBody()
{
    // Hero and wanted type are read at the moment of entry, so the line shows what was set before
    // the screen opened; later changes do not reach it.
    RecordNav(this, "OnEnter", {"started " + std::to_string(starts), "hero " + ArgText(curHeroCid),
                                "wanted " + ArgText(gameui::UIGlobal::wantedType)});
}

void NavScreen::OnExitBody()
{
    // Exits are recorded only on request, so other tests' expected call lists stay free of them.
    if (recordExit)
        RecordNav(this, "OnExit", {});
}

void NavScreen::SetStartValue(Ref<msg::EqSlot> slot)
{
    RecordNav(this, "SetStartValue", {slot.Get() != nullptr ? ArgText(slot->get_Slot()) : "null"});
}

void NavScreen::SetStartValue(uint32_t teamSlot, uint32_t slot, uint32_t eqId, uint32_t eqLv, Ref<tavrec::vm::corlib::List<ListOf<msg::Refine>>> refines)
{
    // A null list is written as -1, which keeps it apart from an empty one, written as 0.
    RecordNav(this, "SetStartValue", {ArgText(teamSlot), ArgText(slot), ArgText(eqId), ArgText(eqLv),
                                      ArgText(refines.Get() != nullptr ? refines->Count() : -1)});
}

void NavScreen::InitDungeonValue(Ref<msg::Section> se)
{
    RecordNav(this, "InitDungeonValue", {ArgText(se)});
}

void NavScreen::InitCityValue(Ref<msg::City> city)
{
    RecordNav(this, "InitCityValue", {city.Get() != nullptr ? ArgText(city->get_Id()) : "null"});
}

void NavScreen::InitChallengeValue(uint32_t fbId)
{
    RecordNav(this, "InitChallengeValue", {ArgText(fbId)});
}

void NavScreen::InitArenaValue(Ref<msg::Arena> arena)
{
    RecordNav(this, "InitArenaValue", {arena.Get() != nullptr ? ArgText(arena->get_PlayerId()) : "null"});
}

void NavScreen::InitHeroArmsValue(int32_t group)
{
    RecordNav(this, "InitHeroArmsValue", {ArgText(group)});
}

void NavScreen::OnEnterType()
{
    RecordNav(this, "OnEnterType", {});
}

void NavScreen::EventClick(Ref<msg::Chapter> chapter)
{
    RecordNav(this, "EventClick", {chapter.Get() != nullptr ? ArgText(chapter->get_ChapterId()) : "null"});
}
}

namespace gameuitest
{
void CardClickRecorder::Clicked(tavrec::vm::Ref<gameui::UIItemCard> card)
{
    clicked->Add(card);
}

void LvUpTileClickRecorder::Clicked(tavrec::vm::Ref<msg::Item> it, tavrec::vm::Ref<ovrinengine::GameObject> go)
{
    // Recorders that are given the same log leave their tags in it in the order they were called.
    log->Add(tag);
    lastItem = it;
    lastObject = go;
}

void EquipCellClickRecorder::Clicked(tavrec::vm::Ref<msg::Item> eqItem, float dif)
{
    // Both lists grow by one per click, so the same index in each belongs to the same click.
    items->Add(eqItem);
    differences->Add(dif);
    // The object goes only after the click is recorded, and at once, so the caller carries on with
    // it already destroyed.
    if (tavrec::vm::Ref<ovrinengine::GameObject> doomed = destroyOnClick; ovrinengine::Object::op_Implicit(doomed))
        ovrinengine::Object::DestroyImmediate(doomed);
}

void EqSlotClickRecorder::Clicked(tavrec::vm::Ref<msg::EqSlot> slot, uint32_t type)
{
    // The count tells a repeated click from a single one, since only the latest slot and type are
    // kept.
    ++calls;
    lastSlot = slot;
    lastType = type;
}
}
