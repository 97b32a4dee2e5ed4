#pragma once
// Turns one decoded frame (32-bit BGRA) into a texture the engine can draw: through the
// platform's video texture cache where there is one, else by uploading into the back one of two
// GL textures and swapping them, so the texture of the last frame stays intact while the next is
// written. This machine has no video texture cache. Main thread, with the rendering context current.

#include "Platform/Video/MovieFile.h"

#include <cstdint>
#include <memory>

struct CMVideoSampling
{
    void* cvTextureCache;                           // none on this machine
    void* cvTextureCacheTexture;                    // the cache texture of the last frame
    std::shared_ptr<const VideoFrame> cvImageBuffer; // the last frame's pixels, kept
    int32_t glTex[2];                               // front: the last frame; back: the next
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The native texture (a GL name) of the frame, 0 when none could be made; its size out.
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, std::shared_ptr<const VideoFrame> buffer, int* width, int* height);
// The native texture of the last frame sampled; 0 before the first.
intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling);
