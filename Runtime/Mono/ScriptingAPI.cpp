/*
 * Connects the engine's native objects to the managed runtime and keeps engine code away from the
 * runtime's own calls, which go through tavrec::api. One started flag decides how much of it
 * works: while it is down, handles come from a local table, thread records are thread-local and
 * class lookups find nothing. Once it is up, the same functions forward to the runtime. An engine
 * object and its wrapper point at each other: the wrapper stores the native pointer and instance
 * ID, the object caches the wrapper, and CreateScriptingWrapperFor makes both links under the
 * object mutex. Class records and the list of assembly images are process-wide state, and the
 * images must be set before lookups can reach script assemblies.
 */
#include "Runtime/Mono/ScriptingAPI.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingHooks.h"
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/Array.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Raised as the last step of the start and lowered as the first step of the stop, so code that
// sees it up knows the runtime's initialisation has returned.
std::atomic<bool> s_RuntimeStarted{false};

// The engine's runtime start installs the bridge's hooks too: engine objects, behaviours among
// them, exist from then on, whether or not the script runtime starts. They stay after the clean-up:
// an object freed later still releases its wrapper.
[[maybe_unused]] const int s_ScriptingHooksEntry =
    AddRuntimeInitCleanupEntry(0, &InstallScriptingHooks, nullptr, 0);
}

void StartScriptingRuntime(int argumentCount, char** arguments)
{
    if (s_RuntimeStarted.load())
        return;
    // The player starts the script runtime before the engine's: threads attach to it from now.
    InstallScriptingHooks();
    tavrec::api::RuntimeInitialize("TAVREC Root Domain");
    if (argumentCount > 0 && arguments != nullptr)
        tavrec::api::SetMainArguments(argumentCount, arguments);
    // Set only after initialisation and the arguments: until this store, handle and thread calls
    // still take their local paths.
    s_RuntimeStarted.store(true);
}

void StopScriptingRuntime()
{
    // The exchange lets just one of several callers go on to the shutdown, and a stop without a
    // start ends here. The flag is already down while the runtime shuts down, so work done during
    // it sees the runtime as not started.
    if (!s_RuntimeStarted.exchange(false))
        return;
    tavrec::api::RuntimeShutdown();
}

bool IsScriptingRuntimeStarted()
{
    return s_RuntimeStarted.load();
}

void AddScriptBinding(const char* name, const void* function, bool calledDirectly)
{
    if (calledDirectly)
        tavrec::api::AddInternalCallCalledDirectly(name, function);
    else
        tavrec::api::AddInternalCall(name, function);
}

bool ScriptingSetRuntimeString(const std::string& value)
{
    // Passed as a C string, so the setting ends at the first NUL the value holds.
    tavrec::api::SetRuntimeStringSetting(value.c_str());
    return true;
}

static ScriptingObjectWrapperLayout* Layout(ScriptingObject* wrapper)
{
    return reinterpret_cast<ScriptingObjectWrapperLayout*>(wrapper);
}

void ScriptingObjectSetInstanceID(ScriptingObject* wrapper, int instanceID)
{
    if (wrapper != nullptr)
        Layout(wrapper)->instanceID = instanceID;
}

void ScriptingObjectSetNativePointer(ScriptingObject* wrapper, Object* object)
{
    if (wrapper != nullptr)
        Layout(wrapper)->cachedPtr = object;
}

// Shared end of the throwing functions. The core library's image is the default, and it also
// remains the choice when the engine assembly does not open, so the exception class is then looked
// up there.
[[noreturn]] static void ThrowByName(const char* nameSpace, const char* name, const char* message,
                                     bool engineImage)
{
    const TavrecImage* image = tavrec::api::CorlibImage();
    if (engineImage)
        if (TavrecAssembly* assembly = tavrec::api::AssemblyOpen(ScriptingRootDomain(), kEngineAssembly))
            image = tavrec::api::AssemblyImage(assembly);
    tavrec::api::ExceptionThrow(tavrec::api::ExceptionCreateByName(image, nameSpace, name, message));
}

void ScriptingThrowNullReference(ScriptingObject* wrapper)
{
    // Without a runtime no managed exception object can be made, so a plain C++ value carrying the
    // wrapper is thrown instead, which native callers can catch by type.
    if (!IsScriptingRuntimeStarted())
        throw ScriptingNullReference{wrapper};
    ThrowByName("System", "NullReferenceException", "", false);
}

void ScriptingThrowArgument(const char* message)
{
    ThrowByName("System", "ArgumentException", message, false);
}

void ScriptingThrowOvrinException(const char* message)
{
    ThrowByName(kEngineNamespace, "OvrinException", message, true);
}

std::string FormatScriptingExceptionMessage(const char* format, va_list arguments)
{
    char buffer[kScriptingExceptionMessageBytes];
    // vsnprintf answers the length the whole text would have had, not what it stored, which is how
    // a cut is noticed below. A negative result is a formatting error and gives an empty message.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0)
        return std::string();
    // The last byte of the buffer is the terminator: a text of 6000 bytes gives written 6000 and
    // length 5119, while one of 5119 bytes fits whole and skips the repair.
    size_t length = std::min(static_cast<size_t>(written), sizeof buffer - 1);
    if (static_cast<size_t>(written) > length)
    {
        // Back to the lead byte of the last sequence; drop it when the cut left it incomplete.
        size_t lead = length;
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence. The loop stops with lead - 1 at
        // the nearest byte before the cut that is not one, or with lead at 0 when there is none.
        while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0)
        {
            const unsigned char first = static_cast<unsigned char>(buffer[lead - 1]);
            // The lead byte tells how long its sequence is. If the three-byte E2 82 AC is cut
            // after 82, E2 lies at 5117, needed is 3 and only 5119 - 5117 = 2 bytes are there, so
            // length drops to 5117. A sequence that ends exactly at the cut is kept.
            const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (length - (lead - 1) < needed)
                length = lead - 1;
        }
    }
    return std::string(buffer, length);
}

// The message is made, and the argument list ended, before the throw unwinds through here.
#define OVRIN_THROW_FORMATTED(nameSpace, name, engineImage)                                                  \
    va_list arguments;                                                                                       \
    va_start(arguments, format);                                                                             \
    const std::string message = FormatScriptingExceptionMessage(format, arguments);                          \
    va_end(arguments);                                                                                       \
    ThrowByName(nameSpace, name, message.c_str(), engineImage)

void ScriptingThrowFormatted(const char* nameSpace, const char* name, const char* format, ...)
{
    OVRIN_THROW_FORMATTED(nameSpace, name, false);
}

void ScriptingThrowNullReferenceFormat(const char* format, ...)
{
    OVRIN_THROW_FORMATTED("System", "NullReferenceException", false);
}

void ScriptingThrowArgumentFormat(const char* format, ...)
{
    OVRIN_THROW_FORMATTED("System", "ArgumentException", false);
}

void ScriptingThrowOvrinExceptionFormat(const char* format, ...)
{
    OVRIN_THROW_FORMATTED(kEngineNamespace, "OvrinException", true);
}
#undef OVRIN_THROW_FORMATTED

// Before the runtime starts, a handle is an index into this table and the wrappers are plain
// memory that nothing collects; afterwards handles are the collector's, pinned.
namespace
{
// Guards the table below, which is used only while the runtime is not started.
Mutex s_HandleMutex;
std::vector<ScriptingObject*> s_HandleTargets;
}

uint32_t ScriptingGCHandleNew(ScriptingObject* wrapper)
{
    if (IsScriptingRuntimeStarted())
        return tavrec::api::GCHandleNew(ToManagedObject(wrapper), true);
    MutexLock lock(s_HandleMutex);
    // The first empty slot is taken again before the table grows: with handles 1, 2 and 3 in use,
    // freeing 2 makes the next new handle 2.
    for (size_t i = 0; i < s_HandleTargets.size(); ++i)
    {
        if (s_HandleTargets[i] == nullptr)
        {
            s_HandleTargets[i] = wrapper;
            // Handles are the index plus one, so that 0 stays free to mean no handle.
            return static_cast<uint32_t>(i + 1);
        }
    }
    s_HandleTargets.push_back(wrapper);
    return static_cast<uint32_t>(s_HandleTargets.size());
}

ScriptingObject* ScriptingGCHandleGetTarget(uint32_t handle)
{
    if (IsScriptingRuntimeStarted())
        return handle != 0 ? ToScriptingObject(tavrec::api::GCHandleTarget(handle)) : nullptr;
    MutexLock lock(s_HandleMutex);
    // A handle beyond the table answers null like an empty slot; handle - 1 is formed only after 0
    // has been ruled out.
    return handle != 0 && handle <= s_HandleTargets.size() ? s_HandleTargets[handle - 1] : nullptr;
}

void ScriptingGCHandleFree(uint32_t handle)
{
    if (IsScriptingRuntimeStarted())
    {
        if (handle != 0)
            tavrec::api::GCHandleFree(handle);
        return;
    }
    MutexLock lock(s_HandleMutex);
    // The slot is emptied, not erased: erasing would shift the later entries and make their
    // handles name other wrappers.
    if (handle != 0 && handle <= s_HandleTargets.size())
        s_HandleTargets[handle - 1] = nullptr;
}

// Takes no lock on the slot, so calls for the same record must not overlap; two at once could each
// make an object and a handle.
ScriptingObject* ScriptingHandleGetOrCreate(ScriptingHandleSlot* record, TavrecClass* klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->handle != 0)
    {
        if (ScriptingObject* target = ScriptingGCHandleGetTarget(record->handle))
            return target;
        // A handle whose target is gone still occupies an entry in the collector's table, so it is
        // given back before the slot is cleared for a new one.
        ScriptingGCHandleFree(record->handle);
        record->handle = 0;
    }
    // The first field comes right after the two-word header. With 8-byte pointers it lies at
    // offset 16, so a class whose instances are smaller than 24 bytes has no room for the record's
    // address and is refused before anything is allocated.
    constexpr int32_t kFirstField = int32_t(offsetof(ScriptingObjectWrapperLayout, instanceID));
    if (klass == nullptr || !IsScriptingRuntimeStarted() ||
        tavrec::api::ClassInstanceSize(klass) < kFirstField + int32_t(sizeof(void*)))
        return nullptr;
    TavrecObjectHeader* object = ToManagedObject(ScriptingObjectAllocate(klass));
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kFirstField) = record;
    // Taken after the record's address is stored, so an object reached through the slot already
    // knows its record. The handle is what keeps the object alive once this function returns.
    record->handle = ScriptingGCHandleNew(ToScriptingObject(object));
    return ToScriptingObject(object);
}

// Once the runtime runs, the record is the runtime's own managed thread object: the engine's
// attach and the runtime's are one. Before, it only identifies the calling thread.
struct ScriptingThread
{
    ThreadID nativeThread;
    void* domain;
};

ScriptingThread* ScriptingThreadAttach(void* domain)
{
    if (IsScriptingRuntimeStarted())
        return reinterpret_cast<ScriptingThread*>(tavrec::api::ThreadAttach());
    // One record per native thread, so the returned pointer is valid until that thread ends.
    // Attaching again gives the same address with the domain overwritten.
    thread_local ScriptingThread record;
    record = ScriptingThread{CurrentThreadID(), domain};
    return &record;
}

void ScriptingThreadDetach(ScriptingThread* thread)
{
    // A record from before the start is thread-local storage with nothing to release, so it is
    // left alone.
    if (IsScriptingRuntimeStarted() && thread != nullptr)
        tavrec::api::ThreadDetach(reinterpret_cast<tavrec::vm::corlib::ThreadObject*>(thread));
}

bool ScriptingClassIsSubclassOf(const ScriptingClass* klass, const ScriptingClass* base)
{
    if (base == nullptr)
        return false;
    // Comparing addresses is enough because ScriptingClassFor makes a single record per runtime
    // class. The walk starts at klass itself, so a class counts as its own subclass.
    for (const ScriptingClass* level = klass; level != nullptr; level = level->parent)
        if (level == base)
            return true;
    return false;
}

const char* ScriptingClassName(const ScriptingClass* klass)
{
    return klass != nullptr && klass->name != nullptr ? klass->name : "";
}

const char* ScriptingClassNamespace(const ScriptingClass* klass)
{
    return klass != nullptr && klass->nameSpace != nullptr ? klass->nameSpace : "";
}

ScriptingClass* ScriptingClassFor(TavrecClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Records live for the process: engine objects and caches keep their addresses.
    static Mutex s_RecordMutex;
    // The map holds pointers, so a record's address does not depend on how the map stores its
    // entries.
    static std::map<TavrecClass*, std::unique_ptr<ScriptingClass>> s_Records;
    ScriptingClass* result = nullptr;
    {
        MutexLock lock(s_RecordMutex);
        // The first request for a class inserts an empty pointer here, which the next test takes
        // as the sign to fill in the record.
        std::unique_ptr<ScriptingClass>& record = s_Records[klass];
        if (record == nullptr)
        {
            // Value-initialised: parent starts null, which below means not looked up yet,
            // disallowMultiple is false and requiredComponents is empty. Nothing here reads the
            // class's attributes.
            record = std::make_unique<ScriptingClass>();
            record->nameSpace = tavrec::api::ClassNamespace(klass);
            record->name = tavrec::api::ClassName(klass);
            record->managed = klass;
        }
        result = record.get();
    }
    // The parent's record outside the lock: the chain is finite and each record is made once.
    if (result->parent == nullptr)
        result->parent = ScriptingClassFor(tavrec::api::ClassParent(klass));
    // For a class without a base, parent stays null and each call simply asks for the base again.
    return result;
}

namespace
{
// Main thread: set on wake-up, read by lookups that follow it.
std::vector<TavrecImage*> s_AssemblyImages;
}

void SetScriptingAssemblyImages(const std::vector<TavrecImage*>& images)
{
    s_AssemblyImages = images;
}

TavrecClass* ScriptingFindClass(const char* nameSpace, const char* name)
{
    if (!IsScriptingRuntimeStarted())
        return nullptr;
    // The core library wins when a script assembly holds a class of the same namespace and name.
    if (TavrecClass* klass = tavrec::api::ClassFromName(tavrec::api::CorlibImage(), nameSpace, name))
        return klass;
    for (TavrecImage* image : s_AssemblyImages)
        if (image != nullptr)
            if (TavrecClass* klass = tavrec::api::ClassFromName(image, nameSpace, name))
                return klass;
    return nullptr;
}

TavrecClass* ScriptingFindEngineClass(const char* name, bool optional)
{
    // Only entry 0 is searched, so the engine API's assembly has to be first in the list. A lookup
    // before the runtime starts or before the images are set also ends with null, and logs the
    // error unless it is optional.
    TavrecClass* klass =
        IsScriptingRuntimeStarted() && !s_AssemblyImages.empty() && s_AssemblyImages[0] != nullptr
            ? tavrec::api::ClassFromName(s_AssemblyImages[0], kEngineNamespace, name)
            : nullptr;
    if (klass == nullptr && !optional)
        LogEngineMessage(
            FormatLogMessage("Mono Class %s couldn't be found! This might lead to random crashes later on!",
                             name)
                .c_str(),
            0, "", 114, kLogModeError);
    return klass;
}

// The tests add up: asking for instance-only and static-only together lets no method through.
static bool MethodPassesFlags(ScriptingMethod method, uint32_t flags)
{
    const bool instance = tavrec::api::MethodIsNonStatic(method);
    if ((flags & kSearchInstanceOnly) != 0 && !instance)
        return false;
    if ((flags & kSearchStaticOnly) != 0 && instance)
        return false;
    return (flags & kSearchParameterless) == 0 || tavrec::api::MethodParameterCount(method) == 0;
}

ScriptingMethod ScriptingFindMethod(TavrecClass* klass, const char* name, int32_t parameterCount,
                                    uint32_t flags)
{
    // Starting at the class itself makes a method declared there win over one of the same name in
    // a base.
    for (TavrecClass* level = klass; level != nullptr; level = tavrec::api::ClassParent(level))
    {
        // The cookie holds the position of the enumeration within one class, so each level starts
        // with a fresh null one.
        void* cookie = nullptr;
        while (const TavrecMethod* method = tavrec::api::ClassNextMethod(level, &cookie))
        {
            if (std::strcmp(tavrec::api::MethodName(method), name) != 0 || !MethodPassesFlags(method, flags))
                continue;
            // This count applies on top of the flags: kSearchParameterless with a count of 1
            // matches nothing, and with -1 it finds only methods without parameters.
            if (parameterCount == -1 || tavrec::api::MethodParameterCount(method) == parameterCount)
                return method;
        }
        if ((flags & kSearchClassOnly) != 0)
            break;
    }
    return nullptr;
}

void* ScriptingFieldAddress(ScriptingObject* object, const char* fieldName)
{
    if (object == nullptr)
        return nullptr;
    TavrecObjectHeader* managed = ToManagedObject(object);
    const TavrecField* field = tavrec::api::ClassFieldByName(tavrec::api::ObjectClass(managed), fieldName);
    // The offset is counted from the start of the object, header included, so it is added to the
    // object's own address.
    return field != nullptr ? reinterpret_cast<char*>(managed) + tavrec::api::FieldOffset(field) : nullptr;
}

std::string ScriptingStringToUtf8(TavrecString* string)
{
    if (string == nullptr)
        return std::string();
    return tavrec::utils::Utf8::FromUtf16(tavrec::api::StringChars(string),
                                          tavrec::api::StringLength(string));
}

std::string ScriptingNameToUtf8(TavrecString* string)
{
    if (string == nullptr)
        return std::string();
    const char16_t* units = tavrec::api::StringChars(string);
    const int32_t length = tavrec::api::StringLength(string);
    // The usual name has no NUL and is converted straight from the string's own characters,
    // without a copy.
    if (std::find(units, units + length, u'\0') == units + length)
        return tavrec::utils::Utf8::FromUtf16(units, length);
    std::u16string whole(units, size_t(length));
    // One UTF-16 unit replaces one, so length still holds: the seven units of Foo, NUL, Bar become
    // Foo, U+FFFD, Bar, again seven.
    std::replace(whole.begin(), whole.end(), u'\0', u'\uFFFD');
    return tavrec::utils::Utf8::FromUtf16(whole.data(), length);
}

TavrecString* ScriptingStringNew(const char* utf8)
{
    return tavrec::api::StringNewUtf8(utf8);
}

TavrecString* ScriptingStringNewLength(const char* utf8, size_t byteCount)
{
    // The runtime takes a signed 32-bit count, so byteCount must not exceed 2147483647.
    return tavrec::api::StringNewUtf8Length(utf8, int32_t(byteCount));
}

TavrecDomain* ScriptingRootDomain()
{
    return tavrec::api::RootDomain();
}

ScriptingObject* ScriptingObjectAllocate(TavrecClass* klass)
{
    return klass != nullptr ? ToScriptingObject(tavrec::api::ObjectAllocate(klass)) : nullptr;
}

TavrecClass* ScriptingObjectGetClass(ScriptingObject* object)
{
    return object != nullptr ? tavrec::api::ObjectClass(ToManagedObject(object)) : nullptr;
}

TavrecArray* ScriptingArrayNew(TavrecClass* elementClass, size_t, uint32_t length)
{
    return tavrec::api::ArrayNew(elementClass, int32_t(length));
}

uint32_t ScriptingArrayLength(const TavrecArray* array)
{
    return array != nullptr ? tavrec::api::ArrayLength(array) : 0;
}

void* ScriptingArrayElementAddress(TavrecArray* array, size_t elementSize, uint32_t index)
{
    return tavrec::vm::Array::GetElementAddress(array, elementSize, index);
}

ScriptingObject* NewScriptingWrapperForClassID(int classID)
{
    ScriptingManager* manager = AccessScriptingManager();
    return manager != nullptr ? ScriptingManager::NewObjectOfClass(manager->ClassIDToScriptingClass(classID))
                              : nullptr;
}

ScriptingObject* CreateScriptingWrapperFor(ScriptingObject* wrapper, Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Storing a second wrapper would free the first one's handle while its thread still uses it.
    LockObjectMutex();
    // Read again under the mutex, since another thread may have bound a wrapper after the caller
    // looked. There must be no early return before the unlock, as the mutex is released by hand.
    ScriptingObject* bound = object->GetCachedScriptObject();
    if (bound == nullptr && wrapper != nullptr)
    {
        // The wrapper is filled in before the object caches it, because ObjectToScriptingWrapper
        // reads the cache without taking this mutex.
        ScriptingObjectSetNativePointer(wrapper, object);
        ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
        object->SetCachedScriptObject(wrapper);
        bound = wrapper;
    }
    UnlockObjectMutex();
    return bound;
}

ScriptingObject* ObjectToNewScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Repeats the inline check of ObjectToScriptingWrapper for direct callers. It also has to come
    // before the class test, so that a behaviour which has its script instance still gets it.
    if (ScriptingObject* cached = object->GetCachedScriptObject())
        return cached;
    if (object->GetClassID() == kMonoBehaviourClassID)
        return nullptr;
    // Allocated without holding the object mutex; if another thread binds first, the call below
    // answers that thread's wrapper and this one is dropped.
    ScriptingObject* wrapper = NewScriptingWrapperForClassID(object->GetClassID());
    return wrapper != nullptr ? CreateScriptingWrapperFor(wrapper, object) : nullptr;
}

ScriptingObject* ScriptingWrapperForInstanceID(int instanceID)
{
    return ObjectToScriptingWrapper(ScriptingObjectIDToPointer(&instanceID));
}

TavrecArray* ScriptingArrayFromWrappers(ScriptingObject* const* wrappers, int32_t count,
                                        TavrecClass* elementClass)
{
    if (elementClass == nullptr || count < 0)
        return nullptr;
    // A count of 0 gives an empty array, not null, and a null wrapper becomes a null element, so
    // positions match the input.
    TavrecArray* array = ScriptingArrayNew(elementClass, sizeof(void*), uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(array, i)) =
            ToManagedObject(wrappers[i]);
    return array;
}

Object* ScriptingAPIObjectIDToPointer(const int32_t* instanceID)
{
    if (instanceID == nullptr)
        return nullptr;
    // Live objects of whatever ID, 0 and negative ones included, are found here; only a miss goes
    // on to the lookup that may load from a file.
    if (Object* object = Object::FindByInstanceIDLocked(*instanceID))
        return object;
    return Object::FindOrLoadByInstanceID(*instanceID);
}

Object* ScriptingObjectIDToPointer(const int32_t* instanceID)
{
    return instanceID != nullptr && *instanceID != 0 ? ScriptingAPIObjectIDToPointer(instanceID) : nullptr;
}

Behaviour* InstanceIDToBehaviour(const int32_t* instanceID)
{
    // Uses the form that also looks up ID 0, unlike ScriptingWrapperForInstanceID, which gets null
    // for 0 without a lookup.
    return ObjectCast<Behaviour>(ScriptingAPIObjectIDToPointer(instanceID));
}
