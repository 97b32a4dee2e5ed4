#pragma once
// The runnable form of a shader asset: its subshaders (its own, then its fallback's), the one that
// is active under the LOD limit, the subshader of each render path, and the removal of what the
// device cannot run.

#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Fragmora
{
class PropertySheet;
class Shader;

// Render path families, in the order of the render path table.
enum RenderPathFamily : int
{
    kPathVertexLit = 0,
    kPathVertexLitLightmapped = 1,
    kPathForward = 2,
    kPathLightPrePass = 3,
    kRenderPathCount = 4
};

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Shares the passes (one more reference each), the tags, LOD, shadow settings and channel mask;
    // every pass counts; paths, forward-add flags and the queue are set up again.
    static SubShader* Clone(const SubShader& other);

    // Appends the pass with a reference of its own; it counts.
    void AddPass(Pass* pass);
    // The same at the front (the default pass a shadow-only subshader draws with).
    void InsertPassAtFront(Pass* pass);
    // Appends, with a reference each, every pass whose name is exactly name.
    void FindPassesByName(const std::string& name, std::vector<Pass*>& out) const;
    void ReleaseDeviceResources();
    void UpdateChannelMask(const DevicePropertySheet& sheet);
    // The paths its passes' light modes serve, the shadow passes, the shadow casting and the queue.
    void Setup();
    // The first counted pass whose light mode tag names the mode, or -1.
    int FindPassWithLightMode(int lightMode) const;
    // Drops what the device cannot run: an unsupported shadow pass moves behind the counted passes;
    // on a device without fixed function other unsupported passes go with a console line (only
    // shadow passes left: supported, flagged); an unsupported VertexLMRGBM pass goes silently;
    // any other unsupported pass makes the subshader unsupported.
    bool IsSupported(const DevicePropertySheet& sheet, const char* shaderName);

    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[index]; }
    int GetCountedPasses() const { return m_CountedPasses; }

    ShaderTagMap tags;
    uint32_t channelMask = 0;
    std::vector<int32_t> reserved; // kept with the subshader; nothing reads it
    int lod = 0;
    uint32_t supportedPaths = 0; // bit per RenderPathFamily
    bool hasForwardAdd = false;
    bool forwardAddShadows = false;
    bool onlyShadowPasses = false;
    bool castsShadows = true;
    int shadowCasterPass = -1;
    int shadowCollectorPass = -1;
    int32_t renderQueue = -1;

private:
    std::vector<Pass*> m_Passes;
    int m_CountedPasses = 0;
};

// The runtime shader a shader of a name stands for, as the shader asset finds it (by the asset's
// dependencies when baked, else by the global name table).
class ShaderNameLookup
{
public:
    virtual const Shader* Find(const std::string& shaderName) const = 0;

protected:
    ~ShaderNameLookup() = default;
};

class Shader
{
public:
    Shader();
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Appends clones of the fallback's subshaders; a fallback not found is printed.
    void ResolveFallback(const ShaderNameLookup& lookup, const char* shaderName);
    // Prints each dependency not found, removes the subshaders the device cannot run, and gathers
    // the channel masks and the properties the render states read.
    void CheckDependenciesAndSupport(const ShaderNameLookup& lookup, const char* shaderName);
    // Sets every subshader up and chooses the active one, the render path table, the default
    // queue and the projector flag under the LOD limit.
    void PostLoad();

    // The tag's value in the active subshader (activeOnly), else in the first that has it; -1.
    ShaderTagID GetTagValue(ShaderTagID name, bool activeOnly) const;
    int32_t GetSubShaderRenderQueue(int index) const;
    // The shader name of the first dependency of that name (case-sensitive), or null.
    const char* FindDependency(const char* dependencyName) const;
    // A copy of the default properties; the caller holds its one reference.
    PropertySheet* CreatePropertySheet() const;
    void ReleaseDeviceResources();
    // Every counted pass prepares its state block for the key.
    void PrepareRenderStates(int32_t stateKey, const DevicePropertySheet& sheet);

    // Takes over the sheet's reference.
    void SetDefaultProperties(PropertySheet* sheet);
    PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes the subshader.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetRenderPathSubShader(int path) const { return m_RenderPaths[path]; }
    int32_t GetDefaultRenderQueue() const { return m_DefaultRenderQueue; }
    bool IgnoresProjectors() const { return m_IgnoreProjectors; }
    const std::vector<int32_t>& GetStateProperties() const { return m_StateProperties; }

    int maximumLOD = -1; // -1: the global maximum
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)

private:
    std::vector<SubShader*> m_SubShaders;
    int m_RenderPaths[kRenderPathCount] = {-1, -1, -1, -1};
    int m_ActiveSubShader = 0;
    int32_t m_DefaultRenderQueue = kQueueGeometry;
    bool m_IgnoreProjectors = false;
    std::vector<int32_t> m_StateProperties;
    PropertySheet* m_DefaultProperties = nullptr;
};

// The render queue of a QUEUE tag's value into queue; an invalid text logs "Undefined Queue" and
// leaves it.
void ReadQueueTag(const ShaderTagMap& tags, int32_t& queue);
}
