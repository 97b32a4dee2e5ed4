/*
 * Draws labels and runs buttons, one event per call. A mouse click spans several calls: the press
 * stores the button's control ID in the shared hotControl, drags are consumed while it is held
 * there, and the release clears it and reports the click. The caller therefore has to pass the
 * same ID throughout.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"

namespace
{
constexpr int32_t kFocusTypeNative = 0;
constexpr uint16_t kSpaceCharacter = 32;
}

void DoGUILabel(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style)
{
    if (state.GetEvent().type == kGUIEventRepaint)
        DrawGUIStyle(style, state, position, content, false, false, false, false);
}

bool DoGUIButton(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style)
{
    const int32_t id = state.GetControlIDInRect(kGUIButtonHint, kFocusTypeNative, position);
    return DoButtonLogic(state, position, content, style, id);
}

bool DoButtonLogic(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style,
                   int32_t controlID)
{
    InputEvent& event = state.GetEvent();
    int32_t& hotControl = state.m_Global->hotControl;
    switch (state.GetEventTypeForControl(event, controlID))
    {
    case kGUIEventMouseDown:
        if (IsInsideGUIRect(event.mousePosition, position))
        {
            hotControl = controlID;
            event.type = kGUIEventUsed;
        }
        return false;
    case kGUIEventMouseUp:
        // A release belonging to another control's press is left unconsumed for that control.
        if (hotControl != controlID)
            return false;
        // The release ends the press wherever the mouse is; only inside is it a click.
        hotControl = 0;
        event.type = kGUIEventUsed;
        if (!IsInsideGUIRect(event.mousePosition, position))
            return false;
        state.m_Changed = 1;
        return true;
    case kGUIEventMouseDrag:
        if (hotControl == controlID)
            event.type = kGUIEventUsed;
        return false;
    case kGUIEventKeyDown:
        // Space clicks at once on key down, without touching hotControl, but only for the control
        // holding keyboard focus.
        if (event.character != kSpaceCharacter || state.m_KeyboardControl != controlID)
            return false;
        event.type = kGUIEventUsed;
        state.m_Changed = 1;
        return true;
    case kGUIEventRepaint:
        // Drawing leaves the event unconsumed, so later controls can repaint from it too.
        DrawGUIStyleForControl(style, state, position, content, controlID, false);
        return false;
    default:
        return false;
    }
}
