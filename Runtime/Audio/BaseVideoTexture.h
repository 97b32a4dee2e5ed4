#pragma once
// Video textures: textures whose pixels come from a moving picture. BaseVideoTexture keeps the
// picture's size and the device texture's, an optional CPU image buffer for readable textures, the
// play state and its entry in the one list through which the player loop updates, pauses and stops
// every video texture. Main thread only.

#include "Runtime/MeshTexture/Texture.h"

#include <cstdint>

// Shared with the shell's capture controller as its user data: each captured frame stores its
// native texture here and marks it ready; the webcam texture's update applies it.
struct WebCamCaptureRecord
{
    void* controller;       // the shell's capture controller
    intptr_t nativeTexture; // the latest frame's native texture (a GL name or a Metal texture)
    int32_t textureID;      // the webcam texture's device texture ID
    bool frameReady;        // a new native texture arrived and has not been applied
    bool readDone;          // the current frame has been copied into the image buffer
};

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    int GetExtraMemorySize() const override;
    int GetDimension() const override { return 2; }
    // The buffer's video width x height pixels into the image, converted and scaled; false
    // without a buffer.
    bool ExtractImage(ImageReference& image, int imageIndex) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

    // The CPU upload path: sizes the device texture for the picture (a power of two each way where
    // the device needs one), the buffer one pixel wider and higher where the texture has room for
    // the copied edges, and uploads it black. The caller has released any previous buffer. An
    // overflowing size logs an error and leaves no buffer and no upload.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // 5: 32-bit ARGB.
    virtual int GetBufferTextureFormat() const { return 5; }
    // The base allows switching readable on and refuses switching it off.
    virtual bool CanSetReadable(bool readable) const { return readable; }

    bool IsReadable() const { return m_IsReadable; }
    void SetReadable(bool readable);
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }

    // width x rows pixels, out, when they and their bytes fit a signed 32-bit integer; else false
    // with the logged error.
    static bool ImageBlockFits(int64_t width, int64_t rows, int64_t& pixels);

    // A captured frame, on the main thread: the native texture into the record, marked ready and
    // not yet read, and registered with the device for the record's texture ID so that every later
    // use of that ID binds the frame.
    static void AttachNativeTexture(intptr_t nativeTexture, WebCamCaptureRecord* record);

    // The upload path of subclasses whose frames arrive in the image buffer: the buffer (or black
    // where it does not cover the texture, then with fillEdges the picture), the sampler and the UV
    // scale of the picture within the texture.
    void UploadTextureData(bool fillEdges);
    // Copies the last row and column into the spare ones and uploads the buffer as a sub-image.
    void UploadFrame();

protected:
    // A new 2D device texture of the texture's size from the pixels.
    void UploadBuffer(const uint32_t* pixels);
    // The buffer's block of pixels; the image starts at m_ImageBuffer within it.
    void AllocateImageBlock(size_t pixels, size_t imageOffset);

    uint32_t* m_ImageBuffer = nullptr;
    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    int32_t m_TextureWidth = 16;
    int32_t m_TextureHeight = 16;
    int32_t m_BufferWidth = 0;
    int32_t m_BufferHeight = 0;
    bool m_IsPlaying = false;
    bool m_IsReadable = true;

private:
    uint32_t* m_ImageBlock = nullptr;
};

// Every playing video texture updates, in the order they were made; run once per rendered frame.
void UpdateVideoTextures();
// When a new level replaces the loaded one.
void PauseAllVideoTextures();
// At shutdown: each stops and leaves the device.
void StopAllVideoTextures();
// The live video textures, oldest first.
size_t VideoTextureCount();
