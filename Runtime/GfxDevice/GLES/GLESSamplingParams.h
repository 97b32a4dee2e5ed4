#pragma once
// The sampling parameters both OpenGL ES devices give a texture.

// Wrap (0 repeat, 1 clamp), filter (0 point, 1 bilinear, 2 trilinear) and anisotropy of the
// texture bound to target. Trilinear without mip maps becomes bilinear; with mip maps, point and
// bilinear filtering sample the nearest level.
void ApplyGLESSamplingParams(unsigned target, int filter, int wrap, int anisotropy, bool hasMipMaps);
