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

// The first step of the calls here that need a game object. Self raises for a missing component
// and the test below raises for one that is not attached, so callers get a reference they need not
// check again.
GameObject& AttachedGameObject(Component* self)
{
    // The leading :: picks the engine's Component. Without it the name means the managed class
    // brought in by the using declaration above.
    GameObject* gameObject = Self<::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingThrowOvrinException("The component is not attached to any game object!");
    return *gameObject;
}

ovrinengine::Transform* InternalGetTransform(Component* self)
{
    // The transform is looked up on the game object, so an unattached component raises here,
    // unlike in InternalGetGameObject.
    return ManagedAs<ovrinengine::Transform>(
        ObjectToScriptingWrapper(AttachedGameObject(self).FindTransform()));
}

// The one binding of a component without a game object that answers null rather than raising.
ovrinengine::GameObject* InternalGetGameObject(Component* self)
{
    return ManagedAs<ovrinengine::GameObject>(
        ObjectToScriptingWrapper(Self<::Component>(self).GetGameObjectPtr()));
}

// The class ID and the kind of match are template arguments, so every shortcut property becomes a
// function of its own that the table can point to, with the attachment check shared by all of
// them.
template <class Managed, ShortcutClassID classID, ShortcutMatch match> Managed* Shortcut(Component* self)
{
    return ComponentShortcut<Managed, classID, match>(AttachedGameObject(self));
}

void SendMessage(Component* self, TavrecString* name, TavrecObjectHeader* value,
                 ovrinengine::SendMessageOptions options)
{
    // The name is converted before the component is resolved, so an exception from the conversion
    // comes ahead of one about the component.
    const std::string method = ScriptingNameToUtf8(name);
    SendMessageToGameObjectStd(AttachedGameObject(self), method, value, static_cast<int32_t>(options));
}

void BroadcastMessage(Component* self, TavrecString* name, TavrecObjectHeader* value,
                      ovrinengine::SendMessageOptions options)
{
    const std::string method = ScriptingNameToUtf8(name);
    // Takes the same arguments as SendMessage and differs only in the engine function called. The
    // value stays a managed object, and the options cross as their plain number.
    BroadcastMessageToGameObjectPtr(AttachedGameObject(self), method, value, static_cast<int32_t>(options));
}

Component* GetComponent(Component* self, SystemType* type)
{
    // The type is passed on as it came, so a null type is left for the query to deal with.
    return ManagedAs<Component>(ScriptingGetComponentOfType(AttachedGameObject(self), type));
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<Component>>* GetComponentsWithCorrectReturnType(Component* self,
                                                                                    SystemType* type)
{
    // ManagedArrayOf is a cast without a check, so this relies on the query returning an array
    // whose elements are components. The flags are fixed here, while GetComponentsForListInternal
    // takes two of its flags from the script.
    return ManagedArrayOf<Component>(
        GetComponentsOfTypeAsArray(AttachedGameObject(self), type, true, false, true, false));
}

void GetComponentsForListInternal(Component* self, SystemType* searchType, SystemType* listElementType,
                                  ManagedBoolean recursive, ManagedBoolean includeInactive,
                                  TavrecObjectHeader* resultList)
{
    // Nothing is returned: the results go into the list the caller supplies. The type searched for
    // and the list's element type are separate arguments, so both must be passed in this order.
    GetComponentsOfTypeIntoList(AttachedGameObject(self), searchType, listElementType, recursive,
                                includeInactive, false, resultList);
}

using ShortcutMatch::kDerivedClasses;
using ShortcutMatch::kExactClass;
// The match kind decides what a shortcut can find. The renderer entry needs kDerivedClasses,
// because an exact test against ID 25 would miss a component whose class only derives from the
// renderer class. The camera entry uses kExactClass, so only a component with ID 20 itself is
// found.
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
    Bind<Component::Calls::GetComponent>(&GetComponent),
    Bind<Component::Calls::GetComponentsForListInternal>(&GetComponentsForListInternal),
};
}
