#pragma once
// Scriptable objects: script instances of classes derived from ScriptableObject, each hosted by a
// MonoBehaviour without a game object (it never joins the update lists; Awake and OnEnable come
// from its after-load step, OnDisable and OnDestroy from its destruction). And the search of the
// live engine objects of a managed type.

#include <cstdint>
#include <string>

struct ScriptingObject;
struct TavrecArray;
struct TavrecObjectHeader;

// The new object's wrapper (its script instance); null, creating nothing, for a type without a
// class, and null with a host left without an instance when the class cannot be bound.
ScriptingObject* CreateScriptableObjectFromType(TavrecObjectHeader* systemType);
// By the class name of a script asset; null after a logged error when no script has the name, its
// class is not a scriptable object or it has no class.
ScriptingObject* CreateScriptableObjectByName(const std::string& className);
// The managed constructor's call: an instance made with new (not yet bound) gets a host, with a
// warning that CreateInstance is the way; one already bound is left alone.
void CreateScriptableObjectForInstance(TavrecObjectHeader* instance);

// What the search leaves out.
enum ObjectSearchMode
{
    kFindActiveSceneObjects = 1, // FindObjectsOfType: no hidden (hide flag 4) or stored objects, only active game objects
    kFindAllObjects = 2,         // FindObjectsOfTypeAll: every live object of the type
};
// A new array of the type's class holding the wrappers of the matching live objects in ascending
// instance-ID order; null after a logged error for a type without class or one that does not derive
// from the engine API's Object.
TavrecArray* FindObjectsOfTypeFromScript(TavrecObjectHeader* systemType, int mode);
