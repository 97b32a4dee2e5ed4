#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <cstdarg>
#include <vector>

namespace
{
void DestroyGameObject(GameObject& gameObject)
{
    if (gameObject.IsDestroying())
        return;
    gameObject.MarkDestroying();
    if (Transform* transform = gameObject.FindTransform())
    {
        while (transform->GetChildrenCount() > 0)
        {
            Transform* child = transform->GetChild(transform->GetChildrenCount() - 1);
            child->RemoveFromParent(false);
            child->SetParentInternal(nullptr);
            if (GameObject* childObject = child->GetGameObjectPtr())
                DestroyGameObject(*childObject);
            else
                Object::DeleteObject(child);
        }
        transform->RemoveFromParent(false);
        transform->SetParentInternal(nullptr);
    }
    while (gameObject.GetComponentCount() > 0)
    {
        const int last = gameObject.GetComponentCount() - 1;
        Component* component = gameObject.GetComponentAtIndex(last);
        gameObject.EraseComponentEntry(last);
        if (component != nullptr)
        {
            component->SetGameObjectInternal(nullptr);
            Object::DeleteObject(component);
        }
    }
    Object::DeleteObject(&gameObject);
}
}

GameObject* CreateActiveGameObjectWithComponents(const std::string& name, const char* firstComponentName, ...)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name.c_str());
    va_list names;
    va_start(names, firstComponentName);
    for (const char* componentName = firstComponentName; componentName != nullptr;
         componentName = va_arg(names, const char*))
    {
        Object* made = Object::CreateByClassID(Object::ClassNameToID(componentName), 0, kMemBaseObject, kCreateObjectDefault);
        if (Component* component = ObjectCast<Component>(made))
        {
            component->Reset();
            gameObject->AddComponentInternal(*component);
        }
        else
            Object::DeleteObject(made);
    }
    va_end(names);
    gameObject->Activate();
    return gameObject;
}

void DestroyObjectImmediate(Object* object, int)
{
    if (object == nullptr)
        return;
    if (GameObject* gameObject = ObjectCast<GameObject>(object))
    {
        DestroyGameObject(*gameObject);
        return;
    }
    if (Component* component = ObjectCast<Component>(object))
    {
        if (GameObject* owner = component->GetGameObjectPtr())
        {
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
        }
    }
    Object::DeleteObject(object);
}

void BroadcastMessageToActiveObjects(const MessageIdentifier& message, MessageData& data)
{
    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr)
        return;
    std::vector<int> receivers;
    for (List<GameObject>* list : {&lists->tagged, &lists->untagged})
    {
        for (ListNode<GameObject>* node = list->First(); node != nullptr; node = list->Next(*node))
            receivers.push_back(node->GetOwner()->GetInstanceID());
    }
    for (int id : receivers)
    {
        if (GameObject* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(id)))
            gameObject->SendMessageToComponents(message, data);
    }
}
