#pragma once
// The scripting layer: the engine's typed view of the script runtime (tavrec::api). Wrappers of
// engine objects and the collector handles that keep them alive, class and method lookup, strings,
// exceptions raised from native code and the scripting start-up. A wrapper is a managed object of
// the engine API's Object class, whose first field is the engine reference data (instance ID, then
// the cached native pointer).
//
// Engine records keep wrappers as the opaque ScriptingObject*: always behind a collector handle.
// Until StartScriptingRuntime ran (tests of the object model), handles and thread records are
// local stand-ins and no managed code runs.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Object;
struct ScriptingObject;
struct TavrecClass;
struct TavrecMethod;
struct TavrecObjectHeader;
struct TavrecException;
struct TavrecString;
struct TavrecArray;

// A method of the runtime; null is the empty method reference.
using ScriptingMethod = const TavrecMethod*;

// The engine's names of the core library, the engine API assembly and its namespace.
inline constexpr const char* kCoreLibraryAssembly = "mscorlib.dll";
inline constexpr const char* kEngineAssembly = "OvrinEngine.dll";
inline constexpr const char* kEngineNamespace = "OvrinEngine";

// Installs the bridge's hooks in the core, unless the engine's runtime initialisation did already
// (InstallScriptingHooks), then starts the runtime in the domain "TAVREC Root Domain" and hands it
// the process arguments. Later calls do nothing. The engine's internal calls are in the table
// before it: the bindings area, linked whole, adds them from static initialisers (AddScriptBinding).
void StartScriptingRuntime(int argumentCount = 0, char** arguments = nullptr);
bool IsScriptingRuntimeStarted();
// For a process that leaves after its work (a tool), once the engine's objects are destroyed: ends
// the runtime's other threads, runs the finalizers still pending and detaches the calling thread.
// Does nothing when the runtime has not started.
void StopScriptingRuntime();
// One internal call ("Namespace.Class::Method") of the engine API; calledDirectly when it is the
// direct binding its stubs call (Managed/Engine/InternalCall.h), which the name then keeps.
void AddScriptBinding(const char* name, const void* function, bool calledDirectly = false);
// Hands the runtime its string setting, the folder of the managed assemblies' configuration (the
// runtime keeps a copy). Always true.
bool ScriptingSetRuntimeString(const std::string& value);

// Opaque engine view and the runtime's object: the same address.
inline ScriptingObject* ToScriptingObject(TavrecObjectHeader* object)
{
    return reinterpret_cast<ScriptingObject*>(object);
}
inline TavrecObjectHeader* ToManagedObject(ScriptingObject* object)
{
    return reinterpret_cast<TavrecObjectHeader*>(object);
}

// The layout every managed wrapper of an engine object starts with.
struct ScriptingObjectWrapperLayout
{
    void* klass;
    void* monitor;
    int32_t instanceID; // 0: no engine object
    Object* cachedPtr;  // the engine object while bound, null once it is destroyed
};
// The reference data follows the two-word managed object header.
static_assert(offsetof(ScriptingObjectWrapperLayout, instanceID) == 2 * sizeof(void*));
static_assert(offsetof(ScriptingObjectWrapperLayout, cachedPtr) == 3 * sizeof(void*));

// The engine object's one wrapper: the cached one, else a new object of the managed class that
// stands for the nearest engine class of the object's ancestry (bound and cached). Null for null,
// before the runtime runs, for a class without a managed counterpart, and for a behaviour (class
// 114) without a script instance: a behaviour's wrapper is its script instance, bound only by the
// behaviour's own script binding.
// Every binding's result goes through it: the cached wrapper is read inline.
ScriptingObject* ObjectToNewScriptingWrapper(Object* object);
inline ScriptingObject* ObjectToScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* cached = object->GetCachedScriptObject())
        return cached;
    return ObjectToNewScriptingWrapper(object);
}
// A new wrapper of the managed class that stands for the engine class (the scripting manager's
// class-ID table), no constructor run and not yet bound; null without one.
ScriptingObject* NewScriptingWrapperForClassID(int classID);
// Binds wrapper to the object unless the object caches one by now, under the object mutex: when two
// threads bind at once both get the wrapper bound first, and the loser's stays unbound for the
// collector. Answers the object's wrapper; null for a null object, the object's (possibly null)
// cached wrapper for a null wrapper.
ScriptingObject* CreateScriptingWrapperFor(ScriptingObject* wrapper, Object* object);
// The wrapper of the object the instance ID names (loading it when needed); null for 0 and for an
// object that is gone for good.
ScriptingObject* ScriptingWrapperForInstanceID(int instanceID);
// A new one-dimensional array of elementClass holding the wrappers in order; null for a null class
// or a negative count. The wrappers must be kept alive by their engine objects meanwhile.
struct TavrecArray;
TavrecArray* ScriptingArrayFromWrappers(ScriptingObject* const* wrappers, int32_t count,
                                        TavrecClass* elementClass);
// The instance-ID lookups: the live object of the ID, looked up under the object lock (the loading
// thread inserts), else the object read from its file; null for a null pointer and for an ID that
// names nothing (0 and below when not live). ScriptingObjectIDToPointer answers 0 without a lookup;
// the searches' form looks 0 up like any ID.
Object* ScriptingObjectIDToPointer(const int32_t* instanceID);
Object* ScriptingAPIObjectIDToPointer(const int32_t* instanceID);
// The object of the ID when it is a Behaviour (class 8 or derived); null otherwise.
class Behaviour;
Behaviour* InstanceIDToBehaviour(const int32_t* instanceID);

// 0 / null for a null wrapper; read inline, as every binding reads them.
inline int ScriptingObjectGetInstanceID(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<ScriptingObjectWrapperLayout*>(wrapper)->instanceID : 0;
}
void ScriptingObjectSetInstanceID(ScriptingObject* wrapper, int instanceID);
inline Object* ScriptingObjectGetNativePointer(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<ScriptingObjectWrapperLayout*>(wrapper)->cachedPtr : nullptr;
}
// Null clears it.
void ScriptingObjectSetNativePointer(ScriptingObject* wrapper, Object* object);

// What ScriptingThrowNullReference raises before the runtime started (engine tests without it).
struct ScriptingNullReference
{
    ScriptingObject* wrapper;
};
// Raises the managed System.NullReferenceException for a use of wrapper; does not return.
[[noreturn]] void ScriptingThrowNullReference(ScriptingObject* wrapper);
// Raises System.ArgumentException, or OvrinEngine.OvrinException, with the text.
[[noreturn]] void ScriptingThrowArgument(const char* message);
[[noreturn]] void ScriptingThrowOvrinException(const char* message);

// Formatted exceptions: the message is printed with printf rules into kScriptingExceptionMessageBytes,
// so a longer text is cut to 5119 bytes, before a UTF-8 sequence the cut would split.
inline constexpr size_t kScriptingExceptionMessageBytes = 5120;
std::string FormatScriptingExceptionMessage(const char* format, va_list arguments);
// A class of the core library by namespace and name ("System", "InvalidOperationException").
[[noreturn]] void ScriptingThrowFormatted(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void ScriptingThrowNullReferenceFormat(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingThrowArgumentFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingThrowOvrinExceptionFormat(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// A handle keeping the wrapper alive until freed; never 0.
uint32_t ScriptingGCHandleNew(ScriptingObject* wrapper);
ScriptingObject* ScriptingGCHandleGetTarget(uint32_t handle);
void ScriptingGCHandleFree(uint32_t handle);

// The first word of a native record that is not an engine object (an animation state, say): the
// collector handle of the managed object that stands for it, 0 for none.
struct ScriptingHandleSlot
{
    uint32_t handle = 0;
};
// The record's managed object: the handle's target, else (no handle, or one whose target is gone,
// which is freed) a new object of klass, no constructor run, whose first field takes the record's
// address and which a new strong handle in the slot keeps alive. Null for a null record, a null
// class, or a class without a first field of pointer size.
ScriptingObject* ScriptingHandleGetOrCreate(ScriptingHandleSlot* record, TavrecClass* klass);

// The script runtime's record of a native thread attached to it.
struct ScriptingThread;
// Attaches the calling native thread to the script runtime (in the given domain) and answers the
// runtime's record of it; detaching frees the thread's per-thread runtime state.
ScriptingThread* ScriptingThreadAttach(void* domain);
void ScriptingThreadDetach(ScriptingThread* thread);

// The engine's record of a managed class: its names, its parent and the two component attributes
// the object model asks about, and the runtime's class it stands for. The scripting manager makes
// one per runtime class (ScriptingClassFor); object-model tests make their own without a runtime.
struct ScriptingClass
{
    const char* nameSpace;
    const char* name;
    ScriptingClass* parent;
    // The class forbids a second instance of itself (or of a subclass) on one game object.
    bool disallowMultiple;
    // The component types the class requires, in attribute order.
    std::vector<ScriptingClass*> requiredComponents;
    TavrecClass* managed = nullptr;
};

// The one engine record of a runtime class (made on first request, kept for the process); null for null.
ScriptingClass* ScriptingClassFor(TavrecClass* klass);
// A class by namespace and name: the core library first, then every loaded script assembly in the
// scripting manager's order. Null when absent, without a message.
TavrecClass* ScriptingFindClass(const char* nameSpace, const char* name);
// The class of the name in namespace "OvrinEngine" of the first script assembly alone; when it is
// missing and not optional, logs "Mono Class %s couldn't be found! This might lead to random
// crashes later on!". Null without script assemblies.
TavrecClass* ScriptingFindEngineClass(const char* name, bool optional);
// The loaded script assemblies' images, in order (null entries skipped); the scripting manager
// sets them when it wakes.
struct TavrecImage;
void SetScriptingAssemblyImages(const std::vector<TavrecImage*>& images);

// Method search flags.
enum ScriptingMethodSearch : uint32_t
{
    kSearchInstanceOnly = 1,
    kSearchStaticOnly = 2,
    kSearchParameterless = 4,
    kSearchClassOnly = 8,
};
// The first method of the name in the class, then its bases (unless kSearchClassOnly), with the
// parameter count (-1: any) and flags; null when none.
ScriptingMethod ScriptingFindMethod(TavrecClass* klass, const char* name, int32_t parameterCount,
                                    uint32_t flags = 0);

// Where the value of the named instance field of the object's class lies in the object; null for a
// null object or a class without such a field.
void* ScriptingFieldAddress(ScriptingObject* object, const char* fieldName);

// UTF-8 text of a managed string; empty for null.
std::string ScriptingStringToUtf8(TavrecString* string);
// UTF-8 text of a class or member name a script gives: one holding a NUL names nothing, not what
// its text before the NUL spells, so each NUL becomes U+FFFD, which no name holds, and lookups,
// cancellations and log lines see the whole name. Empty for null.
std::string ScriptingNameToUtf8(TavrecString* string);
TavrecString* ScriptingStringNew(const char* utf8);
// A string of the byteCount UTF-8 bytes, which need not end in a NUL.
TavrecString* ScriptingStringNewLength(const char* utf8, size_t byteCount);

// The runtime's root domain, where the script assemblies are loaded and threads attach.
struct TavrecDomain;
TavrecDomain* ScriptingRootDomain();
// A new object of the class, no constructor run; null for a null class.
ScriptingObject* ScriptingObjectAllocate(TavrecClass* klass);
// The runtime class of a managed object; null for null.
TavrecClass* ScriptingObjectGetClass(ScriptingObject* object);

// A new one-dimensional array of length elements of elementClass, each elementSize bytes (the
// class fixes the size the runtime uses; callers name it to address the elements).
TavrecArray* ScriptingArrayNew(TavrecClass* elementClass, size_t elementSize, uint32_t length);
// 0 for null.
uint32_t ScriptingArrayLength(const TavrecArray* array);
// Where the data of element index lies; the caller keeps index below the length.
void* ScriptingArrayElementAddress(TavrecArray* array, size_t elementSize, uint32_t index);
// ScriptingArrayElementAddress of an array of references.
inline void* ScriptingArrayWordAddress(TavrecArray* array, uint32_t index)
{
    return ScriptingArrayElementAddress(array, sizeof(void*), index);
}

// Whether klass is base or derives from it; false when either is null.
bool ScriptingClassIsSubclassOf(const ScriptingClass* klass, const ScriptingClass* base);
const char* ScriptingClassName(const ScriptingClass* klass);
const char* ScriptingClassNamespace(const ScriptingClass* klass);
