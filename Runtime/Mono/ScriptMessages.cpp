/*
 * Delivers a named message to a game object's scripts, down its hierarchy or up through its
 * ancestors, and carries out script-requested destruction. The downward and upward walks both go
 * through SendMessageToGameObject for each object they visit. Since a handler may destroy what is
 * being walked, the code carries instance IDs across script calls and turns them back into
 * pointers with FindLiveObject.
 */
#include "Runtime/Mono/ScriptMessages.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <vector>

// ID 0 stands for no object and is answered without a lookup; the upward walk relies on this to
// end.
Object* FindLiveObject(int32_t instanceID)
{
    return instanceID != 0 ? Object::FindByInstanceIDLocked(instanceID) : nullptr;
}

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    // Taken before any handler runs, because the reference cannot be asked for its ID once a
    // handler has destroyed the object.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The count is read again on each pass, as a handler may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        auto* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const TavrecMethod* method = behaviour->FindScriptMethod(methodName);
        if (method == nullptr)
            continue;
        behaviour->CallMethodOrStartCoroutine(method, argument);
        received = true;
        // Compares addresses only and does not touch the object: if it is gone, reading its next
        // component would use freed memory. The result is true because the handler just called did
        // receive the message.
        if (FindLiveObject(gameObjectID) != &gameObject)
            return true;
    }
    return received;
}

bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = SendMessageToGameObject(gameObject, methodName, argument);
    GameObject* alive = ObjectCast<GameObject>(FindLiveObject(gameObjectID));
    Transform* transform = alive != nullptr ? alive->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return received;
    // Filled after the object's own handlers have run, so children they add are included. IDs are
    // stored because one child's handler may destroy a sibling, which then resolves to null below
    // and is skipped.
    std::vector<int32_t> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                children.push_back(childObject->GetInstanceID());
    // The recursive call stands left of the || so that it runs for each living child; the other
    // way round, the first receiver would end the broadcast.
    for (int32_t childID : children)
        if (auto* child = ObjectCast<GameObject>(FindLiveObject(childID)))
            received = BroadcastMessageToGameObject(*child, methodName, argument) || received;
    return received;
}

bool SendMessageUpwardsToGameObject(GameObject& gameObject, const char* methodName, TavrecObjectHeader* argument)
{
    bool received = false;
    int32_t currentID = gameObject.GetInstanceID();
    // For an object 30 under a root 10, the message goes to 30, then to 10; the root has no
    // parent, so the ID becomes 0 and the loop ends.
    while (auto* current = ObjectCast<GameObject>(FindLiveObject(currentID)))
    {
        received = SendMessageToGameObject(*current, methodName, argument) || received;
        // Looked up again after the handlers: a destroyed object ends the walk, and one moved by
        // its handler continues with its new parent.
        current = ObjectCast<GameObject>(FindLiveObject(currentID));
        Transform* transform = current != nullptr ? current->QueryComponent<Transform>() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        currentID = parentObject != nullptr ? parentObject->GetInstanceID() : 0;
    }
    return received;
}

void SendMessageToGameObjectStd(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument, int)
{
    SendMessageToGameObject(gameObject, methodName.c_str(), argument);
}

void BroadcastMessageToGameObjectPtr(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument, int)
{
    BroadcastMessageToGameObject(gameObject, methodName.c_str(), argument);
}

void SendMessageUpwardsToGameObjectStd(GameObject& gameObject, const std::string& methodName, TavrecObjectHeader* argument, int)
{
    SendMessageUpwardsToGameObject(gameObject, methodName.c_str(), argument);
}

void DestroyObjectNow(Object* object)
{
    DestroyObjectImmediate(object);
}

// Casts to Behaviour and not to MonoBehaviour, so other kinds of behaviour are switched off along
// with the scripts.
static void DisableBehavioursOfGameObject(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<Behaviour>(gameObject.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
}

void DestroyObjectFromScript(int32_t instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
                    "want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = Object::FindOrLoadByInstanceID(instanceID);
    if (object == nullptr)
        return;
    // Written as a negation so that NaN counts as no delay, like 0 and -1. A delay of 2.5 skips
    // the block and leaves everything enabled for now.
    if (!(delay > 0.0f))
    {
        if (Behaviour* behaviour = InstanceIDToBehaviour(&instanceID))
            behaviour->SetEnabled(false);
        else if (auto* gameObject = ObjectCast<GameObject>(object))
        {
            DisableBehavioursOfGameObject(*gameObject);
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Transform* child = transform->GetChild(i); child != nullptr && child->GetGameObjectPtr() != nullptr)
                        DisableBehavioursOfGameObject(*child->GetGameObjectPtr());
        }
        // Disabling ran script code: the object may be gone.
        object = FindLiveObject(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}
