#pragma once
// The one record GUI code works against while an OnGUI call runs: the current event, hot and
// keyboard control, colours, the enabled flag, the clip stack and the control IDs of the behaviour
// or window whose GUI runs. A control asks for an ID with a hint each time its code runs and gets
// the same ID in Layout, the input events and Repaint while the controls before it ask alike.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/Math/Color.h"

#include <cstdint>
#include <vector>

class GUIWindowList;

// Managed FocusType: Native 0, Keyboard 1, Passive 2; every value above 2 takes focus too.
inline bool IsKeyboardFocusable(int32_t focusType)
{
    return focusType == 1 || focusType > 2;
}

struct GUIControlRecord
{
    int32_t hint = 0;
    int32_t id = 0;
    bool keyboard = false;
    Rectf rect{-1, -1, -1, -1};
};

// Process-wide; outlives every GUI state.
struct GUIGlobalState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};
GUIGlobalState& GetGUIGlobalState();

class GUIState;

// The control IDs and Tab bookkeeping of one behaviour or window.
class GUIObjectState
{
public:
    enum TabState
    {
        kTabBeforeKeyboardControl = 1,
        kTabAtKeyboardControl = 2,
        kTabPastKeyboardControl = 3,
    };

    void BeginOnGUI();
    int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType);
    int32_t GetControlIDInRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect);
    int32_t FindOrAddControl(int32_t hint, bool keyboard);

    const std::vector<GUIControlRecord>& GetControls() const { return m_Controls; }

    int32_t m_TabState = kTabBeforeKeyboardControl;
    int32_t m_FirstKeyboardID = -1;
    int32_t m_LastKeyboardID = -1;
    int32_t m_PreviousKeyboardID = -1;
    int32_t m_NextKeyboardID = -1;
    bool m_HasKeyboardControl = false;

private:
    std::vector<GUIControlRecord> m_Controls;
    int32_t m_ReadPosition = 0;
};

// The keyboard control Tab moves to in list order (0 = none); the focused state is visited last.
int32_t FindNextKeyboardControl(const std::vector<GUIObjectState*>& states, bool forward);

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    static void StaticInitialize();
    static void StaticDestroy();

    // The record GUI code sees (normally the managed master event's); not owned.
    void SetEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : &m_OwnEvent; }
    // The managed master event made current (through the hook), then assigned event.
    void SetMasterEvent(const InputEvent& event);
    InputEvent& GetEvent() { return *m_CurrentEvent; }

    void BeginOnGUI(GUIObjectState& objectState);
    void EndOnGUI();

    int32_t GetControlID(int32_t hint, int32_t focusType);
    int32_t GetControlIDInRect(int32_t hint, int32_t focusType, const Rectf& rect);
    int32_t GetFilteredEventType(const InputEvent& event) const;
    int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID) const;
    void CycleKeyboardControl(const std::vector<GUIObjectState*>& states, bool forward);

    int32_t m_KeyboardControl = 0;
    GUIWindowList* m_Windows = nullptr; // lent by the GUI manager for a dispatch
    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    int32_t m_ShowKeyboardFocus = 1;
    GUIObjectState* m_ObjectState = nullptr;
    GUIClipState m_Clip;
    int32_t m_MouseUsed = 0;
    GUIGlobalState* m_Global;
    int32_t m_OnGUIDepth = 0;

private:
    int32_t GetControlIDCore(int32_t hint, int32_t focusType, const Rectf* rect);

    InputEvent m_OwnEvent;
    InputEvent* m_CurrentEvent = &m_OwnEvent;
};

// Null before StaticInitialize and after StaticDestroy.
GUIState* GetGUIStatePtr();
GUIState& GetGUIState();

// Makes the managed master event's record current (through GUIState::SetEvent); installed by the
// bridge. Null: the state's own record stays current.
using GUIMakeMasterEventCurrentHook = void (*)();
void SetGUIMakeMasterEventCurrentHook(GUIMakeMasterEventCurrentHook hook);
