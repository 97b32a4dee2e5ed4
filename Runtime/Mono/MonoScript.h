#pragma once
// MonoScript: the script asset of one managed class, named by class name, namespace and assembly
// name, with its execution order and the serialization hash of its fields. After loading it finds
// its class by those names and holds the class's script cache (kind and message methods).

#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"

#include <cstdint>
#include <string>

struct ScriptingClass;
struct MonoScriptCache;
struct TavrecClass;

// What the cache record says of the script's class.
enum MonoScriptKind
{
    kScriptUsable = 0,
    kScriptNotCompiled = -1, // also: no cache record
    kScriptFileNameMismatch = -3,
    kScriptAbstract = -4,
    kScriptInterface = -5,
    kScriptGeneric = -6,
    // Any other value: the class does not derive from MonoBehaviour.
};

class MonoScript : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoScript, TextAsset, 115)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~MonoScript() override;

    // Finds the class by its names (unless the threaded load did, mode bit 2) and builds its cache.
    void AfterLoad(int mode) override;
    void AfterLoadThreaded() override;
    // Releases the held cache and holds the class's (null: the missing-script record).
    void RebuildCache(TavrecClass* klass);
    // The class in the assembly "m_AssemblyName" by namespace and name; null when either is missing.
    TavrecClass* FindClassByNames() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // A script asset for a managed class that has none: named from the class, registered with
    // the scripting manager, its cache built.
    static MonoScript* CreateForClass(TavrecClass* klass);

    // Scripts wake in ascending execution order ("m_ExecutionOrder").
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

    // Asset bundles built against another layout of the script's fields are refused by this hash.
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(uint32_t hash) { m_PropertiesHash = hash; }

    // "m_ClassName", "m_Namespace", "m_AssemblyName" (with its extension) and "m_IsEditorScript".
    const std::string& GetScriptClassName() const override { return m_ClassName; }
    void SetScriptClassName(const std::string& name) { m_ClassName = name; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    void SetNameSpace(const std::string& nameSpace) { m_Namespace = nameSpace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    void SetAssemblyName(const std::string& assemblyName) { m_AssemblyName = assemblyName; }
    // The namespace and the class name joined by ".", or the class name alone without a namespace.
    std::string GetFullClassName() const;
    bool IsEditorScript() const { return m_IsEditorScript; }
    void SetEditorScript(bool editorScript) { m_IsEditorScript = editorScript; }

    // The cache record: the class (null without one) and the kind (kScriptNotCompiled without one).
    ScriptingClass* GetScriptClass() const;
    int32_t GetScriptKind() const;
    // Sets the answers directly, for object-model callers without a script runtime.
    void SetScriptCacheRecord(ScriptingClass* klass, int32_t kind)
    {
        m_ScriptClass = klass;
        NoteComponentSearchEdit();
        m_ScriptKind = kind;
    }

private:
    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    ScriptingClass* m_ScriptClass = nullptr;
    int32_t m_ScriptKind = kScriptNotCompiled;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

void RegisterClassCallbacks_MonoScript();
