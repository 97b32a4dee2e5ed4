#pragma once
// The native basic controls: the label, which only draws, and the button, a press and release
// over the global hot control. Both draw through the style; the bindings fill the shared content.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <cstdint>

class GUIState;
struct GUIStyle;

constexpr int32_t kGUIButtonHint = 2001146706;

// The one content record the bindings fill for the duration of a call; valid until the next fill.
// Inline (constant-initialised, empty until filled): each control a script draws fills it.
inline GUIContent g_TempGUIContent;
inline GUIContent& GetTempGUIContent()
{
    return g_TempGUIContent;
}

void DoGUILabel(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style);
// True when clicked (released inside after a press inside) or pressed by space with keyboard focus.
bool DoGUIButton(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style);
bool DoButtonLogic(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style,
                   int32_t controlID);
