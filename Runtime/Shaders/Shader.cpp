// The shader asset: parsing its text, the default shader, shadow passes, lookups by name and the
// resets after device loss or program failures.

#include "Runtime/Shaders/Shader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/ShaderErrors.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/ShaderBuilder.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(Shader)

namespace
{
constexpr char kDefaultShaderResource[] = "Internal-ErrorShader.shader";

BuiltinShaderLoader g_BuiltinShaderLoader = nullptr;
Shader* g_DefaultShader = nullptr;
// The default shader's form: every shader that cannot run points to it without owning it.
Fragmora::Shader* g_DefaultParse = nullptr;

// The asset's lookup as the builder asks it: the runtime form of the shader a text names.
class AssetShaderLookup final : public Fragmora::ShaderNameLookup
{
public:
    AssetShaderLookup(std::vector<PPtr<Shader>>& dependencies, bool baked) : m_Dependencies(dependencies), m_Baked(baked) {}
    const Fragmora::Shader* Find(const std::string& name) const override
    {
        Shader* shader = Shader::FindReferencedShader(name, m_Dependencies, m_Baked);
        return shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    }

private:
    std::vector<PPtr<Shader>>& m_Dependencies;
    bool m_Baked;
};

// The first pass, over the subshaders and their passes in order, of the light mode.
Fragmora::Pass* FindPassWithLightModeTag(const Fragmora::Shader& form, const char* lightMode)
{
    const Fragmora::ShaderTagID tag = Fragmora::GetShaderTagID("LIGHTMODE");
    const Fragmora::ShaderTagID value = Fragmora::GetShaderTagID(lightMode);
    for (int s = 0; s < form.GetSubShaderCount(); ++s)
    {
        const Fragmora::SubShader& subShader = form.GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const auto found = subShader.GetPass(p)->tags.find(tag);
            if (found != subShader.GetPass(p)->tags.end() && found->second == value)
                return subShader.GetPass(p);
        }
    }
    return nullptr;
}

std::vector<Shader*> LoadedShaders()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(Shader::kClassID, &objects, true);
    std::vector<Shader*> shaders;
    for (Object* object : objects)
        shaders.push_back(static_cast<Shader*>(object));
    return shaders;
}

// The error shader's first pass stands in for programs a device cannot draw with.
void PublishDefaultPassState()
{
    const Fragmora::Pass* pass = nullptr;
    if (g_DefaultParse != nullptr && g_DefaultParse->GetSubShaderCount() > 0 &&
        g_DefaultParse->GetActiveSubShader().GetPassCount() > 0)
        pass = g_DefaultParse->GetActiveSubShader().GetPass(0);
    Fragmora::SetErrorShaderPassState(pass != nullptr ? &pass->state : nullptr);
}
} // namespace

void SetBuiltinShaderLoader(BuiltinShaderLoader loader)
{
    g_BuiltinShaderLoader = loader;
}

Shader* FindBuiltinShader(const char* resourceName)
{
    return g_BuiltinShaderLoader != nullptr ? g_BuiltinShaderLoader(resourceName) : nullptr;
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    // The text asset's fields, through its accessors: its transfer is private to its own file.
    NamedObject::Transfer(transfer);
    std::string script = GetScriptText(), path = GetPathName();
    TransferAlignedString(transfer, script, "m_Script", kMetaHidden);
    TransferAlignedString(transfer, path, "m_PathName", kMetaHidden);
    if constexpr (TransferFunction::IsReading())
    {
        SetScriptText(script);
        SetPathName(path);
    }
    TRANSFER(m_Dependencies);
    // Written shaders are always baked: their dependencies are complete.
    bool baked = m_ShaderIsBaked;
    if constexpr (TransferFunction::IsWriting())
        baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
    if constexpr (!TransferFunction::IsBuildingTypeTree())
        transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Shader)

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    if (g_DefaultParse == nullptr)
        Fragmora::InitializeGlobals();
    m_Parsed = g_DefaultParse;
    if (mode != kCreateObjectFromNonMainThread)
        PostParseSetup();
}

Shader::~Shader()
{
    DropParsedForm();
    if (g_DefaultShader == this)
        g_DefaultShader = nullptr;
}

bool Shader::HasOwnForm() const
{
    return m_Parsed != nullptr && m_Parsed != g_DefaultParse;
}

void Shader::DropParsedForm()
{
    if (HasOwnForm())
    {
        m_Parsed->ReleaseDeviceResources();
        delete m_Parsed;
    }
    m_Parsed = nullptr;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
}

bool Shader::ReleaseOwnedResources()
{
    if (HasOwnForm())
        m_Parsed->ReleaseDeviceResources();
    return true;
}

void Shader::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A shader made from code has no text yet and keeps the default form its construction gave it
    // until SetScript: parsing the empty text would only log a syntax error of a nameless shader.
    if (mode == kAfterLoadFromCode && GetScriptText().empty())
        return;
    ParseShaderText(GetScriptText().data(), GetScriptText().size());
    PostParseSetup();
}

bool Shader::SetScript(const std::string& text)
{
    SetScriptText(text);
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    ParseShaderText(text.data(), text.size());
    PostParseSetup();
    return IsSupported();
}

bool Shader::IsSupported() const
{
    return m_Parsed != g_DefaultParse;
}

void Shader::ParseShaderText(const char* text, size_t length)
{
    m_NeedsParse = false;
    DropParsedForm();
    Fragmora::ShaderErrors errors;
    std::unique_ptr<Fragmora::ParserShader> tree;
    AssetShaderLookup lookup(m_Dependencies, m_ShaderIsBaked);
    if (!m_ShaderIsBaked)
        m_Dependencies.clear(); // the lookups record them again
    m_Parsed = Fragmora::ParseShader(text, length, lookup, tree, errors, CurrentRendererKind());
    m_ParsedName = Fragmora::CurrentShaderName();
    for (const Fragmora::ShaderError& error : errors.GetErrors())
    {
        const std::string message = "Shader " + std::string(error.warning ? "warning" : "error") + " in '" +
                                    m_ParsedName + "': " + error.message + " at line " + std::to_string(error.line);
        if (error.warning)
            WarningStringObject(message.c_str(), GetInstanceID());
        else
            ErrorStringObject(message.c_str(), GetInstanceID());
    }

    if (!GetGraphicsCaps().hasFixedFunction && m_Parsed != nullptr && g_DefaultParse != nullptr &&
        m_Parsed->GetSubShaderCount() > 0 && m_Parsed->GetActiveSubShader().onlyShadowPasses &&
        g_DefaultParse->GetSubShaderCount() > 0 && g_DefaultParse->GetActiveSubShader().GetPassCount() > 0)
    {
        Fragmora::PrintShaderWarning("Unsupported: '%s' - Inserting default pass.\n", m_ParsedName.c_str());
        m_Parsed->GetActiveSubShader().InsertPassAtFront(g_DefaultParse->GetActiveSubShader().GetPass(0));
    }
    if (m_Parsed == nullptr)
    {
        Fragmora::PrintShaderWarning("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        m_Parsed = g_DefaultParse;
    }
    else if (m_Parsed->GetSubShaderCount() == 0)
    {
        LogPrintf("ERROR: Shader ");
        LogPrintf("%s - Has No SubShaders - Setting to default shader.\n", m_ParsedName.c_str());
        ErrorStringObjectFormat(GetInstanceID(), "No valid subshaders in '%.200s'.shader", m_ParsedName.c_str());
        delete m_Parsed;
        m_Parsed = g_DefaultParse;
    }
}

int Shader::GetMaximumLOD() const
{
    return m_Parsed != nullptr ? m_Parsed->maximumLOD : -1;
}

void Shader::SetMaximumLOD(int lod)
{
    if (!HasOwnForm())
        return;
    m_Parsed->maximumLOD = lod;
    PostParseSetup();
}

void Shader::PostParseSetup()
{
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    if (m_Parsed == nullptr)
        return;
    m_Parsed->PostLoad();
    m_ShadowCasterPass = FindPassWithLightModeTag(*m_Parsed, "SHADOWCASTER");
    m_ShadowCollectorPass = FindPassWithLightModeTag(*m_Parsed, "SHADOWCOLLECTOR");
}

Fragmora::PropertySheet* Shader::MakePropertySheet() const
{
    return m_Parsed != nullptr ? m_Parsed->CreatePropertySheet() : nullptr;
}

const VertexChannelAssigns* Shader::ApplyPass(int subShader, int pass, int32_t stateKey,
                                              const Fragmora::DevicePropertySheet& sheet)
{
    return m_Parsed->GetSubShader(subShader).GetPass(pass)->Apply(stateKey, sheet, this);
}

Fragmora::Pass* Shader::GetShadowCasterPass(int subShader) const
{
    const Fragmora::SubShader& sub = m_Parsed->GetSubShader(subShader);
    if (!sub.castsShadows)
        return nullptr;
    return sub.shadowCasterPass >= 0 ? sub.GetPass(sub.shadowCasterPass) : m_ShadowCasterPass;
}

Fragmora::Pass* Shader::GetShadowCollectorPass(int subShader) const
{
    const Fragmora::SubShader& sub = m_Parsed->GetSubShader(subShader);
    return sub.shadowCollectorPass >= 0 ? sub.GetPass(sub.shadowCollectorPass) : m_ShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Parsed != nullptr ? m_Parsed->GetActiveSubShaderIndex() : 0;
}

int Shader::FindSubShaderWithTag(Fragmora::ShaderTagID tag, Fragmora::ShaderTagID value) const
{
    if (m_Parsed == nullptr)
        return -1;
    for (int i = 0; i < m_Parsed->GetSubShaderCount(); ++i)
    {
        const auto found = m_Parsed->GetSubShader(i).tags.find(tag);
        if (found != m_Parsed->GetSubShader(i).tags.end() && found->second == value)
            return i;
    }
    return -1;
}

Shader* Shader::GetDependencyShader(const char* dependencyName)
{
    const char* name = m_Parsed != nullptr ? m_Parsed->FindDependency(dependencyName) : nullptr;
    if (name == nullptr || *name == '\0')
        return nullptr;
    return FindReferencedShader(name, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::GetDefault()
{
    if (g_DefaultShader != nullptr || g_BuiltinShaderLoader == nullptr)
        return g_DefaultShader;
    g_DefaultShader = g_BuiltinShaderLoader(kDefaultShaderResource);
    if (g_DefaultShader != nullptr && g_DefaultParse == nullptr)
    {
        g_DefaultParse = g_DefaultShader->m_Parsed;
        PublishDefaultPassState();
    }
    return g_DefaultShader;
}

Shader* Shader::GetClearShader()
{
    // Looked up again once destroyed: the reference is kept as an instance ID.
    static int32_t s_ClearShaderID = 0;
    if (Shader* shader = ResolveInstanceIDAs<Shader>(s_ClearShaderID))
        return shader;
    Shader* shader = g_BuiltinShaderLoader != nullptr ? g_BuiltinShaderLoader("Internal-Clear.shader") : nullptr;
    s_ClearShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

Shader* Shader::FindReferencedShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    // Finding a shader may parse it, which sets the parser's current name.
    const std::string current = Fragmora::CurrentShaderName();
    Shader* found = nullptr;
    if (baked)
    {
        const char* renamed = LegacyShaderNameTarget(name);
        for (size_t i = 0; i < dependencies.size() && found == nullptr; ++i)
        {
            Shader* shader = dependencies[i].Resolve();
            if (shader == nullptr)
                continue;
            if (shader->m_NeedsParse)
            {
                shader->ParseShaderText(shader->GetScriptText().data(), shader->GetScriptText().size());
                shader->PostParseSetup();
            }
            if (shader->m_ParsedName == name || (renamed != nullptr && shader->m_ParsedName == renamed))
                found = shader;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
        found = mapper->FindShader(name);
    if (found != nullptr && found->m_NeedsParse)
    {
        found->ParseShaderText(found->GetScriptText().data(), found->GetScriptText().size());
        found->PostParseSetup();
    }
    if (found != nullptr && !baked &&
        std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
        dependencies.push_back(PPtr<Shader>(found));
    Fragmora::CurrentShaderName() = current;
    return found;
}

int Shader::GetGlobalMaximumLOD()
{
    return Fragmora::GetGlobalMaximumShaderLOD();
}

void Shader::SetGlobalMaximumLOD(int lod)
{
    if (lod == Fragmora::GetGlobalMaximumShaderLOD())
        return;
    Fragmora::SetGlobalMaximumShaderLOD(lod);
    for (Shader* shader : LoadedShaders())
        if (shader->m_Parsed != nullptr)
            shader->PostParseSetup();
}

void Shader::AddToResetList(Shader* shader)
{
    Fragmora::AddShaderToResetList(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::DeleteAllParsedShaders()
{
    const std::vector<int32_t> listed = Fragmora::GetShaderResetList();
    if (listed.empty())
        return;
    for (int32_t id : listed)
    {
        Shader* shader = ResolveInstanceIDAs<Shader>(id);
        if (shader == nullptr || !shader->HasOwnForm())
            continue;
        shader->DropParsedForm();
        shader->m_Parsed = g_DefaultParse;
    }
    Fragmora::ClearShaderResetList();
}

void Shader::RecreateAllGpuPrograms()
{
    const std::vector<Shader*> shaders = LoadedShaders();
    std::vector<int32_t> ids;
    for (Shader* shader : shaders)
    {
        ids.push_back(shader->GetInstanceID());
        if (shader->HasOwnForm())
        {
            shader->DropParsedForm();
            shader->m_NeedsParse = true;
        }
    }
    // Parsing one shader may destroy or load others: each is looked up again.
    for (int32_t id : ids)
    {
        Shader* shader = ResolveInstanceIDAs<Shader>(id);
        if (shader == nullptr || shader == g_DefaultShader)
            continue;
        shader->ParseShaderText(shader->GetScriptText().data(), shader->GetScriptText().size());
        shader->PostParseSetup();
    }
}

void Shader::CleanupShaderSystem()
{
    for (Shader* shader : LoadedShaders())
        if (shader->m_Parsed == g_DefaultParse)
            shader->m_Parsed = nullptr;
    Fragmora::SetErrorShaderPassState(nullptr);
    if (g_DefaultParse != nullptr)
    {
        g_DefaultParse->ReleaseDeviceResources();
        delete g_DefaultParse;
    }
    g_DefaultParse = nullptr;
}

void RegisterClassCallbacks_Shader()
{
    RegisterClassCallbacks(Shader::kClassID, &Shader::RegisterClass, nullptr, nullptr, nullptr);
}
