#include "Runtime/Procedural/SubstanceSystem.h"

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceLinker.h"

#include <algorithm>
#include <cstdlib>

namespace
{
std::unique_ptr<SubstanceSystem> s_SubstanceSystem;
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem.get();
}

void CreateSubstanceSystem()
{
    if (!s_SubstanceSystem)
        s_SubstanceSystem = std::make_unique<SubstanceSystem>();
}

void DestroySubstanceSystem()
{
    s_SubstanceSystem.reset();
}

SubstanceSystem::SubstanceSystem()
{
    using namespace ProceduralKit;
    ContextInit(&m_KitContext, this, kEngineApiVersion, 0);
    ContextSetCallback(m_KitContext, kCallbackMalloc, &SubstanceSystem::OnMalloc);
    ContextSetCallback(m_KitContext, kCallbackFree, &SubstanceSystem::OnFree);
    ContextSetCallback(m_KitContext, kCallbackInputImageLock, &SubstanceSystem::OnInputImageLock);
    ContextSetCallback(m_KitContext, kCallbackRaiseMemoryBudget, &SubstanceSystem::OnRaiseMemoryBudget);
    ContextSetCallback(m_KitContext, kCallbackOutputCompleted, &SubstanceSystem::OnOutputCompleted);
}

SubstanceSystem::~SubstanceSystem()
{
    if (m_KitContext)
        ProceduralKit::ContextRelease(m_KitContext); // materials' handles may outlive it
}

uint32_t SubstanceBudgetLevelToBytes(int level)
{
    switch (level)
    {
    case 0: return 64u << 20;
    case 1: return 128u << 20;
    case 2: return 256u << 20;
    case 3: return 0;
    default: return 1;
    }
}

void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial& material, bool useProcessingLevel, bool raiseLevel)
{
    using namespace ProceduralKit;
    Handle* handle = material.GetSubstanceHandle();
    if (handle == nullptr)
        return;
    if (raiseLevel)
        material.SetProcessingBudgetLevel(material.GetProcessingBudgetLevel() + 1);
    SubstanceHardwareResources resources;
    resources.bytes[4] = 9; // the one processor the kit may use
    for (int slot = 1; slot < 32; ++slot)
        resources.bytes[4 + slot] = 1;
    uint32_t budget = SubstanceBudgetLevelToBytes(material.GetIdleBudgetLevel());
    if (useProcessingLevel)
    {
        budget = SubstanceBudgetLevelToBytes(material.GetProcessingBudgetLevel());
        if (budget == 1)
            budget = 64u << 20;
    }
    resources.SetMemoryBudget(budget);
    if (HandleSetHardwareResources(handle, 0, &resources, nullptr, nullptr) != kResultOk)
        ErrorStringObject("Failed to set substance memory budget", material.GetInstanceID());
    if (!raiseLevel && HandleStart(handle, 0) != kResultOk)
        ErrorStringObject("Failed to update substance memory budget", material.GetInstanceID());
}

void SubstanceSystem::BeginMaterialBudget()
{
    if (m_CurrentMaterial == nullptr)
        return;
    ProceduralMaterial* previous = ResolveInstanceIDAs<ProceduralMaterial>(m_BudgetMaterialID);
    if (previous && previous->GetSubstanceHandle() != m_CurrentMaterial->GetSubstanceHandle())
        UpdateMemoryBudget(*previous, false, false);
    m_BudgetMaterialID = m_CurrentMaterial->GetInstanceID();
    UpdateMemoryBudget(*m_CurrentMaterial, true, false);
}

void SubstanceSystem::OnRaiseMemoryBudget(ProceduralKit::Handle* handle, uint32_t, uint32_t)
{
    auto* system = static_cast<SubstanceSystem*>(ProceduralKit::ContextUserData(ProceduralKit::HandleContext(handle)));
    if (system && system->m_CurrentMaterial && system->m_CurrentMaterial->GetProcessingBudgetLevel() != 3)
        system->UpdateMemoryBudget(*system->m_CurrentMaterial, true, true);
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
    UpdateMemoryBudget(material, false, false);
    for (auto& [texture, data] : outputs)
        texture->UploadGeneratedData(data);
    FreeOutputs(outputs);
    return delivered;
}
