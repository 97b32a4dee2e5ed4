#pragma once
// WebCamTexture: the class record and the native record its camera frames arrive in so far; the
// behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

#include <cstdint>

class WebCamTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(WebCamTexture, Texture, 158)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(2)
};

void RegisterClassCallbacks_WebCamTexture();

// What a video or webcam texture keeps of its platform source.
struct VideoTextureNativeRecord
{
    void* captureController;
    intptr_t nativeTexture; // the last frame's GL name (or Metal texture)
    int32_t textureID;      // the engine texture the frames are shown as
    bool newFrame;          // set by each frame, cleared by the texture's update
};

struct BaseVideoTexture
{
    // Stores the frame's texture, marks a new frame and registers the texture with the current
    // graphics device under the record's texture ID.
    static void AttachNativeTexture(intptr_t nativeTexture, VideoTextureNativeRecord* record);
};
