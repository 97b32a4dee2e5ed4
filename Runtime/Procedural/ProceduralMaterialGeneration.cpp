// A procedural material's generation step: what must be computed, its pushes to the kit, the
// computation.
#include "Runtime/Procedural/ProceduralMaterial.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"

bool ProceduralMaterial::Generate(std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& /*outputs: filled by the system's output callback*/)
{
    using namespace ProceduralKit;
    if (m_Flags & kFlagBroken)
        return true;
    Handle* handle = GetSubstanceHandle();
    if (handle == nullptr)
        return false;
    // The disk cache (behaviours 4 and 5) and the system's per-material budget come with them.
    const std::set<uint32_t> cached;
    bool changed = false;
    std::set<uint32_t> altered;
    ApplyInputsToKit(0, changed, altered);
    if (m_Flags & kFlagRegenerateAll)
        for (ProceduralTexture* texture : GetTextures())
            if (texture)
                altered.insert(texture->GetBaseOutputID());
    ApplyOutputsToKit(changed, 0, altered, cached);
    ApplyInputsToKit(1, changed, altered);
    ApplyOutputsToKit(changed, 1, altered, cached);
    if ((m_Flags & kFlagRegenerateAll) == 0 && !changed)
    {
        HandleFlush(handle);
        return false;
    }
    if (HandleStart(handle, 0) != kResultOk)
        ErrorStringObject("Failed to start substance computation", GetInstanceID());
    HandleFlush(handle);
    return true;
}

void ProceduralMaterial::ApplyOutputsToKit(bool& changed, int pass, std::set<uint32_t>& altered,
                                           const std::set<uint32_t>& cached)
{
    using namespace ProceduralKit;
    const std::vector<ProceduralTexture*> textures = GetTextures();
    if (pass == 0)
        for (ProceduralTexture* texture : textures)
            if (texture && texture->GetDataWidth() == 0) // never shown generated or baked pixels
            {
                altered.insert(texture->GetBaseOutputID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    std::map<uint32_t, ProceduralTexture*>& outputMap = system->GetOutputTextureMap();
    outputMap.clear();
    std::vector<uint32_t> pushed;
    for (ProceduralTexture* texture : textures)
        if (texture && altered.count(texture->GetBaseOutputID()) && !cached.count(texture->GetBaseOutputID()))
        {
            outputMap[texture->GetCurrentOutputID()] = texture;
            pushed.push_back(texture->GetCurrentOutputID());
        }
    if (pushed.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const uint32_t flags = pass == 0 ? kFlagOutputs : (kFlagOutputs | kFlagHint);
    if (HandlePushOutputs(GetSubstanceHandle(), flags, pushed.data(), static_cast<uint32_t>(pushed.size()), nullptr) !=
        kResultOk)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}
