/*
 * Translates engine state codes into Metal's enumerators and makes Metal pipeline and
 * depth-stencil states on demand, keeping them by key. A pipeline request tries the last key, then
 * the map, and only then builds a descriptor from the key's programs, formats and blend state.
 * Each pipeline is also indexed under its programs and vertex descriptor, so that forgetting one
 * of these finds and releases the pipelines made with it. The map, the owner index, the last
 * pipeline and the bound pipeline therefore have to change together. The translations yield -1 for
 * an unknown code, and the validity checks are built on that.
 */
#include "Runtime/GfxDevice/Metal/MetalStateObjects.h"

#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalVertexDescriptors.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace
{
// No table here holds a negative entry, so -1 can only mean a code outside the table.
template <size_t N> int Lookup(const int (&table)[N], int code)
{
    return code >= 0 && code < static_cast<int>(N) ? table[code] : -1;
}

const int kOne = 1, kZero = 0, kAdd = 0, kAllChannels = 15;

// Compares engine codes, before translation. One times source plus zero times destination on all
// channels gives the source itself, so blending can stay off.
bool IsOpaqueBlend(const GfxBlendStateDescriptor& d)
{
    return d.sourceColor == kOne && d.destColor == kZero && d.sourceAlpha == kOne && d.destAlpha == kZero &&
           d.colorOperation == kAdd && d.alphaOperation == kAdd && d.writeMask == kAllChannels;
}

// The characters belong to the string object, so the result is for immediate use, as in a log
// call, and not for keeping.
const char* ErrorText(metal::Id error, const char* selector, const char* otherwise)
{
    const char* text = static_cast<const char*>(metal::Send(metal::Send(error, selector), "UTF8String"));
    return text != nullptr ? text : otherwise;
}

// The caller owns the returned face and must release it. Comparison and operations are engine
// codes translated here; the masks go through unchanged.
metal::Id NewStencilDescriptor(int comparison, int fail, int depthFail, int pass, int readMask, int writeMask)
{
    metal::Id face = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalStencilDescriptor], "alloc"), "init");
    metal::Send(face, "setStencilCompareFunction:", {MetalCompareFunction(comparison)});
    metal::Send(face, "setStencilFailureOperation:", {MetalStencilOperation(fail)});
    metal::Send(face, "setDepthFailureOperation:", {MetalStencilOperation(depthFail)});
    metal::Send(face, "setDepthStencilPassOperation:", {MetalStencilOperation(pass)});
    metal::Send(face, "setReadMask:", {readMask});
    metal::Send(face, "setWriteMask:", {writeMask});
    return face;
}

// What a pipeline is made with and goes with: its programs (as the engine's programs, by which
// they are forgotten) and its vertex descriptor, each once; nil where it has none.
std::array<const void*, 3> PipelineOwners(const MetalPipelineKey& key)
{
    // Converted to the base class before becoming an untyped address, because ForgetPrograms looks
    // owners up by GpuProgram pointer and the two addresses must agree.
    const GpuProgram* vertex = key.vertexProgram;
    const GpuProgram* fragment = key.fragmentProgram;
    return {vertex, fragment != vertex ? fragment : nullptr, key.vertexDescriptor};
}
}

// Topologies 0 and 2 both draw as triangle lists (3); 5 becomes points (0), so 0 is a valid result
// and only a negative one means unknown.
int MetalPrimitiveType(int topology)
{
    static const int kTable[] = {3, 4, 3, 1, 2, 0};
    return Lookup(kTable, topology);
}

int MetalBlendOperation(int operation)
{
    // Codes 5 to 20 have no entry of their own and fall back to add, which keeps their descriptors
    // valid; 21 still gives -1.
    if (operation >= 5 && operation <= 20)
        return 0;
    static const int kTable[] = {0, 1, 2, 3, 4};
    return Lookup(kTable, operation);
}

// The two numberings differ beyond the first two entries: engine factor 2 becomes 6, destination
// colour, and 10 becomes 5, one minus source alpha.
int MetalBlendFactor(int factor)
{
    static const int kTable[] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
    return Lookup(kTable, factor);
}

// Both 0 and 8 become always (7), while 1 to 7 shift down by one: 4 becomes 3, less or equal.
int MetalCompareFunction(int comparison)
{
    static const int kTable[] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    return Lookup(kTable, comparison);
}

// The numbers are the same on both sides, so this is only a range check.
int MetalStencilOperation(int operation)
{
    return operation >= 0 && operation <= 7 ? operation : -1;
}

// A descriptor that passes gives no -1 when MakePipelineState translates its factors and
// operations.
bool IsValidMetalDescriptor(const GfxBlendStateDescriptor& d)
{
    return MetalBlendFactor(d.sourceColor) >= 0 && MetalBlendFactor(d.destColor) >= 0 &&
           MetalBlendFactor(d.sourceAlpha) >= 0 && MetalBlendFactor(d.destAlpha) >= 0 &&
           MetalBlendOperation(d.colorOperation) >= 0 && MetalBlendOperation(d.alphaOperation) >= 0 &&
           d.writeMask <= 15 && MetalCompareFunction(d.alphaTest) >= 0;
}

bool IsValidMetalDescriptor(const GfxDepthStateDescriptor& d)
{
    return MetalCompareFunction(d.comparison) >= 0;
}

// Both faces are checked in full, even one whose comparison is 0 and for which no face descriptor
// will be made.
bool IsValidMetalDescriptor(const GfxStencilStateDescriptor& d)
{
    for (int code : {d.frontPass, d.frontFail, d.frontDepthFail, d.backPass, d.backFail, d.backDepthFail})
        if (MetalStencilOperation(code) < 0)
            return false;
    return MetalCompareFunction(d.frontComparison) >= 0 && MetalCompareFunction(d.backComparison) >= 0;
}

bool IsValidMetalDescriptor(const GfxRasterStateDescriptor& d)
{
    return d.cullMode >= 0 && d.cullMode <= 2;
}

// The target count is used only when a pipeline has to be made and takes no part in the look-up,
// so the key alone must tell pipelines apart.
metal::Id MetalStateCache::GetPipelineState(const MetalPipelineKey& key, int colorTargetCount)
{
    if (m_HasLastPipeline && MetalBytesEqual<MetalPipelineKey>()(key, m_LastPipelineKey))
        return m_LastPipeline;
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
    {
        m_LastPipelineKey = key;
        m_LastPipeline = found->second;
        m_HasLastPipeline = true;
        return found->second;
    }
    return MakePipelineState(key, colorTargetCount);
}

// Apart from the look-ups, so that a draw finding its pipeline has a small frame: the messages'
// argument lists take a frame off the sanitizer's stack in the fuzz builds.
metal::Id MetalStateCache::MakePipelineState(const MetalPipelineKey& key, int colorTargetCount)
{
    metal::Id descriptor =
        metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalRenderPipelineDescriptor], "alloc"), "init");
    metal::Send(descriptor, "setDepthAttachmentPixelFormat:", {key.depthFormat});
    metal::Send(descriptor, "setStencilAttachmentPixelFormat:", {key.stencilFormat});
    metal::Send(descriptor, "setSampleCount:", {key.sampleCount});
    metal::Id colors = metal::Send(descriptor, "colorAttachments");
    // At most four attachments are filled in, however many targets the caller names.
    for (int i = 0; i < std::min(colorTargetCount, 4); ++i)
    {
        metal::Id attachment = metal::Send(
            metal::Send(GetMetalContext().descriptorClasses[kMetalRenderPipelineColorAttachmentDescriptor], "alloc"), "init");
        metal::Send(attachment, "setPixelFormat:", {key.colorFormats[i]});
        // Without a blend state, or with format 0, the attachment keeps Metal's defaults: blending
        // off and all channels written.
        if (key.blendState != nullptr && key.colorFormats[i] != 0)
        {
            const GfxBlendStateDescriptor& blend = key.blendState->descriptor;
            // A write mask other than all four channels needs blending on, whatever the factors.
            const bool blending = !IsOpaqueBlend(blend);
            metal::Send(attachment, "setBlendingEnabled:", {blending});
            if (blending)
            {
                metal::Send(attachment, "setRgbBlendOperation:", {MetalBlendOperation(blend.colorOperation)});
                metal::Send(attachment, "setAlphaBlendOperation:", {MetalBlendOperation(blend.alphaOperation)});
                metal::Send(attachment, "setSourceRGBBlendFactor:", {MetalBlendFactor(blend.sourceColor)});
                metal::Send(attachment, "setSourceAlphaBlendFactor:", {MetalBlendFactor(blend.sourceAlpha)});
                metal::Send(attachment, "setDestinationRGBBlendFactor:", {MetalBlendFactor(blend.destColor)});
                metal::Send(attachment, "setDestinationAlphaBlendFactor:", {MetalBlendFactor(blend.destAlpha)});
                // Setting the mask only here is enough: an opaque blend has mask 15, which is
                // already a new attachment's default.
                metal::Send(attachment, "setWriteMask:", {blend.writeMask});
            }
        }
        metal::Send(colors, "setObject:atIndexedSubscript:", {attachment, i});
        metal::Release(attachment);
    }
    // Both stages take their function for the same fog mode, so one pair of programs can need a
    // pipeline for each mode.
    if (key.vertexProgram != nullptr)
        metal::Send(descriptor, "setVertexFunction:", {key.vertexProgram->GetFogFunction(key.fogMode)});
    if (key.fragmentProgram != nullptr)
    {
        metal::Send(descriptor, "setFragmentFunction:", {key.fragmentProgram->GetFogFunction(key.fogMode)});
        if (key.fragmentProgram->GetLabel() != nullptr)
            metal::Send(descriptor, "setLabel:", {key.fragmentProgram->GetLabel()});
    }
    if (key.vertexDescriptor != nullptr)
        metal::Send(descriptor, "setVertexDescriptor:", {key.vertexDescriptor});
    metal::Id error = nullptr;
    metal::Id state = metal::Send(GetMetalContext().device, "newRenderPipelineStateWithDescriptor:error:",
                                  {descriptor, static_cast<const void*>(&error)});
    metal::Release(descriptor);
    if (state == nullptr || error != nullptr)
        LogPrintf("Metal: Error creating pipeline state: %s\n%s\n", ErrorText(error, "localizedDescription", "<unknown>"),
                  ErrorText(error, "localizedFailureReason", ""));
    // A nil result is stored too. The next request for this key finds it and returns nil without
    // another creation attempt or log message, until an owner is forgotten or the cache is
    // cleared.
    m_Pipelines[key] = state;
    IndexPipeline(key);
    return state;
}

metal::Id MetalStateCache::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second;
    // A face whose comparison is 0 stays nil, which turns the stencil test off for that side.
    metal::Id front = nullptr, back = nullptr;
    if (const MetalStencilState* stencil = key.stencil)
    {
        const GfxStencilStateDescriptor& s = stencil->descriptor;
        if (s.frontComparison != 0)
            front = NewStencilDescriptor(s.frontComparison, s.frontFail, s.frontDepthFail, s.frontPass, s.readMask, s.writeMask);
        if (s.backComparison != 0)
            back = NewStencilDescriptor(s.backComparison, s.backFail, s.backDepthFail, s.backPass, s.readMask, s.writeMask);
    }
    metal::Id descriptor =
        metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalDepthStencilDescriptor], "alloc"), "init");
    // With no depth state the test is engine code 2, translated to Metal's 1 (less), and depth
    // writes are on.
    metal::Send(descriptor, "setDepthCompareFunction:", {MetalCompareFunction(key.depth != nullptr ? key.depth->descriptor.comparison : 2)});
    metal::Send(descriptor, "setDepthWriteEnabled:", {key.depth != nullptr ? key.depth->descriptor.write != 0 : true});
    // Before 8.1 the platform took faces in the flipped winding.
    const bool swap = metal::CurrentRuntime().OSVersion() < 801 && key.backfaceFlip != 0;
    metal::Send(descriptor, "setFrontFaceStencil:", {swap ? back : front});
    metal::Send(descriptor, "setBackFaceStencil:", {swap ? front : back});
    // The prefix takes 12 characters and a 32-bit number at most 11, so with the terminator 24 of
    // the 40 bytes are used.
    char label[40];
    std::snprintf(label, sizeof(label), "DepthState_#%i", static_cast<int>(m_DepthStencilCounter));
    metal::Send(descriptor, "setLabel:", {static_cast<const char*>(label)});
    metal::Id state = metal::Send(GetMetalContext().device, "newDepthStencilStateWithDescriptor:", {descriptor});
    metal::Release(descriptor);
    metal::Release(front);
    metal::Release(back);
    if (state == nullptr)
    {
        // Not cached: a later draw tries again.
        if (!m_ReportedDepthStencilFailure)
            ErrorString("metal: could not create a depth-stencil state; draws are skipped until one is created");
        // Clear leaves this set, so repeated failures do not fill the log.
        m_ReportedDepthStencilFailure = true;
        return nullptr;
    }
    m_DepthStencils[key] = state;
    return state;
}

// Keys hold bare addresses. If a program went away unannounced, a new one at the same address
// could match a pipeline made from the old.
void MetalStateCache::ForgetPrograms(std::span<GpuProgram* const> programs)
{
    for (const GpuProgram* program : programs)
        if (program != nullptr)
            ForgetPipelinesOf(program);
}

void MetalStateCache::ForgetVertexDescriptor(metal::Id descriptor)
{
    if (descriptor != nullptr)
        ForgetPipelinesOf(descriptor);
}

void MetalStateCache::ForgetPipelinesOf(const void* owner)
{
    // Each pipeline made with the owner goes, and with it its other owners' entries.
    auto [first, last] = m_PipelinesByOwner.equal_range(owner);
    // The keys are copied out first because the index entries holding them are erased before the
    // loop below uses them. Reusing a member vector keeps its capacity between calls.
    std::vector<MetalPipelineKey>& keys = m_ForgottenKeys;
    keys.clear();
    for (auto entry = first; entry != last; ++entry)
        keys.push_back(entry->second);
    m_PipelinesByOwner.erase(first, last);
    for (const MetalPipelineKey& key : keys)
    {
        auto pipeline = m_Pipelines.find(key);
        if (pipeline == m_Pipelines.end())
            continue;
        if (pipeline->second == m_BoundPipeline)
            m_BoundPipeline = nullptr;
        // Otherwise the shortcut in GetPipelineState would hand out the state released just below.
        if (m_HasLastPipeline && MetalBytesEqual<MetalPipelineKey>()(key, m_LastPipelineKey))
            m_HasLastPipeline = false;
        metal::Release(pipeline->second);
        m_Pipelines.erase(pipeline);
        // For a pipeline of vertex program V, fragment program F and vertex descriptor D,
        // forgetting V has already dropped V's entries; this removes the one entry each under F
        // and D, leaving their other pipelines indexed.
        for (const void* other : PipelineOwners(key))
            if (other != nullptr && other != owner)
                UnindexPipeline(other, key);
    }
}

// Runs once per pipeline made, so an owner has one entry for each of its pipelines. A key with
// only a vertex program gets a single entry.
void MetalStateCache::IndexPipeline(const MetalPipelineKey& key)
{
    for (const void* owner : PipelineOwners(key))
        if (owner != nullptr)
            m_PipelinesByOwner.emplace(owner, key);
}

// An owner can have many entries, so the key picks the one to remove.
void MetalStateCache::UnindexPipeline(const void* owner, const MetalPipelineKey& key)
{
    auto [first, last] = m_PipelinesByOwner.equal_range(owner);
    for (auto entry = first; entry != last; ++entry)
        if (MetalBytesEqual<MetalPipelineKey>()(entry->second, key))
        {
            m_PipelinesByOwner.erase(entry);
            // Leaving at once matters: the erased iterator must not be advanced.
            return;
        }
}

void MetalStateCache::Clear()
{
    for (auto& entry : m_Pipelines)
        metal::Release(entry.second);
    for (auto& entry : m_DepthStencils)
        metal::Release(entry.second);
    m_Pipelines.clear();
    m_PipelinesByOwner.clear();
    m_DepthStencils.clear();
    // The flag alone disables the shortcut; the remembered key and state may stay as they are,
    // since they are read only while it is set.
    m_HasLastPipeline = false;
    m_BoundPipeline = nullptr;
}
