/*
 * Turns pixel rects into viewports and orthographic projections for the current device, and keeps
 * the shaders' world clip planes in step with its matrices. The rect helpers round to whole pixels
 * and, where needed, turn the rows before the viewport is set. The ortho helpers write projection
 * and view straight to the device but leave the clip planes as they were. The two saver classes
 * put earlier matrices back at scope end and then recompute those planes, so temporary matrices
 * can be set freely inside their scope.
 */
#include "Runtime/Rendering/DeviceMatrices.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Device kinds whose own target height counts when the rows are flipped.
bool DeviceReportsTargetHeight(int renderer)
{
    return renderer == 1 || renderer == 2 || renderer == 16;
}

Matrix4x4f OrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}

int WorldClipPlanesVectorIndex()
{
    // The name search runs once and its result is kept, including -1 when no vector has that name.
    static const int index = [] {
        for (int i = 0; i < kBuiltinVectorCount; ++i)
            if (const char* name = BuiltinShaderVectorName(i); name != nullptr && std::strcmp(name, "ovrin_CameraWorldClipPlanes0") == 0)
                return i;
        return -1;
    }();
    return index;
}
}

// Rounds the two edges, not the size, so rects that share an edge still meet after rounding. With
// x = 0.4 and width = 1.2 the edges 0.4 and 1.6 become 0 and 2, giving width 2.
RectInt RoundRectToIntRect(const Rectf& rect)
{
    RectInt out;
    out.x = int32_t(std::floor(rect.x + 0.5f));
    out.y = int32_t(std::floor(rect.y + 0.5f));
    out.width = int32_t(rect.x + rect.width + 0.5f) - out.x;
    out.height = int32_t(rect.y + rect.height + 0.5f) - out.y;
    return out;
}

void ApplyPixelRectAsViewport(const Rectf& rect)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    RectInt pixels;
    pixels.x = int32_t(std::floor(rect.x + 0.5f));
    pixels.y = int32_t(std::floor(rect.y + 0.5f));
    // The size is rounded apart from the position, so a width of 1.2 gives 1 wherever the rect
    // lies.
    pixels.width = int32_t(rect.width + 0.5f);
    pixels.height = int32_t(rect.height + 0.5f);
    pixels = FlipRectToRenderTargetY(*device, pixels);
    device->SetViewport(pixels.x, pixels.y, pixels.width, pixels.height);
}

RectInt FlipRectToRenderTargetY(const GfxDevice& device, const RectInt& rect)
{
    // GL-style devices count rows from the bottom, as the rects do; only a device with its origin
    // at the top left (and no inverted projection) needs the rows turned.
    if (device.GetActiveRenderTexture() != nullptr || !device.GetInvertProjectionMatrix())
        return rect;
    const int height = DeviceReportsTargetHeight(device.GetRenderer()) ? device.GetCurrentTargetHeight()
                                                                         : RenderingScreenHeight();
    // With height 600, a rect at y = 100 and 200 high gives a = 500 and b = 300, so it starts at
    // row 300 and stays 200 high. At y = 500, b is -100: the start is held at 0 and the height
    // shrinks to 100.
    const int a = height - rect.y;
    const int b = a - rect.height;
    RectInt out = rect;
    out.y = std::max(0, std::min(a, b));
    out.height = std::max(a, b) - out.y;
    return out;
}

Matrix4x4f BuildOrthoMatrixForRect(const Rectf& rect)
{
    return OrthoMatrix(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void SetDeviceOrthoForRect(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY)
{
    Matrix4x4f matrix = BuildOrthoMatrixForRect(rect);
    if (device.UsesHalfTexelOffset())
    {
        float offset = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
        if (flipY)
            offset = -offset;
        // Scaling by the matrix's own x and y factors makes this the same as subtracting the
        // offset from each position before projection, so the shift is half a rect unit whatever
        // the rect's size.
        matrix[12] -= matrix[0] * offset;
        matrix[13] -= matrix[5] * offset;
    }
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity.GetPtr());
    }
}

// Maps the unit square to the whole viewport. On half-texel devices the square moves by half a
// pixel: a viewport 200 wide gives cx = 0.0025. A zero-sized viewport gives no shift instead of a
// division by zero.
void SetupPixelCorrectOrtho(float zNear, float zFar, bool noHalfTexel, GfxDevice& device)
{
    float cx = 0.0f;
    float cy = 0.0f;
    if (device.UsesHalfTexelOffset() && !noHalfTexel)
    {
        int viewport[4] = {};
        device.GetViewport(viewport);
        cx = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        cy = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (device.GetActiveRenderTexture() == nullptr)
            cy = -cy;
    }
    device.SetProjectionMatrix(OrthoMatrix(cx, cx + 1.0f, cy, cy + 1.0f, zNear, zFar));
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity.GetPtr());
}

// A point is inside when -w <= x <= w, and likewise for y and z, so adding or subtracting a row
// from the w row gives a plane whose normal points inwards. The planes lie in the space the matrix
// maps from.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[kPlaneFrustumCount])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    auto make = [](const Vector4f& a, const Vector4f& b, float sign) {
        Plane plane(Vector3f(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z), a.w + sign * b.w);
        plane.Normalize();
        return plane;
    };
    planes[kPlaneFrustumLeft] = make(r3, r0, 1.0f);
    planes[kPlaneFrustumRight] = make(r3, r0, -1.0f);
    planes[kPlaneFrustumBottom] = make(r3, r1, 1.0f);
    planes[kPlaneFrustumTop] = make(r3, r1, -1.0f);
    planes[kPlaneFrustumNear] = make(r3, r2, 1.0f);
    planes[kPlaneFrustumFar] = make(r3, r2, -1.0f);
}

void UpdateWorldClipPlanes(GfxDevice& device)
{
    const int first = WorldClipPlanesVectorIndex();
    if (first < 0)
        return;
    // Both matrices are read back from the device, so call this after setting them; projection
    // times view gives world-space planes.
    const Matrix4x4f viewProjection = device.GetProjectionMatrix() * device.GetViewMatrix();
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(viewProjection, planes);
    Vector4f* vectors = device.GetBuiltinParamValues().vectors;
    // Fills consecutive vectors from the first one found, in the order of the plane indices, so
    // the built-in vector table must keep these entries together.
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        vectors[first + i] = Vector4f(planes[i].normal, planes[i].distance);
}

DeviceMatricesSaver::DeviceMatricesSaver(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatricesSaver::~DeviceMatricesSaver()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetWorldMatrix(m_World.GetPtr());
    // Must come last, since the planes are computed from the matrices just restored.
    UpdateWorldClipPlanes(m_Device);
}

ViewProjectionSaver::ViewProjectionSaver(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

// The world matrix is left as the scope's code set it; use DeviceMatricesSaver when that must come
// back too.
ViewProjectionSaver::~ViewProjectionSaver()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    UpdateWorldClipPlanes(m_Device);
}
