#pragma once
// Helpers shared by every drawing step: float rects to device viewports, orthographic projections
// for screen-space drawing, frustum planes, the built-in world clip planes, and savers that put the
// device's matrices back after temporary drawing. They keep no state.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <cstdint>

class GfxDevice;

// A pixel rect: x, y, width, height.
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const RectInt&) const = default;
};

// Rounds the edges (so that adjacent rects share them): x' = floor(x + 0.5), width' = the right
// edge rounded minus x'.
RectInt RoundRectToIntRect(const Rectf& rect);
// Rounds origin and size each on its own, flips the rows for the back buffer and sets the viewport.
void ApplyPixelRectAsViewport(const Rectf& rect);
// The rect's rows counted from the top of the back buffer (unchanged while a render texture is
// the target): y' and height' span the flipped rows, clipped at 0.
RectInt FlipRectToRenderTargetY(const GfxDevice& device, const RectInt& rect);
// Left x, right x + width, bottom y, top y + height, near -1, far 100.
Matrix4x4f BuildOrthoMatrixForRect(const Rectf& rect);
// That matrix shifted by the device's half-texel offset, as the projection; with setIdentityView
// also the identity view.
void SetDeviceOrthoForRect(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY);
// A unit-square projection for full-target quads (half a pixel in when the device offsets texels)
// with the identity view.
void SetupPixelCorrectOrtho(float zNear, float zFar, bool noHalfTexel, GfxDevice& device);
// Left, right, bottom, top, near, far from the rows of matrix, each with a unit normal pointing in.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[kPlaneFrustumCount]);
// The planes of the device's projection times view into "ovrin_CameraWorldClipPlanes0".."5".
void UpdateWorldClipPlanes(GfxDevice& device);

// Restores projection, view and world (in that order), then the clip planes, when it goes.
class DeviceMatricesSaver
{
public:
    explicit DeviceMatricesSaver(GfxDevice& device);
    ~DeviceMatricesSaver();
    DeviceMatricesSaver(const DeviceMatricesSaver&) = delete;
    DeviceMatricesSaver& operator=(const DeviceMatricesSaver&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Restores projection and view, then the clip planes, when it goes.
class ViewProjectionSaver
{
public:
    explicit ViewProjectionSaver(GfxDevice& device);
    ~ViewProjectionSaver();
    ViewProjectionSaver(const ViewProjectionSaver&) = delete;
    ViewProjectionSaver& operator=(const ViewProjectionSaver&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
