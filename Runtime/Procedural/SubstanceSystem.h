#pragma once
// SubstanceSystem: the one object that generates procedural materials' textures. What is here:
// its kit context with the callbacks the kit calls (memory, finished outputs, image requests, the
// budget), the map from output identifiers to the textures being generated, and a generation of
// one material on the calling thread that links it when needed and uploads what it produced. The
// worker thread, its queues and the per-frame update come with the procedural subsystem.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstdint>
#include <map>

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

    // The kit's memory: 16-byte aligned or more, null (logged) when it fails.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);

private:
    static void OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex);
    static void OnInputImageLock(ProceduralKit::Handle* handle, uint32_t, uint32_t inputIdentifier, uint32_t,
                                 ProceduralKit::SubstanceTextureInput* request);

    ProceduralKit::Context* m_KitContext = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextureMap;
    SubstanceOutputs* m_CurrentOutputs = nullptr; // the outputs of the material being generated
    ProceduralMaterial* m_CurrentMaterial = nullptr;
};

// The system, or null before one was made (start-up makes it; tests may make their own).
SubstanceSystem* GetSubstanceSystem();
