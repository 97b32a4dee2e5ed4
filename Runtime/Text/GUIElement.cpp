/*
 * Keeps the process-wide list of GUI elements and answers depth and hit questions about one
 * element. Adding or removing an element only queues its instance ID, and ApplyPendingCommands,
 * called by GUILayer before it draws, moves the queue into the set. While no list exists, these
 * requests are dropped.
 */
#include "Runtime/Text/GUIElement.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <limits>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GUIElement)

namespace
{
GUIElementList* s_GUIElementList = nullptr;

void QueueCommand(bool add, int32_t instanceID)
{
    if (s_GUIElementList != nullptr)
        s_GUIElementList->pending.push_back(GUIElementCommand{add, instanceID});
}
} // namespace

GUIElementList* GetGUIElementList()
{
    return s_GUIElementList;
}

void CreateGUIElementList()
{
    if (s_GUIElementList == nullptr)
        s_GUIElementList = new GUIElementList();
}

void DestroyGUIElementList()
{
    delete s_GUIElementList;
    s_GUIElementList = nullptr;
}

void GUIElementList::ApplyPendingCommands()
{
    // Replayed in the order queued, so the last command for an ID decides: add, remove, add leaves
    // it listed. A repeated add or a remove of an absent ID changes nothing.
    for (const GUIElementCommand& command : pending)
    {
        if (command.add)
            elements.insert(command.instanceID);
        else
            elements.erase(command.instanceID);
    }
    pending.clear();
}

void GUIElement::AddToManager()
{
    QueueCommand(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    QueueCommand(false, GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Written so that every comparison with NaN answers outside.
    return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

float GUIElement::GetDepth() const
{
    // A NaN depth sorts first when GUILayer draws and is never picked by its hit test.
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : std::numeric_limits<float>::quiet_NaN();
}

void AddClassCallbacks_GUIElement()
{
    RegisterClassCallbacks(GUIElement::kClassID, &GUIElement::RegisterClass, nullptr, nullptr, nullptr);
}
