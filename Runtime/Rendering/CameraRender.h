#pragma once
// Camera rendering: CameraRender draws one culled camera between its "OnPreRender" and
// "OnPostRender" messages, after setting its target, viewport, matrices and built-in shader
// values; and the two clear helpers every clearing step uses.

#include <cstdint>

class Camera;
struct CameraCullResults;

enum CameraRenderFlag : uint32_t
{
    kRenderFlagFromScript = 0x1,
    kRenderFlagSetTarget = 0x2,
    kRenderFlagPrepareImageFilters = 0x4,
    kRenderFlagKeepDeviceState = 0x8,
    kRenderFlagFiltersFinalTarget = 0x10,
    kRenderFlagNoMessages = 0x20,
    kRenderFlagKeepIntermediates = 0x40,
};

// The render manager's camera render (flags 2 for the frame's cameras).
void CameraRender(Camera& camera, CameraCullResults& results, int flags);
// The depth and depth-normals textures the camera's depth texture mode asks for, drawn with the
// replacement shaders by "RenderType" and set as "_CameraDepthTexture" and
// "_CameraDepthNormalsTexture"; released at the end of the camera's render.
void RenderDepthTextures(Camera& camera, const CameraCullResults& results);

// Clear mask (bit 0 colour, bit 1 depth, bit 2 stencil) of a camera's clear flags.
uint32_t ClearMaskForClearFlags(uint32_t clearFlags);
// Clears through the device when the viewport covers the active target, else draws a quad.
void ClearRenderTargetOrViewport(uint32_t mask, const float color[4], float depth, int stencil);
// The clear shader's pass of the mask's low bits over the viewport; nothing without that shader.
void DrawClearQuad(uint32_t mask, const float color[4]);
// The frame delta the shaders see: within [0.005, 0.2].
float ClampShaderDeltaTime(float delta);
