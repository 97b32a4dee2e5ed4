#pragma once
// What the material draw tests share: the content folder's shader texts and a full-frame quad mesh
// of positions only.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <fstream>
#include <sstream>
#include <string>

namespace ovrintest
{
// The content folder's shaders the UI kit's atlases, labels and the battle effects draw with.
inline constexpr const char* kContentUiShaderFiles[] = {"Unlit-TransparentColored.shader",
                                                        "Unlit-TransparentColoredSoftClip.shader", "Font.shader",
                                                        "Font-SoftClip.shader", "Particles-AlphaBlended.shader"};

inline std::string ContentShaderText(const char* name)
{
    std::ifstream file(std::string(OVRIN_SHADER_FOLDER) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The content folder's unlit colour shader with render state of the pass's own.
inline std::string UnlitColorWithState(const std::string& state)
{
    std::string text = ContentShaderText("Unlit-Color.shader");
    text.insert(text.find("Pass {") + 6, "\n" + state + "\n");
    return text;
}

// A quad over x and y in [-1, 1] at depth 0; the caller deletes it through the device.
inline VBO* MakeFrameQuadMesh(GfxDevice& device)
{
    VBO* mesh = device.CreateVBO();
    float positions[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.streams[0] = {1u, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<uint8_t*>(&positions[0][0]);
    data.dataSize = sizeof(positions);
    data.vertexCount = 4;
    mesh->UpdateVertexData(data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->UpdateIndexData(IndexBufferData{indices, 6, 1u << kPrimitiveTriangles});
    return mesh;
}
}
