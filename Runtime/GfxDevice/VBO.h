#pragma once
// The vertex-buffer interface the device base drives: live-buffer registry, lost-buffer handling,
// stream mapping, custom-indexed draws, and the dynamic buffer's chunks.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <string>

struct VertexChannelAssigns;

// Bytes of each of the six channels in the default layout: position, normal, colour, two texture
// coordinates, tangent.
inline constexpr int kVertexChannelCount = 6;
inline constexpr uint8_t kDefaultVertexChannelSize[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

// Format (0 float, 2 four colour bytes) and dimension of each channel in the default layout.
inline constexpr uint8_t kDefaultVertexChannelFormat[kVertexChannelCount] = {0, 0, 2, 0, 0, 0};
inline constexpr uint8_t kDefaultVertexChannelDimension[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};

inline uint32_t DefaultVertexStride(uint32_t channelMask)
{
    uint32_t stride = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += kDefaultVertexChannelSize[channel];
    return stride;
}

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension; // 0: absent
};

struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint16_t frequency;
    uint8_t stride;
    uint8_t dividerOp;
};

struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[4];
    uint8_t* buffer; // null: sizes only, nothing copied
    int dataSize;
    int vertexCount;
};

struct IndexBufferData
{
    const uint16_t* indices; // null: no indices
    int count;
    uint32_t topologyMask; // bit t: some part draws topology t
};

struct VertexStreamData
{
    uint8_t* buffer;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
};

// A buffer's stream records, in a plain base: each access to a member of a polymorphic class
// takes the sanitizer's dynamic-type check, and every draw and upload reads them.
struct VBOState
{
    // True when a stream with channels has that mode.
    bool HasStreamWithMode(int mode) const;

    static constexpr int kMaxStreams = 4;
    StreamInfo m_Streams[kMaxStreams] = {};
    uint8_t m_StreamModes[kMaxStreams] = {};
    uint8_t m_StreamMapped[kMaxStreams] = {};
    bool m_IndicesDynamic = false;
    uint8_t m_Flags = 0; // set by the buffer's owner at creation
};

class VBO : protected VBOState
{
public:
    VBO() : m_ListNode(this) {}
    virtual ~VBO() = default;

    // Null data sets up the sizes and copies nothing.
    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    virtual void UpdateIndexData(const IndexBufferData& data) = 0;
    virtual void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         int topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void MarkBuffersLost() = 0;
    virtual void Recreate() = 0;
    virtual bool MapVertexStream(VertexStreamData& out, int stream) = 0;
    virtual void UnmapVertexStream(int stream) = 0;
    virtual void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                                   int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) = 0;

    // Mode 2 marks a stream rewritten often (dynamic and skinned meshes); 0 is static.
    virtual void SetVertexStreamMode(int stream, int mode) { m_StreamModes[stream] = static_cast<uint8_t>(mode); }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual bool IsVertexStreamMapped(int stream) const { return m_StreamMapped[stream] != 0; }
    // True when the device lost the vertex storage and needs the data again (a lost context). A
    // buffer keeps no CPU copy of the vertices it uploads: its owner asks this before each use and
    // uploads again from its own data.
    virtual bool IsVertexBufferLost() const { return false; }
    // True while the buffer draws straight from the data it was given, which must then stay; every
    // device here copies what it keeps.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    // The owner drops its vertex copy: a buffer keeping a CPU copy of its own may drop it too.
    virtual void UnloadSourceVertices() {}
    // The owner is about to drop the vertices it last uploaded (data, the same layout) and can never
    // give them again: a buffer whose device loses storage with the context keeps a copy of them to
    // rebuild from by itself. Call after UnloadSourceVertices; the next update drops the copy.
    virtual void RetainVertexData(const VertexBufferData&) {}
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    uint8_t GetFlags() const { return m_Flags; }
    // Bytes the buffer holds for its vertices and indices.
    virtual int GetRuntimeMemorySize() const = 0;
    using VBOState::HasStreamWithMode;

    // The mesh's name, for the messages about its data.
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const char* GetName() const { return m_Name.c_str(); }
    // False, with an error naming the mesh, for data whose block is shorter than its layout reads
    // (or sizes beyond a buffer's), and for indices that do not match their count: a device
    // refuses such an update whole and keeps what it had.
    bool AcceptsVertexData(const VertexBufferData& data) const;
    bool AcceptsIndexData(const IndexBufferData& data) const;

    ListNode<VBO>& GetListNode() { return m_ListNode; }

private:
    ListNode<VBO> m_ListNode;
    std::string m_Name;
};

// The dynamic buffer's modes that draw from the chunk's vertices alone, without indices: a
// triangle strip, and quads of four vertices.
inline constexpr int kDynamicDrawStrip = 1;
inline constexpr int kDynamicDrawQuads = 2;

// The dynamic buffer's indexed draw mode for each topology (quads are expanded into triangles).
inline int DynamicDrawModeForTopology(int topology)
{
    static const int kModes[6] = {0, 3, 6, 4, 0, 5};
    return topology >= 0 && topology < 6 ? kModes[topology] : 0;
}

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // Maps room for the vertices and indices; false when it cannot (the pointers are then unusable).
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                          void** vertices, void** indices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const VertexChannelAssigns& channels) = 0;
    virtual void Recreate() = 0;

    // Each quad (a, b, c, d) of source becomes (a, b, c, a, c, d); as many quads as fit in
    // destinationBytes. Answers the number of quads written.
    static int CopyQuadIndices(uint16_t* destination, int destinationBytes, const uint16_t* source, int quadCount);
};
