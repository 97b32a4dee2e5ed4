/*
 * Keeps the known script assets and the mapping between native class IDs and managed classes.
 * Scripts are held by instance ID and resolved anew at each search, which also drops the ones that
 * are gone. RebuildClassIDToScriptingClass fills two tables, one indexed by class ID and one
 * sorted by managed class for binary search; until it has run, lookups in them find nothing except
 * what SetClassIDToScriptingClass put in the first. ScriptingClassToNativeClassID does not use
 * these tables: it climbs the managed parents and matches names.
 */
#include "Runtime/Mono/ScriptingManager.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <cstring>
#include <functional>

// Takes back what PublishCommonClasses gave out while the member still exists, since members are
// destroyed after this body.
ScriptingManager::~ScriptingManager()
{
    RetractCommonScriptingClasses(m_CommonScriptingClasses);
}

void ScriptingManager::PublishCommonClasses()
{
    PublishCommonScriptingClasses(m_CommonScriptingClasses);
}

void ScriptingManager::RegisterScript(const MonoScript& script)
{
    m_Scripts.insert(script.GetInstanceID());
}

// Walks the scripts in container order and returns the first that matches, so a search costs a
// pass over the set. It erases IDs that no longer resolve, which is why the searches are not
// const; such a script must be registered again to be found.
template <class Matches>
MonoScript* ScriptingManager::FindFirstScript(Matches matches)
{
    for (auto entry = m_Scripts.begin(); entry != m_Scripts.end();)
    {
        MonoScript* script = PPtr<MonoScript>(*entry).Resolve();
        if (script == nullptr)
        {
            // erase returns the following entry, so the loop must not advance a second time.
            entry = m_Scripts.erase(entry);
            continue;
        }
        if (matches(*script))
            return script;
        ++entry;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptByClass(const ScriptingClass* klass)
{
    // Without this a null class would match the first script whose own class is null.
    if (klass == nullptr)
        return nullptr;
    return FindFirstScript([klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

// Ignores namespace and assembly: of two scripts with the same class name, the first in the set is
// returned. FindScript tells them apart.
MonoScript* ScriptingManager::FindScriptByClassName(const std::string& className)
{
    return FindFirstScript([&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* ScriptingManager::FindScript(const std::string& className, const std::string& nameSpace,
                                         const std::string& assemblyName)
{
    return FindFirstScript([&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
               script.GetAssemblyName() == assemblyName;
    });
}

TavrecClass* FindScriptingClassForClassID(int classID, TavrecClass* baseClass)
{
    const char* name = Object::ClassIDToName(classID).c_str();
    TavrecClass* klass = ScriptingFindClass(kEngineNamespace, name);
    // The audio namespace is tried only when the main one has no such class. A class found in the
    // main one that does not derive from baseClass gives null without a second try.
    if (klass == nullptr)
        klass = ScriptingFindClass("OvrinEngine.Audio", name);
    return klass != nullptr && baseClass != nullptr && tavrec::api::ClassIsSubclassOf(klass, baseClass, false) ? klass : nullptr;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::CollectDerivedClassIDs(Object::kClassID, classIDs, false);
    int highest = 0;
    for (int classID : classIDs)
        highest = std::max(highest, classID);
    // Sized by the highest ID, not by the number of classes: IDs 1, 4 and 20 give 21 slots, with
    // null in the gaps. Both tables are reset before the check for the engine's Object class, so a
    // failed rebuild leaves no stale classes behind.
    m_ClassIDToScriptingClass.assign(size_t(highest) + 1, nullptr);
    m_ScriptingClassToClassID.clear();
    TavrecClass* engineObject = ScriptingFindClass(kEngineNamespace, "Object");
    if (engineObject == nullptr)
        return;
    for (int classID : classIDs)
    {
        TavrecClass* own = FindScriptingClassForClassID(classID, engineObject);
        TavrecClass* mirror = own;
        // A native class without a managed class of its own borrows that of its nearest base. If
        // 30 derives from 8 and 8 from 2, and only 2 has one, slots 30 and 8 both hold the class
        // of 2.
        for (int level = classID; mirror == nullptr && level > 0;)
        {
            level = Object::GetBaseClassID(level);
            if (level < 0)
                break;
            mirror = FindScriptingClassForClassID(level, engineObject);
        }
        m_ClassIDToScriptingClass[size_t(classID)] = ScriptingClassFor(mirror);
        // Borrowed classes stay out of the reverse table; otherwise the class of 2 could map back
        // to 30.
        if (own != nullptr)
            m_ScriptingClassToClassID.emplace_back(own, classID);
    }
    // The first pair of each class stays.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const auto& a, const auto& b) { return std::less<TavrecClass*>()(a.first, b.first); });
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

ScriptingClass* ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    return classID >= 0 && size_t(classID) < m_ClassIDToScriptingClass.size() ? m_ClassIDToScriptingClass[size_t(classID)] : nullptr;
}

ScriptingObject* ScriptingManager::NewObjectOfClass(const ScriptingClass* klass)
{
    // Answers null for a class with no managed side or before the runtime has started, so callers
    // must check the result.
    if (klass == nullptr || klass->managed == nullptr || !IsScriptingRuntimeStarted())
        return nullptr;
    return ScriptingObjectAllocate(klass->managed);
}

// Changes the forward table only; the reverse lookup does not learn of it, and the next rebuild
// overwrites it. A negative ID is ignored.
void ScriptingManager::SetClassIDToScriptingClass(int classID, ScriptingClass* klass)
{
    if (classID < 0)
        return;
    if (size_t(classID) >= m_ClassIDToScriptingClass.size())
        m_ClassIDToScriptingClass.resize(size_t(classID) + 1, nullptr);
    m_ClassIDToScriptingClass[size_t(classID)] = klass;
}

int ScriptingManager::ScriptingClassToClassID(TavrecClass* klass) const
{
    // Must use the same ordering as the sort in the rebuild. Only an exact class is found, so a
    // script class derived from an engine class gives -1.
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                                  [](const auto& pair, TavrecClass* wanted) { return std::less<TavrecClass*>()(pair.first, wanted); });
    return found != m_ScriptingClassToClassID.end() && found->first == klass ? found->second : -1;
}

// Climbs from the class to the nearest one that bears a native class's name: for a script derived
// from MonoBehaviour whose own name is unknown, the first step fails and the second answers.
// Leaving the engine's Object hierarchy gives -1, as does a null class or a cache without
// engineObject.
int ScriptingClassToNativeClassID(TavrecClass* klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    int classID = -1;
    for (TavrecClass* level = klass; level != nullptr; level = tavrec::api::ClassParent(level))
    {
        if (common.engineObject == nullptr || !tavrec::api::ClassIsSubclassOf(level, common.engineObject, false))
            return -1;
        const char* name = tavrec::api::ClassName(level);
        // The engine hosts a scriptable object in a behaviour: the searches find it there.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(tavrec::api::ClassNamespace(level), kEngineNamespace) == 0)
            name = "MonoBehaviour";
        classID = Object::ClassNameToID(name);
        const bool behaviourLike =
            (common.monoBehaviour != nullptr && tavrec::api::ClassIsSubclassOf(level, common.monoBehaviour, false)) ||
            (common.scriptableObject != nullptr && tavrec::api::ClassIsSubclassOf(level, common.scriptableObject, false));
        // A script class that happens to bear an engine class's name.
        if (classID >= 0 && classID < kClassCount && IsDerivedFromClassID(classID, kMonoBehaviourClassID) != behaviourLike)
            classID = -1;
        if (classID >= 0 && classID < kClassCount)
            return classID;
    }
    return classID < kClassCount ? classID : -1;
}

// The one scripting manager is always a MonoManager: the base has no class of its own to test for.
ScriptingManager* AccessScriptingManager()
{
    // Null while the slot is empty; the type is tested before the cast, which is itself unchecked.
    GameManager* manager = GetGameManagerBySlot(kMonoManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom<MonoManager>() ? static_cast<MonoManager*>(manager) : nullptr;
}
