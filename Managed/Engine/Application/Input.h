#pragma once
// OvrinEngine.Input, Touch and TouchScreenKeyboard (Input.tav).

#include "Managed/Engine/Application/Input.tav.h"

// The polls scripts make every frame are inline (the generated header includes this file last): a
// call is the internal call itself.
namespace ovrinengine
{
inline bool Input::GetKeyIntBody(int32_t key)
{
    return Calls::GetKeyInt::Call(key);
}
inline bool Input::GetKeyUpIntBody(int32_t key)
{
    return Calls::GetKeyUpInt::Call(key);
}
inline bool Input::GetKeyDownIntBody(int32_t key)
{
    return Calls::GetKeyDownInt::Call(key);
}
inline bool Input::GetKeyBody(KeyCode key)
{
    return GetKeyInt(static_cast<int32_t>(key));
}
inline bool Input::GetKeyDownBody(KeyCode key)
{
    return GetKeyDownInt(static_cast<int32_t>(key));
}
inline bool Input::GetKeyUpBody(KeyCode key)
{
    return GetKeyUpInt(static_cast<int32_t>(key));
}
inline float Input::GetAxisBody(StringRef axisName)
{
    return Calls::GetAxis::Call(axisName);
}
inline float Input::GetAxisRawBody(StringRef axisName)
{
    return Calls::GetAxisRaw::Call(axisName);
}
inline bool Input::GetButtonDownBody(StringRef buttonName)
{
    return Calls::GetButtonDown::Call(buttonName);
}
inline bool Input::GetMouseButtonBody(int32_t button)
{
    return Calls::GetMouseButton::Call(button);
}
inline bool Input::GetMouseButtonDownBody(int32_t button)
{
    return Calls::GetMouseButtonDown::Call(button);
}
inline bool Input::GetMouseButtonUpBody(int32_t button)
{
    return Calls::GetMouseButtonUp::Call(button);
}
inline Vector3 Input::get_mousePosition()
{
    return Calls::get_mousePosition::Call();
}
inline int32_t Input::get_touchCount()
{
    return Calls::get_touchCount::Call();
}
}
