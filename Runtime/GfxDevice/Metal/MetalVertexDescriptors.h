#pragma once
// Vertex descriptors for pipeline states, built once per distinct layout: which attribute comes
// from which buffer (stream + 1), at which offset, in which format. A channel the program reads
// but the mesh lacks comes from the default stream (four floats 1.0 at buffer index 5).

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/MetalBytesMap.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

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

class MetalVertexDescriptorCache
{
public:
    ~MetalVertexDescriptorCache() { Clear(); }
    // texGenMasks: the units whose texture coordinates come from the position (0) or normal (1).
    MetalVertexDescriptor GetForLayout(const VertexChannelAssigns& assigns, const MetalVertexLayout& layout,
                                       const uint32_t texGenMasks[2]);
    // The default single-stream layout of the channels in the mask.
    MetalVertexDescriptor GetForChannelMask(const VertexChannelAssigns& assigns, uint32_t channelMask,
                                            const uint32_t texGenMasks[2]);
    MetalVertexDescriptor GetForImmediate(int texcoordCount, uint32_t channelFlags, const uint32_t texGenMasks[2]);
    void Clear();
    size_t Size() const { return m_Layouts.size() + m_Immediate.size(); }

    // Everything a layout's descriptor depends on, compared bytewise.
    struct LayoutKey
    {
        uint32_t strides;
        uint32_t targetMask;
        uint32_t sourceMask;
        uint32_t texGenMasks[2];
        MetalVertexChannel channels[6];
        uint8_t channelForTarget[29];
        uint8_t isDirect;
        uint8_t padding[2];
    };
    // Every byte is a member, so a zeroed key compares by its values.
    static_assert(sizeof(LayoutKey) == 5 * 4 + 6 * sizeof(MetalVertexChannel) + 29 + 1 + 2);

private:
    MetalBytesMap<LayoutKey, MetalVertexDescriptor> m_Layouts;
    // Draws of one mesh ask for the same layout again and again.
    LayoutKey m_LastLayoutKey = {};
    MetalVertexDescriptor m_LastLayout;
    bool m_HasLastLayout = false;
    std::map<std::string, MetalVertexDescriptor> m_Immediate;
};
