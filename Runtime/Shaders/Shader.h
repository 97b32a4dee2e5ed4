#pragma once
// Shader: the asset of a shader text and its runtime form. A text that does not parse, or leaves
// no subshader this device runs, draws as the default shader, whose runtime form every such
// shader shares without owning it.

#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"

#include <cstdint>
#include <string>
#include <vector>

struct VertexChannelAssigns;
namespace Fragmora
{
class DevicePropertySheet;
class Pass;
class PropertySheet;
class Shader;
}

class Shader : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(Shader, TextAsset, 48)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    // Releases the device side of every pass (not of the shared default form); true.
    bool ReleaseOwnedResources() override;
    void AfterLoad(int mode) override;
    const char* GetName() const override { return m_ParsedName.c_str(); }
    const std::string& GetScriptClassName() const override { return m_ParsedName; }
    // Parses the text; true when the shader runs here (it is not the default shader's form).
    bool SetScript(const std::string& text) override;
    void ParseShaderText(const char* text, size_t length);
    bool IsSupported() const;

    Fragmora::Shader* GetShaderLabShader() const { return m_Parsed; }
    // A new sheet of the declared defaults; the caller holds its one reference. Null without a form.
    Fragmora::PropertySheet* MakePropertySheet() const;
    // No range check: the caller passes a valid subshader and pass.
    const VertexChannelAssigns* ApplyPass(int subShader, int pass, int32_t stateKey,
                                          const Fragmora::DevicePropertySheet& sheet);
    Fragmora::Pass* GetShadowCasterPass(int subShader) const;
    Fragmora::Pass* GetShadowCollectorPass(int subShader) const;
    // The first caster and collector over all subshaders, or null.
    Fragmora::Pass* GetFirstShadowCasterPass() const { return m_ShadowCasterPass; }
    Fragmora::Pass* GetFirstShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetActiveSubShaderIndex() const;
    // The first subshader whose tag map holds the tag with the value, or -1.
    int FindSubShaderWithTag(Fragmora::ShaderTagID tag, Fragmora::ShaderTagID value) const;
    // The shader the text names under a dependency name, or null.
    Shader* GetDependencyShader(const char* dependencyName);
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool NeedsParse() const { return m_NeedsParse; }

    // The default shader ("Internal-ErrorShader.shader"), loaded once; null when it is missing.
    static Shader* GetDefault();
    // The built-in clear shader ("Internal-Clear.shader", one pass per clear mask), or null.
    static Shader* GetClearShader();
    // The shader a text refers to by name: baked, only among the dependencies (by name or legacy
    // name); otherwise through the script mapper, recording it among the dependencies.
    static Shader* FindReferencedShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
    // The shader's own LOD limit (-1: the global one); a new value re-selects its active
    // subshader. The default shader's shared form keeps its own.
    int GetMaximumLOD() const;
    void SetMaximumLOD(int lod);
    static int GetGlobalMaximumLOD();
    // A new value re-selects the active subshader of every loaded shader.
    static void SetGlobalMaximumLOD(int lod);
    // Lists a shader whose programs could not be used; it draws as the default shader from the
    // next DeleteAllParsedShaders on.
    static void AddToResetList(Shader* shader);
    static void DeleteAllParsedShaders();
    // After the device was made again: every shader with its own form parses its text again.
    static void RecreateAllGpuPrograms();
    // Frees the shared default form (shutdown).
    static void CleanupShaderSystem();

private:
    // The active subshader and the shadow passes of the form.
    void PostParseSetup();
    void DropParsedForm();
    bool HasOwnForm() const;

    Fragmora::Shader* m_Parsed = nullptr;
    Fragmora::Pass* m_ShadowCasterPass = nullptr;
    Fragmora::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ParsedName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
};

// The loader of the default resources' shaders, installed by the area that owns them; until then
// there is no default shader.
using BuiltinShaderLoader = Shader* (*)(const char* resourceName);
void SetBuiltinShaderLoader(BuiltinShaderLoader loader);
// A shader of the default resources through the installed loader; null without one or when missing.
Shader* FindBuiltinShader(const char* resourceName);

void RegisterClassCallbacks_Shader();
