#pragma once
// OvrinEngine.GUIStyle, GUIStyleState, GUIContent and GUISkin (GUIStyle.tav): the looks of the
// immediate-mode GUI over the native style records, what controls show, and the skins that find
// styles by name.

#include "Managed/Engine/GUIStyle.tav.h"

// The members declared inline (the generated header includes this file last): the temporary
// content every control given a string fills.
namespace ovrinengine
{
inline Ref<GUIContent> GUIContent::TempBody(StringRef t)
{
    s_Text->m_Text = t;
    return s_Text;
}
}
