#pragma once
// The rules and operations around game objects' components: adding them (native rules, script
// rules, requirements added first), creating game objects from lists of class names, removing and
// destroying components and whole hierarchies, and the searches, broadcast and display text over
// game objects. Refusals of adds and removal checks go into the caller's error text; immediate
// destruction logs them. Every step that may run script code is followed by a check that the
// objects still in use are alive. Main thread only.

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class Object;
class Component;
class GameObject;
class MonoScript;
class Transform;
class PPtrRemapTransfer;
struct ScriptingClass;

// One entry of an add plan: a native class, or class 114 (kMonoBehaviourClassID) with the script
// class to attach.
struct AddComponentRequest
{
    int32_t classID;
    ScriptingClass* scriptClass;
};

using AddComponentRequestList = DynamicArray<AddComponentRequest>;

// What the object model asks of scripts, installed by the scripting bridge. The core knows script
// classes and assets only as opaque pointers and asks these about them; an entry that takes a
// behaviour is handed script behaviours only (DynamicCastToMonoBehaviour). A null entry answers as
// with no script classes: no script asset, class or name, nothing a script adds or requires, an
// execution order of 0, and a behaviour is named and shown as the native component it is. Read
// afresh at every use.
struct ScriptComponentHooks
{
    // The script rules of adding a behaviour of scriptClass, after the native ones passed: its
    // script's kind, single-instance classes, and the components it requires, which it plans
    // through AddComponentResolvingRequirements. 1 to add it, 0 with the reason in errorText.
    int (*checkScriptAddable)(GameObject& gameObject, ScriptingClass* scriptClass, AddComponentRequestList& creation,
                              AddComponentRequestList& pending, std::string& errorText);
    // The script asset of a script class, or of a script class name; null when there is none.
    MonoScript* (*findScriptOfClass)(ScriptingClass* scriptClass);
    MonoScript* (*findScriptByClassName)(const char* name);
    // The class a script asset names; null while it is not known.
    ScriptingClass* (*classOfScript)(MonoScript& script);
    // Gives a behaviour just attached its script (the asset when given, else the class) and a script
    // instance; a clone takes its source's. Both run script code, which may destroy any object.
    void (*attachScript)(Component& behaviour, ScriptingClass* scriptClass, MonoScript* scriptAsset);
    void (*reloadClonedScript)(Component& clone, Component& source);
    // Copies a clone's script fields from its source's, references through the remap, when its
    // class's fields allow it; false leaves them to the clone's transfers.
    bool (*copyClonedScriptFields)(Component& clone, Component& source, PPtrRemapTransfer& remap);
    // A behaviour's script class; whether its destruction has begun.
    ScriptingClass* (*scriptClassOf)(Component& behaviour);
    bool (*isDestroying)(Component& behaviour);
    // The first behaviour of the game object whose script instance is of the asset's class.
    Component* (*findBehaviourOfScript)(GameObject& gameObject, MonoScript& scriptAsset);
    // A behaviour's script class name, and its full name (with the namespace).
    std::string (*scriptClassName)(Component& behaviour);
    std::string (*scriptFullName)(Component& behaviour);
    // The execution order of a behaviour's script; 0 without one.
    int32_t (*executionOrderOf)(Component& behaviour);
};
ScriptComponentHooks& GetScriptComponentHooks();

// Adding components.

// Plans the add, then creates every planned component, requirements first. Answers the requested
// component; null when the plan was refused or its creation failed (errorText holds why).
Component* AddComponentChecked(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               std::string& errorText);
// The recursive planner: 1 accepted, 0 refused. Creates nothing.
int AddComponentResolvingRequirements(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                      AddComponentRequestList& creation, AddComponentRequestList& pending,
                                      std::string& errorText);
// Creates and attaches one component; no rule checks but the one on a second Transform.
Component* AddComponentProduce(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               MonoScript* scriptAsset, std::string* errorText);
// AddComponentProduce with the script asset of scriptClass, when there is one.
Component* AddComponentProduceForScript(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                        std::string* errorText);
// An engine class name (with or without the "OvrinEngine." prefix) or a script's class name.
Component* AddComponentByClassName(GameObject& gameObject, const char* name, std::string& errorText);
// Adds each named component up to a null name; every refusal is logged as an error.
void AddComponentsByNameList(GameObject& gameObject, const char* firstName, ...);
void AddComponentsByNameListV(GameObject& gameObject, const char* firstName, va_list furtherNames);
// A game object activated before its components (named up to a null) are added.
GameObject* CreateActiveGameObjectWithComponents(const std::string& name, const char* firstComponentName, ...);
// The same with hide flags set first; activated only when activate is 1.
GameObject* CreateGameObjectWithComponentList(const std::string& name, int activate, int hideFlags,
                                              const char* firstComponentName, ...);
// The script constructor of a game object: active, with a Transform; a null name gives
// "New Game Object".
GameObject* CreateGameObjectFromScript(const char* name);

// Rule queries.

// False when a non-repeatable class is present already or a component conflicts with classID.
bool CanAddComponentToGameObject(GameObject& gameObject, int32_t classID);
// The first component, in list order, whose class derives from a conflict of classID.
Component* FindConflictingComponent(GameObject& gameObject, int32_t classID);
// 1 when the required class can be added automatically (it is concrete); else 0 with the list of
// its concrete subclasses in errorText.
int CheckRequiredClassAddable(GameObject& gameObject, int32_t requiredClassID, std::string& errorText);
// The object when it is a script behaviour (its class derives from class 114), else null; typed as
// the component it is, since the class belongs to the scripting bridge.
Component* DynamicCastToMonoBehaviour(Object* object);
Component* DynamicCastToComponent(Object* object);

// Removing and destroying.

// 1 when the component may be removed (errorText emptied), else 0 with the reason.
int CanRemoveComponent(Component& component, std::string& errorText);
// The class name; for a script behaviour its script's class name and " (Script)".
void GetComponentDisplayName(std::string& out, Component& component);
// Destroys at once; refusals are logged and destroy nothing.
void DestroyObjectImmediate(Object* object, int skipDependencyCheck = 0);
// The game object, its components and its whole transform subtree, as one batch.
void DestroyGameObjectImmediate(GameObject& gameObject);
// The count pass: marks the subtree destroying and adds its object count to count.
void DestroyGameObjectRecursive(GameObject& gameObject, int32_t& count);

// Searches, broadcast and display text.

using ComponentPtrArray = DynamicArray<Component*>;

// Sends the message to every game object active in the hierarchy, by ascending instance ID,
// skipping those an earlier handler destroyed or deactivated.
void BroadcastMessageToActiveObjects(const MessageIdentifier& message, MessageData& data);
// Appends the game objects of the tagged active list that carry the tag, in list order.
void FindTaggedActiveGameObjects(int32_t tag, std::vector<GameObject*>& out);
// The enabled camera of the first game object tagged "MainCamera" that has one; null when none.
Component* FindMainCameraComponent();
// For class 114, the first behaviour whose script instance is of the asset's class (none without
// script hooks).
Component* FindComponentByClassOrScript(GameObject& gameObject, int32_t classID, MonoScript* scriptAsset);
// Components derived from classID of the game object (when active or includeInactive) and of all
// its descendants (always visited).
void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                                 ComponentPtrArray& out);
// Components of exactly classID, in the game object and every descendant.
void CollectComponentsOfClassRecursive(GameObject& gameObject, int32_t classID, ComponentPtrArray& out);
// The first component of exactly classID on the game object or its ancestors.
Component* FindComponentInParents(GameObject& gameObject, int32_t classID);
// "null", or the name and, in parentheses, the type text.
void ToDisplayString(std::string& out, Object* object);
