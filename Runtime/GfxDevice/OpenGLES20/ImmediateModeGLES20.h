#pragma once
// Immediate-mode vertices of the OpenGL ES 2.0 device: collected one by one between a begin and an
// end and drawn with one call per batch.

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint8_t color[4]; // red, green, blue, alpha
    float texCoords[8][3];
};
#pragma pack(pop)
static_assert(sizeof(ImmediateVertexGLES20) == 124);

struct ImmediateModeGLES20
{
    static constexpr int kQuadCount = 2048;
    // The quads the index buffer holds, enough for the largest batch.
    static constexpr int kBufferedQuads = 1024;

    // Before a vertex is added: a full batch of whole primitives is drawn first.
    static constexpr uint32_t kFlushVertexCount = 2044;

    std::vector<ImmediateVertexGLES20> vertices;
    // What the next vertex takes besides its position.
    ImmediateVertexGLES20 current{};
    int mode = 0; // 0 triangles, 1 triangle strip, 2 quads, 3 lines
    // Quad q, first vertex v = 4q: v+1, v+2, v, v+2, v+3, v.
    std::vector<uint16_t> quadIndices;
    unsigned quadIndexBuffer = 0;

    ImmediateModeGLES20();
    // Empties the list and zeroes the current vertex; the index buffer is deleted, or only
    // forgotten when its context is gone.
    void Reset(bool contextAlive);
};

// A float colour component as a byte: below 0 is 0, above 1 is 255, otherwise truncated.
uint8_t ImmediateColorByte(float component);
