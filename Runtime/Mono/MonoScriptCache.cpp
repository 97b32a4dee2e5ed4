/*
 * Builds one shared record per managed class, holding its kind and the methods that answer engine
 * messages, and keeps it registered while something holds it. A lookup tries the class pointer,
 * then the hashed name key, and a record is built only when both miss. Building sorts the class
 * into a kind, collects its instance methods and checks the signatures of message methods, leaving
 * out those that do not fit. One mutex guards both registry maps, while records are built outside
 * it. A registered record counts one share for the registry on top of its holders' shares.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

// The index is the slot number used in a record's methods table, so the order has to agree with
// the kSlot constants. "Start" and "Main" appear twice because each has one slot that may hold a
// coroutine and one that may not.
const char* const ScriptMessageNames[kScriptMessageCount] = {
    "Update",       "LateUpdate",    "FixedUpdate",  "Awake",           "Start",          "Main",
    "OnRenderObject", "OnEnable",    "OnDisable",    "OnDisableINTERNAL", "Start",        "Main",
    "OnRenderImage", "OnDrawGizmos", "OnGUI",        "OnValidate",      "OnSerializeNetworkView",
    "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties",
};

namespace
{
// Told the name of each method carrying the RPC attribute while a record is built; null turns this
// off.
ScriptingMessageCallback s_MessageCallback = nullptr;

// The registry: records by key hash. Two classes whose keys collide in the hash keep separate
// records (the full key decides), and the loading thread builds script caches too: one lock.
Mutex s_RegistryMutex;
std::multimap<uint32_t, MonoScriptCache*> s_Registry;
// The registered records again by the class each was built for: every behaviour made asks for its
// class's record, and building and hashing the key each time was most of the asking. A class the
// key finds under another record (a class record of the same name) is found by its key. The
// collector scans the map, as it must any kept class reference.
tavrec::gc::ScannedMap<TavrecClass*, MonoScriptCache*> s_RegisteredByClass;

// The caller must hold s_RegistryMutex, as for the other helpers ending in Locked. Equal hashes
// only narrow the search; the key comparison decides.
MonoScriptCache* FindRegisteredLocked(uint32_t hash, const std::string& key)
{
    auto [first, last] = s_Registry.equal_range(hash);
    for (auto entry = first; entry != last; ++entry)
        if (entry->second->key == key)
            return entry->second;
    return nullptr;
}

// A null class is never entered in this map, so it misses here and its record is found by key
// instead.
MonoScriptCache* FindRegisteredByClassLocked(TavrecClass* klass)
{
    auto found = s_RegisteredByClass.find(klass);
    return found != s_RegisteredByClass.end() ? found->second : nullptr;
}

void RegisterLocked(MonoScriptCache* cache)
{
    // The map entry itself adds nothing to the reference count; the callers see to the shares.
    s_Registry.emplace(cache->keyHash, cache);
    if (cache->klass != nullptr)
        s_RegisteredByClass.emplace(cache->klass, cache);
}

void UnregisterLocked(std::multimap<uint32_t, MonoScriptCache*>::iterator entry)
{
    MonoScriptCache* cache = entry->second;
    s_Registry.erase(entry);
    // The class entry is erased only if it points at this very record. For the null-class record
    // the search finds nothing.
    if (auto byClass = s_RegisteredByClass.find(cache->klass); byClass != s_RegisteredByClass.end() && byClass->second == cache)
        s_RegisteredByClass.erase(byClass);
}

void LogScriptError(const std::string& text, int32_t ownerInstanceID)
{
    LogEngineMessage(text.c_str(), 0, __FILE__, __LINE__, kLogMaskScriptClassCache, ownerInstanceID);
}

TavrecClass* ParameterClass(ScriptingMethod method, int32_t index)
{
    const TavrecType* type = tavrec::api::MethodParameterType(method, index);
    return type != nullptr ? tavrec::api::ClassFromType(type) : nullptr;
}

// False when either side is null, so an engine class that was not found matches nothing.
bool DerivesFrom(TavrecClass* klass, TavrecClass* base)
{
    return klass != nullptr && base != nullptr && tavrec::api::ClassIsSubclassOf(klass, base, true);
}

// Checks a method against a fixed parameter list and logs the reason for a refusal under the
// owner's instance ID. The count is compared first, so the loop below reads only parameters that
// exist.
bool CheckMessageSignature(ScriptingMethod method, TavrecClass* klass, TavrecClass* const* expected,
                           const char* const* expectedNames, int count, int32_t owner)
{
    const std::string prefixFormat = FormatLogMessage("Script error (%s): %s.\n", tavrec::api::ClassName(klass),
                                                      tavrec::api::MethodName(method));
    if (tavrec::api::MethodParameterCount(method) != count)
    {
        LogScriptError(FormatLogMessage("%sThe function must have exactly %i parameters.\n%s", prefixFormat.c_str(), count,
                                        "The function will be ignored."),
                       owner);
        return false;
    }
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    for (int i = 0; i < count; ++i)
    {
        TavrecClass* declared = ParameterClass(method, i);
        // A parameter may be declared as the expected class, as a base of it or as System.Object,
        // because the value passed must fit into it. When the expected class is null, only
        // System.Object is accepted.
        if (declared == common.systemObject || (expected[i] != nullptr && DerivesFrom(expected[i], declared)))
            continue;
        // The message lists the whole signature and not just the parameter that failed, for
        // example "Single[] and Int32".
        std::string names;
        for (int j = 0; j < count; ++j)
            names += (j > 0 ? " and " : "") + std::string(expectedNames[j]);
        LogScriptError(FormatLogMessage("Script error(%s): %s.\n", tavrec::api::ClassName(klass), tavrec::api::MethodName(method)) +
                           "The function parameters have to be of type: " + names + ".\n" + "The function will be ignored.",
                       owner);
        return false;
    }
    return true;
}

// The engine class a managed engine-API class wraps; 0 when none.
int NativeClassIDOf(TavrecClass* klass)
{
    // The match is by name, so the namespace is tested first: a game's own class that shares an
    // engine class's name must not be taken for it.
    if (klass == nullptr || std::strcmp(tavrec::api::ClassNamespace(klass), kEngineNamespace) != 0)
        return 0;
    const int classID = Object::ClassNameToID(tavrec::api::ClassName(klass));
    return classID > 0 ? classID : 0;
}

// Whether an engine message's one parameter of class declared is accepted; *shownName says what
// a refusal names.
bool AcceptsEngineMessageParameter(const MessageIdentifier& message, TavrecClass* declared, std::string* shownName)
{
    // The tests run from the most specific to the most general. A script type name is tried first,
    // and failing to match it is not yet a refusal: the System.Object test and the parameter class
    // ID can still accept the method.
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const int parameter = message.parameterClassID;
    if (message.scriptParameterTypeName != nullptr)
    {
        *shownName = message.scriptParameterTypeName;
        TavrecClass* named = ScriptingFindClass(kEngineNamespace, message.scriptParameterTypeName);
        if (named != nullptr && named == declared)
            return true;
    }
    if (declared == common.systemObject)
        return true;
    if (parameter == kMessageParameterCollision2D)
    {
        *shownName = "Collision2D";
        return declared != nullptr && declared == common.collision2D;
    }
    if (parameter == kMessageParameterCollision)
    {
        *shownName = "Collision";
        return declared != nullptr && declared == common.collision;
    }
    // Values in this range are native class IDs, so the declared class is translated to its own ID
    // and compared in the native hierarchy. A declared class without a native counterpart gives 0
    // and is refused.
    if (parameter > 0 && parameter < kMessageParameterInteger)
    {
        *shownName = Object::ClassIDToName(parameter);
        const int declaredID = NativeClassIDOf(declared);
        return declaredID != 0 && IsDerivedFromClassID(declaredID, parameter);
    }
    if (parameter == kMessageParameterScriptObject)
        return true;
    if (parameter == kMessageParameterBoolean && declared == common.boolean)
        return true;
    if (parameter == kMessageParameterInteger && declared == common.int32)
        return true;
    return parameter == kMessageParameterFloat && declared == common.single;
}

// Stores the method in its slot only if its signature suits the message; otherwise the slot keeps
// the null it was given in BuildRecord. Messages with parameters have their own cases, and the
// default case covers those that take none.
void FillBuiltinSlot(MonoScriptCache& cache, int slot, ScriptingMethod method, int32_t owner)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    TavrecClass* klass = cache.klass;
    bool accepted = false;
    switch (slot)
    {
    case kSlotOnRenderImage:
    {
        TavrecClass* expected[] = {common.renderTexture, common.renderTexture};
        const char* names[] = {"RenderTexture", "RenderTexture"};
        accepted = CheckMessageSignature(method, klass, expected, names, 2, owner);
        break;
    }
    case kSlotOnSerializeNetworkView:
    {
        TavrecClass* expected[] = {common.bitStream, common.networkMessageInfo};
        const char* names[] = {"BitStream", "NetworkMessageInfo"};
        // The second parameter is optional. A method with one parameter is checked against
        // BitStream alone; with none or three, the count becomes 2 and the check refuses it.
        const int count = tavrec::api::MethodParameterCount(method) == 1 ? 1 : 2;
        accepted = CheckMessageSignature(method, klass, expected, names, count, owner);
        break;
    }
    case kSlotOnNetworkInstantiate:
    {
        TavrecClass* expected[] = {common.networkMessageInfo};
        const char* names[] = {"NetworkMessageInfo"};
        accepted = CheckMessageSignature(method, klass, expected, names, 1, owner);
        break;
    }
    case kSlotOnAudioFilterRead:
    {
        TavrecClass* expected[] = {common.singleArray, common.int32};
        const char* names[] = {"Single[]", "Int32"};
        accepted = CheckMessageSignature(method, klass, expected, names, 2, owner);
        break;
    }
    default:
    {
        const char* className = tavrec::api::ClassName(klass);
        if (tavrec::api::MethodParameterCount(method) != 0)
        {
            LogScriptError(std::string("Script error (") + className + "): " + ScriptMessageNames[slot] +
                               "() can not take parameters.",
                           owner);
            return;
        }
        // Only kSlotStart and kSlotMain take a coroutine. A Start that returns an enumerator fills
        // kSlotStart and leaves kSlotStartPlain null.
        const bool coroutine = ReturnsEnumerator(method);
        if (coroutine && slot != kSlotStart && slot != kSlotMain)
        {
            // The plain slots are skipped without an error, because the same method has been
            // offered to the matching coroutine slot, where it is valid.
            if (slot != kSlotStartPlain && slot != kSlotMainPlain)
                LogScriptError(std::string("Script error (") + className + "): " + ScriptMessageNames[slot] +
                                   "() can not be a coroutine.",
                               owner);
            return;
        }
        accepted = true;
        break;
    }
    }
    if (accepted)
        cache.methods[size_t(slot)] = method;
}

// Fills the part of the table after the built-in slots, where message i of the registry sits at
// kScriptMessageCount + i. With the 21 names listed above, message 3 is methods[24].
void FillEngineMessageSlots(MonoScriptCache& cache, int32_t owner)
{
    MessageRegistry* registry = MessageRegistry::Get();
    if (registry == nullptr)
        return;
    for (int i = 0; i < registry->GetMessageCount(); ++i)
    {
        const MessageIdentifier message = registry->GetMessageIdentifier(i);
        // Messages not meant for scripts keep a null slot, so the indices still match the
        // registry. The name is tested for null before FindMethod builds a string view from it.
        if ((message.options & kMessageToScripts) == 0 || message.messageName == nullptr)
            continue;
        ScriptingMethod method = cache.FindMethod(message.messageName);
        if (method == nullptr)
            continue;
        const int count = tavrec::api::MethodParameterCount(method);
        const std::string head = std::string("Script error: ") + message.messageName + "\n";
        if (count >= 2)
        {
            LogScriptError(head + "The message must have 0 or 1 parameters.\n" + "The message will be ignored.", owner);
            continue;
        }
        // A method without parameters is accepted for any message, even one that carries a value;
        // only a declared parameter needs checking.
        if (count == 1)
        {
            if (message.parameterClassID == 0)
            {
                LogScriptError(head + "The message may not have any parameters.\n" + "The message will be ignored.", owner);
                continue;
            }
            std::string shownName;
            if (!AcceptsEngineMessageParameter(message, ParameterClass(method, 0), &shownName))
            {
                LogScriptError(head + "This message parameter has to be of type: " + shownName + "\n" +
                                   "The message will be ignored.",
                               owner);
                continue;
            }
        }
        cache.methods[size_t(kScriptMessageCount + i)] = method;
    }
}
}

// Decides whether a method counts as a coroutine, by its declared return type. It is false for a
// null method and while the enumerator class has not been looked up.
bool ReturnsEnumerator(ScriptingMethod method)
{
    TavrecClass* enumerator = GetCommonScriptingClasses().iEnumerator;
    const TavrecType* returnType = method != nullptr ? tavrec::api::MethodReturnType(method) : nullptr;
    TavrecClass* returned = returnType != nullptr ? tavrec::api::ClassFromType(returnType) : nullptr;
    return returned != nullptr && enumerator != nullptr && DerivesFrom(returned, enumerator);
}

// Joins image, namespace and class name with colons: image "Game", no namespace and class "Door"
// give "Game::Door". The key for a null class contains no colon, so it cannot equal a real class's
// key.
std::string MonoScriptCache::ClassKey(TavrecClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    // Built for every behaviour made: appended, not formatted (the "(null)" is what the format gave).
    const auto part = [](const char* name) { return name != nullptr ? name : "(null)"; };
    std::string key = part(tavrec::api::ClassImageName(klass));
    key += ':';
    key += part(tavrec::api::ClassNamespace(klass));
    key += ':';
    key += part(tavrec::api::ClassName(klass));
    return key;
}

uint32_t MonoScriptCache::KeyHash(const std::string& key)
{
    return MurmurHash2A(key.data(), key.size(), kScriptClassHashSeed);
}

// Expects a non-null name. The map also holds inherited methods, so a hit may come from a base
// class.
ScriptingMethod MonoScriptCache::FindMethod(const char* name) const
{
    auto found = methodMap.find(std::string_view(name));
    return found != methodMap.end() ? found->second : nullptr;
}

// Adds no share for the caller. A registered record is returned as it is, and a new one stays out
// of the registry until Retain is called on it.
MonoScriptCache* MonoScriptCache::Build(TavrecClass* klass, int32_t ownerInstanceID)
{
    {
        MutexLock lock(s_RegistryMutex);
        if (MonoScriptCache* registered = FindRegisteredByClassLocked(klass))
            return registered;
    }
    // The key is made outside the lock, and only after the lookup by class has failed.
    const std::string key = ClassKey(klass);
    const uint32_t hash = KeyHash(key);
    {
        MutexLock lock(s_RegistryMutex);
        if (MonoScriptCache* registered = FindRegisteredLocked(hash, key))
            return registered;
    }
    return BuildRecord(klass, key, hash, ownerInstanceID);
}

MonoScriptCache* MonoScriptCache::BuildAndRetain(TavrecClass* klass, int32_t ownerInstanceID)
{
    // The holder's share is taken under the lock that found the record: between a plain Build and
    // its Retain, another thread's last Release could destroy a registered record.
    {
        MutexLock lock(s_RegistryMutex);
        if (MonoScriptCache* registered = FindRegisteredByClassLocked(klass))
        {
            registered->referenceCount.fetch_add(1);
            return registered;
        }
    }
    const std::string key = ClassKey(klass);
    const uint32_t hash = KeyHash(key);
    {
        MutexLock lock(s_RegistryMutex);
        if (MonoScriptCache* registered = FindRegisteredLocked(hash, key))
        {
            registered->referenceCount.fetch_add(1);
            return registered;
        }
    }
    // The lock is not held while building, so two threads may build the same class at once. The
    // second lookup below settles which record is kept.
    MonoScriptCache* built = BuildRecord(klass, key, hash, ownerInstanceID);
    MonoScriptCache* registered = nullptr;
    {
        MutexLock lock(s_RegistryMutex);
        registered = FindRegisteredLocked(hash, key);
        if (registered == nullptr)
        {
            // Adds the caller's share; the one the record already had becomes the registry's. Both
            // are in place before other threads can find the record.
            built->referenceCount.fetch_add(1);
            RegisterLocked(built);
            return built;
        }
        // Another thread registered the class meanwhile: share its record.
        registered->referenceCount.fetch_add(1);
    }
    // This record was never registered or handed out, so it can be deleted directly, without going
    // through Release.
    delete built;
    return registered;
}

// Examines the class and returns a new, unregistered record that the caller owns. It takes no
// registry lock, and message errors are logged under ownerInstanceID.
MonoScriptCache* MonoScriptCache::BuildRecord(TavrecClass* klass, const std::string& key, uint32_t hash, int32_t ownerInstanceID)
{
    auto cache = std::make_unique<MonoScriptCache>();
    cache->klass = klass;
    cache->scriptClass = ScriptingClassFor(klass);
    cache->key = key;
    cache->keyHash = hash;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The order decides the kind: an abstract class deriving from MonoBehaviour is recorded as
    // abstract, because that test comes before the base class tests.
    if (klass == nullptr)
        cache->scriptKind = kScriptKindMissing;
    else if (tavrec::api::ClassIsAbstract(klass))
        cache->scriptKind = kScriptKindAbstract;
    else if (tavrec::api::ClassFlagQuery(klass))
        cache->scriptKind = kScriptKindGeneric;
    else if (DerivesFrom(klass, common.monoBehaviour))
        cache->scriptKind = kScriptKindBehaviour;
    else if (DerivesFrom(klass, common.scriptableObject))
        cache->scriptKind = kScriptKindScriptableObject;
    else
        cache->scriptKind = kScriptKindNotScript;
    // Other kinds return before any methods are collected, so their method map and slot table are
    // left unfilled.
    if (!IsValidScriptKind(cache->scriptKind))
        return cache.release();

    // Nearest class first, so a derived method hides a base one; of overloads the first wins.
    for (TavrecClass* level = klass; level != nullptr; level = tavrec::api::ClassParent(level))
    {
        void* cookie = nullptr;
        // emplace leaves an existing entry alone, which is what lets the first method found under
        // a name win.
        while (const TavrecMethod* method = tavrec::api::ClassNextMethod(level, &cookie))
            if (tavrec::api::MethodIsNonStatic(method))
                cache->methodMap.emplace(tavrec::api::MethodName(method), method);
    }
    MessageRegistry* registry = MessageRegistry::Get();
    // The table is sized by the messages registered at this moment; a message added later has no
    // slot in this record.
    cache->methods.assign(size_t(kScriptMessageCount + (registry != nullptr ? registry->GetMessageCount() : 0)), nullptr);
    for (int slot = 0; slot < kScriptMessageCount; ++slot)
        if (ScriptingMethod method = cache->FindMethod(ScriptMessageNames[slot]))
            FillBuiltinSlot(*cache, slot, method, ownerInstanceID);
    FillEngineMessageSlots(*cache, ownerInstanceID);

    if (s_MessageCallback != nullptr && common.rpcAttribute != nullptr)
    {
        // In name order (strcmp), as an ordered map would walk them.
        std::vector<const std::string*> names;
        // Pointers to the map's keys are enough here, because the map is not changed again before
        // the names are used.
        for (const auto& [name, method] : cache->methodMap)
            if (tavrec::api::MethodHasAttribute(method, common.rpcAttribute))
                names.push_back(&name);
        std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        for (const std::string* name : names)
            s_MessageCallback(name->c_str());
    }
    return cache.release();
}

void MonoScriptCache::Retain(MonoScriptCache* cache)
{
    // The share is added before the lock is taken, so a Release that tests the count under the
    // lock already sees it and keeps the record.
    cache->referenceCount.fetch_add(1);
    MutexLock lock(s_RegistryMutex);
    if (FindRegisteredLocked(cache->keyHash, cache->key) == nullptr)
        RegisterLocked(cache);
}

// Gives up one holder's share and, with the last one, the registry's too. With two holders the
// count is 3: the first call leaves 2 and returns, the second leaves 1, takes the record out of
// the registry, drops the count to 0 and deletes it.
void MonoScriptCache::Release(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    const uint32_t hash = cache->keyHash; // read while this holder's share keeps the record
    const int32_t left = cache->referenceCount.fetch_sub(1) - 1;
    // Nothing left means that no registry share stood behind this holder, so there is no entry to
    // take out.
    if (left == 0)
    {
        delete cache;
        return;
    }
    // Another holder is left besides the registry: the last of them drops the record.
    if (left > 1)
        return;
    // Only the registry's share left: drop the record so the next build starts afresh.
    MonoScriptCache* dropped = nullptr;
    {
        MutexLock lock(s_RegistryMutex);
        // Only a registered record may be read here: this holder's share is given up already.
        auto [first, last] = s_Registry.equal_range(hash);
        for (auto entry = first; entry != last; ++entry)
        {
            // The pointer is compared before the record is read, since it may be gone if it is no
            // longer listed. The count is read again because BuildAndRetain may have handed out a
            // share since the subtraction above; the record then stays.
            if (entry->second == cache && cache->referenceCount.load() <= 1)
            {
                UnregisterLocked(entry);
                dropped = cache;
                break;
            }
        }
    }
    // Gives up the registry's share, now that lookups can no longer reach the record.
    if (dropped != nullptr && dropped->referenceCount.fetch_sub(1) - 1 == 0)
        delete dropped;
}

// Turns a kind into the text shown to the user, and returns an empty string for a kind that is no
// error. An empty class name is shown as 'Unknown', except for a missing script, whose text names
// no class.
std::string MonoScriptCache::CheckScriptClass(int kind, const std::string& className)
{
    const std::string name = className.empty() ? "Unknown" : className;
    const char* format = nullptr;
    switch (kind)
    {
    case kScriptKindMissing:
        return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric:
        format = "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
        break;
    case kScriptKindInterface:
        format = "The class named '%s' is an interface. The script can't be an interface!";
        break;
    case kScriptKindAbstract:
        format = "The class named '%s' is abstract. The script class can't be abstract!";
        break;
    case kScriptKindClassNotFound:
        format = "The class named '%s' does not exist!";
        break;
    case kScriptKindNotScript:
        format = "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
        break;
    case kScriptKindUninitialised:
        format = "The class named '%s' is not yet initialized!";
        break;
    default:
        return std::string();
    }
    return FormatLogMessage(format, name.c_str());
}

void SetScriptingMessageCallback(ScriptingMessageCallback callback)
{
    // Affects only records built from now on; classes already registered are not reported again.
    s_MessageCallback = callback;
}
