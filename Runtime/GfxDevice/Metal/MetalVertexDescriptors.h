#pragma once
// Vertex descriptors for pipeline states, built once per distinct layout: which attribute comes
// from which buffer (stream + 1), at which offset, in which format. A channel the program reads
// but the mesh lacks comes from the default stream (four floats 1.0 at buffer index 5).

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/MetalBytesMap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class MetalStateCache;

// One channel: stream (0..3), offset, format (0 float, 1 half, 2 colour, 3 byte), dimension (0 absent).
struct MetalVertexChannel
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
};

struct MetalVertexLayout
{
    MetalVertexChannel channels[6]; // position, normal, colour, texcoord 0, texcoord 1, tangent
    uint32_t strides = 0;           // byte j: stride of stream j
};

struct MetalVertexDescriptor
{
    metal::Id descriptor = nullptr; // retained by the cache
    bool usesDefaultStream = false;
};

// Metal's vertex format for a channel format and dimension; 0 (invalid) for other pairs.
int MetalVertexFormat(int channelFormat, int dimension);

// The immediate-mode vertex: position, normal, colour and four texture coordinates of three floats.
inline constexpr int kMetalImmediateVertexStride = 76;

// At most kCapacity descriptors, the oldest released first: a run meeting ever new layouts
// (generated meshes, hostile content) keeps a bounded set. A descriptor goes with the pipelines
// made with it, whose keys name it by address.
class MetalVertexDescriptorCache
{
public:
    static constexpr size_t kCapacity = 1024;

    explicit MetalVertexDescriptorCache(MetalStateCache& pipelines) : m_Pipelines(pipelines) {}
    ~MetalVertexDescriptorCache() { Clear(); }
    MetalVertexDescriptorCache(const MetalVertexDescriptorCache&) = delete;
    MetalVertexDescriptorCache& operator=(const MetalVertexDescriptorCache&) = delete;
    // texGenMasks: the units whose texture coordinates come from the position (0) or normal (1).
    MetalVertexDescriptor GetForLayout(const VertexChannelAssigns& assigns, const MetalVertexLayout& layout,
                                       const uint32_t texGenMasks[2]);
    // The default single-stream layout of the channels in the mask.
    MetalVertexDescriptor GetForChannelMask(const VertexChannelAssigns& assigns, uint32_t channelMask,
                                            const uint32_t texGenMasks[2]);
    MetalVertexDescriptor GetForImmediate(int texcoordCount, uint32_t channelFlags, const uint32_t texGenMasks[2]);
    void Clear();
    size_t Size() const { return m_Layouts.size(); }

    // Everything a layout's descriptor depends on, compared bytewise. An immediate layout's key
    // holds its texture coordinate count in strides and its channel flags in sourceMask.
    struct LayoutKey
    {
        uint32_t strides;
        uint32_t targetMask;
        uint32_t sourceMask;
        uint32_t texGenMasks[2];
        MetalVertexChannel channels[6];
        uint8_t channelForTarget[29];
        uint8_t isDirect;
        uint8_t isImmediate;
        uint8_t padding;
    };
    // Every byte is a member, so a zeroed key compares by its values.
    static_assert(sizeof(LayoutKey) == 5 * 4 + 6 * sizeof(MetalVertexChannel) + 29 + 1 + 1 + 1);

private:
    // The descriptor of the key, or nil when it has none yet.
    const MetalVertexDescriptor* Find(const LayoutKey& key);
    // Keeps the made descriptor, first releasing the oldest when the cache is full.
    void Add(const LayoutKey& key, const MetalVertexDescriptor& made);
    void Release(MetalVertexDescriptor& descriptor);

    MetalStateCache& m_Pipelines;
    MetalBytesMap<LayoutKey, MetalVertexDescriptor> m_Layouts;
    // The keys in the order they were added, a ring once the cache is full: m_Oldest is next out.
    std::vector<LayoutKey> m_Order;
    size_t m_Oldest = 0;
    // Draws of one mesh ask for the same layout again and again.
    LayoutKey m_LastLayoutKey = {};
    MetalVertexDescriptor m_LastLayout;
    bool m_HasLastLayout = false;
};
