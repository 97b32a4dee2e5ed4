#include "Runtime/Procedural/SubstanceSystem.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceLinker.h"

#include <algorithm>
#include <cstdlib>

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem;
}

SubstanceSystem::SubstanceSystem()
{
    using namespace ProceduralKit;
    ContextInit(&m_KitContext, this, kEngineApiVersion, 0);
    ContextSetCallback(m_KitContext, kCallbackMalloc, &SubstanceSystem::OnMalloc);
    ContextSetCallback(m_KitContext, kCallbackFree, &SubstanceSystem::OnFree);
    ContextSetCallback(m_KitContext, kCallbackInputImageLock, &SubstanceSystem::OnInputImageLock);
    ContextSetCallback(m_KitContext, kCallbackOutputCompleted, &SubstanceSystem::OnOutputCompleted);
    s_SubstanceSystem = this;
}

SubstanceSystem::~SubstanceSystem()
{
    if (m_KitContext)
        ProceduralKit::ContextRelease(m_KitContext);
    if (s_SubstanceSystem == this)
        s_SubstanceSystem = nullptr;
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    alignment = std::max<size_t>(alignment, 16);
    void* pointer = std::aligned_alloc(alignment, (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment);
    if (pointer == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return pointer;
}

void SubstanceSystem::OnFree(void* pointer)
{
    std::free(pointer);
}

void SubstanceSystem::FreeOutputs(SubstanceOutputs& outputs)
{
    for (auto& [texture, data] : outputs)
        OnFree(data.pixels);
    outputs.clear();
}

void SubstanceSystem::OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex)
{
    using namespace ProceduralKit;
    auto* system = static_cast<SubstanceSystem*>(ContextUserData(HandleContext(handle)));
    OutputDescription description;
    if (system == nullptr || system->m_CurrentOutputs == nullptr ||
        HandleGetOutputDesc(handle, outputIndex, &description) != kResultOk)
        return;
    const auto texture = system->m_OutputTextureMap.find(description.identifier);
    SubstanceTextureData data;
    if (texture == system->m_OutputTextureMap.end() ||
        HandleGetOutputTexture(handle, kFlagByIdentifier, description.identifier, 1, &data) != kResultOk)
        return;
    SubstanceTextureData& slot = (*system->m_CurrentOutputs)[texture->second];
    OnFree(slot.pixels);
    slot = data;
}

void SubstanceSystem::OnInputImageLock(ProceduralKit::Handle* handle, uint32_t, uint32_t inputIdentifier, uint32_t,
                                       ProceduralKit::SubstanceTextureInput* request)
{
    using namespace ProceduralKit;
    auto* system = static_cast<SubstanceSystem*>(ContextUserData(HandleContext(handle)));
    if (system == nullptr || system->m_CurrentMaterial == nullptr || request == nullptr)
        return;
    // The material knows its inputs by handle index; the kit asks by identifier.
    InputDescription description;
    for (uint32_t index = 0; HandleGetInputDesc(handle, index, &description) == kResultOk; ++index)
        if (description.identifier == inputIdentifier)
            return system->m_CurrentMaterial->ApplyTextureInput(index, *request);
}

bool SubstanceSystem::GenerateNow(ProceduralMaterial& material)
{
    if (material.GetSubstanceHandle() == nullptr && (material.GetFlags() & ProceduralMaterial::kFlagBroken) == 0)
        PackSubstances({&material}, m_KitContext);
    SubstanceOutputs outputs;
    m_CurrentOutputs = &outputs;
    m_CurrentMaterial = &material;
    const bool delivered = material.Generate(outputs);
    m_CurrentOutputs = nullptr;
    m_CurrentMaterial = nullptr;
    material.ReleaseTextureInputImages(); // the end of its (one-material) batch
    for (auto& [texture, data] : outputs)
        texture->UploadGeneratedData(data);
    FreeOutputs(outputs);
    return delivered;
}
