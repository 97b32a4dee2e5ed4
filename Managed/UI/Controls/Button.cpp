/*
 * Turns a left click or a submit into the onClick event. A click just invokes the event, while a
 * submit also shows the pressed look and starts a coroutine that ends it after the fade time. The
 * coroutine is a small state machine: 0 is not started, 1 is waiting and 2 is finished.
 */
#include "Managed/UI/Controls/Button.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine::ui
{
using eventsystems::BaseEventData;
using eventsystems::PointerEventData;
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;

void Button::ButtonClickedEvent::CtorBody() {}
void Button::CtorBody() {}

Ref<Button::ButtonClickedEvent> Button::get_onClick() { return m_OnClick; }
void Button::set_onClick(Ref<ButtonClickedEvent> value) { m_OnClick = value; }

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    // The event is taken into a local reference first, so a listener that assigns onClick does not
    // change the call under way.
    Ref<ButtonClickedEvent>(m_OnClick)->Invoke();
}

void Button::OnPointerClickBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmitBody(Ref<BaseEventData>)
{
    Press();
    // A listener may have disabled the button: then no pressed look and no return to wait for.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

Ref<tavrec::vm::corlib::IEnumerator> Button::OnFinishSubmit()
{
    return tavrec::vm::New<FinishSubmit>(Ref<Button>(this));
}

void Button::FinishSubmit::CtorBody(Ref<Button> button) { m_Button = button; }

bool Button::FinishSubmit::MoveNextBody()
{
    Ref<Button> button = m_Button;
    if (m_State == 0)
    {
        // Read once at the first step; a later change of the colors does not alter this wait.
        m_FadeTime = button->get_colors().get_fadeDuration();
        m_ElapsedTime = 0;
        m_State = 1;
    }
    if (m_State != 1)
        return false;
    // Compared before it grows, so a fade time of 0 or less returns within the submit.
    if (m_ElapsedTime < m_FadeTime)
    {
        // Unscaled, so the wait does not follow timeScale. With a fade of 0.1 and frames of 0.04
        // it yields three times, and the fourth step ends it.
        m_ElapsedTime += Time::get_unscaledDeltaTime();
        return true;
    }
    m_State = 2;
    // The state is looked up now, not remembered from before the submit, so changes made during
    // the wait count.
    button->DoStateTransition(button->get_currentSelectionState(), false);
    return false;
}

ObjectRef Button::FinishSubmit::get_CurrentBody() { return nullptr; }

void Button::FinishSubmit::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(nullptr));
}
}
