#pragma once
// Shadow keywords and the screen-space blur: the SHADOWS_* keywords that pick a shader's variant
// for a light's situation, whether the device can draw shadows at all and soft ones in particular,
// the cascade values handed to the shaders, and the softening of a directional light's collected
// screen-space shadows with "Hidden/Shadow-ScreenBlur" or "Hidden/Shadow-ScreenBlurRotated".

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

class RenderTexture;

// "SHADOWS_OFF" on, the six others off.
void SetShadowsOffKeywords();
// lightType as the light's (spot, directional, point); shadowType 0 none, 1 hard, 2 soft.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);

bool DeviceSupportsShadows();
bool SoftShadowsEnabled();

// "_World2Shadow1" to 3, the split distances and the cascade spheres (centre, radius squared).
void SetCascadeShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                            const Vector4f cascadeSpheres[4]);

// The blur radius grows with the viewport beyond 640 x 480, to at most twice.
float ShadowBlurRadiusScale(int viewportWidth, int viewportHeight);
// A new temporary texture with the blurred shadows; the input goes back to the pool. Without either
// blur shader the input comes back unblurred.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* shadows, float farClip, float softness,
                                      float softnessFade);
