#pragma once
// State on Metal: blend state and the target formats are baked into pipeline states, depth and
// stencil into depth-stencil states; both are made once per key and cached by the device. The
// engine's state handles are the device's interned descriptors.

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/Metal/MetalBytesMap.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class GpuProgram;
class GpuProgramMetal;
struct MetalVertexDescriptor;

struct MetalBlendState
{
    GfxBlendStateDescriptor descriptor;
};
struct MetalDepthState
{
    GfxDepthStateDescriptor descriptor;
};
struct MetalStencilState
{
    GfxStencilStateDescriptor descriptor;
};
struct MetalRasterState
{
    GfxRasterStateDescriptor descriptor;
};

// One record per distinct descriptor; records live as long as the device.
template <class Descriptor, class Record> class MetalStateMap
{
public:
    // The record of the descriptor, made on first request.
    Record* Intern(const Descriptor& descriptor)
    {
        std::unique_ptr<Record>& record = m_Records[descriptor];
        if (record == nullptr)
            record.reset(new Record{descriptor});
        return record.get();
    }
    size_t Size() const { return m_Records.size(); }

private:
    MetalBytesMap<Descriptor, std::unique_ptr<Record>> m_Records;
};

// Engine codes to Metal's; -1 for a code outside the table.
int MetalPrimitiveType(int topology);
int MetalBlendOperation(int operation);
int MetalBlendFactor(int factor);
int MetalCompareFunction(int comparison);
int MetalStencilOperation(int operation);
// Whether every code of the descriptor has a Metal value.
bool IsValidMetalDescriptor(const GfxBlendStateDescriptor& descriptor);
bool IsValidMetalDescriptor(const GfxDepthStateDescriptor& descriptor);
bool IsValidMetalDescriptor(const GfxStencilStateDescriptor& descriptor);
bool IsValidMetalDescriptor(const GfxRasterStateDescriptor& descriptor);

struct MetalPipelineKey
{
    GpuProgramMetal* vertexProgram = nullptr;
    GpuProgramMetal* fragmentProgram = nullptr;
    metal::Id vertexDescriptor = nullptr; // the cache's descriptor object
    const MetalBlendState* blendState = nullptr;
    int32_t colorFormats[4] = {};
    int32_t depthFormat = 0;
    int32_t stencilFormat = 0;
    int32_t fogMode = 0;
    int32_t sampleCount = 1;
    uint8_t depthWrite = 0;
    uint8_t hasStencil = 0;
    uint8_t padding[6] = {};
};

struct MetalDepthStencilKey
{
    const MetalDepthState* depth = nullptr;
    const MetalStencilState* stencil = nullptr;
    uint8_t backfaceFlip = 0;
    uint8_t padding[7] = {};
};

// Pipeline and depth-stencil states by key (retained; a failed pipeline is kept as nil and not
// tried again, its failure logged once).
class MetalStateCache
{
public:
    ~MetalStateCache() { Clear(); }
    metal::Id GetPipelineState(const MetalPipelineKey& key, int colorTargetCount);
    // Nil when the platform could not make it (logged once); the draw is then skipped.
    metal::Id GetDepthStencilState(const MetalDepthStencilKey& key);
    void Clear();
    // Releases the pipelines made with the programs, so a later program at one of their addresses
    // makes its own. Visits only those pipelines: a trim of generated programs runs while
    // thousands of other pipelines are kept.
    void ForgetPrograms(std::span<GpuProgram* const> programs);
    // Releases the pipelines made with a vertex descriptor about to be released, so a later
    // descriptor at its address makes its own.
    void ForgetVertexDescriptor(metal::Id descriptor);
    // The encoder's pipeline: true when it differs from the one bound before (and must be set).
    // A forgotten pipeline is unbound, so one made later at its address is set again.
    bool Bind(metal::Id pipeline)
    {
        const bool changed = pipeline != m_BoundPipeline;
        m_BoundPipeline = pipeline;
        return changed;
    }
    void Unbind() { m_BoundPipeline = nullptr; }
    size_t PipelineCount() const { return m_Pipelines.size(); }
    size_t DepthStencilCount() const { return m_DepthStencils.size(); }

private:
    MetalBytesMap<MetalPipelineKey, metal::Id> m_Pipelines;
    // The keys of the pipelines made with each program and each vertex descriptor (the owners a
    // key names), so that forgetting one visits only its own. Programs and descriptors are live
    // objects of their own, so their addresses never meet in the one index.
    std::unordered_multimap<const void*, MetalPipelineKey> m_PipelinesByOwner;
    // The keys of the owner being forgotten, in storage kept across trims.
    std::vector<MetalPipelineKey> m_ForgottenKeys;
    [[gnu::noinline]] metal::Id MakePipelineState(const MetalPipelineKey& key, int colorTargetCount);
    void ForgetPipelinesOf(const void* owner);
    void IndexPipeline(const MetalPipelineKey& key);
    void UnindexPipeline(const void* owner, const MetalPipelineKey& key);
    // Draws of one state ask for the same pipeline again and again.
    MetalPipelineKey m_LastPipelineKey;
    metal::Id m_LastPipeline = nullptr;
    bool m_HasLastPipeline = false;
    metal::Id m_BoundPipeline = nullptr;
    MetalBytesMap<MetalDepthStencilKey, metal::Id> m_DepthStencils;
    uint32_t m_DepthStencilCounter = 0;
    bool m_ReportedDepthStencilFailure = false;
};
