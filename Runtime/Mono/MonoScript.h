#pragma once
// MonoScript: the script asset of one managed class. Its cache record (the class and the script
// kind) is filled by the scripting bridge once the class is known.

#include "Runtime/Mono/TextAsset.h"

#include <cstdint>
#include <string>

struct ScriptingClass;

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
public:
    using Super::Super;

    // Scripts wake in ascending execution order ("m_ExecutionOrder").
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

    // "m_ClassName" and "m_IsEditorScript".
    const std::string& GetScriptClassName() const { return m_ClassName; }
    void SetScriptClassName(const std::string& name) { m_ClassName = name; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    void SetEditorScript(bool editorScript) { m_IsEditorScript = editorScript; }

    // The cache record: the class (null without one) and the kind (kScriptNotCompiled without one).
    ScriptingClass* GetScriptClass() const { return m_ScriptClass; }
    int32_t GetScriptKind() const { return m_ScriptKind; }
    void SetScriptCacheRecord(ScriptingClass* klass, int32_t kind)
    {
        m_ScriptClass = klass;
        m_ScriptKind = kind;
    }

private:
    int32_t m_ExecutionOrder = 0;
    std::string m_ClassName;
    bool m_IsEditorScript = false;
    ScriptingClass* m_ScriptClass = nullptr;
    int32_t m_ScriptKind = kScriptNotCompiled;
};

void RegisterClassCallbacks_MonoScript();
