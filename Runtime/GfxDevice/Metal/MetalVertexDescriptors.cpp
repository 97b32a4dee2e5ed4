/*
 * Builds Metal vertex descriptors and caches them by everything that shapes them. Mesh layouts and
 * channel masks both end in GetForLayout, while immediate-mode vertices have a fixed layout and
 * their own builder. Each builder first asks Find, and on a miss makes the descriptor and hands it
 * to Add, which evicts the oldest entry once the cache is full. The cache owns the descriptors it
 * returns, so callers use them without releasing them, and only until eviction or Clear.
 */
#include "Runtime/GfxDevice/Metal/MetalVertexDescriptors.h"

#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalStateObjects.h"
#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cstring>

namespace
{
const MetalVertexChannel kDefaultChannel = {4, 0, 0, 4}; // the default stream: float4 at buffer 5
const int kDefaultStreamIndex = 5;
// Raw MTLVertexFormat values, as setFormat: expects them.
const int kFloat3 = 30;
const int kFloat4 = 31;
const int kUChar4Normalized = 9;
// Format and dimension of each channel in the default layout.
const MetalVertexChannel kDefaultLayout[6] = {{0, 0, 0, 3}, {0, 0, 0, 3}, {0, 0, 2, 4}, {0, 0, 0, 2}, {0, 0, 0, 2}, {0, 0, 0, 4}};

// The properties are set before the store because Metal's descriptor arrays take a copy. For the
// same reason the local object is released at the end.
void SetAttribute(metal::Id descriptor, int index, int format, int offset, int bufferIndex)
{
    metal::Id attribute = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalVertexAttributeDescriptor], "alloc"), "init");
    metal::Send(attribute, "setFormat:", {format});
    metal::Send(attribute, "setOffset:", {offset});
    metal::Send(attribute, "setBufferIndex:", {bufferIndex});
    metal::Send(metal::Send(descriptor, "attributes"), "setObject:atIndexedSubscript:", {attribute, index});
    metal::Release(attribute);
}

// Step function 1 with rate 1 advances per vertex; step function 0 with rate 0 is Metal's constant
// step, where every vertex reads the same data.
void SetLayout(metal::Id descriptor, int index, int stride, int stepFunction, int stepRate)
{
    metal::Id layout = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalVertexBufferLayoutDescriptor], "alloc"), "init");
    metal::Send(layout, "setStride:", {stride});
    metal::Send(layout, "setStepFunction:", {stepFunction});
    metal::Send(layout, "setStepRate:", {stepRate});
    metal::Send(metal::Send(descriptor, "layouts"), "setObject:atIndexedSubscript:", {layout, index});
    metal::Release(layout);
}

metal::Id NewVertexDescriptor()
{
    return MetalNewDescriptor(kMetalVertexDescriptor);
}

bool IsBound(const VertexChannelAssigns& assigns, int target)
{
    return (assigns.targetMask & (1u << target)) != 0;
}
}

// Rows are channel formats and columns are dimensions 1 to 4: format 0 with dimension 3 gives 30,
// a float3. Format 2 gives 9 for every dimension. The result is 0, Metal's invalid format, for a
// pair without an entry or out of range.
int MetalVertexFormat(int channelFormat, int dimension)
{
    if (dimension < 1 || dimension > 4)
        return 0;
    static const int kFormats[4][4] = {{28, 29, 30, 31}, {0, 25, 26, 27}, {9, 9, 9, 9}, {0, 1, 2, 3}};
    return channelFormat >= 0 && channelFormat < 4 ? kFormats[channelFormat][dimension - 1] : 0;
}

MetalVertexDescriptor MetalVertexDescriptorCache::GetForLayout(const VertexChannelAssigns& assigns,
                                                               const MetalVertexLayout& layout,
                                                               const uint32_t texGenMasks[2])
{
    // The key starts zeroed and takes in the assigns, the layout and the texgen masks. An input
    // that changes the descriptor but is left out of the key would let one draw receive another's
    // layout.
    LayoutKey key = {};
    key.strides = layout.strides;
    key.targetMask = assigns.targetMask;
    key.sourceMask = assigns.sourceMask;
    key.texGenMasks[0] = texGenMasks[0];
    key.texGenMasks[1] = texGenMasks[1];
    std::memcpy(key.channels, layout.channels, sizeof(key.channels));
    std::memcpy(key.channelForTarget, assigns.channelForTarget, sizeof(key.channelForTarget));
    key.isDirect = assigns.isDirect ? 1 : 0;
    if (const MetalVertexDescriptor* found = Find(key))
        return *found;

    // One channel assigned to any of targets 1 to 12 selects those targets for the whole
    // descriptor; otherwise targets 13 to 28 are used.
    bool named = false;
    for (int target = 1; target <= 12; ++target)
        named = named || assigns.channelForTarget[target] < 6;
    MetalVertexDescriptor made;
    made.descriptor = NewVertexDescriptor();
    bool streamUsed[4] = {};
    int nextIndex = 0;
    for (int target = named ? 1 : 13; target <= (named ? 12 : 28); ++target)
    {
        int source = assigns.channelForTarget[target] < 6 ? assigns.channelForTarget[target] : -1;
        // Targets 5 to 12 are texture coordinate units 0 to 7. A texgen bit makes the unit read
        // channel 0 (first mask, which wins) or channel 1, even if the target is not bound.
        const bool texCoord = named && target >= 5;
        const int unit = target - 5;
        if (texCoord && (texGenMasks[0] & (1u << unit)) != 0)
            source = 0;
        else if (texCoord && (texGenMasks[1] & (1u << unit)) != 0)
            source = 1;
        else if (!IsBound(assigns, target))
            continue;
        // Named targets are numbered without gaps, so bound targets 1, 3 and 5 become attributes
        // 0, 1 and 2; this has to follow the skip above. The others keep fixed places: target 15
        // is attribute 2 whether or not 13 and 14 are bound.
        const int index = named ? nextIndex++ : target - 13;
        MetalVertexChannel channel = source >= 0 ? layout.channels[source] : kDefaultChannel;
        // A channel the layout does not hold has dimension 0 and reads the default stream instead,
        // so the attribute still has a source.
        if (channel.dimension == 0)
            channel = kDefaultChannel;
        if (channel.stream == kDefaultChannel.stream)
            made.usesDefaultStream = true;
        else
            streamUsed[channel.stream & 3] = true;
        SetAttribute(made.descriptor, index, MetalVertexFormat(channel.format, channel.dimension), channel.offset,
                     channel.stream + 1);
    }
    // With strides 0x0C20, stream 0 gets stride 32 at buffer 1 and stream 1 gets stride 12 at
    // buffer 2. Streams no attribute reads get no layout.
    for (int stream = 0; stream < 4; ++stream)
    {
        const int stride = (layout.strides >> (8 * stream)) & 0xFF;
        if (streamUsed[stream] && stride != 0)
            SetLayout(made.descriptor, stream + 1, stride, 1, 1);
    }
    // The 16 bytes are one float4, shared by all vertices.
    if (made.usesDefaultStream)
        SetLayout(made.descriptor, kDefaultStreamIndex, 16, 0, 0);
    Add(key, made);
    return made;
}

// Describes vertices packed into stream 0, with the present channels in ascending order and no
// gaps. Whoever fills a dynamic chunk must write that same order.
MetalVertexDescriptor MetalVertexDescriptorCache::GetForChannelMask(const VertexChannelAssigns& assigns,
                                                                    uint32_t channelMask, const uint32_t texGenMasks[2])
{
    MetalVertexLayout layout;
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        layout.channels[channel] = kDefaultLayout[channel];
        layout.channels[channel].offset = static_cast<uint8_t>(offset);
        offset += kDefaultVertexChannelSize[channel];
    }
    // The end of the last channel is the stride, and it goes into the low byte, which belongs to
    // stream 0.
    layout.strides = offset;
    return GetForLayout(assigns, layout, texGenMasks);
}

MetalVertexDescriptor MetalVertexDescriptorCache::GetForImmediate(int texcoordCount, uint32_t channelFlags,
                                                                  const uint32_t texGenMasks[2])
{
    LayoutKey key = {};
    // This flag keeps immediate keys apart from layout keys, since the strides field holds the
    // texture coordinate count here.
    key.isImmediate = 1;
    key.strides = static_cast<uint32_t>(texcoordCount);
    key.sourceMask = channelFlags;
    key.texGenMasks[0] = texGenMasks[0];
    key.texGenMasks[1] = texGenMasks[1];
    if (const MetalVertexDescriptor* found = Find(key))
        return *found;
    MetalVertexDescriptor made;
    made.descriptor = NewVertexDescriptor();
    int index = 0;
    if (channelFlags & 1)
        SetAttribute(made.descriptor, index++, kFloat3, 0, 1);
    if (channelFlags & 2)
        SetAttribute(made.descriptor, index++, kFloat3, 12, 1);
    if (channelFlags & 4)
        SetAttribute(made.descriptor, index++, kUChar4Normalized, 24, 1);
    // A positive count emits that many units, at most 4. With a count of 0, units 0 and 1 are
    // considered, and each is kept only if its flag (8 or 16) or a texgen bit asks for it.
    const int units = texcoordCount > 0 ? std::min(texcoordCount, 4) : 2;
    for (int unit = 0; unit < units; ++unit)
    {
        const bool fromPosition = (texGenMasks[0] & (1u << unit)) != 0;
        const bool fromNormal = (texGenMasks[1] & (1u << unit)) != 0;
        if (texcoordCount == 0 && !fromPosition && !fromNormal && (channelFlags & (8u << unit)) == 0)
            continue;
        // Coordinates start at byte 28 and take 12 bytes per unit, so unit 3 lies at 64 and ends
        // at 76, the full vertex. Texgen units read byte 0 or 12 instead.
        SetAttribute(made.descriptor, index++, kFloat3, fromPosition ? 0 : fromNormal ? 12 : 28 + 12 * unit, 1);
    }
    SetLayout(made.descriptor, 1, kMetalImmediateVertexStride, 1, 1);
    if (channelFlags & 32)
    {
        SetAttribute(made.descriptor, index, kFloat4, 0, kDefaultStreamIndex);
        SetLayout(made.descriptor, kDefaultStreamIndex, 16, 0, 0);
        made.usesDefaultStream = true;
    }
    Add(key, made);
    return made;
}

// Remembers the last hit, so that repeated draws with one layout skip the map. The returned
// pointer refers to that single remembered entry, which a later hit overwrites, so callers copy
// the value at once.
const MetalVertexDescriptor* MetalVertexDescriptorCache::Find(const LayoutKey& key)
{
    if (m_HasLastLayout && MetalBytesEqual<LayoutKey>()(key, m_LastLayoutKey))
        return &m_LastLayout;
    auto found = m_Layouts.find(key);
    if (found == m_Layouts.end())
        return nullptr;
    m_LastLayoutKey = key;
    m_LastLayout = found->second;
    m_HasLastLayout = true;
    return &m_LastLayout;
}

// Expects a key that Find has just missed, because emplace would not replace an existing entry.
// Eviction follows insertion order, and hits do not renew an entry.
void MetalVertexDescriptorCache::Add(const LayoutKey& key, const MetalVertexDescriptor& made)
{
    if (m_Order.size() < kCapacity)
        m_Order.push_back(key);
    else
    {
        LayoutKey& oldest = m_Order[m_Oldest];
        auto evicted = m_Layouts.find(oldest);
        if (evicted != m_Layouts.end())
        {
            // Without this, the remembered entry could go on returning a descriptor that has been
            // released.
            if (m_HasLastLayout && m_LastLayout.descriptor == evicted->second.descriptor)
                m_HasLastLayout = false;
            Release(evicted->second);
            m_Layouts.erase(evicted);
        }
        // The new key takes the evicted key's place, and the index moves on to the next oldest,
        // wrapping at kCapacity.
        oldest = key;
        m_Oldest = (m_Oldest + 1) % kCapacity;
    }
    m_Layouts.emplace(key, made);
}

void MetalVertexDescriptorCache::Release(MetalVertexDescriptor& descriptor)
{
    // Its pipelines first: their keys name it by an address a later descriptor may take.
    m_Pipelines.ForgetVertexDescriptor(descriptor.descriptor);
    metal::Release(descriptor.descriptor);
}

// The eviction index returns to 0 along with the emptied order list, so the refilled cache again
// evicts its first entry first.
void MetalVertexDescriptorCache::Clear()
{
    for (auto& entry : m_Layouts)
        Release(entry.second);
    m_Layouts.clear();
    m_Order.clear();
    m_Oldest = 0;
    m_HasLastLayout = false;
}
