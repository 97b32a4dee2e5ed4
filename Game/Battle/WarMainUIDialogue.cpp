// The battle screen's dialogue: the box made on first use, the speaker of a line, the next line
// fetched from the manager, a timed line and a single line a click closes.

#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Guide/CUIDialogue.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

namespace gamebattle
{
using gamedata::ConfigsData;
using gameui::CUIDialogue;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Transform;
using ovrinengine::Vector3;
using Line = ConfigsData::TxtDialogue;
namespace String = tavrec::vm::String;

namespace
{
bool HasText(StringRef text)
{
    // The null test comes first because the length is read through the reference. An empty string
    // counts as no text, which lets FindInname fall back to the table's name.
    return text != nullptr && text->length > 0;
}
}

// Leaves Dialogue as it was when the prefab cannot be loaded or instantiated, so callers test
// Dialogue again after this call. Since they come here whenever the box is absent, a failed load
// is tried again on the next use.
void WarMainUI::InitDialogue()
{
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(String::New("GameScene/GameUIDialogue")));
    Ref<GameObject> made = Object::op_Implicit(prefab) ? tavrec::vm::As<GameObject>(Object::Instantiate(prefab)) : nullptr;
    if (!Object::op_Implicit(made))
    {
        ovrinengine::Debug::LogError(String::New("The battle screen's prefab \"GameScene/GameUIDialogue\" is missing"));
        return;
    }
    Ref<Transform> at = made->get_transform();
    // Local values are measured against the parent, so the zero position and unit scale are
    // written after the parenting; written earlier, they would not place the box relative to this
    // screen.
    at->set_parent(get_transform());
    at->set_localPosition(Vector3::get_zero());
    at->set_localScale(Vector3::get_one());
    Dialogue = ovrinengine::ComponentAs<CUIDialogue>(made->GetComponent(ovrinengine::TypeObjectOf<CUIDialogue>()).Get());
    if (Object::op_Implicit(Dialogue))
        Dialogue->OnSetWarUI(this);
}

// Resolves the speaker by writing into the line's own Car_name and into Heroname, the two values
// callers pass to OnReadDialogue. Car_ID 1 stands for a team's leader; other ids are looked up
// among the heroes first, then the monsters.
void WarMainUI::FindInname(Ref<Line> dia)
{
    if (dia == nullptr)
        return;
    if (dia->Car_ID == 1)
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        // Aspect 1 picks the left team and any other value the right one. With no battle the team
        // is null, and so is the leader.
        Ref<ZemmoTeam> team = battle == nullptr ? nullptr : dia->Aspect == 1 ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
        Ref<ZemmoHero> leader = team != nullptr ? team->Leader : nullptr;
        if (Object::op_Implicit(leader))
        {
            dia->Car_name = leader->hero_name;
            Heroname = leader->In_name;
        }
        return;
    }
    if (Ref<ConfigsData::Hero> hero = ConfigsData::Getcfg_heros2(dia->Car_ID); hero != nullptr)
    {
        dia->Car_name = hero->card;
        // A name written on the line wins over the hero's own, so a row can speak under another
        // name.
        Heroname = HasText(dia->Hero_name) ? dia->Hero_name : hero->name;
        return;
    }
    // A monster table answers an unknown id with its first row: the speaker is never missing.
    if (Ref<ConfigsData::Monster> monster = ConfigsData::Getcfg_moster(dia->Car_ID); monster != nullptr)
    {
        dia->Car_name = monster->card;
        Heroname = HasText(dia->Hero_name) ? dia->Hero_name : monster->name;
        return;
    }
    // Reached only when both lookups return null: the line's own name is taken as it is, even
    // empty, and Car_name stays untouched.
    Heroname = dia->Hero_name;
}

// Only builds the steps; nothing is shown or hidden until a coroutine advances them.
Ref<tavrec::vm::corlib::IEnumerator> WarMainUI::ReadDialogue(Ref<Line> dia, float time)
{
    return New<TimedLine>(this, dia, time);
}

void WarMainUI::OnDialogue()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return;
    if (!Object::op_Implicit(Dialogue))
        InitDialogue();
    Ref<Line> line = battle->GetDialogue();
    // The manager's step may have ended the battle or the box.
    if (!Object::op_Implicit(this))
        return;
    if (line == nullptr)
    {
        // This call can destroy the screen or its box, so both are tested again before the box is
        // hidden.
        battle->InWarruning();
        if (Object::op_Implicit(this) && Object::op_Implicit(Dialogue))
            Dialogue->OnNoShowDialogue();
        return;
    }
    // Both ways of showing the line read Car_name and Heroname, so the speaker is resolved before
    // they part.
    FindInname(line);
    if (!Object::op_Implicit(Dialogue))
        return;
    // The same box serves running talk and single lines, so each path sets this flag itself;
    // OnSetDialogueOne sets the opposite value.
    Dialogue->IS_Nonext = false;
    if (battle->wartype == WarType::Guide)
        StartCoroutine(ReadDialogue(line, float(line->PlayTime)));
    else
        Dialogue->OnReadDialogue(line->Car_name, Heroname, line->Aspect, line->Dialoguebase);
}

void WarMainUI::OnSetDialogueOne(Ref<Line> dia)
{
    if (!Object::op_Implicit(Dialogue))
        InitDialogue();
    if (!Object::op_Implicit(Dialogue) || dia == nullptr)
        return;
    FindInname(dia);
    Dialogue->IS_Nonext = true;
    Dialogue->OnReadDialogue(dia->Car_name, Heroname, dia->Aspect, dia->Dialoguebase);
    Is_showFuwen = false;
}

void WarMainUI::GetHitDialogue()
{
    // Unlike the other entry points, this one does not make a box: one that was never made has
    // nothing to hit.
    if (Object::op_Implicit(Dialogue))
        Dialogue->hitDialogue();
}

bool WarMainUI::GethasDialogue()
{
    if (!Object::op_Implicit(Dialogue))
        InitDialogue();
    return Object::op_Implicit(Dialogue) && Dialogue->GethasDialogue();
}

void WarMainUI::TimedLine::CtorBody(Ref<WarMainUI> owner, Ref<Line> dia, float time)
{
    m_Owner = owner;
    m_Line = dia;
    m_Time = time;
}

// The first call yields the wait, the second shows the line and ends. Owner and box are tested on
// both calls because either can be destroyed during the wait; the steps then end without showing
// anything.
bool WarMainUI::TimedLine::MoveNextBody()
{
    Ref<WarMainUI> owner = m_Owner;
    if (!Object::op_Implicit(owner) || !Object::op_Implicit(owner->Dialogue))
        return false;
    if (!m_Waited)
    {
        // A wait of 1 second or more hides the box meanwhile; a shorter one leaves it as it is
        // until the new line arrives.
        if (m_Time >= 1.0f)
            owner->Dialogue->OnNoShowDialogue();
        m_Waited = true;
        m_Current = New<ovrinengine::WaitForSeconds>(m_Time);
        return true;
    }
    // Heroname is read from the screen now, when the wait is over, and not kept from the time the
    // steps were made.
    owner->Dialogue->OnReadDialogue(m_Line->Car_name, owner->Heroname, m_Line->Aspect, m_Line->Dialoguebase);
    return false;
}

ObjectRef WarMainUI::TimedLine::get_CurrentBody()
{
    return m_Current;
}

void WarMainUI::TimedLine::ResetBody()
{
}
}
