// The native halves of OvrinEngine.GameObject.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ComponentShortcuts.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace GameObjectBindings
{
using Managed = ovrinengine::GameObject;
using tavrec::vm::corlib::SystemType;

// mono is the object under construction: never null nor bound from managed code, refused when it is.
void Internal_CreateGameObject(Managed* mono, TavrecString* name)
{
    if (mono == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (ScriptingObjectGetInstanceID(Wrapper(mono)) != 0)
        ScriptingThrowArgumentFormat("The game object is bound to an engine object already.");
    const std::string text = Text(name);
    GameObject* gameObject = CreateGameObjectFromScript(name != nullptr ? text.c_str() : nullptr);
    CreateScriptingWrapperFor(Wrapper(mono), gameObject);
}

ovrinengine::Component* Internal_AddComponentWithType(Managed* self, SystemType* componentType)
{
    return ManagedAs<ovrinengine::Component>(
        AddComponentFromScriptType(Self<GameObject>(self), componentType));
}

ovrinengine::Transform* get_transform(Managed* self)
{
    return ManagedAs<ovrinengine::Transform>(
        ObjectToScriptingWrapper(Self<GameObject>(self).FindTransform()));
}

template <class Component, ShortcutClassID classID, ShortcutMatch match> Component* Shortcut(Managed* self)
{
    return ComponentShortcut<Component, classID, match>(Self<GameObject>(self));
}

int32_t get_layer(Managed* self)
{
    return static_cast<int32_t>(Self<GameObject>(self).GetLayer());
}

// A negative layer is out of range as 32 and above are.
void set_layer(Managed* self, int32_t value)
{
    Self<GameObject>(self).SetLayer(static_cast<uint32_t>(value));
}

bool get_activeSelf(Managed* self)
{
    return Self<GameObject>(self).IsSelfActive();
}

bool get_activeInHierarchy(Managed* self)
{
    return Self<GameObject>(self).IsActiveInHierarchy();
}

void SetActive(Managed* self, ManagedBoolean value)
{
    Self<GameObject>(self).SetActive(value);
}

void set_isStatic(Managed* self, ManagedBoolean value)
{
    Self<GameObject>(self).SetIsStatic(value);
}

TavrecString* get_tag(Managed* self)
{
    const std::string_view name = TagManager::TagToName(Self<GameObject>(self).GetTag());
    if (name.empty())
        ScriptingThrowOvrinException("GameObject has undefined tag!");
    return ScriptingStringNew(std::string(name).c_str());
}

// The tag name is checked before the receiver, as the engine turns it into its number first.
bool CompareTag(Managed* self, TavrecString* tag)
{
    const std::string name = Text(tag);
    const int32_t value = TagManager::NameToTag(name);
    if (value < 0)
        ScriptingThrowOvrinExceptionFormat("Tag: %s is not defined!", name.c_str());
    return Self<GameObject>(self).GetTag() == static_cast<uint32_t>(value);
}

Managed* Find(TavrecString* name)
{
    const std::string path = Text(name);
    Transform* found = Transform::FindByPath(path.c_str());
    return ManagedAs<Managed>(
        ObjectToScriptingWrapper(found != nullptr ? found->GetGameObjectPtr() : nullptr));
}

ovrinengine::Component* GetComponent(Managed* self, SystemType* type)
{
    return ManagedAs<ovrinengine::Component>(ScriptingGetComponentOfType(Self<GameObject>(self), type));
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::Component>>*
GetComponentsInternal(Managed* self, SystemType* type, ManagedBoolean isGenericTypeArray,
                      ManagedBoolean recursive, ManagedBoolean includeInactive, ManagedBoolean reverse)
{
    return ManagedArrayOf<ovrinengine::Component>(GetComponentsOfTypeAsArray(
        Self<GameObject>(self), type, isGenericTypeArray, recursive, includeInactive, reverse));
}

void GetComponentsForListInternal(Managed* self, SystemType* searchType, SystemType* listElementType,
                                  ManagedBoolean recursive, ManagedBoolean includeInactive,
                                  ManagedBoolean reverse, TavrecObjectHeader* resultList)
{
    GetComponentsOfTypeIntoList(Self<GameObject>(self), searchType, listElementType, recursive,
                                includeInactive, reverse, resultList);
}

void SendMessage(Managed* self, TavrecString* name, TavrecObjectHeader* value,
                 ovrinengine::SendMessageOptions options)
{
    const std::string method = ScriptingNameToUtf8(name);
    SendMessageToGameObjectStd(Self<GameObject>(self), method, value, static_cast<int32_t>(options));
}

int64_t GetComponentSearchEdits()
{
    return static_cast<int64_t>(ComponentSearchEdits());
}

using ShortcutMatch::kDerivedClasses;
using ShortcutMatch::kExactClass;
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_CreateGameObject>(&Internal_CreateGameObject),
    Bind<Managed::Calls::Internal_AddComponentWithType>(&Internal_AddComponentWithType),
    Bind<Managed::Calls::GetComponentSearchEdits>(&GetComponentSearchEdits),
    Bind<Managed::Calls::get_transform>(&get_transform),
    Bind<Managed::Calls::get_rigidbody>(
        &Shortcut<ovrinengine::Rigidbody, kShortcutRigidbody, kDerivedClasses>),
    Bind<Managed::Calls::get_camera>(&Shortcut<ovrinengine::Camera, kShortcutCamera, kExactClass>),
    Bind<Managed::Calls::get_light>(&Shortcut<ovrinengine::Light, kShortcutLight, kExactClass>),
    Bind<Managed::Calls::get_animation>(&Shortcut<ovrinengine::Animation, kShortcutAnimation, kExactClass>),
    Bind<Managed::Calls::get_renderer>(&Shortcut<ovrinengine::Renderer, kShortcutRenderer, kDerivedClasses>),
    Bind<Managed::Calls::get_audio>(
        &Shortcut<ovrinengine::AudioSource, kShortcutAudioSource, kDerivedClasses>),
    Bind<Managed::Calls::get_guiText>(&Shortcut<ovrinengine::GUIText, kShortcutGUIText, kDerivedClasses>),
    Bind<Managed::Calls::get_guiTexture>(
        &Shortcut<ovrinengine::GUITexture, kShortcutGUITexture, kDerivedClasses>),
    Bind<Managed::Calls::get_particleSystem>(
        &Shortcut<ovrinengine::ParticleSystem, kShortcutParticleSystem, kDerivedClasses>),
    Bind<Managed::Calls::get_layer>(&get_layer),
    Bind<Managed::Calls::set_layer>(&set_layer),
    Bind<Managed::Calls::get_activeSelf>(&get_activeSelf),
    Bind<Managed::Calls::get_activeInHierarchy>(&get_activeInHierarchy),
    Bind<Managed::Calls::SetActive>(&SetActive),
    Bind<Managed::Calls::set_isStatic>(&set_isStatic),
    Bind<Managed::Calls::get_tag>(&get_tag),
    Bind<Managed::Calls::CompareTag>(&CompareTag),
    Bind<Managed::Calls::Find>(&Find),
    Bind<Managed::Calls::GetComponent>(&GetComponent),
    Bind<Managed::Calls::GetComponentsInternal>(&GetComponentsInternal),
    Bind<Managed::Calls::GetComponentsForListInternal>(&GetComponentsForListInternal),
    Bind<Managed::Calls::SendMessage>(&SendMessage),
};
}
