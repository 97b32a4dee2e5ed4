#include "Managed/UIKit/UIInput.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <string>

namespace uikit
{
using ovrinengine::Input;
using ovrinengine::KeyCode;
using ovrinengine::Object;

namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::u16string Units(StringRef text)
{
    return text == nullptr ? std::u16string() : std::u16string(text->chars, size_t(text->length));
}

StringRef Managed(const std::u16string& text)
{
    return String::NewFromUtf16(text.data(), int32_t(text.size()));
}

// The text after typing: backspaces (when they count) remove the last code point, control
// characters and unpaired surrogates are dropped, a code point that would pass the limit is not
// added.
std::u16string Typed(std::u16string value, const std::u16string& typed, int32_t limit, bool backspaces)
{
    for (size_t i = 0; i < typed.size(); ++i)
    {
        const char16_t unit = typed[i];
        if (unit == u'\b')
        {
            if (backspaces && !value.empty())
            {
                const bool pair = value.size() >= 2 && IsLowSurrogate(value.back()) && IsHighSurrogate(value[value.size() - 2]);
                value.resize(value.size() - (pair ? 2 : 1));
            }
            continue;
        }
        if (unit < 0x20 || unit == 0x7F || IsLowSurrogate(unit))
            continue;
        size_t units = 1;
        if (IsHighSurrogate(unit))
        {
            if (i + 1 >= typed.size() || !IsLowSurrogate(typed[i + 1]))
                continue;
            units = 2;
        }
        if (limit <= 0 || value.size() + units <= size_t(limit))
            value.append(typed, i, units);
        i += units - 1;
    }
    return value;
}
}

StringRef UIInput::get_value()
{
    return mValue == nullptr ? u""_managed : mValue;
}

void UIInput::set_value(StringRef text)
{
    StringRef cleaned = Managed(Typed(std::u16string(), Units(text), characterLimit, false));
    if (cleaned == get_value())
        return;
    mValue = cleaned;
    UpdateLabel();
    Ref<UIInput> previous = current;
    current = this;
    EventDelegate::Execute(onChange);
    current = previous;
}

bool UIInput::get_isSelected()
{
    return mSelected;
}

void UIInput::set_isSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    mComposition = u""_managed;
    if (selected)
    {
        if (ovrinengine::TouchScreenKeyboard::get_isSupported())
        {
            // The platform has one keyboard, whose text every keyboard object reads: the field
            // typing on it lets go first, keeping what was typed. Its change handlers may deselect
            // or destroy this field (which deselects it), or hand the keyboard to a third field,
            // which then keeps it. A destroyed owner (one selected while inactive) runs none.
            if (Ref<UIInput> previous = sKeyboardOwner; previous.Get() != nullptr && previous.Get() != this)
            {
                if (Object::op_Implicit(previous))
                    previous->set_isSelected(false);
                else
                {
                    previous->mSelected = false;
                    previous->mKeyboard = nullptr;
                    sKeyboardOwner = nullptr;
                }
            }
            if (!mSelected)
                return;
            if (sKeyboardOwner.Get() != nullptr)
            {
                mSelected = false;
                UpdateLabel();
                return;
            }
            mKeyboard = ovrinengine::TouchScreenKeyboard::Open(get_value(), keyboardType, false, false);
            sKeyboardOwner = this;
        }
        else
            Input::set_imeCompositionMode(ovrinengine::IMECompositionMode::On);
    }
    else if (mKeyboard)
    {
        Ref<ovrinengine::TouchScreenKeyboard> keyboard = mKeyboard;
        mKeyboard = nullptr;
        sKeyboardOwner = nullptr;
        // A tap elsewhere (a search button) may take the selection before this field's next update
        // has read what was typed: the text stays, as it does once read. The keyboard is closed
        // before the change handlers run, so that one opening it for another field keeps it open.
        const bool canceled = keyboard->get_wasCanceled();
        StringRef typed = keyboard->get_text();
        keyboard->set_active(false);
        if (!canceled)
            set_value(typed);
    }
    else
        Input::set_imeCompositionMode(ovrinengine::IMECompositionMode::Auto);
    UpdateLabel();
}

void UIInput::Insert(StringRef text)
{
    set_value(Managed(Typed(Units(get_value()), Units(text), characterLimit, true)));
}

void UIInput::Submit()
{
    Ref<UIInput> previous = current;
    current = this;
    EventDelegate::Execute(onSubmit);
    current = previous;
}

void UIInput::OnSelectBody(bool selected)
{
    set_isSelected(selected);
}

void UIInput::OnDisableBody()
{
    set_isSelected(false);
}

void UIInput::UpdateBody()
{
    if (!mSelected)
        return;
    // Every handler the steps below run (change, submit, the UI camera's deselection) may deselect
    // or destroy this field, which deselects it: each step goes on only while it is still selected
    // and alive.
    if (mKeyboard)
    {
        Ref<ovrinengine::TouchScreenKeyboard> keyboard = mKeyboard;
        set_value(keyboard->get_text());
        if (!mSelected || mKeyboard.Get() != keyboard.Get())
            return;
        if (keyboard->get_done() || keyboard->get_wasCanceled() || !keyboard->get_active())
        {
            const bool submitted = keyboard->get_done() && !keyboard->get_wasCanceled();
            set_isSelected(false);
            if (!Object::op_Implicit(Ref<UIInput>(this)))
                return;
            if (ReferenceEquals(UICamera::get_selectedObject(), get_gameObject()))
                UICamera::set_selectedObject(nullptr);
            if (submitted && Object::op_Implicit(Ref<UIInput>(this)))
                Submit();
        }
        return;
    }
    if (Input::GetKeyDown(KeyCode::Backspace))
        Insert(u"\b"_managed);
    if (!mSelected)
        return;
    if (StringRef typed = Input::get_inputString(); typed != nullptr && typed->length > 0)
        Insert(typed);
    if (!mSelected)
        return;
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
        Submit();
    if (!mSelected)
        return;
    StringRef composing = Input::get_compositionString();
    if (composing == nullptr)
        composing = u""_managed;
    if (composing != mComposition)
    {
        mComposition = composing;
        UpdateLabel();
    }
}

void UIInput::UpdateLabel()
{
    if (!Object::op_Implicit(label))
        return;
    if (mSelected && mComposition != nullptr)
        label->set_text(corlib::Concat({get_value().Get(), mComposition.Get()}));
    else
        label->set_text(get_value());
}
}
