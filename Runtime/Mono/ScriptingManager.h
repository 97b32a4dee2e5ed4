#pragma once
// ScriptingManager: the base of the scripting manager, the way between engine classes and managed
// classes. It owns the script set, the common class and method record, the table from engine class
// ID to the managed class that stands for it and the reverse index of exact mirrors. It has no class
// ID of its own (it answers GlobalGameManager's) and writes nothing: MonoManager, the one concrete
// subclass, serializes the script set and fills the record and the tables when it wakes.

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class MonoScript;
struct ScriptingClass;
struct ScriptingObject;
struct TavrecClass;

class ScriptingManager : public GlobalGameManager
{
public:
    using Super = GlobalGameManager;
    using Super::Super;
    // Hands the common record it published to GetCommonScriptingClasses on to a copy: the last
    // lookup's answers outlive the manager, as the classes they name do.
    ~ScriptingManager() override;

    const std::set<int32_t>& GetScriptInstanceIDs() const { return m_Scripts; }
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

    // This manager's record: all null until its wake-up filled it.
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }

    // The class-ID table (each ID's mirror or its nearest base's) and the index of exact mirrors,
    // from the loaded assemblies.
    virtual void RebuildClassIDToScriptingClass();
    // The managed class that stands for an engine class: its own mirror, else its nearest base's;
    // null when none (before wake-up, or for an ID outside the table).
    ScriptingClass* ClassIDToScriptingClass(int classID) const;
    // The engine class klass itself mirrors under the engine class's own name; -1 for any other
    // class (scripts, and mirrors reached only through a base, included).
    int ScriptingClassToClassID(TavrecClass* klass) const;
    // Tests without the engine API give an engine class a managed class by hand.
    void SetClassIDToScriptingClass(int classID, ScriptingClass* klass);
    // A new object of the class, no constructor run; null for a null class or before the runtime runs.
    static ScriptingObject* NewObjectOfClass(const ScriptingClass* klass);

protected:
    // Makes this manager's record the one GetCommonScriptingClasses answers.
    void PublishCommonClasses();

    std::set<int32_t> m_Scripts;
    CommonScriptingClasses m_CommonScriptingClasses;

private:
    template <class Matches>
    MonoScript* FindFirstScript(Matches matches);

    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    // (mirror, class ID), sorted by the mirror's address, one pair per mirror. Class records are the
    // runtime's own metadata (native memory, never the collector's heap), so plain vectors hold them.
    std::vector<std::pair<TavrecClass*, int>> m_ScriptingClassToClassID;
};

// The scripting manager of slot 5, the same object as AccessMonoManager's; null before the global
// managers are loaded.
ScriptingManager* AccessScriptingManager();

// The managed class named like the engine class ("OvrinEngine", then "OvrinEngine.Audio"), when it
// derives from baseClass; null otherwise.
TavrecClass* FindScriptingClassForClassID(int classID, TavrecClass* baseClass);
// The engine class a managed class stands for, walking towards its bases: 114 for every class
// derived from MonoBehaviour or ScriptableObject, an engine mirror's own ID, a plain subclass of a
// mirror the nearest mirror's ID; -1 for anything else (a class outside the engine API's Object).
int ScriptingClassToNativeClassID(TavrecClass* klass);
