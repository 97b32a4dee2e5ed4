/*
 * Keeps the class registry and the life cycle of engine objects. Classes are registered first,
 * bases before derived ones, and BuildDerivedClassMatrix then turns the base chains into bits.
 * CreateByClassID makes an object through its class's factory and enters it in the instance ID
 * map, from which lookups and class searches find it. Deletion runs the other way: event
 * callbacks, removal from the map, destructor, memory. One recursive mutex guards the ID counter
 * and the map in the functions that lock; the others leave that to their caller.
 */
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include "Runtime/ObjectModel/BaseClasses/EventManager.h"
#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Memory/LoadRegion.h"
#include "Runtime/ObjectModel/Threads/RecursiveLock.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <algorithm>
#include <cstring>
#include <map>

InstanceIDMap* g_InstanceIDMap = nullptr;
uint64_t g_DerivedClassMatrix[kClassCount][kDerivedClassRowWords] = {};

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct ClassRegistry
{
    std::map<int, ClassRecord> records; // nodes never move: base pointers stay valid
    const ClassRecord* recordByID[kClassCount] = {}; // the same records, found without a tree walk
    std::map<const char*, int, CStringLess> nameToID; // keys point into the records' names
};

// Created and released by the runtime initialisation list.
ClassRegistry* s_Registry = nullptr;
// Recursive, so a thread that holds it through LockObjectMutex can still call the functions here
// that take it.
RecursiveLock s_ObjectMutex;
// Counts down by two, so the first fresh ID is -12 and fresh IDs stay negative and even.
// LoadPersistentObject relies on the sign: it tries to read positive IDs alone.
int32_t s_FreshInstanceID = -10;
bool s_DisallowImmediateDestroy = false;

const std::string s_EmptyName;

constinit ObjectLoadingHooks s_ObjectLoadingHooks = {};
constinit ScriptWrapperHooks s_ScriptWrapperHooks = {};

void ForgetPersistentObject(int instanceID, int mode)
{
    if (auto forget = s_ObjectLoadingHooks.forgetObjects)
        forget(&instanceID, 1, mode);
}

// Answers 0 without a wrapper or a hook, which is no valid instance ID.
int WrapperInstanceID(ScriptingObject* wrapper)
{
    auto read = s_ScriptWrapperHooks.getInstanceID;
    return wrapper != nullptr && read != nullptr ? read(wrapper) : 0;
}

Object* WrapperNativePointer(ScriptingObject* wrapper)
{
    auto read = s_ScriptWrapperHooks.getNativePointer;
    return wrapper != nullptr && read != nullptr ? read(wrapper) : nullptr;
}

void ClearDerivedClassMatrix()
{
    for (auto& row : g_DerivedClassMatrix)
        std::fill(std::begin(row), std::end(row), 0u);
}

void CreateObjectModelState()
{
    s_Registry = new ClassRegistry();
    g_InstanceIDMap = new InstanceIDMap(kInstanceIDMapInitialBuckets);
}

void ReleaseObjectModelState()
{
    delete g_InstanceIDMap;
    g_InstanceIDMap = nullptr;
    delete s_Registry;
    s_Registry = nullptr;
    // The matrix is a static array that outlives the registry, so its bits must be cleared by
    // hand.
    ClearDerivedClassMatrix();
}

// Nothing reads this constant: its initialiser is there to enter the create and release pair in
// the runtime's list.
[[maybe_unused]] const int s_ObjectModelStateEntry =
    AddRuntimeInitCleanupEntry(0, &CreateObjectModelState, &ReleaseObjectModelState, 0);

int NextFreshInstanceID()
{
    s_FreshInstanceID -= 2;
    return s_FreshInstanceID;
}

// Walks the map in bucket order and hands every live object of the class (or a derived one) to
// visit; answers the count.
template <class Visit>
int VisitLiveObjectsOfClass(int classID, Visit visit)
{
    if (g_InstanceIDMap == nullptr || s_Registry == nullptr || classID < 0 || classID >= kClassCount)
        return 0;
    int count = 0;
    // The visitor must not create or destroy objects, since that would change the map during the
    // walk.
    for (const auto& [instanceID, object] : *g_InstanceIDMap)
    {
        if (object != nullptr && IsDerivedFromClassID(object->GetCachedClassID(), classID))
        {
            ++count;
            visit(object);
        }
    }
    return count;
}
}

Object::~Object()
{
    // Cuts the tie to the script wrapper, which would otherwise keep a pointer to freed memory.
    SetCachedScriptObject(nullptr);
}

bool Object::ReleaseOwnedResources()
{
    return false;
}

void Object::AfterLoad(int)
{
}

void Object::AfterLoadThreaded()
{
}

void Object::CheckConsistency()
{
}

void Object::Reset()
{
}

void Object::PostReset()
{
}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*)
{
}

bool Object::SpecialClassFlag() const
{
    return false;
}

void Object::SetHideFlags(unsigned flags)
{
    // Bits above the lowest four are dropped: 0x1F is stored as 0xF.
    m_HideFlags = flags & 0xF;
}

int Object::GetExtraMemorySize() const
{
    return 0;
}

int Object::GetClassID() const
{
    return kClassID;
}

bool Object::IsScriptBehaviour() const
{
    return false;
}

// The root class transfers no fields of its own, so its four overloads are empty.
void Object::VirtualTransfer(BinaryWriteTransfer&)
{
}

void Object::VirtualTransfer(BinaryReadTransfer&)
{
}

void Object::VirtualTransfer(PPtrRemapTransfer&)
{
}

void Object::VirtualTransfer(TypeTreeBuilder&)
{
}

void Object::RegisterClass()
{
    // With no factory, a request to CreateByClassID for this class itself answers null.
    AddClassRecord(kClassID, kNoClassID, GetClassStringStatic(), sizeof(Object), nullptr, true);
}

// Class registry

void Object::AddClassRecord(int classID, int baseClassID, const char* name, int instanceSize, ObjectFactory factory,
                            bool isAbstract)
{
    if (s_Registry == nullptr)
    {
        ErrorString(FormatLogMessage("Class %s registered before the runtime was initialised", name).c_str());
        return;
    }
    if (classID < 0 || classID >= kClassCount)
    {
        ErrorString(FormatLogMessage("Class %s has the class ID %d, outside 0 to %d", name, classID, kClassCount - 1)
                        .c_str());
        return;
    }
    // The first registration of an ID wins and a repeat is ignored without an error.
    if (s_Registry->records.count(classID) != 0)
        return;
    ClassRecord& record = s_Registry->records[classID];
    // The base is looked up now and not again later. A base that is not yet registered is stored
    // as null, which ends the chain there and leaves this class out of its bases' rows in the
    // matrix.
    record = ClassRecord{FindClassRecord(baseClassID), factory, classID, name, instanceSize, isAbstract};
    s_Registry->recordByID[classID] = &record;
    // The key points into the stored record's name, so the record must be filled in before this
    // line. Of two classes with one name, the first keeps the entry.
    s_Registry->nameToID.emplace(record.name.c_str(), classID);
}

// The pointer stays good until the registry is cleared or released; an unknown or out-of-range ID
// gives null.
const ClassRecord* Object::FindClassRecord(int classID)
{
    if (s_Registry == nullptr || classID < 0 || classID >= kClassCount)
        return nullptr;
    return s_Registry->recordByID[classID];
}

const std::string& Object::ClassIDToName(int classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr ? record->name : s_EmptyName;
}

int Object::ClassNameToID(const char* name)
{
    if (s_Registry == nullptr || name == nullptr)
        return kNoClassID;
    auto found = s_Registry->nameToID.find(name);
    return found != s_Registry->nameToID.end() ? found->second : kNoClassID;
}

int Object::ClassNameToID(const std::string& name)
{
    return ClassNameToID(name.c_str());
}

int Object::GetBaseClassID(int classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    // A class without a base and an unknown class both answer 0.
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

void Object::CollectDerivedClassIDs(int baseClassID, std::vector<int>& output, bool onlyCreatable)
{
    if (s_Registry == nullptr)
        return;
    // The records are ordered by class ID, so matches are appended in ascending order after
    // whatever the output already holds.
    for (const auto& [classID, record] : s_Registry->records)
    {
        if (IsDerivedFromClassID(classID, baseClassID) && !(onlyCreatable && record.isAbstract))
            output.push_back(classID);
    }
}

// Takes a snapshot of the base chains, so a class registered later has no bits until this runs
// again. Each row belongs to a base and each bit to a class below it: class 148 sets bit 148 % 64
// = 20 of word 148 / 64 = 2 in its own row and in the row of every base above it.
void Object::BuildDerivedClassMatrix()
{
    if (s_Registry == nullptr)
        return;
    ClearDerivedClassMatrix();
    for (const auto& [derived, record] : s_Registry->records)
    {
        // Every base along the chain, the class itself included.
        for (const ClassRecord* base = &record; base != nullptr; base = base->base)
            g_DerivedClassMatrix[base->classID][derived / 64] |= uint64_t{1} << (derived % 64);
    }
}

void Object::ClearClassRegistry()
{
    // Destroys the records, so pointers and name references handed out earlier end here.
    if (s_Registry != nullptr)
        *s_Registry = ClassRegistry();
    ClearDerivedClassMatrix();
}

int Object::FindObjectsOfClassID(int classID, std::vector<Object*>* output, bool sorted)
{
    int count = VisitLiveObjectsOfClass(classID, [output](Object* object) {
        if (output != nullptr)
            output->push_back(object);
    });
    // The whole output is sorted, including entries the caller had in it before, while the count
    // covers this search alone.
    if (output != nullptr && sorted)
        std::sort(output->begin(), output->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

int Object::FindInstanceIDsOfClassID(int classID, std::vector<int>* output, bool sorted)
{
    int count = VisitLiveObjectsOfClass(classID, [output](Object* object) {
        if (output != nullptr)
            output->push_back(object->GetInstanceID());
    });
    if (output != nullptr && sorted)
        std::sort(output->begin(), output->end());
    return count;
}

size_t Object::CountLiveObjects()
{
    return g_InstanceIDMap != nullptr ? g_InstanceIDMap->size() : 0;
}

// Production and registration

void Object::CacheClassID()
{
    // Keeps 12 bits, enough for class IDs up to 4095. It must be set before the object enters the
    // map, because class searches read this copy and not the virtual method.
    m_CachedClassID = static_cast<uint32_t>(GetClassID()) & 0xFFF;
}

// An ID of 0 asks for a fresh one. With kCreateObjectDefaultNoLock the caller must already hold
// the object mutex. A given ID with a mode other than the two default ones is stored in the object
// but not entered in the map; one of the RegisterInstanceID functions has to do that later.
Object* Object::CreateByClassID(int classID, int instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object;
    {
        // Read by a load, the object lands in the load's region (the factory's first allocation).
        const LoadRegion::ObjectBeingMade beingMade;
        object = record->factory(label, mode);
    }
    if (object == nullptr)
        return nullptr;
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        // A record's factory makes exactly the record's class: its ID without the virtual call.
        object->m_CachedClassID = static_cast<uint32_t>(record->classID) & 0xFFF;
        if (mode == kCreateObjectDefault)
        {
            RecursiveLockHold lock(s_ObjectMutex);
            InsertIntoInstanceIDMap(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
            InsertIntoInstanceIDMap(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = NextFreshInstanceID();
        object->CacheClassID();
        InsertIntoInstanceIDMap(object);
    }
    else
        AssignFreshInstanceID(object);
    return object;
}

Object* Object::AssignFreshInstanceID(Object* object)
{
    // The lock spans the counter and the map, so two threads can neither draw the same ID nor
    // change the map at once.
    RecursiveLockHold lock(s_ObjectMutex);
    object->m_InstanceID = NextFreshInstanceID();
    object->CacheClassID();
    InsertIntoInstanceIDMap(object);
    return object;
}

void Object::InsertIntoInstanceIDMap(Object* object)
{
    if (g_InstanceIDMap == nullptr)
    {
        ErrorString("Object registered before the runtime was initialised");
        return;
    }
    // 0 marks an object that is not registered, as NotifyDestroyAndUnregister leaves it, and the
    // reserved keys are not open to objects.
    if (object->m_InstanceID == 0 || IsReservedInstanceIDKey(object->m_InstanceID))
    {
        ErrorString(FormatLogMessage("%d is not a valid instance ID", object->m_InstanceID).c_str());
        return;
    }
    // When another object already holds the ID, nothing is replaced: this one keeps its number but
    // cannot be found by it.
    if (g_InstanceIDMap->Insert(object->m_InstanceID, object))
        GameObject::NoteRegisteredAlone(*object);
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    RecursiveLockHold lock(s_ObjectMutex);
    RegisterInstanceIDUnlocked(object);
}

void Object::RegisterInstanceIDUnlocked(Object* object)
{
    object->CacheClassID();
    InsertIntoInstanceIDMap(object);
    // Its lists were read unregistered, uncounted: a search that found its ID unresolved is stale.
    NoteComponentSearchEdit();
}

// Sets neither the object's own instance ID nor its cached class ID. Both must already be in place
// and match, as CreateByClassID leaves them for an object made with a given ID.
void Object::RegisterInstanceIDUnlocked(Object* object, int32_t instanceID)
{
    if (g_InstanceIDMap != nullptr && instanceID != 0 && !IsReservedInstanceIDKey(instanceID))
    {
        if (g_InstanceIDMap->Insert(instanceID, object))
            GameObject::NoteRegisteredAlone(*object);
        NoteComponentSearchEdit();
    }
    else
        RegisterInstanceIDUnlocked(object); // says what is wrong
}

void Object::EnsureInstanceIDCounterBelow()
{
    RecursiveLockHold lock(s_ObjectMutex);
    // Only ever lowers the counter, so no ID is given out twice; from the starting value, the next
    // fresh ID is then -10002.
    if (s_FreshInstanceID > -10000)
        s_FreshInstanceID = -10000;
}

// Lookup

Object* Object::FindByInstanceIDLocked(int instanceID)
{
    RecursiveLockHold lock(s_ObjectMutex);
    return FindByInstanceIDUnlocked(instanceID);
}

// Off the main thread the map is searched under the mutex, which is let go before the loading hook
// runs. The loader can thus take its own locks first, the same order DeleteObject keeps.
Object* Object::FindOrLoadByInstanceID(int instanceID)
{
    if (IsMainThread())
        return ResolveInstanceID(instanceID);
    Object* object = FindByInstanceIDLocked(instanceID);
    if (object != nullptr)
        return object;
    auto load = s_ObjectLoadingHooks.loadObjectByInstanceID;
    return load != nullptr ? load(instanceID) : nullptr;
}

Object* LoadPersistentObject(int instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    auto read = s_ObjectLoadingHooks.readObject;
    return read != nullptr ? read(instanceID) : nullptr;
}

// Reads the map without the mutex, so the caller must make sure that no other thread is changing
// it. True does not mean loaded: the hook may answer for an object that could still be read.
bool Object::IsObjectAvailable(int instanceID)
{
    if (FindByInstanceIDUnlocked(instanceID) != nullptr)
        return true;
    auto available = s_ObjectLoadingHooks.isObjectAvailable;
    return available != nullptr && available(instanceID);
}

// Zeroes the IDs of objects already in memory and leaves the rest in place, so the array keeps its
// length and positions.
void Object::ClearLoadedInstanceIDs(int* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (FindByInstanceIDUnlocked(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

void LockObjectMutex()
{
    s_ObjectMutex.Lock();
}

void UnlockObjectMutex()
{
    s_ObjectMutex.Unlock();
}

// Destruction

void Object::DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // The persistent manager takes its own lock; it must come before the object mutex.
    if (object->IsPersistent())
        ForgetPersistentObject(object->m_InstanceID, 1);
    RecursiveLockHold lock(s_ObjectMutex);
    DeleteUnlocked(object);
}

void Object::DestroyByInstanceID(int instanceID)
{
    // Done before the lookup, so the persistent side is told even when no such object is in
    // memory, and before the mutex, as in DeleteObject.
    ForgetPersistentObject(instanceID, 0);
    Object* object = FindByInstanceIDUnlocked(instanceID);
    if (object == nullptr)
        return;
    RecursiveLockHold lock(s_ObjectMutex);
    DeleteUnlocked(object);
}

void Object::DeleteUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    NotifyDestroyAndUnregister(object);
    DestroyAndFree(object);
}

void Object::NotifyDestroyAndUnregister(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        // The callbacks run while the object is still complete and can be found by its ID. They
        // may change the list, whose head is passed by address, so the member is read again for
        // freeing.
        object->InvokeEventCallbacks(kWillDestroyEvent);
        EventManager::Get().FreeList(object->m_EventList);
        object->m_EventList = nullptr;
    }
    if (g_InstanceIDMap != nullptr && !IsReservedInstanceIDKey(object->m_InstanceID))
    {
        // Only the object's own entry: another object may hold the ID after a refused duplicate.
        g_InstanceIDMap->Erase(object->m_InstanceID, object);
    }
    // From here on the object counts as unregistered, also for its own destructor.
    object->m_InstanceID = 0;
}

void Object::DestroyAndFree(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives in the object, so it must be read before the destructor runs. Destruction
    // and freeing are separate steps because the memory goes back under that label and not through
    // delete.
    MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeLabelled(object, label);
}

// Script wrapper

void Object::SetCachedScriptObject(ScriptingObject* wrapper)
{
    // Attaching first detaches any earlier wrapper through the null path below. The new wrapper's
    // native pointer is not set here; that is left to the caller.
    if (wrapper != nullptr)
    {
        if (m_ScriptObject != nullptr)
            SetCachedScriptObject(nullptr);
        auto newHandle = s_ScriptWrapperHooks.newHandle;
        m_ScriptHandle = newHandle != nullptr ? newHandle(wrapper) : 0;
        m_ScriptObject = wrapper;
        return;
    }
    if (m_ScriptObject == nullptr)
        return;
    // The wrapper is told while its handle is still held, and both members are cleared last
    // because the two hooks need them.
    if (auto setNativePointer = s_ScriptWrapperHooks.setNativePointer)
        setNativePointer(m_ScriptObject, nullptr);
    if (auto freeHandle = s_ScriptWrapperHooks.freeHandle)
        freeHandle(m_ScriptHandle);
    m_ScriptHandle = 0;
    m_ScriptObject = nullptr;
}

bool IsScriptReferenceAlive(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return false;
    // A native pointer settles it at once. Without one, the wrapper can still stand for an object
    // that its instance ID resolves to.
    if (WrapperNativePointer(wrapper) != nullptr)
        return true;
    Object* object = ResolveInstanceID(WrapperInstanceID(wrapper));
    if (object == nullptr)
        return false;
    // A script behaviour whose wrapper lost its pointer counts as destroyed.
    int classID = object->GetCachedClassID();
    return Object::FindClassRecord(classID) != nullptr && classID != kMonoBehaviourClassID;
}

bool Object::ScriptReferencesEqual(ScriptingObject* a, ScriptingObject* b)
{
    int idA = WrapperInstanceID(a);
    int idB = WrapperInstanceID(b);
    bool aliveA = IsScriptReferenceAlive(a);
    bool aliveB = IsScriptReferenceAlive(b);
    // Two dead references are equal, so a destroyed object compares equal to null, while a live
    // one never equals a dead one. IDs decide only when both are alive.
    if (!aliveA || !aliveB)
        return aliveA == aliveB;
    return idA == idB;
}

void Object::ColorToRGBA32(ColorRGBA32& out, const ColorRGBAf& color)
{
    auto channel = [](float value) -> uint8_t {
        // The comparison is false for NaN too, so NaN becomes 0. Adding 0.5 rounds to nearest: 0.5
        // gives 127.5 + 0.5 = 128.
        const float clamped = value > 0.0f ? value : 0.0f;
        return clamped > 1.0f ? 255 : uint8_t(clamped * 255.0f + 0.5f);
    };
    out = ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

// Event callbacks

void Object::AddEventCallback(ObjectEventCallback callback, void* userData)
{
    // Adding or removing can change the head of the list, so the returned one must be stored.
    m_EventList = EventManager::Get().AddEvent(callback, userData, m_EventList);
}

void Object::RemoveEventCallback(ObjectEventCallback callback, void* userData)
{
    m_EventList = EventManager::Get().RemoveEvent(m_EventList, callback, userData);
}

bool Object::HasEventCallback(ObjectEventCallback callback, void* userData) const
{
    return EventManager::HasEvent(m_EventList, callback, userData);
}

void Object::InvokeEventCallbacks(int eventCode)
{
    EventManager::Get().InvokeEvents(&m_EventList, this, eventCode);
}

ObjectLoadingHooks& GetObjectLoadingHooks()
{
    // Hooks are installed by writing through this reference. Each starts as null, which is why
    // callers here test a hook before using it.
    return s_ObjectLoadingHooks;
}

ScriptWrapperHooks& GetScriptWrapperHooks()
{
    return s_ScriptWrapperHooks;
}

void SetDisallowImmediateDestroy(bool disallow)
{
    // The flag is only stored here: DeleteObject and DestroyByInstanceID do not look at it, so
    // code that must respect it has to ask.
    s_DisallowImmediateDestroy = disallow;
}

bool GetDisallowImmediateDestroy()
{
    return s_DisallowImmediateDestroy;
}
