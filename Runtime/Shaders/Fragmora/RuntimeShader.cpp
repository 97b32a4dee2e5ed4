// Runtime shaders and subshaders: set-up, the active subshader and render paths, fallbacks,
// dependencies and the removal of what the device cannot run.

#include "Runtime/Shaders/Fragmora/RuntimeShader.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"

#include <algorithm>
#include <cstring>

namespace Fragmora
{
namespace
{
// Turns a shader's list of subshaders into what the current device can draw. ResolveFallback
// appends clones, CheckDependenciesAndSupport then trims or deletes subshaders, and PostLoad last
// reads the light modes and tags of what is left to fill the path table, whose entries are indices
// into that list. Passes are reference counted and shared between clones, while each subshader
// belongs to one shader. Unsupported shadow passes stay behind a counted range, and the light mode
// search, state collection and state preparation stop at that count.
constexpr uint32_t kOnlyAlwaysPaths = (1u << kPathVertexLit) | (1u << kPathForward);

// The tag ids the set-up compares with, interned once.
struct SubShaderTagIDs
{
    ShaderTagID lightMode = GetShaderTagID("LIGHTMODE");
    ShaderTagID shadowCaster = GetShaderTagID("SHADOWCASTER");
    ShaderTagID shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
    ShaderTagID vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
    ShaderTagID shadowSupport = GetShaderTagID("SHADOWSUPPORT");
    ShaderTagID forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
    ShaderTagID queue = GetShaderTagID("QUEUE");
    ShaderTagID ignoreProjector = GetShaderTagID("IGNOREPROJECTOR");
    ShaderTagID trueValue = GetShaderTagID("true");
};

// The function-local static interns the ids on the first call, not during static initialisation,
// so it does not depend on the tag table being constructed before this file's globals.
const SubShaderTagIDs& TagIDs()
{
    static const SubShaderTagIDs tags;
    return tags;
}

// The value id of a tag, or -1.
ShaderTagID TagValueOf(const ShaderTagMap& tags, ShaderTagID name)
{
    const auto found = tags.find(name);
    return found != tags.end() ? found->second : -1;
}

bool IsShadowPass(const Pass& pass)
{
    // A pass without a LIGHTMODE tag yields -1 and is not a shadow pass.
    const ShaderTagID mode = TagValueOf(pass.tags, TagIDs().lightMode);
    return mode != -1 && (mode == TagIDs().shadowCaster || mode == TagIDs().shadowCollector);
}

} // namespace

// Callers seed queue with the value they want when there is no tag: Setup passes -1 for "none",
// PostLoad passes kQueueGeometry.
void ReadQueueTag(const ShaderTagMap& tags, int32_t& queue)
{
    const ShaderTagID value = TagValueOf(tags, TagIDs().queue);
    if (value == -1)
        return;
    const std::string text = GetShaderTagString(value);
    if (!ParseRenderQueue(text.c_str(), queue))
        ErrorString(("Undefined Queue: '" + text + "'").c_str());
}

// SubShader

SubShader::~SubShader()
{
    // Drops only this subshader's references; a pass that a clone or a UsePass also holds lives
    // on.
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::Clone(const SubShader& other)
{
    auto* clone = new SubShader();
    for (Pass* pass : other.m_Passes)
    {
        pass->Retain();
        clone->m_Passes.push_back(pass);
    }
    // The source may hold shadow passes behind its count. Counting them all again makes the
    // clone's own IsSupported examine them afresh: 3 passes with 2 counted give a clone that
    // counts 3.
    clone->m_CountedPasses = static_cast<int>(clone->m_Passes.size());
    clone->tags = other.tags;
    clone->lod = other.lod;
    clone->castsShadows = other.castsShadows;
    clone->shadowCasterPass = other.shadowCasterPass;
    clone->shadowCollectorPass = other.shadowCollectorPass;
    clone->channelMask = other.channelMask;
    return clone;
}

// Add passes before IsSupported has moved any behind the count. Afterwards the new pass would land
// behind the moved ones, and the raised count would take in a moved pass instead.
void SubShader::AddPass(Pass* pass)
{
    pass->Retain();
    m_Passes.push_back(pass);
    ++m_CountedPasses;
}

// Every pass index grows by one, so shadow pass indices found earlier are stale until Setup runs
// again.
void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_CountedPasses;
}

void SubShader::FindPassesByName(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
        if (pass->name == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
}

// Acts on the shared Pass objects themselves, so it also reaches the clones and other subshaders
// that hold them.
void SubShader::ReleaseDeviceResources()
{
    for (Pass* pass : m_Passes)
        pass->ReleaseDeviceResources();
}

void SubShader::UpdateChannelMask(const DevicePropertySheet& sheet)
{
    channelMask = 0;
    for (Pass* pass : m_Passes)
        channelMask |= pass->GetChannelMask(sheet);
}

// Safe to repeat for the paths, flags, shadow indices and queue, which are all reset first;
// castsShadows is only ever lowered. It must follow IsSupported, because moving or erasing passes
// changes the indices stored here.
void SubShader::Setup()
{
    supportedPaths = 0;
    hasForwardAdd = forwardAddShadows = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ComputeLightMode())
        {
        case kLightModeVertex:
            supportedPaths |= 1u << kPathVertexLit;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            supportedPaths |= 1u << kPathVertexLitLightmapped;
            break;
        case kLightModeForwardBase:
            supportedPaths |= 1u << kPathForward;
            break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal:
            supportedPaths |= 1u << kPathLightPrePass;
            break;
        case kLightModeForwardAdd:
            hasForwardAdd = true;
            // The mere presence of a SHADOWSUPPORT tag is enough here; its value is not looked at.
            if (pass->state.HasShadowProgram() || pass->tags.count(TagIDs().shadowSupport) != 0)
                forwardAddShadows = true;
            break;
        case kLightModeAlways:
            hasAlways = true;
            break;
        default:
            break;
        }
    }
    // Always passes count only when no pass names a path. The mask is then bits 0 and 2, so 1 + 4
    // = 5: vertex lit and forward. One ForwardBase pass beside an Always pass gives just 4.
    if (supportedPaths == 0 && hasAlways)
        supportedPaths = kOnlyAlwaysPaths;
    shadowCasterPass = FindPassWithLightMode(kLightModeShadowCaster);
    shadowCollectorPass = FindPassWithLightMode(kLightModeShadowCollector);
    if (TagValueOf(tags, TagIDs().forceNoShadowCasting) == TagIDs().trueValue)
        castsShadows = false;
    renderQueue = -1;
    ReadQueueTag(tags, renderQueue);
}

int SubShader::FindPassWithLightMode(int lightMode) const
{
    const char* name = LightModeName(lightMode);
    if (name == nullptr)
        return -1;
    // Tag texts are interned with letters folded, so the name's id is the value's.
    const ShaderTagID wanted = GetShaderTagID(name);
    for (int i = 0; i < m_CountedPasses && i < GetPassCount(); ++i)
        if (TagValueOf(m_Passes[i]->tags, TagIDs().lightMode) == wanted)
            return i;
    return -1;
}

// After false the subshader may already have lost passes, so the caller is expected to delete it,
// as CheckDependenciesAndSupport does. An empty subshader counts as supported.
bool SubShader::IsSupported(const DevicePropertySheet& sheet, const char* shaderName)
{
    if (m_Passes.empty())
        return true;
    const bool fixedFunction = GetGraphicsCaps().hasFixedFunction;
    bool removed = false;
    // Passes from the count on were moved there as unsupported shadow passes: already examined.
    int i = 0;
    // The index advances only past a supported pass; moving or erasing one brings the next pass to
    // the same index. The count shrinks as well, so the loop ends.
    while (i < m_CountedPasses && i < GetPassCount())
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet, shaderName))
        {
            ++i;
            continue;
        }
        // With passes A, S, B and S an unsupported shadow pass at index 1, the rotation gives A,
        // B, S and the count drops from 3 to 2. B is examined next, and S keeps its reference but
        // is no longer counted.
        if (IsShadowPass(*pass))
        {
            // To the end, out of the counted passes, without losing the last counted one.
            std::rotate(m_Passes.begin() + i, m_Passes.begin() + i + 1, m_Passes.end());
            --m_CountedPasses;
            continue;
        }
        const bool rgbm = TagValueOf(pass->tags, TagIDs().lightMode) == TagIDs().vertexLMRGBM;
        // Without fixed function the pass is erased with a warning and the verdict waits until the
        // loop ends. With fixed function only a VertexLMRGBM pass may be erased, and removed stays
        // false, so that loss alone does not fail the subshader.
        if (!fixedFunction)
        {
            PrintShaderWarning("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass->name.c_str());
            removed = true;
        }
        else if (!rgbm)
            return false;
        m_Passes.erase(m_Passes.begin() + i);
        --m_CountedPasses;
        pass->Release();
    }
    if (!removed)
        return true;
    if (m_Passes.empty())
    {
        PrintShaderWarning("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    // Once a pass was removed with a warning, one remaining non-shadow pass rejects the whole
    // subshader. Passes moved behind the count are looked at too, but they are shadow passes and
    // cannot cause this.
    for (const Pass* pass : m_Passes)
        if (!IsShadowPass(*pass))
        {
            PrintShaderWarning("Unsupported: '%s' - Has unsupported passes\n", shaderName);
            return false;
        }
    onlyShadowPasses = true;
    return true;
}

// Shader

Shader::Shader() = default;

Shader::~Shader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void Shader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

// The clones go behind the shader's own subshaders, so PostLoad's first-match searches prefer the
// shader's own. The fallback's list is taken as it stands now, including clones it has already
// appended.
void Shader::ResolveFallback(const ShaderNameLookup& lookup, const char* shaderName)
{
    if (fallbackName.empty())
        return;
    const Shader* fallback = lookup.Find(fallbackName);
    if (fallback == nullptr)
    {
        LogPrintf("Shader '%s': fallback shader '%s' not found\n", shaderName, fallbackName.c_str());
        return;
    }
    // A shader whose fallback chain comes back to itself would clone its own growing list.
    if (fallback == this)
        return;
    for (const SubShader* subShader : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::Clone(*subShader));
}

void Shader::CheckDependenciesAndSupport(const ShaderNameLookup& lookup, const char* shaderName)
{
    for (const auto& [dependencyName, dependencyShader] : dependencies)
        if (lookup.Find(dependencyShader) == nullptr)
            LogPrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName, dependencyName.c_str(),
                      dependencyShader.c_str());
    // The support test, channel masks and state collection below all read a sheet, so a shader
    // without one gets an empty sheet that it owns.
    if (m_DefaultProperties == nullptr)
        m_DefaultProperties = new PropertySheet();
    const PropertySheet& defaults = *m_DefaultProperties;
    // Walking backwards keeps the indices still to be visited valid when an entry is erased.
    for (int i = GetSubShaderCount() - 1; i >= 0; --i)
        if (!m_SubShaders[i]->IsSupported(defaults, shaderName))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    // Runs after the removal, so deleted subshaders add nothing to the state properties.
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->UpdateChannelMask(defaults);
        for (int pass = 0; pass < subShader->GetCountedPasses(); ++pass)
            subShader->GetPass(pass)->state.CollectStateProperties(defaults, m_StateProperties);
    }
}

void Shader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->Setup();
    // A shader's own maximumLOD replaces the global limit, even when it is higher.
    const int limit = maximumLOD != -1 ? maximumLOD : GetGlobalMaximumShaderLOD();
    const auto eligible = [&](int index) { return m_SubShaders[index]->lod <= limit; };

    // The first subshader within the limit wins, so list order matters: LODs 400, 200, 100 under a
    // limit of 250 choose index 1. If none is within the limit, index 0 stays active.
    m_ActiveSubShader = 0;
    for (int i = 0; i < GetSubShaderCount(); ++i)
        if (eligible(i))
        {
            m_ActiveSubShader = i;
            break;
        }
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPaths[path] = -1;
        for (int i = 0; i < GetSubShaderCount(); ++i)
            if (eligible(i) && (m_SubShaders[i]->supportedPaths & (1u << path)) != 0)
            {
                m_RenderPaths[path] = i;
                break;
            }
        // Forward and pre-pass never point behind a subshader that serves a simpler path.
        if (path >= kPathForward && m_RenderPaths[path] != -1)
            for (int lower = 0; lower < path; ++lower)
                if (m_RenderPaths[lower] != -1 && m_RenderPaths[lower] < m_RenderPaths[path])
                {
                    m_RenderPaths[path] = -1;
                    break;
                }
    }

    m_DefaultRenderQueue = kQueueGeometry;
    m_IgnoreProjectors = false;
    // GetActiveSubShader indexes the list unchecked, so an empty shader must stop here with the
    // default queue.
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    ReadQueueTag(active.tags, m_DefaultRenderQueue);
    m_IgnoreProjectors = TagValueOf(active.tags, TagIDs().ignoreProjector) == TagIDs().trueValue;
}

ShaderTagID Shader::GetTagValue(ShaderTagID name, bool activeOnly) const
{
    if (activeOnly)
        return m_SubShaders.empty() ? -1 : TagValueOf(GetActiveSubShader().tags, name);
    // Searches in list order and ignores the LOD limit, so the value may come from a subshader
    // that is not active.
    for (const SubShader* subShader : m_SubShaders)
    {
        const ShaderTagID value = TagValueOf(subShader->tags, name);
        if (value != -1)
            return value;
    }
    return -1;
}

// An index out of range and a subshader without a queue of its own both get the default queue,
// which PostLoad took from the active subshader.
int32_t Shader::GetSubShaderRenderQueue(int index) const
{
    const int32_t queue = index >= 0 && index < GetSubShaderCount() ? m_SubShaders[index]->renderQueue : -1;
    return queue != -1 ? queue : m_DefaultRenderQueue;
}

// The returned text belongs to the dependencies list and is valid only while that list is
// unchanged.
const char* Shader::FindDependency(const char* dependencyName) const
{
    for (const auto& [name, shader] : dependencies)
        if (name == dependencyName)
            return shader.c_str();
    return nullptr;
}

PropertySheet* Shader::CreatePropertySheet() const
{
    return m_DefaultProperties != nullptr ? new PropertySheet(*m_DefaultProperties) : new PropertySheet();
}

void Shader::ReleaseDeviceResources()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ReleaseDeviceResources();
}

// Stops at the counted passes, so shadow passes the device cannot run get no state block.
void Shader::PrepareRenderStates(int32_t stateKey, const DevicePropertySheet& sheet)
{
    for (SubShader* subShader : m_SubShaders)
        for (int pass = 0; pass < subShader->GetCountedPasses(); ++pass)
            subShader->GetPass(pass)->state.PrepareStateBlock(stateKey, sheet);
}
} // namespace Fragmora
