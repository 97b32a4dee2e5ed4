#pragma once
// Script-declared windows: remembered by ID from frame to frame, kept front to back, given the
// input events meant for them, run in the layout and repaint passes, dropped when a frame's layout
// does not declare them, and moved by dragging. The managed window function, skin and style are
// held as script references the bridge makes, calls and releases through its hooks.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GUIStyle;

// A script object as the bridge passes it, or the collector handle a window keeps of it; 0 = none.
using GUIScriptReference = uintptr_t;

struct GUIWindow
{
    GUIWindow() = default;
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    void ReleaseScriptReferences();

    int32_t id = 0;
    GUIObjectState objectState;
    Rectf rect{0, 0, 0, 0};
    int32_t depth = -1;
    GUIContent title;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    GUIScriptReference func = 0;
    GUIScriptReference skin = 0;
    GUIScriptReference style = 0;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    int32_t enabled = 1;
    Matrix4x4f matrix;
};

class GUIWindowList
{
public:
    GUIWindow* FindWindow(int32_t id) const;
    GUIWindow* FindWindowUnderMouse(GUIState& state) const;
    void SortByDepth();
    void ReleaseScriptReferences();

    std::vector<std::unique_ptr<GUIWindow>> windows;
    int32_t focusedWindowID = -1;
    bool needsSort = false;
    GUIWindow* currentWindow = nullptr;
};

// What windows need of the bridge.
struct GUIWindowScriptHooks
{
    // A handle the window keeps of a declared object (0 for 0).
    GUIScriptReference (*retain)(GUIScriptReference reference) = nullptr;
    void (*release)(GUIScriptReference reference) = nullptr;
    // The window function through the managed GUI's delegate caller; a thrown exception is logged
    // by the hook as a script exception.
    void (*callWindowFunction)(const GUIWindow& window) = nullptr;
    // The native record of a managed style, null when the reference leads to none.
    GUIStyle* (*getStyle)(GUIScriptReference style) = nullptr;
    // A window a frame's layout no longer declared is gone: what scripts keep for its ID goes too.
    void (*windowDeleted)(int32_t id) = nullptr;
};
void SetGUIWindowScriptHooks(const GUIWindowScriptHooks& hooks);

namespace GUIWindows
{
// References are retained for the window (the caller keeps its own).
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& rect, GUIScriptReference func,
               const GUIContent& content, GUIScriptReference style, GUIScriptReference skin, bool forceRect);
void DragWindow(GUIState& state, const Rectf& dragArea);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int32_t id);
void SendEventToWindows(GUIState& state);
void RepaintAndLayoutWindows(GUIState& state);
GUIWindow* GetFocusedWindow(GUIState& state);
}
