#pragma once
// OvrinEngine.GUI and GUILayoutUtility (GUI.tav): the controls scripts draw from OnGUI, and the
// engine's window list.

#include "Managed/Engine/GUI/GUI.tav.h"

// The members declared inline (the generated header includes this file last): the button's stub,
// which scripts call for every button in every pass.
namespace ovrinengine
{
inline bool GUI::DoButtonBody(Rect position, Ref<GUIContent> content, NativePtr<void> style)
{
    return INTERNAL_CALL_DoButton(position, content, style);
}
inline bool GUI::INTERNAL_CALL_DoButtonBody(Rect& position, Ref<GUIContent> content, NativePtr<void> style)
{
    return Calls::INTERNAL_CALL_DoButton::Call(&position, content, reinterpret_cast<intptr_t>(style.Get()));
}
}
