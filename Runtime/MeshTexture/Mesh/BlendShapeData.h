#pragma once
// A mesh's blend shapes: per-vertex offsets grouped into frames, frames into named channels, and
// the channel weight at which each frame applies in full.

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index; // the mesh vertex the offsets apply to
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0; // first record in vertices
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0; // first frame in shapes and fullWeights
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
};
