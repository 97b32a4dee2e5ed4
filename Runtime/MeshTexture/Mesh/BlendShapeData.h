#pragma once
// A mesh's blend shapes: per-vertex offsets grouped into frames, frames into named channels, and
// the channel weight at which each frame applies in full.

#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"

#include <cstdint>
#include <string>
#include <vector>

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0; // the mesh vertex the offsets apply to

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kTransfersItsBytes = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};
static_assert(sizeof(BlendShapeVertex) == 40);

struct MeshBlendShape
{
    uint32_t firstVertex = 0; // first record in vertices
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0; // first frame in shapes and fullWeights
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferAlignedString(transfer, name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }

    void Clear();
    // The first channel of that name or stored hash; -1 when none.
    int GetChannelIndex(const std::string& name) const;
    int GetChannelIndexByHash(uint32_t nameHash) const;
    // The empty string for an index out of range.
    const std::string& GetChannelName(int index) const;
    // Stored data is trusted by nobody: drops, with an error naming the mesh, every channel whose
    // frames lie outside the frame list or the full weights, whose frames' records lie outside the
    // records, or whose records name a vertex at or past vertexCount.
    void DropChannelsOutsideData(uint32_t vertexCount, const char* meshName);
};
