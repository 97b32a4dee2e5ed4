#pragma once
// ScriptMapper: the project's table of shaders found by name at run time (scripts' lookups, the
// engine's built-in shaders, the fallbacks and dependencies of shader texts that are not baked),
// with the legacy names older content uses.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <map>
#include <string>

class Shader;

// The serialized name map: each shader's name, ordered by the shader reference.
struct ShaderNameMap
{
    std::map<PPtr<Shader>, std::string> m_ObjectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(m_ObjectToName); }
};

// The current name of a legacy shader name, or null.
const char* LegacyShaderNameTarget(const std::string& name);

class ScriptMapper : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // A live shader of the name, else of the name the legacy table maps it to, else null.
    Shader* FindShader(const std::string& name) const;
    // Of the live shaders of exactly that name, the last that is not a hidden engine object (hide
    // flags 1, 4 and 8), or the first when all are.
    Shader* FindShaderByName(const std::string& name) const;
    // Adds or renames the shader's entry.
    void AddShader(Shader* shader, const std::string& name);

private:
    void RebuildNameMap();

    ShaderNameMap m_Shaders;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject; // derived, rebuilt after each read
};

// The manager of its slot, or null before the global managers are loaded.
ScriptMapper* GetScriptMapper();

void RegisterClassCallbacks_ScriptMapper();
