#pragma once
// Scenes of fixed-function texture combiners that either OpenGL ES device draws: a full-target
// quad of one vertex colour over a 1x1 texture, each stage combining texture, vertex colour,
// constant colour and the previous stage, read back against the colours the combiners compute.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <functional>

class GfxThreadableDevice;

namespace ovrintest
{
// A combiner word: sources 0 previous, 1 texture, 2 constant, 3 vertex colour; modifiers 0 colour,
// 1 alpha, 2 one minus colour, 3 one minus alpha; operations 0 first argument, 1 product, 2 sum.
uint32_t CombinerWord(int operation, int sourceA, int modifierA, int sourceB = 0, int modifierB = 0, int scale = 1);

// An RGBA texture made in GL and handed to the device by its ID, as an upload would, with point
// sampling and clamping.
void MakeRGBATexture(GfxThreadableDevice& device, TextureID texture, int width, int height, const uint8_t* rgba);
void MakeOneTexelTexture(GfxThreadableDevice& device, TextureID texture, const uint8_t rgba[4]);

// Draws the scenes through the device, reading the RGBA pixel (red lowest) at (1, 1) of what it
// renders into; also checks that too many stages are refused. Failures are reported as test
// failures.
void DrawTextureCombinerScenes(GfxThreadableDevice& device, const std::function<uint32_t()>& readPixel);
}
