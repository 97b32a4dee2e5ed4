/*
 * Takes one event through the registered behaviours and writes its final type back to the caller.
 * A first walk, in registration order, serves behaviours without layout and collects the IDs of
 * the rest. Those then get a Layout event, after which their depths are known and sorted. Input
 * then goes from the lowest depth up until a receiver uses it, while repaint goes from the highest
 * depth down, so low depths are drawn last. Keyboard control, focus look and window list are lent
 * to the GUI state during a dispatch and taken back at its end.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <algorithm>
#include <memory>

namespace
{
// An entry may be null and is tested before it is called. Without usesGUILayout a behaviour counts
// as taking the layout pass.
GUIReceiverFunctions s_ReceiverFunctions;
GUIClearInputFlagHook s_ClearInputFlag = nullptr;
std::unique_ptr<GUIManager> s_GUIManager;
}

void SetGUIReceiverFunctions(const GUIReceiverFunctions& functions)
{
    s_ReceiverFunctions = functions;
}

const GUIReceiverFunctions& GetGUIReceiverFunctions()
{
    return s_ReceiverFunctions;
}

void SetGUIClearInputFlagHook(GUIClearInputFlagHook hook)
{
    s_ClearInputFlag = hook;
}

GUIManager& GetGUIManager()
{
    if (s_GUIManager == nullptr)
        GUIManager::StaticInitialize();
    return *s_GUIManager;
}

GUIManager::~GUIManager()
{
    // The list has one owner at a time: the manager between dispatches, the GUI state during one,
    // when this pointer is null. Each destructor can therefore delete what it holds.
    delete m_Windows;
}

void GUIManager::StaticInitialize()
{
    if (s_GUIManager == nullptr)
        s_GUIManager = std::make_unique<GUIManager>();
    GUIState::StaticInitialize();
}

void GUIManager::StaticDestroy()
{
    GUIState::StaticDestroy();
    s_GUIManager.reset();
}

namespace
{
// The receivers as a walk found them, the first few inside it.
class ReceiverSnapshot
{
public:
    explicit ReceiverSnapshot(const std::vector<GUIReceiver>& receivers)
    {
        m_Items.Assign(receivers.data(), receivers.data() + receivers.size());
    }
    size_t size() const { return m_Items.Size(); }
    const GUIReceiver& operator[](size_t index) const { return m_Items[uint32_t(index)]; }

private:
    InlineDynamicArray<GUIReceiver, 16> m_Items;
};

// Windows lay out and draw inside a base clip of their own; without windows there is nothing to clip.
void RepaintAndLayoutWindowsInBaseClip(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return;
    state.m_Clip.BeginOnGUI(state.GetEvent());
    GUIWindows::RepaintAndLayoutWindows(state);
    state.m_Clip.EndOnGUI(state.GetEvent());
}
}

Behaviour* GUIManager::ResolveReceiver(const GUIReceiver& receiver) const
{
    // Never loads: a receiver destroyed by an earlier OnGUI is skipped.
    return ObjectCast<Behaviour>(Object::FindByInstanceIDUnlocked(receiver.instanceID));
}

// A receiver that no longer exists answers false, like one that left the event unused, so an input
// walk goes on to the next.
bool GUIManager::CallReceiver(const GUIReceiver& receiver) const
{
    Behaviour* behaviour = ResolveReceiver(receiver);
    if (behaviour == nullptr || s_ReceiverFunctions.doGUI == nullptr)
        return false;
    return s_ReceiverFunctions.doGUI(*behaviour, 1, 0);
}

void GUIManager::DispatchEventToBehaviours(InputEvent& dispatched, int mode)
{
    GUIState& state = GetGUIState();
    // Done before the check for behaviours, so the event becomes the current one even when nobody
    // is there to receive it.
    state.SetMasterEvent(dispatched);
    if (m_Behaviours.IsEmpty())
    {
        m_MouseUsed = false;
        return;
    }

    state.m_KeyboardControl = m_KeyboardControl;
    state.m_ShowKeyboardFocus = m_ShowKeyboardFocus;
    state.m_Windows = m_Windows;
    // Cleared here because the state now owns the list; two holders would delete it twice.
    m_Windows = nullptr;

    // Kept because the layout pass overwrites the current event's type, and the steps after it
    // still ask what arrived.
    const int32_t typeAtEntry = state.GetEvent().type;
    int tabDirection = 0;
    // The direction comes from the Shift modifier alone, not from which of the two characters
    // arrived.
    if (typeAtEntry == kGUIEventKeyDown &&
        (state.GetEvent().character == 9 || state.GetEvent().character == 25))
        tabDirection = (state.GetEvent().modifiers & kGUIModifierShift) != 0 ? -1 : 1;

    // Behaviours added during the walk are not visited; one removed during it is not visited after.
    InstanceIDList layoutReceivers;
    bool used = false;
    {
        List<Behaviour> pending;
        pending.SpliceBack(m_Behaviours);
        while (ListNode<Behaviour>* node = pending.First())
        {
            // The node goes back to the registered list before its OnGUI runs, so the loop touches
            // neither node nor behaviour after a call that may destroy them. Taking them from the
            // front and appending keeps the registration order.
            m_Behaviours.PushBack(*node);
            Behaviour& behaviour = *node->GetOwner();
            const bool layout =
                s_ReceiverFunctions.usesGUILayout == nullptr || s_ReceiverFunctions.usesGUILayout(behaviour);
            // Once a behaviour without layout has used the event, later ones of its kind are not
            // called, but those with layout are still collected because they need their Layout
            // call.
            if (layout)
                layoutReceivers.Add(behaviour.GetInstanceID());
            else if (!used && s_ReceiverFunctions.doGUI != nullptr)
                used = s_ReceiverFunctions.doGUI(behaviour, 0, 0);
        }
    }

    if (!layoutReceivers.Empty())
    {
        m_Receivers.clear();
        state.GetEvent().type = kGUIEventLayout;
        GUIWindows::SendEventToWindows(state);
        for (int32_t instanceID : layoutReceivers)
        {
            GUIReceiver receiver{0, instanceID};
            Behaviour* behaviour = ResolveReceiver(receiver);
            if (behaviour == nullptr)
                continue;
            if (s_ReceiverFunctions.doGUI != nullptr)
                s_ReceiverFunctions.doGUI(*behaviour, 1, 0);
            // Read straight after the call, since the next receiver's OnGUI may set another depth.
            receiver.depth = GetGUIState().m_Depth;
            m_Receivers.push_back(receiver);
        }
        RepaintAndLayoutWindowsInBaseClip(GetGUIState());
        // Lowest depth first. The sort must be stable so that receivers of equal depth keep their
        // registration order.
        const auto byDepth = [](const GUIReceiver& a, const GUIReceiver& b) { return a.depth < b.depth; };
        if (!std::is_sorted(m_Receivers.begin(), m_Receivers.end(), byDepth))
            std::stable_sort(m_Receivers.begin(), m_Receivers.end(), byDepth);
        // An event a behaviour without layout used stays used through the layout pass.
        GetGUIState().GetEvent().type = used ? kGUIEventUsed : typeAtEntry;
    }

    GUIState& current = GetGUIState();
    if (mode == kGUIDispatchInput)
    {
        // Carried over from the last dispatch, so a press that was used still counts when the
        // release that follows is not. A repaint dispatch clears it.
        const int32_t mouseUsedBefore = m_MouseUsed ? 1 : 0;
        current.m_MouseUsed = mouseUsedBefore;
        // Walk a copy: an OnGUI may start a nested dispatch that rebuilds the list.
        const ReceiverSnapshot receivers(m_Receivers);
        bool windowsHadTheirTurn = false;
        for (size_t i = 0; i < receivers.size() && !used; ++i)
        {
            // The windows sit in front of the first receiver of depth 1 or more, or of the deepest.
            const bool windowsTurn =
                !windowsHadTheirTurn && (i + 1 == receivers.size() || receivers[i].depth >= 1);
            if (windowsTurn)
                GUIWindows::SendEventToWindows(current);
            used = CallReceiver(receivers[i]);
            if (windowsTurn)
            {
                GUIWindows::RepaintAndLayoutWindows(current);
                windowsHadTheirTurn = true;
            }
        }
        // A press that no receiver used takes the keyboard focus away from whichever control had
        // it.
        if (typeAtEntry == kGUIEventMouseDown && !used)
            current.m_KeyboardControl = 0;
        if (typeAtEntry == kGUIEventMouseDown || typeAtEntry == kGUIEventMouseUp)
            current.m_MouseUsed = (mouseUsedBefore != 0 || used) ? 1 : 0;
    }
    else
    {
        current.m_MouseUsed = 0;
        m_MouseUsed = false;
        GUIWindows::SendEventToWindows(current);
        const ReceiverSnapshot receivers(m_Receivers);
        bool windowsDrawn = false;
        for (size_t i = receivers.size(); i-- > 0;)
        {
            CallReceiver(receivers[i]);
            // Mirrors the input order. With depths 0, 1, 5 the receivers 5 and 1 are drawn, then
            // the windows, then 0 on top of them. With -1, 0 the windows follow 0, so the deepest
            // receiver is behind them in both cases.
            if (!windowsDrawn && (i == 0 || receivers[i - 1].depth < 1))
            {
                windowsDrawn = true;
                RepaintAndLayoutWindowsInBaseClip(current);
            }
        }
    }

    if (tabDirection != 0 && !used && !m_Receivers.empty())
    {
        // A focused window keeps Tab among its own controls. Otherwise the receivers' controls are
        // cycled in depth order, leaving out receivers that are gone or have no object state.
        std::vector<GUIObjectState*> states;
        if (GUIWindow* focused = GUIWindows::GetFocusedWindow(current))
            states.push_back(&focused->objectState);
        else
            for (const GUIReceiver& receiver : m_Receivers)
            {
                Behaviour* behaviour = ResolveReceiver(receiver);
                GUIObjectState* objectState =
                    behaviour != nullptr && s_ReceiverFunctions.getObjectState != nullptr
                        ? s_ReceiverFunctions.getObjectState(*behaviour)
                        : nullptr;
                if (objectState != nullptr)
                    states.push_back(objectState);
            }
        current.CycleKeyboardControl(states, tabDirection > 0);
    }

    m_KeyboardControl = current.m_KeyboardControl;
    m_Windows = current.m_Windows;
    // Ownership is back with the manager; a pointer left here would be deleted again by the
    // state's destructor.
    current.m_Windows = nullptr;
    m_ShowKeyboardFocus = current.m_ShowKeyboardFocus;
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptReferences();
    m_MouseUsed = current.m_MouseUsed != 0;
    dispatched.type = current.GetEvent().type;
}

void GUIManager::SendRepaintEvent()
{
    if (s_ClearInputFlag != nullptr)
        s_ClearInputFlag();
    // A copy, so the stored last event keeps its own type.
    InputEvent repaint(m_LastEvent);
    repaint.type = kGUIEventRepaint;
    DispatchEventToBehaviours(repaint, kGUIDispatchRepaint);
}

void GUIEventDispatcher()
{
    GUIEventQueue& queue = GetGUIEventQueue();
    GUIManager& manager = GetGUIManager();
    // Remembered before the loop, because used events leave the queue and a later repaint still
    // needs the last one.
    if (queue.GetSize() != 0)
        manager.SetLastEvent(queue.GetEvent(queue.GetSize() - 1));
    std::vector<size_t> usedIndexes;
    // OnGUI code may pop events: the size is read again each step.
    for (size_t i = 0; i < queue.GetSize(); ++i)
    {
        // The dispatch writes the final type into this copy; the queue's own entry is left as it
        // was.
        InputEvent event(queue.GetEvent(i));
        if (event.type == kGUIEventMouseMove)
            continue;
        manager.DispatchEventToBehaviours(event, kGUIDispatchInput);
        if (event.type == kGUIEventUsed)
            usedIndexes.push_back(i);
    }
    // Removed from the back so that the remaining indexes stay right: with 1 and 3 used, removing
    // 1 first would move the event at 3 to 2. The size test covers a queue that OnGUI code has
    // shortened.
    for (size_t n = usedIndexes.size(); n-- > 0;)
        if (usedIndexes[n] < queue.GetSize())
            queue.RemoveEvent(usedIndexes[n]);
}
