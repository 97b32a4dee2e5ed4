/*
 * Runs a camera capture behind a texture. Play creates the controller and its record when there is
 * none, and captured frames then mark the record ready. Update applies the newest frame for
 * drawing, while GetImageBuffer copies it to memory on request; the two use separate flags in the
 * record. Stop ends the capture before freeing the record, and the destructor relies on the same
 * order. Methods test m_IsCapturing before they touch the record, so the flag must be true only
 * while the record exists.
 */
#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(WebCamTexture)

void RegisterClassCallbacks_WebCamTexture()
{
    RegisterClassCallbacks(WebCamTexture::kClassID, &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
const int kRenderingAPIMetal = 4;

bool RendersWithMetal()
{
    // Without the hook the answer is false, and Update takes the path for other APIs.
    const WebCamCaptureHooks& hooks = GetWebCamCaptureHooks();
    return hooks.selectedRenderingAPI != nullptr && hooks.selectedRenderingAPI() == kRenderingAPIMetal;
}

void FrameSize(void* controller, int& width, int& height)
{
    // Zeroed first, so a missing hook reports 0 x 0, for which GetImageBuffer allocates nothing.
    width = height = 0;
    if (GetWebCamCaptureHooks().frameSize != nullptr)
        GetWebCamCaptureHooks().frameSize(controller, &width, &height);
}

// A rate the shell takes as an int: truncated, NaN and out-of-range values as 0.
int TruncatedFrameRate(float fps)
{
    // Converting a float outside the int range is undefined behavior. The largest int rounds up to
    // 2147483648 as a float, so the strict comparison is needed. A rate of 29.97 becomes 29.
    return std::isfinite(fps) && std::fabs(fps) < float(std::numeric_limits<int>::max()) ? int(fps) : 0;
}
}

WebCamTexture::~WebCamTexture()
{
    // Stops the controller while the record still exists. The base destructor then removes the
    // texture from the list and deletes its device texture.
    if (m_IsCapturing)
        WebCamTexture::Stop();
    FreeCaptureRecord();
}

void WebCamTexture::FreeCaptureRecord()
{
    if (m_Capture != nullptr)
        OVRIN_FREE(kMemTexture, m_Capture);
    m_Capture = nullptr;
}

void WebCamTexture::CreateCapture()
{
    m_IsReadable = false;
    const int index = FindWebCamDeviceIndex(m_DeviceName);
    // No record exists yet and m_IsCapturing is still false, so a later Play searches for the
    // camera again.
    if (index == -1)
        return;
    const WebCamCaptureHooks& hooks = GetWebCamCaptureHooks();
    // The record is made before the controller, which receives its address. The memory comes back
    // uninitialized, so the record is cleared before the hook sees it.
    m_Capture = static_cast<WebCamCaptureRecord*>(OVRIN_MALLOC(kMemTexture, sizeof(WebCamCaptureRecord)));
    if (m_Capture == nullptr)
        return;
    *m_Capture = WebCamCaptureRecord{};
    void* controller = hooks.create != nullptr ? hooks.create(index, m_RequestedWidth, m_RequestedHeight,
                                                              TruncatedFrameRate(m_RequestedFPS), m_Capture)
                                               : nullptr;
    m_Capture->controller = controller;
    // AttachNativeTexture registers frames under this ID, so it has to be set before Play starts
    // the controller.
    m_Capture->textureID = EnsureTextureID();
    m_IsCapturing = controller != nullptr;
    if (!m_IsCapturing)
    {
        // With m_IsCapturing false, this calls no hook and just frees the record and clears the
        // playing flag, which Play then sets again.
        Stop();
        return;
    }
    // The camera's native texture takes the place of the Metal texture of the ID.
    if (RendersWithMetal())
        if (GfxDevice* device = CurrentGfxDevice())
            device->DeleteTexture(m_TexID);
}

void WebCamTexture::Play()
{
    if (!m_IsCapturing)
        CreateCapture();
    // Tested again because CreateCapture may have failed. After a pause the capture still exists,
    // and this call resumes it.
    if (m_IsCapturing && GetWebCamCaptureHooks().start != nullptr)
        GetWebCamCaptureHooks().start(m_Capture->controller);
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_IsCapturing && GetWebCamCaptureHooks().pause != nullptr)
        GetWebCamCaptureHooks().pause(m_Capture->controller);
    // Clearing the playing flag makes UpdateVideoTextures pass this texture over; a frame already
    // marked ready stays so until playing resumes.
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_IsCapturing)
    {
        // The controller holds the record until it is stopped.
        if (GetWebCamCaptureHooks().stop != nullptr)
            GetWebCamCaptureHooks().stop(m_Capture->controller);
        FreeCaptureRecord();
        // Has to change together with the record, because other methods dereference m_Capture on
        // the strength of this flag.
        m_IsCapturing = false;
        ReleaseVideoMemory();
    }
    else
        FreeCaptureRecord();
    BaseVideoTexture::Stop();
}

void WebCamTexture::Update()
{
    if (!m_IsCapturing || !m_Capture->frameReady)
        return;
    FrameSize(m_Capture->controller, m_VideoWidth, m_VideoHeight);
    // Zero means the texture has not been sized yet. A 0 x 0 frame leaves the sizes at zero, so
    // the next frame sets them.
    if (m_BufferWidth == 0 || m_BufferHeight == 0)
    {
        m_TextureWidth = m_BufferWidth = m_VideoWidth;
        m_TextureHeight = m_BufferHeight = m_VideoHeight;
    }
    // In OpenGL the sampler settings belong to the texture object, so a newly attached native
    // texture needs them set again.
    if (!RendersWithMetal())
        if (GfxDevice* device = CurrentGfxDevice())
        {
            device->SetTexture(2, 0, 0, m_TexID, 2, std::numeric_limits<float>::infinity());
            device->SetTextureParams(m_TexID, 2, 1, 1, 1, false, 0);
        }
    // Limits the work to once per attached frame. readDone is left alone, since drawing a frame
    // does not read it into memory.
    m_Capture->frameReady = false;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (!m_IsCapturing)
        return m_ImageBuffer;
    // The frame is already in the buffer, so repeated calls between two frames cost no further
    // read.
    if (m_Capture->readDone)
        return m_ImageBuffer;
    int width = 0, height = 0;
    FrameSize(m_Capture->controller, width, height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Both sides are compared, not the pixel count: a turn from 640 x 480 to 480 x 640 keeps
    // 307200 pixels but changes the row length.
    if (m_ImageBuffer == nullptr || m_TextureWidth != width || m_TextureHeight != height)
    {
        ReleaseVideoMemory();
        m_BufferWidth = m_TextureWidth = width;
        m_BufferHeight = m_TextureHeight = height;
        // The sizes InitVideoMemory accepts; a frame of no pixels gets no buffer.
        int64_t pixels = 0;
        if (width <= 0 || height <= 0 || !ImageBlockFits(width, height, pixels))
            return nullptr;
        // The offset is 0 because this buffer has no spare row or column; its stride is the
        // frame's width.
        AllocateImageBlock(size_t(pixels), 0);
        if (m_ImageBuffer == nullptr)
            return nullptr;
    }
    if (GetWebCamCaptureHooks().readToMemory != nullptr)
        GetWebCamCaptureHooks().readToMemory(m_Capture->controller, m_ImageBuffer, m_TextureWidth, m_TextureHeight);
    // Reached only with a buffer in place; the early returns above leave the flag false, so the
    // next call tries again.
    m_Capture->readDone = true;
    return m_ImageBuffer;
}

bool WebCamTexture::CanSetReadable(bool readable) const
{
    // Paused counts as not playing, so the change is possible then.
    if (IsPlaying())
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    const WebCamCaptureHooks& hooks = GetWebCamCaptureHooks();
    // Switching readable on needs nothing from the platform; switching it off depends on the
    // texture cache, and a missing hook counts as no cache.
    if (readable || (hooks.textureCacheAvailable != nullptr && hooks.textureCacheAvailable()))
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    // The order matters: m_Capture may be null unless a capture is running.
    if (!m_IsCapturing || GetWebCamCaptureHooks().videoRotationDegrees == nullptr)
        return 0;
    return GetWebCamCaptureHooks().videoRotationDegrees(m_Capture->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return m_IsCapturing && GetWebCamCaptureHooks().isFlipped != nullptr && GetWebCamCaptureHooks().isFlipped(m_Capture->controller);
}
