#pragma once
// The GUI manager: the behaviours with OnGUI, which each dispatch hands the event in turn. A
// dispatch runs a layout pass, orders the receivers by GUI depth, stops at the first receiver that
// uses the event, moves keyboard focus on Tab and reports whether the GUI took the mouse. Between
// dispatches it keeps what outlives one OnGUI call (keyboard control, focus look, window list).

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class GUIObjectState;
class GUIWindowList;

// What the GUI asks of a behaviour with OnGUI; the scripting bridge installs them, so the GUI
// never sees the bridge's classes.
struct GUIReceiverFunctions
{
    // One OnGUI call on the current event: true when the event was used.
    bool (*doGUI)(Behaviour& behaviour, int useGUILayout, int skinMode) = nullptr;
    // The behaviour's control IDs, made on first need.
    GUIObjectState* (*getObjectState)(Behaviour& behaviour) = nullptr;
    // Whether the behaviour takes the layout pass.
    bool (*usesGUILayout)(const Behaviour& behaviour) = nullptr;
};
void SetGUIReceiverFunctions(const GUIReceiverFunctions& functions);
const GUIReceiverFunctions& GetGUIReceiverFunctions();

// One receiver of a dispatch, kept by instance ID: an OnGUI may destroy a later receiver.
struct GUIReceiver
{
    int32_t depth = 0;
    int32_t instanceID = 0;
};

enum GUIDispatchMode
{
    kGUIDispatchRepaint = 0,
    kGUIDispatchInput = 1,
};

class GUIManager
{
public:
    GUIManager() = default;
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    static void StaticInitialize();
    static void StaticDestroy();

    // Appended; adding a registered node moves it to the end; a node leaves by unlinking itself.
    void AddBehaviour(ListNode<Behaviour>& node) { m_Behaviours.PushBack(node); }
    List<Behaviour>& GetBehaviours() { return m_Behaviours; }

    // On return event.type is the final type (Used when a receiver used it).
    void DispatchEventToBehaviours(InputEvent& event, int mode);
    // The last queued event as a Repaint.
    void SendRepaintEvent();
    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    void SetLastEvent(const InputEvent& event) { m_LastEvent.Assign(event); }
    const std::vector<GUIReceiver>& GetReceivers() const { return m_Receivers; }

    int32_t m_KeyboardControl = 0;
    int32_t m_ShowKeyboardFocus = 1;
    GUIWindowList* m_Windows = nullptr;

private:
    Behaviour* ResolveReceiver(const GUIReceiver& receiver) const;
    bool CallReceiver(const GUIReceiver& receiver) const;

    List<Behaviour> m_Behaviours;
    std::vector<GUIReceiver> m_Receivers;
    InputEvent m_LastEvent;
    bool m_MouseUsed = false;
};

GUIManager& GetGUIManager();

// Once a frame after input: every queued event but MouseMove through the dispatch; used ones
// leave the queue.
void GUIEventDispatcher();

// Clears the input manager's one-byte flag before a repaint; installed by the input side.
using GUIClearInputFlagHook = void (*)();
void SetGUIClearInputFlagHook(GUIClearInputFlagHook hook);
