#pragma once
// WebCamTexture: a texture that shows a device camera. The shell's capture controller turns each
// frame into a native texture and attaches it to the texture's device ID, so drawing samples the
// latest frame without a CPU copy; the CPU image is read only when asked for, once per frame.

#include "Runtime/Audio/BaseVideoTexture.h"

#include <string>

// What a script asks of the camera: size, rate and which camera (empty: the first).
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;

    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDevice() const { return m_DeviceName; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }

protected:
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
    // The registry knows it under Texture: the video bases have no records of their own.
    OVRIN_DECLARE_OBJECT_CLASS(WebCamTexture, Texture, 158)
public:
    WebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}
    ~WebCamTexture() override;

    // Opens the camera when there is no capture yet and starts it; playing even without a camera.
    void Play() override;
    // The capture stays, so Play resumes the same controller.
    void Pause() override;
    // The capture and the image buffer go.
    void Stop() override;
    // A newly attached frame: the sizes follow it and the device takes up its native texture.
    void Update() override;
    // The current frame in memory, read at most once per captured frame; null without a capture.
    uint32_t* GetImageBuffer() override;
    bool CanSetReadable(bool readable) const override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    // 14: 32-bit BGRA, the camera's pixel order.
    int GetBufferTextureFormat() const override { return 14; }
    virtual bool IsCapturing() const { return m_IsCapturing; }

    const WebCamCaptureRecord* GetCaptureRecord() const { return m_Capture; }

private:
    void CreateCapture();
    void FreeCaptureRecord();

    bool m_IsCapturing = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};

void RegisterClassCallbacks_WebCamTexture();
