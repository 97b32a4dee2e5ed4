#pragma once
// Component queries of scripts: the components of a game object (and on request of its children or
// its parents) that match a managed type. An engine API class (Transform, Camera, MonoBehaviour ...)
// matches by engine class ID, any other class matches the behaviours whose script class is it or
// derives from it. Walks give the object's own components first, children depth first in their
// stored order, parents from the object up to its root.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

class Component;
class GameObject;
class Object;
struct ScriptingObject;
struct TavrecArray;
struct TavrecClass;
struct TavrecObjectHeader;

// What a query class is matched by: an engine class ID (kind kEngineClass) or the script class.
struct ComponentQueryClass
{
    enum Kind
    {
        kEngineClass = 0,
        kScriptClass = 1,
    };
    Kind kind;
    int classID;
    TavrecClass* scriptClass;
};
ComponentQueryClass ResolveComponentQueryClass(TavrecClass* klass);

// Whether the component of the pair's class ID matches. Camera (20) and Animation (111) match
// only their exact class ID; other engine classes also match derived classes.
bool ComponentMatchesEngineClass(int componentClassID, int wantedClassID);
bool ComponentMatchesScriptClass(Component& component, int componentClassID, TavrecClass* wanted);

using FoundComponents = DynamicArray<Component*>;

// First match on one game object (skipped when inactive and includeInactive is false).
bool FindComponentOfEngineClass(GameObject& gameObject, bool includeInactive, int classID, Component** out);
bool FindComponentOfScriptClass(GameObject& gameObject, bool includeInactive, TavrecClass* klass, Component** out);
// Every match on one game object, appended; whether any was.
bool CollectComponentsOfEngineClass(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found);
bool CollectComponentsOfScriptClass(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found);
bool CollectComponentsOfEngineClassInChildren(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found);
bool CollectComponentsOfScriptClassInChildren(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found);
bool CollectComponentsOfEngineClassInParents(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found);
bool CollectComponentsOfScriptClassInParents(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found);

// The engine-side first match, inactive game objects included; out unchanged without one or for a
// null class.
void FindComponentOfScriptingClass(GameObject& gameObject, TavrecClass* klass, Component** out);
// The same for a class resolved once: a caller asking of many game objects resolves it before.
bool FindComponentOfQueryClass(GameObject& gameObject, const ComponentQueryClass& query, Component** out);
// The wrapper of the first match, or null (null class: null).
ScriptingObject* ScriptingFindComponentOfClass(GameObject& gameObject, TavrecClass* klass);
// As above for a System.Type; a null type raises ArgumentException "Type cannot be null.".
ScriptingObject* ScriptingGetComponentOfType(GameObject& gameObject, TavrecObjectHeader* systemType);
// By class name, looked up as components are added by name: an "OvrinEngine." prefix dropped, an
// engine component class of that name first, else the class of the first script asset whose class
// name it is. The first match, inactive game objects included; null when the name names neither.
Component* FindComponentByClassName(GameObject& gameObject, const std::string& className);
ScriptingObject* ScriptingGetComponentByName(GameObject& gameObject, const std::string& className);

// Collects by the type's class (nothing for a type without one) and answers the array's element
// class: the type's class when typedArray is set, else the managed Component class.
TavrecClass* CollectComponentsOfType(GameObject& gameObject, TavrecObjectHeader* systemType, bool typedArray, bool recursive,
                                     bool includeInactive, bool searchParents, FoundComponents& found);
// A new managed array of the wrappers of every match.
TavrecArray* GetComponentsOfTypeAsArray(GameObject& gameObject, TavrecObjectHeader* systemType, bool typedArray, bool recursive,
                                        bool includeInactive, bool searchParents);
// Fills the caller's List (its _items kept when long enough, the rest cleared; _size set, _version
// raised); a null list raises ArgumentException "The results list cannot be null".
void GetComponentsOfTypeIntoList(GameObject& gameObject, TavrecObjectHeader* systemType, TavrecObjectHeader* listElementType,
                                 bool recursive, bool includeInactive, bool searchParents, TavrecObjectHeader* list);

// A script's AddComponent: a component of the type's class added with the component rules, a
// script class through its script asset (made for it when it has none), an engine API class as the
// engine class of its name. The new component's wrapper; null for a type without a class, and null
// after the refusal's text is logged (with the game object as context while it lives).
ScriptingObject* AddComponentFromScriptType(GameObject& gameObject, TavrecObjectHeader* systemType);

class AssetBundle;
// A bundle's objects by managed type: an entry's object when its wrapper is of the type, and a game
// object entry's first component of the type, as a script's Load and LoadAll ask for them.
Object* LoadNamedOfScriptType(const AssetBundle& bundle, const std::string& name, TavrecClass* klass);
void LoadAllOfScriptType(const AssetBundle& bundle, TavrecClass* klass, std::vector<Object*>& result);
// The same test for one object (a resource): the object itself when its wrapper is of the class,
// else a game object's first component of the class; null otherwise.
Object* ObjectOrComponentOfScriptClass(Object& object, TavrecClass* klass);
