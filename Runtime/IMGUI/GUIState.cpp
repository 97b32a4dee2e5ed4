/*
 * Holds the state that GUI code works on during OnGUI: the current event, the colours, the enabled
 * flag and the control IDs. BeginOnGUI attaches one object's control records and EndOnGUI detaches
 * them; in between, controls ask for IDs in drawing order and are matched to the records of
 * earlier passes. Event types are filtered by enabled flag, clip and hot control before a control
 * sees them. During a key press the ID requests also note the neighbours of the focused control,
 * which the Tab step reads afterwards.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"

#include <memory>

namespace
{
std::unique_ptr<GUIState> s_GUIState;
GUIMakeMasterEventCurrentHook s_MakeMasterEventCurrent = nullptr;
}

GUIGlobalState& GetGUIGlobalState()
{
    // Separate from the GUIState object, so the hot control and the ID counter survive
    // StaticDestroy and a new state carries on from them.
    static GUIGlobalState global;
    return global;
}

void SetGUIMakeMasterEventCurrentHook(GUIMakeMasterEventCurrentHook hook)
{
    s_MakeMasterEventCurrent = hook;
}

GUIState* GetGUIStatePtr()
{
    return s_GUIState.get();
}

GUIState& GetGUIState()
{
    if (s_GUIState == nullptr)
        GUIState::StaticInitialize();
    return *s_GUIState;
}

GUIState::GUIState() : m_Global(&GetGUIGlobalState()) {}

GUIState::~GUIState()
{
    // Null unless a dispatch has lent the manager's list to this state.
    delete m_Windows;
}

void GUIState::StaticInitialize()
{
    if (s_GUIState == nullptr)
        s_GUIState = std::make_unique<GUIState>();
}

void GUIState::StaticDestroy()
{
    s_GUIState.reset();
}

void GUIState::SetMasterEvent(const InputEvent& event)
{
    // Runs before the copy, so the event is written into whatever m_CurrentEvent points at once
    // the hook is done.
    if (s_MakeMasterEventCurrent != nullptr)
        s_MakeMasterEventCurrent();
    m_CurrentEvent->Assign(event);
}

void GUIState::BeginOnGUI(GUIObjectState& objectState)
{
    m_ObjectState = &objectState;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    // The dispatch reads the depth after OnGUI, so a script that sets none counts as depth 1, the
    // first depth that lies behind the windows.
    m_Depth = 1;
    objectState.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_ObjectState = nullptr;
    --m_OnGUIDepth;
}

int32_t GUIState::GetControlIDCore(int32_t hint, int32_t focusType, const Rectf* rect)
{
    // Without an object state there are no records to match, so each call gets a new number and
    // the ID does not carry over to the next event.
    if (m_ObjectState == nullptr)
        return m_Global->nextControlID++;
    return rect != nullptr ? m_ObjectState->GetControlIDInRect(*this, hint, focusType, *rect)
                           : m_ObjectState->GetControlID(*this, hint, focusType);
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType)
{
    return GetControlIDCore(hint, focusType, nullptr);
}

int32_t GUIState::GetControlIDInRect(int32_t hint, int32_t focusType, const Rectf& rect)
{
    return GetControlIDCore(hint, focusType, &rect);
}

// A disabled GUI still lays out and repaints but sees other events as Ignore, apart from Used.
// When enabled with the mouse outside the clip, only presses, releases and the two drag-and-drop
// types are hidden; keys, scrolling, moves and drags pass.
int32_t GUIState::GetFilteredEventType(const InputEvent& event) const
{
    const int32_t type = event.type;
    if (m_Enabled == 0)
        return type == kGUIEventRepaint || type == kGUIEventLayout || type == kGUIEventUsed ? type : kGUIEventIgnore;
    if (m_Clip.IsMouseInsideClip())
        return type;
    switch (type)
    {
        case kGUIEventMouseDown:
        case kGUIEventMouseUp:
        case kGUIEventDragUpdated:
        case kGUIEventDragPerform:
            return kGUIEventIgnore;
        default:
            return type;
    }
}

// While a control is hot, it gets mouse events even outside the clip. If control 7 was pressed and
// the mouse leaves its area, 7 still gets the MouseUp and can let go, while the others see Ignore.
// Keys and scrolling also reach the control with keyboard focus.
int32_t GUIState::GetEventTypeForControl(const InputEvent& event, int32_t controlID) const
{
    const int32_t hot = m_Global->hotControl;
    if (hot == 0)
        return GetFilteredEventType(event);
    const int32_t type = event.type;
    switch (type)
    {
        case kGUIEventKeyDown:
        case kGUIEventKeyUp:
        case kGUIEventScrollWheel:
            if (m_Enabled == 0)
                return kGUIEventIgnore;
            return m_Clip.IsMouseInsideClip() || controlID == hot || controlID == m_KeyboardControl ? type
                                                                                                   : kGUIEventIgnore;
        case kGUIEventMouseDown:
        case kGUIEventMouseUp:
        case kGUIEventMouseMove:
        case kGUIEventMouseDrag:
            if (m_Enabled == 0)
                return kGUIEventIgnore;
            return m_Clip.IsMouseInsideClip() || controlID == hot ? type : kGUIEventIgnore;
        default:
            return type;
    }
}

void GUIState::CycleKeyboardControl(const std::vector<GUIObjectState*>& states, bool forward)
{
    m_KeyboardControl = FindNextKeyboardControl(states, forward);
}

void GUIObjectState::BeginOnGUI()
{
    // Only the reading restarts; the records stay, which is how a control gets the same ID in the
    // next pass. In the fields below, -1 means none.
    m_ReadPosition = 0;
    m_TabState = kTabBeforeKeyboardControl;
    m_FirstKeyboardID = m_LastKeyboardID = m_PreviousKeyboardID = m_NextKeyboardID = -1;
    m_HasKeyboardControl = false;
}

int32_t GUIObjectState::GetControlID(GUIState& state, int32_t hint, int32_t focusType)
{
    const bool keyboard = IsKeyboardFocusable(focusType);
    const InputEvent& event = state.GetEvent();
    // Returns before the read position moves, so a used event consumes no record.
    if (event.type == kGUIEventUsed)
        return -1;
    const int32_t id = FindOrAddControl(hint, keyboard);
    if (event.type == kGUIEventKeyDown && state.m_Enabled == 1 && keyboard)
    {
        // With controls 5, 6, 7 and the focus on 6: 5 becomes first and previous, 6 switches the
        // state, 7 becomes next and last. If the focus is on none of them, next stays -1 and
        // m_HasKeyboardControl stays false.
        if (m_TabState == kTabBeforeKeyboardControl)
        {
            if (m_FirstKeyboardID == -1)
                m_FirstKeyboardID = id;
            if (id == state.m_KeyboardControl)
            {
                m_TabState = kTabAtKeyboardControl;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyboardID = id;
        }
        else if (m_TabState == kTabAtKeyboardControl)
        {
            m_NextKeyboardID = id;
            m_TabState = kTabPastKeyboardControl;
        }
        m_LastKeyboardID = id;
    }
    return id;
}

int32_t GUIObjectState::GetControlIDInRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect)
{
    const int32_t id = GetControlID(state, hint, focusType);
    const int32_t type = state.GetEvent().type;
    // The record just matched or added lies one before the read position. For a used event nothing
    // was matched, so that index would name an earlier control, or none at position 0.
    if (type != kGUIEventLayout && type != kGUIEventUsed && IsKeyboardFocusable(focusType) && m_ReadPosition > 0)
        m_Controls[static_cast<size_t>(m_ReadPosition - 1)].rect = rect;
    return id;
}

// Searches by hint from the read position onward and never goes back. With hints 10, 20, 30,
// asking for 10 and then 30 passes over 20; asking for 20 after that finds nothing and appends a
// new record with a new ID.
int32_t GUIObjectState::FindOrAddControl(int32_t hint, bool keyboard)
{
    for (size_t i = static_cast<size_t>(m_ReadPosition); i < m_Controls.size(); ++i)
    {
        if (m_Controls[i].hint != hint)
            continue;
        m_ReadPosition = static_cast<int32_t>(i + 1);
        // An ID of 0 stands for no control, so such a record is not reused and a new one is
        // appended.
        if (m_Controls[i].id != 0)
            return m_Controls[i].id;
        break;
    }
    GUIControlRecord record;
    record.hint = hint;
    record.id = GetGUIGlobalState().nextControlID++;
    record.keyboard = keyboard;
    m_Controls.push_back(record);
    m_ReadPosition = static_cast<int32_t>(m_Controls.size());
    return record.id;
}

// Tries the neighbour inside the focused object first, then the other objects in order. A result
// of 0 means nothing can take the focus, and the caller stores it as no focus.
int32_t FindNextKeyboardControl(const std::vector<GUIObjectState*>& states, bool forward)
{
    const int count = static_cast<int>(states.size());
    if (count == 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < count; ++i)
        if (states[static_cast<size_t>(i)]->m_HasKeyboardControl)
        {
            focused = i;
            break;
        }
    if (focused >= 0)
    {
        const GUIObjectState& state = *states[static_cast<size_t>(focused)];
        const int32_t neighbour = forward ? state.m_NextKeyboardID : state.m_PreviousKeyboardID;
        if (neighbour != -1)
            return neighbour;
    }
    const int step = forward ? 1 : -1;
    int start = focused >= 0 ? focused + step : (forward ? 0 : count - 1);
    for (int visited = 0; visited < count; ++visited)
    {
        // Wraps in both directions. With 3 objects and the focus in 0, going back starts at -1,
        // and since -1 % 3 is -1 in C++, adding 3 gives 2. The focused object comes last, so a
        // lone object wraps round to its own first or last control.
        const int index = ((start + visited * step) % count + count) % count;
        const GUIObjectState& state = *states[static_cast<size_t>(index)];
        const int32_t id = forward ? state.m_FirstKeyboardID : state.m_LastKeyboardID;
        if (id != -1)
            return id;
    }
    return 0;
}
