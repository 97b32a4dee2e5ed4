// The native halves of OvrinEngine.Component.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ComponentShortcuts.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ComponentBindings
{
using ovrinengine::Component;
using tavrec::vm::corlib::SystemType;

GameObject& AttachedGameObject(Component* self)
{
    GameObject* gameObject = Self<::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingThrowOvrinException("The component is not attached to any game object!");
    return *gameObject;
}

ovrinengine::Transform* InternalGetTransform(Component* self)
{
    return ManagedAs<ovrinengine::Transform>(
        ObjectToScriptingWrapper(AttachedGameObject(self).FindTransform()));
}

// The one binding of a component without a game object that answers null rather than raising.
ovrinengine::GameObject* InternalGetGameObject(Component* self)
{
    return ManagedAs<ovrinengine::GameObject>(
        ObjectToScriptingWrapper(Self<::Component>(self).GetGameObjectPtr()));
}

template <class Managed, ShortcutClassID classID, ShortcutMatch match> Managed* Shortcut(Component* self)
{
    return ComponentShortcut<Managed, classID, match>(AttachedGameObject(self));
}

void SendMessage(Component* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    const std::string method = Text(name);
    SendMessageToGameObjectStd(AttachedGameObject(self), method, value, options);
}

void BroadcastMessage(Component* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    const std::string method = Text(name);
    BroadcastMessageToGameObjectPtr(AttachedGameObject(self), method, value, options);
}

void SendMessageUpwards(Component* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    const std::string method = Text(name);
    SendMessageUpwardsToGameObjectStd(AttachedGameObject(self), method, value, options);
}

Component* GetComponent(Component* self, SystemType* type)
{
    return ManagedAs<Component>(ScriptingGetComponentOfType(AttachedGameObject(self), type));
}

Component* GetComponentByName(Component* self, TavrecString* className)
{
    const std::string name = Text(className);
    return ManagedAs<Component>(ScriptingGetComponentByName(AttachedGameObject(self), name));
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<Component>>* GetComponentsWithCorrectReturnType(Component* self,
                                                                                    SystemType* type)
{
    return ManagedArrayOf<Component>(
        GetComponentsOfTypeAsArray(AttachedGameObject(self), type, true, false, true, false));
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<Component>>* GetComponentsInternal(Component* self, SystemType* type,
                                                                       bool typed, bool recursive,
                                                                       bool includeInactive,
                                                                       bool searchParents)
{
    return ManagedArrayOf<Component>(GetComponentsOfTypeAsArray(AttachedGameObject(self), type, typed,
                                                                recursive, includeInactive, searchParents));
}

void GetComponentsForListInternal(Component* self, SystemType* searchType, SystemType* elementType,
                                  bool recursive, bool includeInactive, bool searchParents,
                                  TavrecObjectHeader* results)
{
    GetComponentsOfTypeIntoList(AttachedGameObject(self), searchType, elementType, recursive, includeInactive,
                                searchParents, results);
}

using ShortcutMatch::kDerivedClasses;
using ShortcutMatch::kExactClass;
const ScriptBindingList s_Bindings{
    Bind<Component::Calls::InternalGetTransform>(&InternalGetTransform),
    Bind<Component::Calls::InternalGetGameObject>(&InternalGetGameObject),
    Bind<Component::Calls::get_rigidbody>(
        &Shortcut<ovrinengine::Rigidbody, kShortcutRigidbody, kDerivedClasses>),
    Bind<Component::Calls::get_camera>(&Shortcut<ovrinengine::Camera, kShortcutCamera, kExactClass>),
    Bind<Component::Calls::get_light>(&Shortcut<ovrinengine::Light, kShortcutLight, kExactClass>),
    Bind<Component::Calls::get_animation>(&Shortcut<ovrinengine::Animation, kShortcutAnimation, kExactClass>),
    Bind<Component::Calls::get_renderer>(
        &Shortcut<ovrinengine::Renderer, kShortcutRenderer, kDerivedClasses>),
    Bind<Component::Calls::get_audio>(
        &Shortcut<ovrinengine::AudioSource, kShortcutAudioSource, kDerivedClasses>),
    Bind<Component::Calls::get_guiText>(&Shortcut<ovrinengine::GUIText, kShortcutGUIText, kDerivedClasses>),
    Bind<Component::Calls::get_guiTexture>(
        &Shortcut<ovrinengine::GUITexture, kShortcutGUITexture, kDerivedClasses>),
    Bind<Component::Calls::get_collider>(
        &Shortcut<ovrinengine::Collider, kShortcutCollider, kDerivedClasses>),
    Bind<Component::Calls::GetComponentsWithCorrectReturnType>(&GetComponentsWithCorrectReturnType),
    Bind<Component::Calls::SendMessage>(&SendMessage),
    Bind<Component::Calls::BroadcastMessage>(&BroadcastMessage),
    Bind<Component::Calls::SendMessageUpwards>(&SendMessageUpwards),
    Bind<Component::Calls::GetComponent>(&GetComponent),
    Bind<Component::Calls::GetComponentByName>(&GetComponentByName),
    Bind<Component::Calls::GetComponentsInternal>(&GetComponentsInternal),
    Bind<Component::Calls::GetComponentsForListInternal>(&GetComponentsForListInternal),
};
}
