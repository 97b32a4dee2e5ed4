#pragma once
// The render manager: so far the list of behaviours whose OnRenderObject the render loop calls after
// a camera has drawn; the loop itself comes with the rendering subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class RenderManager
{
public:
    // Appended at the end of the list; a node leaves it by unlinking itself.
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObjectList.PushBack(node); }
    List<Behaviour>& GetOnRenderObjectList() { return m_OnRenderObjectList; }

private:
    List<Behaviour> m_OnRenderObjectList;
};

RenderManager& RenderManagerInstance();
