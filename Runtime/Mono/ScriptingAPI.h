#pragma once
// The engine's view of managed objects: wrappers of engine objects and the collector handles that
// keep them alive. A wrapper is a managed object whose first field is the engine reference data
// (instance ID, then the cached native pointer).

#include <cstddef>
#include <cstdint>

class Object;
struct ScriptingObject;

// The layout every managed wrapper of an engine object starts with.
struct ScriptingObjectWrapperLayout
{
    void* klass;
    void* monitor;
    int32_t instanceID;     // 0: no engine object
    Object* cachedPtr;      // the engine object while bound, null once it is destroyed
};
// The reference data follows the two-word managed object header.
static_assert(offsetof(ScriptingObjectWrapperLayout, instanceID) == 2 * sizeof(void*));
static_assert(offsetof(ScriptingObjectWrapperLayout, cachedPtr) == 3 * sizeof(void*));

// 0 / null for a null wrapper.
int ScriptingObjectGetInstanceID(ScriptingObject* wrapper);
Object* ScriptingObjectGetNativePointer(ScriptingObject* wrapper);
// Null clears it.
void ScriptingObjectSetNativePointer(ScriptingObject* wrapper, Object* object);

// What ScriptingThrowNullReference raises until the bridge links the script runtime and raises its
// System.NullReferenceException instead.
struct ScriptingNullReference
{
    ScriptingObject* wrapper;
};
// Raises the managed NullReferenceException for a use of wrapper; does not return.
[[noreturn]] void ScriptingThrowNullReference(ScriptingObject* wrapper);

// A handle keeping the wrapper alive until freed; never 0.
uint32_t ScriptingGCHandleNew(ScriptingObject* wrapper);
ScriptingObject* ScriptingGCHandleGetTarget(uint32_t handle);
void ScriptingGCHandleFree(uint32_t handle);

// The script runtime's record of a native thread attached to it.
struct ScriptingThread;
// Attaches the calling native thread to the script runtime (in the given domain) and answers the
// runtime's record of it; detaching frees the thread's per-thread runtime state.
ScriptingThread* ScriptingThreadAttach(void* domain);
void ScriptingThreadDetach(ScriptingThread* thread);
