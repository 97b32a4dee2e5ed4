#pragma once
// The GUI manager: so far the list of behaviours with OnGUI, which its event dispatch hands each
// event in turn (MonoBehaviour::DoGUI); the dispatch comes with the immediate-mode GUI.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class GUIManager
{
public:
    // Appended; a node leaves the list by unlinking itself.
    void AddBehaviour(ListNode<Behaviour>& node) { m_Behaviours.PushBack(node); }
    List<Behaviour>& GetBehaviours() { return m_Behaviours; }

private:
    List<Behaviour> m_Behaviours;
};

GUIManager& GetGUIManager();
