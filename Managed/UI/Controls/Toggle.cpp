/*
 * Keeps an on/off switch and the group that makes a set of switches exclusive. A left click or a
 * submit flips the value through Set, which stores it, lets the group turn the others off, fades
 * the mark and then invokes the change event. The group calls back into Set for its other toggles,
 * so one click can nest several Set calls; the early return on an unchanged value keeps that
 * nesting finite. The group's list follows enabling and disabling, while m_Group holds the
 * reference in between.
 */
#include "Managed/UI/Controls/Toggle.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/Graphic.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ovrinengine::ui
{
using eventsystems::BaseEventData;
using eventsystems::PointerEventData;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
constexpr float kToggleFadeSeconds = 0.1f;
}

void Toggle::ToggleEvent::CtorBody() {}
void Toggle::CtorBody() {}

Ref<ToggleGroup> Toggle::get_group() { return m_Group; }
void Toggle::set_group(Ref<ToggleGroup> value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}
bool Toggle::get_isOn() { return m_IsOn; }
void Toggle::set_isOn(bool value) { Set(value, true); }

// With A on and B off in one group, B's Set(true) stores B as on and notifies the group, which
// calls Set(false) on A. A finds B on through AnyTogglesOn and stays off. A's event therefore
// fires with false before B's fires with true.
void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is involved, because AnyTogglesOn reads this field and has to see
    // the new value.
    m_IsOn = value;
    Ref<ToggleGroup> owner = m_Group;
    if (Object::op_Implicit(owner) && IsActive())
    {
        if (m_IsOn)
        {
            owner->NotifyToggleOn(this);
        }
        else if (!owner->AnyTogglesOn() && !owner->get_allowSwitchOff())
        {
            // The last toggle on stays on and reports so.
            m_IsOn = true;
            owner->NotifyToggleOn(this);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    // Sends m_IsOn rather than the argument: the group branch may have put the toggle back on.
    if (sendCallback)
        Ref<ToggleEvent>(onValueChanged)->Invoke(m_IsOn);
}

void Toggle::InternalToggle()
{
    // This gate covers user input; set_isOn goes straight to Set and works on an inactive or
    // non-interactable toggle too.
    if (!IsActive() || !IsInteractable())
        return;
    Set(!m_IsOn, true);
}

void Toggle::OnPointerClickBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmitBody(Ref<BaseEventData>) { InternalToggle(); }

// Derives the target alpha from m_IsOn (1 when on, 0 when off), so call it after the value has
// settled. Without a graphic nothing happens.
void Toggle::PlayEffect(bool instant)
{
    Ref<Graphic> mark = graphic;
    if (!Object::op_Implicit(mark))
        return;
    mark->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kToggleFadeSeconds, true);
}

// Leaves the old list, then joins the one m_Group names. With setMemberValue false the field stays
// untouched, which is how a disabled toggle remembers its group.
void Toggle::SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue)
{
    // Taken before m_Group is overwritten; it is needed to leave the old list and to recognise a
    // real change of group below.
    Ref<ToggleGroup> oldGroup = m_Group;
    if (Object::op_Implicit(oldGroup))
        oldGroup->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    Ref<ToggleGroup> current = m_Group;
    // Registration has to come before the notification below, since NotifyToggleOn throws for a
    // toggle missing from the list.
    if (Object::op_Implicit(current) && IsActive())
        current->RegisterToggle(this);
    // A toggle enabled while on in the group it already had leaves the others alone.
    if (Object::op_Implicit(newGroup) && !Object::op_Equality(newGroup, oldGroup) && m_IsOn && IsActive())
        current->NotifyToggleOn(this);
}

void Toggle::OnEnableBody()
{
    Selectable::OnEnableBody();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::StartBody() { PlayEffect(true); }

void Toggle::OnDisableBody()
{
    // The null group takes the toggle off the list, yet m_Group survives for OnEnableBody to
    // register with again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisableBody();
}

void Toggle::RebuildBody(CanvasUpdate) {}

void ToggleGroup::CtorBody() {}

bool ToggleGroup::get_allowSwitchOff() { return m_AllowSwitchOff; }
void ToggleGroup::set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

// Throws an argument exception unless the toggle is live and listed; a null toggle is rejected the
// same way.
void ToggleGroup::ValidateToggleIsInGroup(Ref<Toggle> toggle)
{
    ListOf<Toggle> toggles = m_Toggles;
    if (Object::op_Implicit(toggle) && toggles->Contains(toggle))
        return;
    StringRef message = tavrec::vm::corlib::Concat(
        {u"Toggle "_managed, toggle.Get() != nullptr ? toggle->ToString() : nullptr, u" is not part of ToggleGroup "_managed, ToString()});
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(nullptr, tavrec::vm::String::ToUtf8(message.Get()).c_str()));
}

// Validation runs first, so a foreign toggle throws before the others are changed. Those still on
// go off through Set with callbacks, and their listeners hear of it.
void ToggleGroup::NotifyToggleOn(Ref<Toggle> toggle)
{
    ValidateToggleIsInGroup(toggle);
    ListOf<Toggle> toggles = m_Toggles;
    // The count is read again each time: a listener may register or unregister toggles.
    for (int32_t i = 0; i < toggles->Count(); ++i)
    {
        Ref<Toggle> entry = toggles->Get(i);
        if (Object::op_Equality(entry, toggle))
            continue;
        entry->Set(false, true);
    }
}

// The Contains test keeps a toggle from being listed twice. SetToggleGroup unregisters first, so a
// toggle enabled again moves to the end of the list.
void ToggleGroup::RegisterToggle(Ref<Toggle> toggle)
{
    ListOf<Toggle> toggles = m_Toggles;
    if (!toggles->Contains(toggle))
        toggles->Add(toggle);
}

void ToggleGroup::UnregisterToggle(Ref<Toggle> toggle)
{
    ListOf<Toggle> toggles = m_Toggles;
    if (toggles->Contains(toggle))
        toggles->Remove(toggle);
}

bool ToggleGroup::AnyTogglesOn()
{
    ListOf<Toggle> toggles = m_Toggles;
    for (int32_t i = 0; i < toggles->Count(); ++i)
    {
        Ref<Toggle> entry = toggles->Get(i);
        if (entry->get_isOn())
            return Object::op_Implicit(entry);
    }
    return false;
}

void ToggleGroup::SetAllTogglesOff()
{
    // Restored on every way out, a listener's exception included, so the group never stays
    // switch-off-allowed by accident.
    const bool kept = m_AllowSwitchOff;
    // Without this, Set would turn the last toggle back on: it finds none on and switching off
    // forbidden.
    m_AllowSwitchOff = true;
    ListOf<Toggle> toggles = m_Toggles;
    // Each entry once, in list order. A listener may take toggles off the list (one that disables
    // itself once off), moving the later ones down, so after every call the walk looks again from
    // the start for the first entry not yet turned off.
    std::vector<int32_t> turnedOff;
    try
    {
        for (int32_t i = 0; i < toggles->Count(); ++i)
        {
            Ref<Toggle> entry = toggles->Get(i);
            if (entry.Get() != nullptr)
            {
                const int32_t id = entry->GetInstanceID();
                if (std::find(turnedOff.begin(), turnedOff.end(), id) != turnedOff.end())
                    continue;
                turnedOff.push_back(id);
                // The loop's increment makes this 0. With A, B, C listed and A removing itself
                // when turned off, the list becomes B, C and the next pass finds B at index 0. The
                // id is recorded before the call, so the restart skips entries already handled.
                i = -1;
            }
            entry->Set(false, true);
        }
    }
    catch (...)
    {
        m_AllowSwitchOff = kept;
        throw;
    }
    m_AllowSwitchOff = kept;
}
}
