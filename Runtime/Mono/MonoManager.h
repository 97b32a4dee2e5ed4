#pragma once
// MonoManager: the scripting manager. It holds the project's script assets (found by managed class,
// by class name or by all three names) and the names of the script assemblies; on wake-up it finds
// the loaded assemblies, looks up the engine's common classes and maps managed classes to engine
// class IDs. Answers the component attributes of script classes. Sits in manager slot 5.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class MonoScript;
struct ScriptingClass;
struct ScriptingObject;
struct TavrecClass;
struct TavrecImage;

class MonoManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager, 116)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Takes out the stack-trace hook its wake-up installed.
    ~MonoManager() override;

    // With the script runtime running: finds the listed assemblies, fills the common classes and
    // the class-ID table. An empty list, an engine API assembly missing from entry 0 or missing
    // engine classes are logged by name; scripts then do not run, the player goes on.
    void AfterLoad(int mode) override;
    // Whether the last wake-up found everything scripts need.
    bool IsScriptingReady() const { return m_ScriptingReady; }

    // "m_AssemblyNames": entry 0 the engine API, then the game's assemblies.
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(std::vector<std::string> names) { m_AssemblyNames = std::move(names); }
    // Parallel to the names; null for one that is not loaded.
    const std::vector<TavrecImage*>& GetAssemblyImages() const { return m_AssemblyImages; }
    const std::set<int32_t>& GetScriptInstanceIDs() const { return m_Scripts; }
    // The loaded image of assembly entry index; null for one that is not loaded or out of range.
    TavrecImage* GetAssemblyImage(int index) const;
    // The entry of the image; -1 when absent.
    int GetAssemblyIndex(const TavrecImage* image) const;
    // The engine class klass itself mirrors under the engine class's own name; -1 for any other
    // class (scripts, and mirrors reached only through a base, included).
    int ScriptingClassToClassID(TavrecClass* klass) const;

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

    // The managed class that stands for an engine class: its own mirror, else its nearest base's;
    // null when none (before wake-up, or for an ID outside the table).
    ScriptingClass* ClassIDToScriptingClass(int classID) const;
    // A new object of the class, no constructor run; null for a null class or before the runtime runs.
    static ScriptingObject* NewObjectOfClass(const ScriptingClass* klass);
    // Tests without the engine API give an engine class a managed class by hand.
    void SetClassIDToScriptingClass(int classID, ScriptingClass* klass);

    // The class in klass's ancestry (itself included) that forbids a second instance; null when none.
    static ScriptingClass* GetScriptTypeDisallowingMultiple(const ScriptingClass* klass);
    // The component types klass and its ancestors require, nearest class first.
    static std::vector<ScriptingClass*> GetRequiredComponents(const ScriptingClass* klass);

    // Fills the common classes and methods (CommonScriptingClasses.h) from the loaded assemblies.
    static void LookupCommonClassesAndMethods();

private:
    // The class-ID table (each ID's mirror or its nearest base's) and the index of exact mirrors.
    void RebuildClassIDToScriptingClass();
    // Hands script field serialization the engine classes it recognises, the script images and
    // the wrapper lookups.
    void InstallScriptSerializationEnvironment() const;
    template <class Matches>
    MonoScript* FindFirstScript(Matches matches);

    std::set<int32_t> m_Scripts;
    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    // (mirror, class ID), sorted by the mirror's address, one pair per mirror.
    std::vector<std::pair<TavrecClass*, int>> m_ScriptingClassToClassID;
    std::vector<std::string> m_AssemblyNames;
    std::vector<TavrecImage*> m_AssemblyImages;
    bool m_ScriptingReady = false;
};

// The scripting manager of slot 5; null before the global managers are loaded.
MonoManager* AccessMonoManager();

// The managed class named like the engine class ("OvrinEngine", then "OvrinEngine.Audio"), when it
// derives from baseClass; null otherwise.
TavrecClass* FindScriptingClassForClassID(int classID, TavrecClass* baseClass);
// The engine class a managed class stands for, walking towards its bases: 114 for every class
// derived from MonoBehaviour or ScriptableObject, an engine mirror's own ID, a plain subclass of a
// mirror the nearest mirror's ID; -1 for anything else (a class outside the engine API's Object).
int ScriptingClassToNativeClassID(TavrecClass* klass);

void RegisterClassCallbacks_MonoManager();
