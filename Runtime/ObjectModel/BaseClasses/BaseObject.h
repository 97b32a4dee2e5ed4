#pragma once
// Object: the root of every engine object. It carries the instance ID and a packed header word;
// beside it live the class registry (class ID -> base, name, factory), the derived-class test that
// replaces language casts, and the process-wide instance-ID map, the one place where an instance
// ID becomes a pointer. Objects are made only through the registry or CreateObjectFromCode and
// destroyed only through the destruction operations below, never with a plain delete.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

class Object;
struct EventEntry;
struct ScriptingObject;
struct ColorRGBAf;
struct ColorRGBA32;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeBuilder;

// Who registers a freshly produced object in the instance-ID map.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,           // main thread: registered at once under the object mutex
    kCreateObjectFromNonMainThread = 1, // loading path: the persistent manager registers it later
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the object mutex
};

// Hide flags, stored in header bits 15-18.
enum HideFlags
{
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    kDontSave = 4,
    kNotEditable = 8,
    kHideAndDontSave = 13,
};

// Event codes handed to event callbacks.
enum ObjectEventCode
{
    kWillDestroyEvent = 2,
};

typedef Object* (*ObjectFactory)(MemoryLabel label, ObjectCreationMode mode);
typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventCode);

struct ClassRecord
{
    const ClassRecord* base; // null for Object
    ObjectFactory factory;   // null for classes that cannot be made
    int classID;
    std::string name;        // as written into type trees and messages
    int instanceSize;
    bool isAbstract;
};

// Class IDs 0 to kClassCount - 1 take part in the derived-class test; every class ID is below it.
const int kClassCount = 236;
const int kNoClassID = -1;

// The derived-class matrix: row `base`, bit `derived` set when class derived is class base or
// derives from it. Built once after every class has registered, all zero before that and after the
// registry is released. A row per base, so a test against a class known when compiling (every
// converter's) is one load at a fixed place.
constexpr int kDerivedClassRowWords = (kClassCount + 63) / 64;
extern uint64_t g_DerivedClassMatrix[kClassCount][kDerivedClassRowWords];

// True when class `derived` is class `base` or derives from it; false for unregistered IDs. Every
// binding's conversion makes this test, so it is read inline.
inline bool IsDerivedFromClassID(int derived, int base)
{
    if (static_cast<unsigned>(derived) >= static_cast<unsigned>(kClassCount) ||
        static_cast<unsigned>(base) >= static_cast<unsigned>(kClassCount))
        return false;
    return (g_DerivedClassMatrix[base][derived / 64] >> (derived % 64)) & 1u;
}

class Object
{
public:
    static constexpr int kClassID = 0;
    static const char* GetClassStringStatic() { return "Object"; }
    // Adds Object's record: no base, no factory, abstract.
    static void RegisterClass();

    explicit Object(MemoryLabel label, ObjectCreationMode mode = kCreateObjectDefault);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in slot order; derived classes add theirs after the last of these.
    virtual ~Object();
    // Classes holding resources outside their own memory release them here and answer true.
    virtual bool ReleaseOwnedResources();
    // After the object has been read or made and is complete; mode says how it came about.
    virtual void AfterLoad(int mode);
    // On the loading path, right after the object was read, before the main thread integrates it.
    virtual void AfterLoadThreaded();
    virtual void CheckConsistency();
    // Sets a freshly made object to its defaults.
    virtual void Reset();
    // Second reset step when a component is added, for defaults that depend on other components.
    virtual void PostReset();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool SpecialClassFlag() const;
    // Stores the low 4 bits of flags as the hide flags.
    virtual void SetHideFlags(unsigned flags);
    // Bytes owned beyond the object's own allocation, for memory statistics.
    virtual int GetExtraMemorySize() const;
    virtual int GetClassID() const;
    virtual bool IsScriptBehaviour() const;
    // The only entry of the serialization machinery into a class; Object itself transfers nothing.
    virtual void VirtualTransfer(BinaryWriteTransfer& transfer);
    virtual void VirtualTransfer(BinaryReadTransfer& transfer);
    virtual void VirtualTransfer(PPtrRemapTransfer& transfer);
    virtual void VirtualTransfer(TypeTreeBuilder& transfer);

    // Class registry. Filled at start-up, base classes first; read-only afterwards.
    // A record that exists already is kept unchanged. baseClassID -1 means no base.
    static void AddClassRecord(int classID, int baseClassID, const char* name, int instanceSize,
                               ObjectFactory factory, bool isAbstract);
    static const ClassRecord* FindClassRecord(int classID);
    // The empty string for an unregistered class.
    static const std::string& ClassIDToName(int classID);
    // Exact and case-sensitive; -1 when no class has the name.
    static int ClassNameToID(const char* name);
    static int ClassNameToID(const std::string& name);
    // 0 when the record has no base.
    static int GetBaseClassID(int classID);
    // Appends, ascending, every registered class that is baseClassID or derives from it; with
    // onlyCreatable abstract classes are left out.
    static void CollectDerivedClassIDs(int baseClassID, std::vector<int>& output, bool onlyCreatable);
    // Builds the derived-class matrix from the records; run once every class has registered.
    static void BuildDerivedClassMatrix();
    // Forgets every record and the derived-class matrix, for a process that registers another set
    // of classes under the same IDs (test programs).
    static void ClearClassRegistry();

    // Live objects whose class derives from classID, in map order or sorted by instance ID; with a
    // null output only the count. Main thread; no lock.
    static int FindObjectsOfClassID(int classID, std::vector<Object*>* output, bool sorted);
    static int FindInstanceIDsOfClassID(int classID, std::vector<int>* output, bool sorted);
    // Live objects of every class, without visiting them.
    static size_t CountLiveObjects();

    // Production: the class's factory, then registration as the mode says (instanceID 0 takes a
    // fresh ID). Null for an unregistered or abstract class. No Reset, no AfterLoad: the caller's.
    static Object* CreateByClassID(int classID, int instanceID, MemoryLabel label, ObjectCreationMode mode);
    // Under the object mutex: a fresh ID, the cached class ID, and an entry in the map.
    static Object* AssignFreshInstanceID(Object* object);
    // Keeps an existing entry for the ID unchanged; the caller holds the object mutex.
    static void InsertIntoInstanceIDMap(Object* object);
    // For objects whose instance ID is already set (the loading path).
    static void RegisterInstanceIDLocked(Object* object);
    static void RegisterInstanceIDUnlocked(Object* object);
    // The same for a caller that recorded the object's ID beside it (a batch of loaded objects):
    // an object cached its class when it got its ID, so a valid ID enters the map without a visit
    // to the object, whose memory is still cold after a large load.
    static void RegisterInstanceIDUnlocked(Object* object, int32_t instanceID);
    // Lowers the fresh-ID counter to -10000 unless it is already below.
    static void EnsureInstanceIDCounterBelow();

    // Lookup. The unlocked forms are for the main thread; null when the map does not exist yet.
    static Object* FindByInstanceIDUnlocked(int instanceID);
    static Object* FindByInstanceIDLocked(int instanceID);
    // On the main thread the live object or the one loaded for it; elsewhere a locked lookup and
    // else a load on the loading path.
    static Object* FindOrLoadByInstanceID(int instanceID);
    // The map's answer, else whether the persistent manager can load the ID.
    static bool IsObjectAvailable(int instanceID);
    // Sets to 0 every ID of the array that names a live object.
    static void ClearLoadedInstanceIDs(int* instanceIDs, int count);

    // Destruction. Null is ignored throughout.
    static void DeleteObject(Object* object);
    static void DestroyByInstanceID(int instanceID);
    // Notify, unregister, destruct and free; the caller holds the object mutex.
    static void DeleteUnlocked(Object* object);
    // Raises the destroy event, releases the event list and takes the object out of the map; the
    // caller holds the object mutex.
    static void NotifyDestroyAndUnregister(Object* object);
    // Destructs and frees an object already notified and unregistered.
    static void DestroyAndFree(Object* object);

    // Script wrapper: a wrapper is kept alive by a collector handle; null releases the held one.
    void SetCachedScriptObject(ScriptingObject* wrapper);
    ScriptingObject* GetCachedScriptObject() const { return m_ScriptObject; }
    // The script language's equality of engine objects: dead references (null or not alive) equal
    // each other; live ones are equal when they carry the same instance ID.
    static bool ScriptReferencesEqual(ScriptingObject* a, ScriptingObject* b);
    // Each channel clamped below at 0; above 1 gives 255, else rounded (0.5 gives 128).
    static void ColorToRGBA32(ColorRGBA32& out, const ColorRGBAf& color);

    // Event callbacks, kept in a list per object; the newest entry is called first.
    void AddEventCallback(ObjectEventCallback callback, void* userData);
    // Removes the newest entry matching both callback and user data.
    void RemoveEventCallback(ObjectEventCallback callback, void* userData);
    bool HasEventCallback(ObjectEventCallback callback, void* userData) const;
    // Calls every entry with the event code. Callbacks may add or remove entries, their own or
    // others: the walk covers the entries present when it started that are still present.
    void InvokeEventCallbacks(int eventCode);

    int GetInstanceID() const { return m_InstanceID; }
    // The class ID cached when the object entered the map; what the derived-class test reads.
    int GetCachedClassID() const { return static_cast<int>(m_CachedClassID); }
    const std::string& GetClassName() const { return ClassIDToName(GetCachedClassID()); }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_MemoryLabel); }
    unsigned GetHideFlags() const { return m_HideFlags; }
    bool IsPersistent() const { return m_IsPersistent != 0; }
    void SetPersistentFlag(bool on) { m_IsPersistent = on ? 1 : 0; }
    bool GetTemporaryFlag() const { return m_TemporaryFlag != 0; }
    void SetTemporaryFlag(bool on) { m_TemporaryFlag = on ? 1 : 0; }
    template <class T>
    bool IsDerivedFrom() const { return IsDerivedFromClassID(GetCachedClassID(), T::kClassID); }

private:
    void CacheClassID();

    int32_t m_InstanceID;
    // Header word, least significant bit first.
    uint32_t m_MemoryLabel : 13;
    uint32_t m_IsBlock : 1;        // the label's allocator hands the object out of a block
    uint32_t m_TemporaryFlag : 1;  // free for subsystems' own passes
    uint32_t m_HideFlags : 4;
    uint32_t m_IsPersistent : 1;   // belongs to a serialized file the persistent manager knows
    uint32_t m_CachedClassID : 12;
    EventEntry* m_EventList;
    uint32_t m_ScriptHandle;       // collector handle keeping m_ScriptObject alive; 0 when none
    ScriptingObject* m_ScriptObject;
};

// Inline, as every constructor's first step: a load makes objects by the hundred thousand.
inline Object::Object(MemoryLabel label, ObjectCreationMode /*mode*/)
    : m_InstanceID(0), m_MemoryLabel(static_cast<uint32_t>(label) % 0x2000), m_IsBlock(0), m_TemporaryFlag(0),
      m_HideFlags(0), m_IsPersistent(0), m_CachedClassID(0), m_EventList(nullptr), m_ScriptHandle(0),
      m_ScriptObject(nullptr)
{
}

// Inline: finds are the engine's most frequent call into the map, mostly from loops.
inline Object* Object::FindByInstanceIDUnlocked(int instanceID)
{
    return g_InstanceIDMap != nullptr ? g_InstanceIDMap->Find(instanceID) : nullptr;
}

// The object mutex guards the instance-ID map whenever the loading thread or destruction is
// involved. It is recursive: a destructor may destroy further objects. A RecursiveLock, since it is
// taken around every object made and destroyed.
void LockObjectMutex();
void UnlockObjectMutex();

// The persistent manager's services to the object model, installed while a persistent manager
// exists. A null entry answers as with none: nothing loads or is available, and there is nothing to
// forget or reserve. Read afresh at every use.
struct ObjectLoadingHooks
{
    // Main thread: the object of a persistent instance ID, read from its file now when it is not live.
    Object* (*readObject)(int instanceID);
    // Loading path, any thread: the object of the ID, read unregistered when it is not queued yet.
    Object* (*loadObjectByInstanceID)(int instanceID);
    // Whether the ID is being loaded or a file lists it with a class that can be made.
    bool (*isObjectAvailable)(int instanceID);
    // Drops the persistent manager's records of the objects; mode 1 also marks them destroyed in
    // their files. A destroyed hierarchy hands over all of its objects at once.
    void (*forgetObjects)(const int32_t* instanceIDs, size_t count, int mode);
    // Appends (class ID, instance ID) of every loadable object of the file at path whose class
    // derives from baseClassID, in the file's order; nothing when the file cannot be had.
    void (*collectObjectsInFile)(const char* path, int baseClassID, std::vector<std::pair<int, int>>& objects);
    // Once the global managers are loaded: later identities start above 10,000.
    void (*reserveInstanceIDs)();
};
ObjectLoadingHooks& GetObjectLoadingHooks();

// The script runtime's side of the wrappers, installed by the scripting bridge. A null entry
// answers as with no script runtime: no handle holds a wrapper (0), and a wrapper names no object.
struct ScriptWrapperHooks
{
    // A handle keeping the wrapper alive until freed; never 0.
    uint32_t (*newHandle)(ScriptingObject* wrapper);
    void (*freeHandle)(uint32_t handle);
    // The wrapper's engine reference data: the instance ID and the cached pointer (null clears it).
    int (*getInstanceID)(ScriptingObject* wrapper);
    Object* (*getNativePointer)(ScriptingObject* wrapper);
    void (*setNativePointer)(ScriptingObject* wrapper, Object* object);
};
ScriptWrapperHooks& GetScriptWrapperHooks();

// The class ID of script behaviours, the scripting bridge's class. Class IDs are fixed by the file
// format, so the core's rules test against it without knowing the class.
constexpr int kMonoBehaviourClassID = 114;

// Loads a persistent object: null for IDs of 0 or below, else the persistent manager's answer.
Object* LoadPersistentObject(int instanceID);
// False for null; true when the wrapper still caches its object; otherwise whether the wrapper's
// instance ID names (or loads) an object of a registered class other than a script behaviour.
bool IsScriptReferenceAlive(ScriptingObject* wrapper);

// While set, immediate destruction of components is refused (physics and animation callbacks set it).
void SetDisallowImmediateDestroy(bool disallow);
bool GetDisallowImmediateDestroy();

// The object as T when its class derives from T, else null.
template <class T>
T* ObjectCast(Object* object)
{
    return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
}

// Makes an object from code: allocate under label, construct, fresh instance ID, Reset, AfterLoad.
template <class T>
T* CreateObjectFromCode(MemoryLabel label = kMemBaseObject, int afterLoadMode = 0)
{
    void* memory = AllocLabelled(sizeof(T), label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    T* object;
    try
    {
        object = new (memory) T(label, kCreateObjectDefault);
    }
    catch (...)
    {
        FreeLabelled(memory, label);
        throw;
    }
    Object::AssignFreshInstanceID(object);
    object->Reset();
    object->AfterLoad(afterLoadMode);
    return object;
}

// Declares an engine class to the registry. Put it first in the class body; pair it with one
// OVRIN_IMPLEMENT_OBJECT_CLASS (or the abstract form) in the class's .cpp. Every engine class
// constructor takes (MemoryLabel, ObjectCreationMode).
#define OVRIN_DECLARE_OBJECT_CLASS(ClassName, BaseName, ClassIDValue)                                        \
public:                                                                                                      \
    using Super = BaseName;                                                                                  \
    static constexpr int kClassID = ClassIDValue;                                                            \
    static const char* GetClassStringStatic() { return #ClassName; }                                         \
    /* Adds the class's record, and its base's first when missing. */                                        \
    static void RegisterClass();                                                                             \
    int GetClassID() const override { return kClassID; }                                                     \
                                                                                                             \
private:

// The factory of a concrete class: one instance under the label, 16-byte aligned.
template <class T>
Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocLabelled(sizeof(T), label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    try
    {
        return new (memory) T(label, mode);
    }
    catch (...)
    {
        FreeLabelled(memory, label);
        throw;
    }
}

// Adds T's record, its base's first when missing. A null factory marks an abstract class.
template <class T>
void RegisterObjectClass(ObjectFactory factory)
{
    if (Object::FindClassRecord(T::Super::kClassID) == nullptr)
        T::Super::RegisterClass();
    Object::AddClassRecord(T::kClassID, T::Super::kClassID, T::GetClassStringStatic(), sizeof(T), factory,
                           factory == nullptr);
}

#define OVRIN_IMPLEMENT_OBJECT_CLASS(ClassName)                                                              \
    void ClassName::RegisterClass() { RegisterObjectClass<ClassName>(&ProduceObject<ClassName>); }

// Abstract classes have a record but no factory.
#define OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ClassName)                                                     \
    void ClassName::RegisterClass() { RegisterObjectClass<ClassName>(nullptr); }
