/*
 * Turns a list of world-space points into a camera-facing triangle strip and draws it through the
 * device's dynamic buffer. DrawLineStrip reserves the vertices, puts the output pointer, bounds
 * pointer and view matrix into the parameters, and calls BuildLineStrip to fill them. The vertices
 * are written in camera space, so the draw uses the camera-to-world matrix as its world matrix.
 * The chunk has to be released before it is drawn.
 */
#include "Runtime/MeshRenderers/LineStrip.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
ColorRGBA32 ColorAlong(const LineParameters& parameters, float t)
{
    if (const TrailGradient* gradient = parameters.gradientColors)
    {
        // A 16.16 position over the four gaps between the five colours.
        const int k = int(std::floor(t * 262143.0f));
        // The scale is 4 x 65536 - 1, so t = 1 gives 262143, which is segment 3 with fraction 255,
        // and segment + 1 never passes the last colour. At t = 0.5, k is 131071: segment 1,
        // fraction 255, just short of the middle colour.
        const int segment = std::clamp(k >> 16, 0, 3);
        const int fraction = (k >> 8) & 255;
        const uint8_t* from = &gradient->colors[segment].r;
        const uint8_t* to = &gradient->colors[segment + 1].r;
        uint8_t out[4];
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t(from[c] + ((int(to[c]) - int(from[c])) * fraction) / 256);
        return ColorRGBA32(out[0], out[1], out[2], out[3]);
    }
    const uint8_t* from = &parameters.startColor.r;
    const uint8_t* to = &parameters.endColor.r;
    uint8_t out[4];
    for (int c = 0; c < 4; ++c)
    {
        const float value = (from[c] / 255.0f) * (1.0f - t) + (to[c] / 255.0f) * t;
        // The added half rounds to nearest: midway between 0 and 255 the value is 0.5, which is
        // stored as 128.
        out[c] = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return ColorRGBA32(out[0], out[1], out[2], out[3]);
}
}

void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    auto* out = reinterpret_cast<LineStripVertex*>(parameters.outVertices);
    float* bounds = parameters.boundsAccumulator;
    Vector3f direction(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        const float t = float(i) / float(count - 1);
        const Vector3f v = parameters.viewMatrix.MultiplyPoint3(points[i]);
        // The last point has no successor and keeps the direction of the segment before it.
        if (i + 1 < count)
            direction = v - parameters.viewMatrix.MultiplyPoint3(points[i + 1]);
        // The camera sits at the origin of this space, so v is also the line of sight, and the
        // cross product is at right angles to both it and the segment. Its x and y give the way to
        // widen the ribbon on screen.
        const Vector3f c = Cross(v, direction);
        const float length = std::sqrt(c.x * c.x + c.y * c.y);
        // The length is zero when two points coincide or the segment runs along the line of sight;
        // both vertices then fall on the point itself, and no division by zero occurs.
        const float nx = length != 0.0f ? c.x / length : 0.0f;
        const float ny = length != 0.0f ? c.y / length : 0.0f;
        // Each vertex moves by half the width: with widths 1 and 3, the middle of the line has
        // width 2 and moves each side by 1.
        const float half = 0.5f * (parameters.startWidth * (1.0f - t) + parameters.endWidth * t);
        const ColorRGBA32 color = ColorAlong(parameters, t);
        out[2 * i] = {Vector3f(v.x - half * nx, v.y - half * ny, v.z), color, t, 1.0f};
        out[2 * i + 1] = {Vector3f(v.x + half * nx, v.y + half * ny, v.z), color, t, 0.0f};
        if (bounds != nullptr)
        {
            const float p[3] = {points[i].x, points[i].y, points[i].z};
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds[axis] = std::min(bounds[axis], p[axis]);
                bounds[3 + axis] = std::max(bounds[3 + axis], p[axis]);
            }
        }
    }
}

bool DrawLineStrip(Renderer& renderer, LineParameters& parameters, const Vector3f* points, int count, float* bounds,
                   const VertexChannelAssigns& channels)
{
    GfxDevice* device = CurrentGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (device == nullptr || camera == nullptr || count < 2)
        return false;
    DynamicVBO& buffer = device->GetDynamicVBO();
    void* vertices = nullptr;
    const uint32_t vertexCount = 2u * uint32_t(count);
    if (!buffer.GetChunk(kLineStripChannels, vertexCount, 0, kDynamicDrawStrip, &vertices, nullptr) ||
        vertices == nullptr)
        return false;
    parameters.outVertices = static_cast<uint8_t*>(vertices);
    parameters.boundsAccumulator = bounds;
    parameters.viewMatrix = camera->GetWorldToCameraMatrix();
    BuildLineStrip(parameters, points, count);
    buffer.ReleaseChunk(vertexCount, 0);
    // The memory belongs to the buffer again after the release, and the bounds array to the
    // caller, so neither pointer may outlive this call in the parameters.
    parameters.outVertices = nullptr;
    parameters.boundsAccumulator = nullptr;
    const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
    device->SetWorldMatrix(cameraToWorld.GetPtr());
    if (PropertyOverrideBlock* block = renderer.GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    buffer.DrawChunk(channels);
    return true;
}
