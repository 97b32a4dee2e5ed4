// The input field's focus, the on-screen keyboard taken over once a frame, and key events.

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/Event.tav.h"
#include "Managed/Engine/Math/Rect.h"
#include "libtavrec/vm/Exception.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"

#include <algorithm>

namespace ovrinengine::ui
{
using namespace inputfield;
using eventsystems::BaseEventData;
using eventsystems::EventSystem;
using eventsystems::PointerEventData;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

bool InputField::OwnsKeyboard()
{
    return Ref<TouchScreenKeyboard>(Statics()->m_Keyboard).Get() != nullptr && Ref<InputField>(Statics()->s_KeyboardOwner).Get() == this;
}

void InputField::CloseKeyboard()
{
    if (Ref<TouchScreenKeyboard> keyboard = Statics()->m_Keyboard; keyboard.Get() != nullptr)
        keyboard->set_active(false);
    m_Keyboard = nullptr;
    s_KeyboardOwner = nullptr;
}

void InputField::ActivateInputField()
{
    Ref<Text> label = m_TextComponent;
    if (!Object::op_Inequality(label, nullptr) || !Object::op_Inequality(label->get_font(), nullptr) || !IsActive() || !IsInteractable())
        return;
    if (get_isFocused() && OwnsKeyboard())
    {
        Ref<TouchScreenKeyboard> keyboard = Statics()->m_Keyboard;
        if (!keyboard->get_active())
        {
            keyboard->set_active(true);
            keyboard->set_text(StringRef(m_Text));
        }
    }
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    if (Ref<EventSystem> system = EventSystem::get_current(); system.Get() != nullptr &&
                                                              system->get_currentSelectedGameObject().Get() != get_gameObject().Get())
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const bool multiline = m_LineType != LineType::SingleLine;
        Ref<TouchScreenKeyboard> keyboard =
            m_InputType == InputType::Password
                ? TouchScreenKeyboard::Open(StringRef(m_Text), m_KeyboardType, false, multiline, true)
                : TouchScreenKeyboard::Open(StringRef(m_Text), m_KeyboardType, m_InputType == InputType::AutoCorrect, multiline);
        // Another field's keyboard is closed first: one field owns the keyboard at a time.
        if (Ref<InputField> previous = Statics()->s_KeyboardOwner; previous.Get() != nullptr && previous.Get() != this)
            previous->CloseKeyboard();
        m_Keyboard = keyboard;
        s_KeyboardOwner = Ref<InputField>(this);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        OnFocus();
    }
    m_AllowInput = true;
    m_OriginalText = get_text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    Ref<Text> label = m_TextComponent;
    if (Object::op_Inequality(label, nullptr) && IsActive() && IsInteractable())
    {
        if (m_WasCanceled)
            set_text(StringRef(m_OriginalText));
        if (OwnsKeyboard())
            CloseKeyboard();
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryAsDirty();
}

void InputField::LateUpdateBody()
{
    if (m_ShouldActivateNextUpdate)
    {
        m_ShouldActivateNextUpdate = false;
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            return;
        }
    }
    if (InPlaceEditing() || !get_isFocused())
        return;
    AssignPositioningIfNeeded();
    if (!OwnsKeyboard())
    {
        OnDeselect(nullptr);
        return;
    }
    Ref<TouchScreenKeyboard> keyboard = Statics()->m_Keyboard;
    if (!keyboard->get_active())
    {
        if (keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
        return;
    }
    const std::u16string typed = Units(keyboard->get_text().Get());
    if (typed != Units(StringRef(m_Text).Get()))
    {
        std::u16string built;
        m_Text = u""_managed;
        for (char16_t c : typed)
        {
            if (c == u'\r' || c == 3)
                c = u'\n';
            if (Ref<OnValidateInput> callback = m_OnValidateInput; callback.Get() != nullptr)
                c = callback->Invoke(Managed(built), static_cast<int32_t>(built.size()), c);
            else if (m_CharacterValidation != CharacterValidation::None)
                c = Validate(Managed(built), static_cast<int32_t>(built.size()), c);
            if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
            {
                m_Text = Managed(built);
                keyboard->set_text(StringRef(m_Text));
                OnDeselect(nullptr);
                return;
            }
            if (c != 0)
                built.push_back(c);
        }
        if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
        {
            // A cut between the halves of a pair would leave a lone half.
            built.resize(static_cast<size_t>(NotInsidePair(built, m_CharacterLimit)));
        }
        m_Text = Managed(built);
        set_caretSelectPos(static_cast<int32_t>(built.size()));
        set_caretPosition(static_cast<int32_t>(built.size()));
        if (built != typed)
            keyboard->set_text(StringRef(m_Text));
        SendOnValueChangedAndUpdateLabel();
    }
    // The listeners may have ended the edit or destroyed the field.
    if (!OwnsKeyboard())
        return;
    if (keyboard->get_done())
    {
        if (keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

void InputField::OnSelectBody(Ref<BaseEventData> eventData)
{
    Selectable::OnSelectBody(eventData);
    ActivateInputField();
}

void InputField::OnDeselectBody(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselectBody(eventData);
}

void InputField::OnPointerClickBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() == PointerEventData::InputButton::Left)
        ActivateInputField();
}

void InputField::OnSubmitBody(Ref<BaseEventData>)
{
    if (!IsActive() || !IsInteractable())
        return;
    if (!get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

void InputField::OnPointerDownBody(Ref<PointerEventData> eventData)
{
    Ref<Text> label = m_TextComponent;
    if (!IsActive() || !IsInteractable() || eventData->get_button() != PointerEventData::InputButton::Left ||
        !Object::op_Inequality(label, nullptr) || Ref<TouchScreenKeyboard>(Statics()->m_Keyboard).Get() != nullptr)
        return;
    if (Ref<EventSystem> system = EventSystem::get_current(); system.Get() != nullptr)
        system->SetSelectedGameObject(get_gameObject(), eventData.Get());
    const bool hadFocus = get_isFocused();
    Selectable::OnPointerDownBody(eventData);
    if (!InPlaceEditing() && !OwnsKeyboard())
    {
        OnSelect(eventData.Get());
        return;
    }
    // The first press only focuses (which selects all); later ones place the caret.
    if (hadFocus)
    {
        const int32_t index = GetCharacterIndexFromPosition(ScreenToLocal(eventData->get_position())) + m_DrawStart;
        set_caretPosition(index);
        set_caretSelectPos(index);
    }
    UpdateLabel();
    eventData->Use();
}

bool InputField::MayDrag(Ref<PointerEventData> eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left &&
           Object::op_Inequality(Ref<Text>(m_TextComponent), nullptr) && Ref<TouchScreenKeyboard>(Statics()->m_Keyboard).Get() == nullptr;
}

void InputField::OnBeginDragBody(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDragBody(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDragBody(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<RectTransform> area = Ref<Text>(m_TextComponent)->get_rectTransform();
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData->get_position(), eventData->get_pressEventCamera(), local);
    set_caretSelectPos(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(area, eventData->get_position(), eventData->get_pressEventCamera());
    if (m_DragPositionOutOfBounds && Ref<Coroutine>(m_DragCoroutine).Get() == nullptr)
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

Ref<tavrec::vm::corlib::IEnumerator> InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    return tavrec::vm::New<DragOutside>(Ref<InputField>(this), eventData);
}

void InputField::DragOutsideStep(Ref<PointerEventData> eventData)
{
    Ref<RectTransform> area = Ref<Text>(m_TextComponent)->get_rectTransform();
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData->get_position(), eventData->get_pressEventCamera(), local);
    Rect bounds = area->get_rect();
    if (get_multiLine())
    {
        if (local.y > bounds.get_yMax())
            MoveUp(true, true);
        else if (local.y < bounds.get_yMin())
            MoveDown(true, true);
    }
    else
    {
        if (local.x < bounds.get_xMin())
            MoveLeft(true, false);
        else if (local.x > bounds.get_xMax())
            MoveRight(true, false);
    }
    UpdateLabel();
}

void InputField::DragOutside::CtorBody(Ref<InputField> field, Ref<PointerEventData> eventData)
{
    m_Field = field;
    m_EventData = eventData;
}

bool InputField::DragOutside::MoveNextBody()
{
    m_Current = nullptr;
    Ref<InputField> field = m_Field;
    // Ends with the drag, its return inside the text, or the field's destruction.
    if (!Object::op_Implicit(field) || !field->m_UpdateDrag || !field->m_DragPositionOutOfBounds ||
        !Object::op_Inequality(Ref<Text>(field->m_TextComponent), nullptr))
    {
        if (Object::op_Implicit(field))
            field->m_DragCoroutine = nullptr;
        return false;
    }
    field->DragOutsideStep(m_EventData);
    m_Current = tavrec::vm::New<WaitForSeconds>(field->get_multiLine() ? kVScrollSpeed : kHScrollSpeed);
    return true;
}

tavrec::vm::ObjectRef InputField::DragOutside::get_CurrentBody() { return m_Current; }

void InputField::DragOutside::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(nullptr));
}

void InputField::OnUpdateSelectedBody(Ref<BaseEventData> eventData)
{
    if (!get_isFocused())
        return;
    bool consumed = false;
    while (Event::PopEvent(Ref<Event>(m_ProcessingEvent)))
    {
        Ref<Event> popped = m_ProcessingEvent;
        if (popped->get_rawType() != EventType::KeyDown)
            continue;
        consumed = true;
        if (KeyPressed(popped) == EditState::Finish)
        {
            DeactivateInputField();
            break;
        }
        // A listener may have ended the edit or destroyed the field.
        if (!get_isFocused())
            break;
    }
    if (consumed)
        UpdateLabel();
    eventData->Use();
}

void InputField::ProcessEvent(Ref<Event> e) { KeyPressed(e); }

InputField::EditState InputField::KeyPressed(Ref<Event> evt)
{
    const EventModifiers modifiers = evt->get_modifiers();
    const int32_t platform = static_cast<int32_t>(Application::get_platform());
    const bool mac = platform == 0 || platform == 1 || platform == 3;
    const bool command = (static_cast<int32_t>(modifiers) & (mac ? 8 : 2)) != 0;
    const bool shift = (static_cast<int32_t>(modifiers) & 1) != 0;
    switch (static_cast<int32_t>(evt->get_keyCode()))
    {
    case 8: // Backspace
        Backspace();
        return EditState::Continue;
    case 127: // Delete
        ForwardSpace();
        return EditState::Continue;
    case 278: // Home
        MoveTextStart(shift);
        return EditState::Continue;
    case 279: // End
        MoveTextEnd(shift);
        return EditState::Continue;
    case 97: // A
        if (command)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case 99: // C
        if (command)
        {
            // A password's text never reaches the clipboard in clear.
            if (m_InputType != InputType::Password)
                set_clipboard(GetSelectedString());
            return EditState::Continue;
        }
        break;
    case 118: // V
        if (command)
        {
            Append(get_clipboard());
            return EditState::Continue;
        }
        break;
    case 120: // X
        if (command)
        {
            if (m_InputType != InputType::Password)
            {
                set_clipboard(GetSelectedString());
                Delete();
                SendOnValueChangedAndUpdateLabel();
            }
            return EditState::Continue;
        }
        break;
    case 276: // LeftArrow
        MoveLeft(shift, command);
        return EditState::Continue;
    case 275: // RightArrow
        MoveRight(shift, command);
        return EditState::Continue;
    case 273: // UpArrow
        MoveUp(shift, true);
        return EditState::Continue;
    case 274: // DownArrow
        MoveDown(shift, true);
        return EditState::Continue;
    case 13:  // Return
    case 271: // KeypadEnter
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case 27: // Escape
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }
    char16_t c = evt->get_character();
    if (!get_multiLine() && c == u'\t')
        return EditState::Continue;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    if (c == 0 && tavrec::vm::String::GetLength(Input::get_compositionString().Get()) > 0)
        UpdateLabel();
    return EditState::Continue;
}

void InputField::DoStateTransitionBody(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransitionBody(state, instant);
}
}
