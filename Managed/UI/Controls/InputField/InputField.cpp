// The input field's class: properties, content-type presets, events, the clipboard and the life cycle.

#include "Managed/UI/Controls/InputField/InputField.tav.h"

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/GUI/GUIStyle.tav.h"
#include "Managed/Engine/GUI/TextEditor.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

namespace ovrinengine::ui
{
using namespace inputfield;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
// Stores value in the reference field only when it differs, by the stored object's Equals.
template <class T, class Field>
bool SetClassField(Field& field, Ref<T> value)
{
    // SetClass works on this local copy, and the field is written back only after it reports a
    // change.
    Ref<T> current = field;
    if (!SetPropertyUtility::SetClass(current, value))
        return false;
    field = current;
    return true;
}

// Registering and unregistering both convert the field here, so the registry is given the same
// interface reference each time.
Ref<ICanvasElement> AsFieldElement(InputField* field) { return Ref<ICanvasElement>(static_cast<ICanvasElement*>(field)); }
}

void InputField::SubmitEvent::CtorBody() {}
void InputField::OnChangeEvent::CtorBody() {}
void InputField::CtorBody() {}

void InputField::StaticCtorBody()
{
    // Built once for the type and shared by its fields. Another separator needs a larger length
    // here as well as its own Set.
    auto separators = tavrec::vm::ArrayOf<char16_t>::New(3);
    separators->Set(0, u' ');
    separators->Set(1, u'.');
    separators->Set(2, u',');
    kSeparators = separators;
}

StringRef InputField::get_text()
{
    // Only the field whose keyboard is open sees what is being typed into it.
    if (OwnsKeyboard() && TouchScreenKeyboard::get_isSupported())
    {
        Ref<TouchScreenKeyboard> keyboard = Statics()->m_Keyboard;
        // An open keyboard that is no longer active falls through to the stored text, so the
        // source of the text can change from one call to the next.
        if (keyboard->get_active())
            return keyboard->get_text();
    }
    return m_Text;
}

void InputField::set_text(StringRef value)
{
    // A null value is stored as the empty string: every edit reads its length.
    if (value.Get() == nullptr)
        value = u""_managed;
    // Compared with the text as the getter reports it, which may be the keyboard's. An equal value
    // returns before any event, so a listener that sets the same text again does not loop.
    if (Units(get_text().Get()) == Units(value.Get()))
        return;
    m_Text = value;
    // The keyboard must get the value before the event is sent: while it is active, the getter
    // reads from it, and listeners would otherwise be handed its old text.
    if (OwnsKeyboard())
        Ref<TouchScreenKeyboard>(Statics()->m_Keyboard)->set_text(value);
    const int32_t length = tavrec::vm::String::GetLength(value.Get());
    // A caret beyond the end takes the selection with it: with the text cut to 4 units, caret 8
    // and selection end 2 both become 4. With caret 2 and selection end 8, only the latter moves,
    // to 4.
    if (m_CaretPosition > length)
        m_CaretPosition = m_CaretSelectPosition = length;
    // A selection end left beyond the value would reach past it at the next edit.
    if (m_CaretSelectPosition > length)
        m_CaretSelectPosition = length;
    // Comes last, so that listeners find the text and both positions already in step.
    SendOnValueChangedAndUpdateLabel();
}

bool InputField::get_isFocused() { return m_AllowInput; }
bool InputField::get_multiLine() { return m_LineType == LineType::MultiLineNewline || m_LineType == LineType::MultiLineSubmit; }

bool InputField::get_shouldHideMobileInput()
{
    // The stored setting counts only on the platforms listed; elsewhere the answer is true
    // whatever was set.
    switch (static_cast<int32_t>(Application::get_platform()))
    {
    case 8:  // iPhone
    case 11: // Android
    case 22: // BlackBerry
        return m_HideMobileInput;
    default:
        return true;
    }
}
void InputField::set_shouldHideMobileInput(bool value) { SetPropertyUtility::SetStruct(m_HideMobileInput, value); }

float InputField::get_caretBlinkRate() { return m_CaretBlinkRate; }
void InputField::set_caretBlinkRate(float value)
{
    // The caret is set going again only if the rate really changed while the field takes input;
    // otherwise the new rate is just stored.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

Ref<Text> InputField::get_textComponent() { return m_TextComponent; }
void InputField::set_textComponent(Ref<Text> value) { SetClassField(m_TextComponent, value); }
Ref<Graphic> InputField::get_placeholder() { return m_Placeholder; }
void InputField::set_placeholder(Ref<Graphic> value) { SetClassField(m_Placeholder, value); }
Color InputField::get_selectionColor() { return m_SelectionColor; }
void InputField::set_selectionColor(Color value) { SetPropertyUtility::SetColor(m_SelectionColor, value); }
Ref<InputField::SubmitEvent> InputField::get_onEndEdit() { return m_EndEdit; }
void InputField::set_onEndEdit(Ref<SubmitEvent> value) { SetClassField(m_EndEdit, value); }
Ref<InputField::OnChangeEvent> InputField::get_onValueChange() { return m_OnValueChange; }
void InputField::set_onValueChange(Ref<OnChangeEvent> value) { SetClassField(m_OnValueChange, value); }
Ref<InputField::OnValidateInput> InputField::get_onValidateInput() { return m_OnValidateInput; }
void InputField::set_onValidateInput(Ref<OnValidateInput> value) { SetClassField(m_OnValidateInput, value); }
int32_t InputField::get_characterLimit() { return m_CharacterLimit; }
// Only the number is stored; the text already held is not cut here.
void InputField::set_characterLimit(int32_t value) { SetPropertyUtility::SetStruct(m_CharacterLimit, value); }
char16_t InputField::get_asteriskChar() { return m_AsteriskChar; }
void InputField::set_asteriskChar(char16_t value) { SetPropertyUtility::SetStruct(m_AsteriskChar, value); }
bool InputField::get_wasCanceled() { return m_WasCanceled; }

InputField::ContentType InputField::get_contentType() { return m_ContentType; }
void InputField::set_contentType(ContentType value)
{
    // The preset is applied on a change only; assigning the type the field already has leaves the
    // settings as they are.
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        EnforceContentType();
}
InputField::LineType InputField::get_lineType() { return m_LineType; }
void InputField::set_lineType(LineType value)
{
    if (!SetPropertyUtility::SetStruct(m_LineType, value))
        return;
    // The presets of these two types leave the line type free, so they survive a change of it. The
    // others force a single line, and a field that departs from its preset becomes Custom.
    if (m_ContentType != ContentType::Standard && m_ContentType != ContentType::Autocorrected)
        SetToCustom();
}
InputField::InputType InputField::get_inputType() { return m_InputType; }
void InputField::set_inputType(InputType value)
{
    // Changing one preset setting by hand makes the type Custom. EnforceContentType writes nothing
    // for Custom, so the value just stored stays. The keyboard type and the validation work the
    // same way.
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        SetToCustom();
}
TouchScreenKeyboardType InputField::get_keyboardType() { return m_KeyboardType; }
void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        SetToCustom();
}
InputField::CharacterValidation InputField::get_characterValidation() { return m_CharacterValidation; }
void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        SetToCustom();
}

void InputField::SetToCustom() { SetToCustomIfContentTypeIsNot(ContentType::Custom); }
void InputField::SetToCustomIfContentTypeIsNot(ContentType allowed)
{
    if (m_ContentType != allowed)
        set_contentType(ContentType::Custom);
}

void InputField::EnforceContentType()
{
    struct Preset
    {
        // False leaves the line type as it is; it does not make the field multi-line.
        bool singleLine;
        InputType input;
        TouchScreenKeyboardType keyboard;
        CharacterValidation validation;
    };
    Preset preset{};
    switch (m_ContentType)
    {
    case ContentType::Standard:
        preset = {false, InputType::Standard, TouchScreenKeyboardType::Default, CharacterValidation::None};
        break;
    case ContentType::Autocorrected:
        preset = {false, InputType::AutoCorrect, TouchScreenKeyboardType::Default, CharacterValidation::None};
        break;
    case ContentType::IntegerNumber:
        preset = {true, InputType::Standard, TouchScreenKeyboardType::NumberPad, CharacterValidation::Integer};
        break;
    case ContentType::DecimalNumber:
        preset = {true, InputType::Standard, TouchScreenKeyboardType::NumbersAndPunctuation, CharacterValidation::Decimal};
        break;
    case ContentType::Alphanumeric:
        preset = {true, InputType::Standard, TouchScreenKeyboardType::ASCIICapable, CharacterValidation::Alphanumeric};
        break;
    case ContentType::Name:
        preset = {true, InputType::Standard, TouchScreenKeyboardType::Default, CharacterValidation::Name};
        break;
    case ContentType::EmailAddress:
        preset = {true, InputType::Standard, TouchScreenKeyboardType::EmailAddress, CharacterValidation::EmailAddress};
        break;
    case ContentType::Password:
        preset = {true, InputType::Password, TouchScreenKeyboardType::Default, CharacterValidation::None};
        break;
    case ContentType::Pin:
        // Masked like a password, but with the keyboard and validation of an integer.
        preset = {true, InputType::Password, TouchScreenKeyboardType::NumberPad, CharacterValidation::Integer};
        break;
    default:
        return; // Custom, or a stored value out of range: the settings stay
    }
    // Written directly, so the preset does not itself switch the type to Custom.
    if (preset.singleLine)
        m_LineType = LineType::SingleLine;
    m_InputType = preset.input;
    m_KeyboardType = preset.keyboard;
    m_CharacterValidation = preset.validation;
}

int32_t InputField::get_caretPosition()
{
    // Counts the text still being composed, which is not yet part of the field's text: a stored
    // caret of 3 with 2 units in composition reads as 5. The setter stores its value without
    // taking that length off.
    return m_CaretPosition + tavrec::vm::String::GetLength(Input::get_compositionString().Get());
}
void InputField::set_caretPosition(int32_t value)
{
    m_CaretPosition = value;
    int32_t pos = m_CaretPosition;
    // Leaves the field within the text: on 5 units, 12 becomes 5 and -1 becomes 0.
    ClampPos(pos);
    m_CaretPosition = pos;
}
int32_t InputField::get_caretSelectPos()
{
    return m_CaretSelectPosition + tavrec::vm::String::GetLength(Input::get_compositionString().Get());
}
void InputField::set_caretSelectPos(int32_t value)
{
    m_CaretSelectPosition = value;
    int32_t pos = m_CaretSelectPosition;
    ClampPos(pos);
    m_CaretSelectPosition = pos;
}

// Brings a position into 0 to length, both included, since the caret may stand after the last
// unit. Positions count UTF-16 units: in a text of one letter, a surrogate pair and another
// letter, position 2 lies inside the pair and becomes 1.
void InputField::ClampPos(int32_t& pos)
{
    // The limit comes from the getter, so while the field's own keyboard is active it is the
    // length of the text being typed there.
    StringRef text = get_text();
    const int32_t length = tavrec::vm::String::GetLength(text.Get());
    if (pos < 0)
        pos = 0;
    else if (pos > length)
        pos = length;
    // A position from a touch or a script between a pair's halves would let an edit split it.
    else if (pos > 0 && pos < length && inputfield::IsLowSurrogate(text->chars[pos]) && inputfield::IsHighSurrogate(text->chars[pos - 1]))
        --pos;
}

// Both sides add the same composition length, so the result rests on the two stored positions
// alone.
bool InputField::get_hasSelection() { return get_caretPosition() != get_caretSelectPos(); }

Ref<TextGenerator> InputField::get_cachedInputTextGenerator()
{
    // Made on the first request and then kept, so later calls get the same generator.
    if (m_InputTextCache.Get() == nullptr)
        m_InputTextCache = tavrec::vm::New<TextGenerator>();
    return m_InputTextCache;
}

StringRef InputField::get_clipboard()
{
    // A throwaway editor serves as the way to the clipboard: Paste fills its content, and the text
    // is read from there.
    auto editor = tavrec::vm::New<TextEditor>();
    editor->Paste();
    return Ref<GUIContent>(editor->content)->get_text();
}

void InputField::set_clipboard(StringRef value)
{
    auto editor = tavrec::vm::New<TextEditor>();
    // Copy takes no text of its own, so the value has to be in the editor's content before the
    // calls that follow.
    editor->content = tavrec::vm::New<GUIContent>(value);
    editor->OnFocus();
    editor->Copy();
}

void InputField::SendOnSubmit()
{
    // Sends the stored text, whereas the change event below sends what the getter reports,
    // possibly the keyboard's. A missing event is skipped.
    if (Ref<SubmitEvent> event = m_EndEdit; event.Get() != nullptr)
        event->Invoke(StringRef(m_Text));
}

void InputField::SendOnValueChanged()
{
    if (Ref<OnChangeEvent> event = m_OnValueChange; event.Get() != nullptr)
        event->Invoke(get_text());
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    // Listeners run before the label is refreshed, so the label shows whatever text they leave.
    // One that sets a different text comes back here through set_text, and that inner round
    // finishes first.
    SendOnValueChanged();
    UpdateLabel();
}

// Only queues the field; the geometry is made later, when the registry calls RebuildBody.
void InputField::MarkGeometryAsDirty() { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsFieldElement(this)); }

void InputField::RebuildBody(CanvasUpdate update)
{
    // The other stages of the canvas update pass without work here.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

void InputField::OnEnableBody()
{
    Selectable::OnEnableBody();
    // The setter replaces null, but a field whose text was never set may still hold it, and the
    // length is read just below.
    if (StringRef(m_Text).Get() == nullptr)
        m_Text = u""_managed;
    // The drawn range starts as the whole text, 0 to 5 for five units, and must be set before
    // UpdateLabel runs below.
    m_DrawStart = 0;
    m_DrawEnd = tavrec::vm::String::GetLength(StringRef(m_Text).Get());
    if (Ref<Text> label = m_TextComponent; Object::op_Inequality(label, nullptr))
    {
        // From here on, a change of the label's vertices both queues the field's geometry and
        // refreshes the label's text. OnDisableBody must remove exactly these two callbacks.
        label->RegisterDirtyVerticesCallback(events::OvrinAction::New<&InputField::MarkGeometryAsDirty>(Ref<InputField>(this)).Get());
        label->RegisterDirtyVerticesCallback(events::OvrinAction::New<&InputField::UpdateLabel>(Ref<InputField>(this)).Get());
        UpdateLabel();
    }
}

void InputField::OnDisableBody()
{
    // Editing ends first, while the label's callbacks and the caret's renderer are still in place.
    DeactivateInputField();
    // Deactivation keeps the keyboard of a field that is no longer active: disabling its owner
    // closes it, so no keyboard stays open with no field to take its text.
    if (OwnsKeyboard())
        CloseKeyboard();
    if (Ref<Text> label = m_TextComponent; Object::op_Inequality(label, nullptr))
    {
        // New delegates are enough for the removal, as delegates match by target and method and
        // not by identity. A callback left behind would let the label go on calling a disabled
        // field.
        label->UnregisterDirtyVerticesCallback(events::OvrinAction::New<&InputField::MarkGeometryAsDirty>(Ref<InputField>(this)).Get());
        label->UnregisterDirtyVerticesCallback(events::OvrinAction::New<&InputField::UpdateLabel>(Ref<InputField>(this)).Get());
    }
    // Takes back a rebuild that may still be queued, so the registry does not build geometry for a
    // disabled field.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsFieldElement(this));
    // Setting no vertices empties the renderer, so no caret or selection stays on screen. The test
    // skips a renderer that was never made or is already destroyed.
    if (Ref<CanvasRenderer> caret = m_CachedInputRenderer; Object::op_Implicit(caret))
        caret->SetVertices(Ref<tavrec::vm::ArrayOf<UIVertex>>(nullptr), 0);
    // The base runs last here and first in OnEnableBody, so the field's own teardown happens
    // before the selectable's.
    Selectable::OnDisableBody();
}
}
