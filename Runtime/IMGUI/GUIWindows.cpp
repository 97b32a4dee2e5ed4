/*
 * Keeps script windows alive between GUI events and decides which of them get each event. DoWindow
 * only records a window's place, colors and script handles; its function runs later, when
 * SendEventToWindows or RepaintAndLayoutWindows calls RunWindow. On a layout event the order
 * matters: SendEventToWindows clears the used flags, DoWindow sets them again, and
 * RepaintAndLayoutWindows drops the windows still unmarked. Index 0 of the list is the front
 * window once it is sorted, so hit tests go forward and painting goes backward. The hooks and the
 * drag values are shared by all GUI states.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
GUIWindowScriptHooks s_ScriptHooks;

// One drag at a time.
Vector2f s_DragOffset(0, 0);
Vector2f s_DragStartSize(0, 0);

// Zeroes the reference even when no hook is installed, so a second release of the same field does
// nothing.
void Release(GUIScriptReference& reference)
{
    if (reference != 0 && s_ScriptHooks.release != nullptr)
        s_ScriptHooks.release(reference);
    reference = 0;
}

// Gives 0 when there is no retain hook, so a window never keeps a raw reference that it does not
// hold a handle for.
GUIScriptReference Retain(GUIScriptReference reference)
{
    return reference != 0 && s_ScriptHooks.retain != nullptr ? s_ScriptHooks.retain(reference) : 0;
}

// The GUI values windows save around their passes and restore after.
struct SavedGUIValues
{
    explicit SavedGUIValues(GUIState& state)
        : matrix(state.m_Clip.GetMatrix()), color(state.m_Color), backgroundColor(state.m_BackgroundColor),
          contentColor(state.m_ContentColor), enabled(state.m_Enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.m_Clip.SetMatrix(state.GetEvent(), matrix);
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
    }
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

// Runs one window's function. The window is found again by ID afterwards by callers: the function
// may declare windows (the list grows) but never removes one.
void RunWindow(GUIWindowList& list, int32_t id, GUIState& state)
{
    // The list holds windows by pointer, so this one stays valid when the function declares more
    // and the vector reallocates.
    GUIWindow* window = list.FindWindow(id);
    if (window == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    state.m_Color = window->color;
    state.m_BackgroundColor = window->backgroundColor;
    state.m_ContentColor = window->contentColor;
    state.m_Enabled = window->enabled;
    state.m_Clip.SetMatrix(event, window->matrix);
    list.currentWindow = window;
    // Tested after SetMatrix, which is given the event so that its mouse position is in this
    // window's coordinates, and before the clip is pushed, because rect is in the coordinates
    // around the window.
    const bool mouseInside = IsInsideGUIRect(event.mousePosition, window->rect);
    if (event.type == kGUIEventRepaint && mouseInside)
        state.m_MouseUsed = 1;
    // SavedGUIValues does not cover this flag, so it is put back here at the end.
    const int32_t showKeyboardFocus = state.m_ShowKeyboardFocus;
    if (event.type == kGUIEventRepaint && s_ScriptHooks.getStyle != nullptr)
        if (const GUIStyle* style = s_ScriptHooks.getStyle(window->style))
            DrawGUIStyle(*style, state, window->rect, window->title, mouseInside, false,
                         window->id == list.focusedWindowID, false);
    state.m_Clip.Push(event, window->rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // The function works on the window's own object state. The outer one is put back after
    // EndOnGUI, so the code around the windows goes on with its own.
    GUIObjectState* outerObjectState = state.m_ObjectState;
    state.BeginOnGUI(window->objectState);
    state.m_ShowKeyboardFocus = window->id == list.focusedWindowID ? 1 : 0;
    if (window->func != 0 && s_ScriptHooks.callWindowFunction != nullptr)
        s_ScriptHooks.callWindowFunction(*window);
    state.EndOnGUI();
    state.m_ObjectState = outerObjectState;
    state.m_Clip.Pop(state.GetEvent());
    list.currentWindow = nullptr;
    state.m_ShowKeyboardFocus = showKeyboardFocus;
}

// The IDs front to back as they stand now: a window function may declare new windows.
std::vector<int32_t> WindowOrder(const GUIWindowList& list)
{
    std::vector<int32_t> ids;
    for (const auto& window : list.windows)
        ids.push_back(window->id);
    return ids;
}
}

void SetGUIWindowScriptHooks(const GUIWindowScriptHooks& hooks)
{
    // Handles already held are released through the new hooks, so these must understand handles
    // the earlier ones made.
    s_ScriptHooks = hooks;
}

GUIWindow::~GUIWindow()
{
    ReleaseScriptReferences();
}

void GUIWindow::ReleaseScriptReferences()
{
    Release(func);
    Release(skin);
    Release(style);
}

// Null when the ID is unknown. The pointer survives sorting and growth of the list, but not the
// layout pass that drops the window.
GUIWindow* GUIWindowList::FindWindow(int32_t id) const
{
    for (const auto& window : windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

// Returns the first hit, which is the front window if the list is sorted. The event itself is left
// alone because a copy is probed, but the clip in state keeps the matrix of the last window
// tested.
GUIWindow* GUIWindowList::FindWindowUnderMouse(GUIState& state) const
{
    InputEvent probe(state.GetEvent());
    for (const auto& window : windows)
    {
        state.m_Clip.SetMatrix(probe, window->matrix);
        if (IsInsideGUIRect(probe.mousePosition, window->rect))
            return window.get();
    }
    return nullptr;
}

void GUIWindowList::SortByDepth()
{
    // Stable, so windows of equal depth, such as several new ones at -1, keep the order they were
    // declared in. Renumbering from 0 afterwards keeps -1 free to mean "in front of all".
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = static_cast<int32_t>(i);
    needsSort = false;
}

void GUIWindowList::ReleaseScriptReferences()
{
    for (const auto& window : windows)
        window->ReleaseScriptReferences();
}

namespace GUIWindows
{
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& rect, GUIScriptReference func,
               const GUIContent& content, GUIScriptReference style, GUIScriptReference skin, bool forceRect)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = new GUIWindowList();
    GUIWindowList& list = *state.m_Windows;
    GUIWindow* window = list.FindWindow(id);
    if (window == nullptr)
    {
        list.windows.push_back(std::make_unique<GUIWindow>());
        window = list.windows.back().get();
        window->id = id;
        window->matrix.SetIdentity();
        list.needsSort = true;
    }
    // After a drag or MoveWindow the script still passes its old rect. That rect is ignored once,
    // and the returned one tells the script the new place; from the next call on the script's rect
    // counts again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = content;
    // The arguments are the caller's references, not the handles kept here, so the old handles can
    // go before the new ones are made.
    window->ReleaseScriptReferences();
    window->style = Retain(style);
    window->func = Retain(func);
    window->skin = Retain(skin);
    window->used = true;
    // The function runs later, when the GUI state may have changed, so the values at the
    // declaration are kept for RunWindow to set again.
    window->enabled = state.m_Enabled;
    window->color = state.m_Color;
    window->backgroundColor = state.m_BackgroundColor;
    window->contentColor = state.m_ContentColor;
    window->matrix = state.m_Clip.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

void DragWindow(GUIState& state, const Rectf& dragArea)
{
    GUIWindowList* list = state.m_Windows;
    // currentWindow is set only while RunWindow is running a window.
    if (list == nullptr || list->currentWindow == nullptr)
    {
        LogEngineMessage("Dragwindow can only be called within a window callback", 0, "", 0, kLogModeError);
        return;
    }
    GUIWindow& window = *list->currentWindow;
    // Taken before the switch, for every event type, so that the control gets the same ID on
    // press, drag and release.
    const int32_t id = state.GetControlID(0, 2);
    InputEvent& event = state.GetEvent();
    GUIGlobalState& global = *state.m_Global;
    switch (state.GetEventTypeForControl(event, id))
    {
    case kGUIEventMouseDown:
        if (!IsInsideGUIRect(event.mousePosition, dragArea))
            break;
        global.hotControl = id;
        event.type = kGUIEventUsed;
        // The offset is measured in absolute coordinates, since the window itself moves during the
        // drag. With an identity matrix, a press at (110, 60) on a window at (100, 50) gives (10,
        // 10); dragging to (150, 90) then places the window at (140, 80).
        s_DragOffset = state.m_Clip.GetAbsoluteMousePosition() -
                       ProjectGUIPoint(window.matrix, window.rect.GetPosition());
        s_DragStartSize = window.rect.GetSize();
        break;
    case kGUIEventMouseDrag:
    {
        if (global.hotControl != id)
            break;
        Matrix4x4f inverse;
        // A matrix that cannot be inverted, such as one with zero scale, falls back to identity.
        if (!window.matrix.InvertGeneral(inverse))
            inverse.SetIdentity();
        const Vector2f place =
            ProjectGUIPoint(inverse, state.m_Clip.GetAbsoluteMousePosition() - s_DragOffset);
        window.rect = Rectf(place.x, place.y, s_DragStartSize.x, s_DragStartSize.y);
        window.moved = true;
        event.type = kGUIEventUsed;
        break;
    }
    case kGUIEventMouseUp:
        if (global.hotControl != id)
            break;
        global.hotControl = 0;
        event.type = kGUIEventUsed;
        break;
    default:
        break;
    }
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->FindWindow(id) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& old = window->rect;
    // An unchanged rect must not set moved, or the next DoWindow would ignore the rect the script
    // passes.
    if (old.x != rect.x || old.y != rect.y || old.width != rect.width || old.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
}

Rectf GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->FindWindow(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    return state.m_Windows != nullptr ? state.m_Windows->FindWindow(state.m_Windows->focusedWindowID)
                                      : nullptr;
}

void SendEventToWindows(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    // Taken before anything touches the matrix, as both the hit test and RunWindow replace it.
    const SavedGUIValues saved(state);
    state.m_Clip.BeginOnGUI(state.GetEvent());
    if (list->needsSort)
        list->SortByDepth();
    GUIWindow* target = nullptr;
    switch (state.GetEvent().type)
    {
    case kGUIEventMouseDown:
        // A press outside the windows leaves none focused.
        list->focusedWindowID = -1;
        target = list->FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Depths run from 0 after a sort, so -1 brings the window to the front. Pressing the
            // last of 0, 1, 2 makes it -1, and the sort renumbers it 0 and the others 1 and 2.
            target->depth = -1;
            list->focusedWindowID = target->id;
            list->SortByDepth();
        }
        break;
    case kGUIEventMouseUp:
    case kGUIEventMouseMove:
    case kGUIEventMouseDrag:
        // While a control is hot, the focused window gets the mouse events even if the cursor has
        // left it, so a drag does not break off or pass to another window.
        target = state.m_Global->hotControl != 0 ? list->FindWindow(list->focusedWindowID)
                                                 : list->FindWindowUnderMouse(state);
        break;
    case kGUIEventScrollWheel:
    case kGUIEventDragUpdated:
    case kGUIEventDragPerform:
    case kGUIEventDragExited:
        target = list->FindWindowUnderMouse(state);
        break;
    case kGUIEventRepaint:
        // Controls outside the windows may not show hover where a window covers them.
        state.m_Global->hoverAllowed = list->FindWindowUnderMouse(state) == nullptr;
        return;
    case kGUIEventLayout:
        for (const auto& window : list->windows)
            window->used = false;
        break;
    default:
        // Keyboard and command events go to the focused window, wherever the mouse is.
        target = list->FindWindow(list->focusedWindowID);
        break;
    }
    // func is 0 once the references have been released, until the window is declared again.
    if (target != nullptr && target->func != 0)
        RunWindow(*list, target->id, state);
    saved.Restore(state);
    state.m_Clip.EndOnGUI(state.GetEvent());
}

void RepaintAndLayoutWindows(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    const SavedGUIValues saved(state);
    // Read before any window runs, because a window function can change the event's type.
    const int32_t type = state.GetEvent().type;
    if (type == kGUIEventRepaint)
    {
        const GUIWindow* under = list->FindWindowUnderMouse(state);
        // 0 is also a valid window ID, so anyUnder tells whether there is a window at all.
        const int32_t underID = under != nullptr ? under->id : 0;
        const bool anyUnder = under != nullptr;
        // A copy of the IDs, since a declaration inside a window function would invalidate
        // iterators into the list. Windows added that way are not run in this pass.
        const std::vector<int32_t> order = WindowOrder(*list);
        // Back to front, so the front window is painted last and lies on top. Only the front
        // window under the mouse may show hover.
        for (size_t i = order.size(); i-- > 0;)
        {
            state.m_Global->hoverAllowed = anyUnder && order[i] == underID;
            RunWindow(*list, order[i], state);
        }
        state.m_Global->hoverAllowed = true;
    }
    else if (type == kGUIEventLayout)
    {
        // Goes backward so that erasing does not shift the entries still to be checked.
        for (size_t i = list->windows.size(); i-- > 0;)
            if (!list->windows[i]->used)
            {
                // Copied first, because the erase destroys the window and releases its references.
                const int32_t id = list->windows[i]->id;
                list->windows.erase(list->windows.begin() + static_cast<std::ptrdiff_t>(i));
                list->needsSort = true;
                if (s_ScriptHooks.windowDeleted != nullptr)
                    s_ScriptHooks.windowDeleted(id);
            }
        if (list->FindWindow(list->focusedWindowID) == nullptr)
            list->focusedWindowID = -1;
        if (list->needsSort)
            list->SortByDepth();
        for (int32_t id : WindowOrder(*list))
            RunWindow(*list, id, state);
    }
    saved.Restore(state);
    // After layout the references stay for the event that follows; after other events they go, and
    // a window needs a new declaration before its function can run again.
    if (state.GetEvent().type != kGUIEventLayout)
        list->ReleaseScriptReferences();
}
}
