#pragma once
// MonoManager: the scripting manager (ScriptingManager) of this player. It adds the names of the
// script assemblies and their loaded images and serializes them with the script set; on wake-up it
// finds the loaded assemblies, looks up the engine's common classes and maps managed classes to
// engine class IDs. Answers the component attributes of script classes. Sits in manager slot 5.

#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <string>
#include <utility>
#include <vector>

struct TavrecImage;

class MonoManager : public ScriptingManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager, 116)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Takes out the stack-trace hook its wake-up installed, while it is still the one in place.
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
    // The loaded image of assembly entry index; null for one that is not loaded or out of range.
    TavrecImage* GetAssemblyImage(int index) const;
    // The entry of the image; -1 when absent.
    int GetAssemblyIndex(const TavrecImage* image) const;

    // The class in klass's ancestry (itself included) that forbids a second instance; null when none.
    static ScriptingClass* GetScriptTypeDisallowingMultiple(const ScriptingClass* klass);
    // The component types klass and its ancestors require, nearest class first.
    static std::vector<ScriptingClass*> GetRequiredComponents(const ScriptingClass* klass);

    // Fills this manager's common classes and methods (CommonScriptingClasses.h) from the loaded
    // assemblies and makes them the ones GetCommonScriptingClasses answers.
    void LookupCommonClassesAndMethods();

private:
    // Hands script field serialization the engine classes it recognises, the script images and
    // the wrapper lookups.
    void InstallScriptSerializationEnvironment() const;

    std::vector<std::string> m_AssemblyNames;
    std::vector<TavrecImage*> m_AssemblyImages;
    bool m_ScriptingReady = false;
    bool m_InstalledLogEntryHook = false;
};

// The class record's factory of class 116.
Object* CreateMonoManager(MemoryLabel label, ObjectCreationMode mode);

// The scripting manager of slot 5 (AccessScriptingManager's object); null before the global
// managers are loaded.
MonoManager* AccessMonoManager();

void RegisterClassCallbacks_MonoManager();
