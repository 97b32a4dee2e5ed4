#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Debug.h"

namespace ovrinengine
{
int32_t Touch::get_fingerId()
{
    return m_FingerId;
}
Vector2 Touch::get_position()
{
    return m_Position;
}
int32_t Touch::get_tapCount()
{
    return m_TapCount;
}
TouchPhase Touch::get_phase()
{
    return m_Phase;
}

Vector3 Input::get_mouseScrollDelta()
{
    return Calls::get_mouseScrollDelta::Call();
}
bool Input::get_mousePresent()
{
    return false;
}
bool Input::get_touchSupported()
{
    return true;
}
Touch Input::GetTouchBody(int32_t index)
{
    return Calls::GetTouch::Call(index);
}
void Input::set_imeCompositionMode(IMECompositionMode value)
{
    Calls::set_imeCompositionMode::Call(value);
}
StringRef Input::get_compositionString()
{
    return Calls::get_compositionString::Call();
}
StringRef Input::get_inputString()
{
    return Calls::get_inputString::Call();
}
void Input::set_compositionCursorPos(Vector2 value)
{
    INTERNAL_set_compositionCursorPos(value);
}
void Input::INTERNAL_set_compositionCursorPosBody(Vector2& value)
{
    Calls::INTERNAL_set_compositionCursorPos::Call(&value);
}

void TouchScreenKeyboard::CtorBody(StringRef text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, StringRef textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(arguments, text, textPlaceholder);
}
void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(
    TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, StringRef text, StringRef textPlaceholder)
{
    Calls::TouchScreenKeyboard_InternalConstructorHelper::Call(this, &arguments, text, textPlaceholder);
}
void TouchScreenKeyboard::Destroy()
{
    Calls::Destroy::Call(this);
}
// The base finaliser (Object's) does nothing, so a Destroy that throws loses nothing after it.
void TouchScreenKeyboard::FinalizeBody()
{
    Destroy();
}
// Platform values 8, 11, 21, 22 and 23: bits of 0xE009 from 8 on.
bool TouchScreenKeyboard::get_isSupported()
{
    const uint32_t offset = static_cast<uint32_t>(Application::Calls::get_platform::Call()) - 8u;
    return offset <= 15u && ((0xE009u >> offset) & 1u) != 0;
}
Ref<TouchScreenKeyboard> TouchScreenKeyboard::OpenBody(StringRef text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure, bool alert,
                                                       StringRef textPlaceholder)
{
    return New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
}
Ref<TouchScreenKeyboard> TouchScreenKeyboard::OpenBody(StringRef text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, u""_managed);
}
Ref<TouchScreenKeyboard> TouchScreenKeyboard::OpenBody(StringRef text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, u""_managed);
}
StringRef TouchScreenKeyboard::get_text()
{
    return Calls::get_text::Call(this);
}
void TouchScreenKeyboard::set_text(StringRef value)
{
    Calls::set_text::Call(this, value);
}
void TouchScreenKeyboard::set_hideInput(bool value)
{
    Calls::set_hideInput::Call(value);
}
bool TouchScreenKeyboard::get_active()
{
    return Calls::get_active::Call(this);
}
void TouchScreenKeyboard::set_active(bool value)
{
    Calls::set_active::Call(this, value);
}
bool TouchScreenKeyboard::get_done()
{
    return Calls::get_done::Call(this);
}
bool TouchScreenKeyboard::get_wasCanceled()
{
    return Calls::get_wasCanceled::Call(this);
}
}
