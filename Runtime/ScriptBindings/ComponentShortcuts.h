#pragma once
// The component shortcut properties of game objects and components (camera, renderer ...): the
// wrapper of the game object's first component of a class, one template for every property.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ScriptBindings/BindingArguments.h"

// The engine class IDs the shortcuts name (fixed by the file format); classes of areas not built
// yet are found by ID all the same.
enum ShortcutClassID
{
    kShortcutCamera = 20,
    kShortcutRenderer = 25,
    kShortcutRigidbody = 54,
    kShortcutCollider = 56,
    kShortcutAudioSource = 82,
    kShortcutLight = 108,
    kShortcutAnimation = 111,
    kShortcutGUITexture = 131,
    kShortcutGUIText = 132,
    kShortcutParticleSystem = 198,
};

// How a shortcut matches: its exact class (camera, light, animation) or that class and those
// derived from it.
enum class ShortcutMatch
{
    kExactClass,
    kDerivedClasses,
};

template <class Managed, ShortcutClassID classID, ShortcutMatch match>
Managed* ComponentShortcut(GameObject& gameObject)
{
    Component* found = match == ShortcutMatch::kExactClass ? gameObject.FindComponentOfClassID(classID)
                                                           : gameObject.FindComponentDerivedFrom(classID);
    return ManagedAs<Managed>(ObjectToScriptingWrapper(found));
}
