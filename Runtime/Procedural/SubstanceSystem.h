#pragma once
// SubstanceSystem: the one object that generates procedural materials' textures (made at start-up
// by the SubstanceArchive class). What is here:
// its kit context with the callbacks the kit calls (memory, finished outputs, image requests, the
// budget), the map from output identifiers to the textures being generated, and a generation of
// one material on the calling thread that links it when needed and uploads what it produced. The
// worker thread, its queues and the per-frame update come with the procedural subsystem.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstdint>
#include <map>
#include <memory>

class ProceduralMaterial;
class ProceduralTexture;

using SubstanceOutputs = std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>;

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    ProceduralKit::Context* GetKitContext() const { return m_KitContext; }
    // Filled by the material before each computation, read by the finished-output callback.
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextureMap() { return m_OutputTextureMap; }

    // Links the material alone when it has no handle, generates it, and uploads each output to its
    // texture. True when the step produced outputs or had nothing to do (Generate's answer).
    bool GenerateNow(ProceduralMaterial& material);
    // Frees the pixels of the outputs and empties the map.
    static void FreeOutputs(SubstanceOutputs& outputs);

    // Sets the material's kit budget: its processing level's (raised by one first with
    // raiseLevel) or its idle level's; without raiseLevel the handle takes it at once.
    void UpdateMemoryBudget(ProceduralMaterial& material, bool useProcessingLevel, bool raiseLevel);
    // Before a computation: the material generated last goes back to its idle budget, the one
    // being generated gets its processing budget.
    void BeginMaterialBudget();

    // The kit's memory: 16-byte aligned or more, null (logged) when it fails.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);

private:
    static void OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex);
    static void OnRaiseMemoryBudget(ProceduralKit::Handle* handle, uint32_t currentBudget, uint32_t neededBytes);
    static void OnInputImageLock(ProceduralKit::Handle* handle, uint32_t, uint32_t inputIdentifier, uint32_t,
                                 ProceduralKit::SubstanceTextureInput* request);

    ProceduralKit::Context* m_KitContext = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextureMap;
    SubstanceOutputs* m_CurrentOutputs = nullptr; // the outputs of the material being generated
    ProceduralMaterial* m_CurrentMaterial = nullptr;
    int32_t m_BudgetMaterialID = 0; // by ID: the material may be gone
};

// 0: 64 MiB, 1: 128 MiB, 2: 256 MiB, 3: no limit (0), any other level 1 byte.
uint32_t SubstanceBudgetLevelToBytes(int level);

// The one system: made by the SubstanceArchive class's initialisation, destroyed by its cleanup;
// null before and after.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
