#pragma once
// MonoManager: the scripting manager. It holds the project's script assets (found by managed class,
// by class name or by all three names), the managed class registered for each engine class, the managed MonoBehaviour
// class, and answers the component attributes of script classes. Sits in manager slot 5.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class MonoScript;
struct ScriptingClass;

class MonoManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager, 116)
public:
    using Super::Super;

    void RegisterScript(const MonoScript& script);
    // Lookups walk the scripts in instance-ID order, loading each when needed; an entry whose script
    // no longer exists is dropped on the way.
    // The first script whose class is klass; null for a null class.
    MonoScript* FindScriptByClass(const ScriptingClass* klass);
    // The first script whose "m_ClassName" equals the name.
    MonoScript* FindScriptByClassName(const std::string& className);
    // The first script whose class name, namespace and assembly name all equal the given ones.
    MonoScript* FindScript(const std::string& className, const std::string& nameSpace,
                           const std::string& assemblyName);

    // The managed class that stands for an engine class; null when none is registered.
    ScriptingClass* GetCommonClass(int classID) const;
    void RegisterCommonClass(int classID, ScriptingClass* klass) { m_CommonClasses[classID] = klass; }
    ScriptingClass* GetMonoBehaviourClass() const { return GetCommonClass(114); }

    // The class in klass's ancestry (itself included) that forbids a second instance; null when none.
    static ScriptingClass* GetScriptTypeDisallowingMultiple(const ScriptingClass* klass);
    // The component types klass and its ancestors require, nearest class first.
    static std::vector<ScriptingClass*> GetRequiredComponents(const ScriptingClass* klass);

private:
    template <class Matches>
    MonoScript* FindFirstScript(Matches matches);

    std::set<int32_t> m_Scripts;
    std::map<int, ScriptingClass*> m_CommonClasses;
};

// The scripting manager of slot 5; null before the global managers are loaded.
MonoManager* AccessMonoManager();

void RegisterClassCallbacks_MonoManager();
