#pragma once
// The camera-facing ribbon lines and trails draw: two vertices per point into the device's dynamic
// buffer, width and colour interpolated along it, u running from 0 at the first point to 1 at the
// last.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>

class Renderer;
struct VertexChannelAssigns;

// Five colours from the head of a trail to its tail (stored as "Gradient", a type of its own
// beside the keyed gradient of particles).
struct TrailGradient
{
    ColorRGBA32 colors[5];

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const names[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], names[i]);
    }
};

// A line's stored parameters and, in memory, the strip builder's input.
struct LineParameters
{
    uint8_t* outVertices = nullptr;
    float* boundsAccumulator = nullptr; // min x, y, z, max x, y, z; grown by every input point
    const TrailGradient* gradientColors = nullptr;
    ColorRGBA32 startColor = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 endColor = ColorRGBA32(0, 0, 0, 0);
    Matrix4x4f viewMatrix = Matrix4x4f().SetIdentity(); // world to camera
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    // Only the widths and colours are stored.
    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
    }
};

// Position (camera space), colour, uv: channel mask 13.
struct LineStripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u;
    float v;
};
static_assert(sizeof(LineStripVertex) == 24);
inline constexpr uint32_t kLineStripChannels = 13;
inline constexpr ColorRGBA32 kLineWhite(255, 255, 255, 255);

// Writes 2 x count vertices to parameters.outVertices; count at least 2.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);

// What both renderers do to draw their points (world space, head first): nothing without a current
// camera or a dynamic-buffer chunk; otherwise the strip is built and drawn with the camera-to-world
// matrix as the world matrix. Answers whether it drew.
bool DrawLineStrip(Renderer& renderer, LineParameters& parameters, const Vector3f* points, int count, float* bounds,
                   const VertexChannelAssigns& channels);
