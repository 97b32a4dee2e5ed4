/*
 * Keeps live video textures in one shared list and moves their pixels from a CPU buffer to the
 * device. InitVideoMemory derives the picture, texture and buffer sizes, allocates the buffer for
 * readable textures and uploads it through UploadTextureData. ReleaseVideoMemory has to run before
 * InitVideoMemory is called again, because the block pointer is overwritten. Camera frames enter
 * through AttachNativeTexture instead, which leaves them in a capture record for a later update.
 * The free functions at the end walk copies of the list to update, pause and stop the textures.
 */
#include "Runtime/Audio/BaseVideoTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Opaque black in the 32-bit ARGB byte order.
const uint32_t kVideoBlack = 0x000000FFu;

std::vector<BaseVideoTexture*>& VideoTextureList()
{
    // Built on first use, so a texture constructed during static initialization still finds a
    // valid list. The pointers are not owned: the constructor adds them and the destructor takes
    // them out.
    static std::vector<BaseVideoTexture*> list;
    return list;
}

int DeviceSide(int side)
{
    return TextureNPOTSupported(false) ? side : NextPowerOfTwoSide(side);
}

// The buffer's pixel count with the spare first row, or false with the logged error when it or its
// byte size leaves a signed 32-bit integer.
bool BufferPixelsFit(int64_t width, int64_t height, int64_t& pixels)
{
    // The spare row is added in 64 bits, so the test itself cannot wrap.
    if (height + 1 > std::numeric_limits<int32_t>::max())
    {
        ErrorString("integer overflow in addition");
        return false;
    }
    return BaseVideoTexture::ImageBlockFits(width, height + 1, pixels);
}
}

bool BaseVideoTexture::ImageBlockFits(int64_t width, int64_t rows, int64_t& pixels)
{
    const int64_t limit = std::numeric_limits<int32_t>::max();
    pixels = width * rows;
    // The byte size is the tighter bound: 16384 x 32768 is 536870912 pixels, which fits, but times
    // 4 it is 2147483648, one above the limit. The count is written to the caller even when the
    // result is false.
    if (pixels > limit || pixels * 4 > limit)
    {
        ErrorString("integer overflow in multiplication");
        return false;
    }
    return true;
}

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // Virtual dispatch no longer reaches subclasses here, and the qualified name says so; a
    // subclass must free its own resources in its own destructor.
    BaseVideoTexture::ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    // Leaving the list is what lets UpdateVideoTextures skip a texture destroyed in the middle of
    // its pass.
    if (auto found = std::find(list.begin(), list.end(), this); found != list.end())
        list.erase(found);
    if (m_TexID != 0)
        if (GfxDevice* device = CurrentGfxDevice())
            device->DeleteTexture(m_TexID);
}

int BaseVideoTexture::GetExtraMemorySize() const
{
    // Counts the device texture at 4 bytes a pixel, so the default 16 x 16 gives 1024; the CPU
    // buffer is not included.
    return m_TextureWidth * m_TextureHeight * 4;
}

bool BaseVideoTexture::ExtractImage(ImageReference& image, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The row stride is the buffer's width, not the picture's: a 640 pixel picture in a 641 pixel
    // buffer has rows 2564 bytes apart, and the copied edge column stays out of the image.
    const ImageReference source(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    image.BlitImage(source, kImageBlitModeBilinear);
    return true;
}

void BaseVideoTexture::SetReadable(bool readable)
{
    // Changes the flag alone; no buffer is allocated or freed here. A refused change leaves the
    // old value.
    if (CanSetReadable(readable))
        m_IsReadable = readable;
}

void BaseVideoTexture::AllocateImageBlock(size_t pixels, size_t imageOffset)
{
    // The 16-byte alignment holds for the block; the image start has it too only if the offset is
    // a multiple of 4 pixels.
    m_ImageBlock = static_cast<uint32_t*>(OVRIN_MALLOC_ALIGNED(kMemTexture, pixels * sizeof(uint32_t), 16));
    m_ImageBuffer = m_ImageBlock != nullptr ? m_ImageBlock + imageOffset : nullptr;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    // For a 640 x 480 picture, a device that takes any size gets a 640 x 480 texture and buffer.
    // Where powers of two are needed, the texture is 1024 x 512 and the buffer 641 x 481. A side
    // that is already a power of two leaves no room for a copied edge.
    m_TextureWidth = DeviceSide(width);
    m_TextureHeight = DeviceSide(height);
    m_BufferWidth = int32_t(std::min(int64_t(width) + 1, int64_t(m_TextureWidth)));
    m_BufferHeight = int32_t(std::min(int64_t(height) + 1, int64_t(m_TextureHeight)));
    if (m_IsReadable)
    {
        int64_t pixels = 0;
        // A size of zero or less returns without an error, unlike an overflow. The size members
        // are already changed by then, so a null m_ImageBuffer is the sign that there are no
        // pixels.
        if (width <= 0 || height <= 0 || !BufferPixelsFit(m_BufferWidth, m_BufferHeight, pixels))
            return;
        // The first row of the block is spare.
        AllocateImageBlock(size_t(pixels), size_t(m_BufferWidth));
        if (m_ImageBuffer == nullptr)
            return;
        std::fill_n(m_ImageBuffer, size_t(m_BufferWidth) * size_t(m_BufferHeight), kVideoBlack);
    }
    UploadTextureData(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // Frees the start of the block, since m_ImageBuffer may point one row into it. Clearing both
    // pointers makes a repeated call harmless; the sizes stay as they were.
    if (m_ImageBlock != nullptr)
        OVRIN_FREE(kMemTexture, m_ImageBlock);
    m_ImageBlock = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData(bool fillEdges)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (m_IsReadable)
    {
        // With equal sizes the buffer fills the whole texture and one upload is enough.
        if (m_BufferWidth == m_TextureWidth && m_BufferHeight == m_TextureHeight)
            UploadBuffer(m_ImageBuffer);
        else
        {
            // The buffer is smaller than the texture, so the texture is first created fully black
            // and the picture then goes in as a sub-image. InitVideoMemory passes false for
            // fillEdges because its buffer is still black.
            const std::vector<uint32_t> black(size_t(m_TextureWidth) * size_t(m_TextureHeight), kVideoBlack);
            UploadBuffer(black.data());
            if (fillEdges)
                UploadFrame();
        }
    }
    device->SetTextureParams(EnsureTextureID(), 2, 1, 1, 1, false, GetActiveTextureColorSpace());
    // A 640 x 480 picture in a 1024 x 512 texture gives a scale of 0.625 by 0.9375, which keeps
    // the black remainder out of the drawn area.
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    UpdateTexEnvUsersSize();
}

void BaseVideoTexture::UploadBuffer(const uint32_t* pixels)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || pixels == nullptr)
        return;
    const TextureID id = EnsureTextureID();
    // The storage is dropped and made again under the same ID, so holders of the ID need no
    // change.
    device->DeleteTexture(id);
    device->UploadTexture2D(id, 2, reinterpret_cast<const uint8_t*>(pixels), m_TextureWidth * m_TextureHeight * 4,
                            m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 0, 0, 0,
                            GetActiveTextureColorSpace());
}

void BaseVideoTexture::UploadFrame()
{
    if (m_ImageBuffer == nullptr)
        return;
    const size_t stride = size_t(m_BufferWidth);
    // Bilinear sampling at the picture's border would otherwise blend in the black beside it. With
    // the sizes from InitVideoMemory, a buffer of two or more rows means a picture of at least
    // one, so the source row index is not negative.
    if (m_BufferHeight > m_VideoHeight && m_BufferHeight >= 2)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * stride, m_ImageBuffer + size_t(m_VideoHeight - 1) * stride,
                    stride * sizeof(uint32_t));
    // Runs after the row copy and covers the spare row too, so the corner pixel gets the picture's
    // last pixel. For 640 x 480, column 640 is copied from column 639 in rows 0 to 480.
    if (m_BufferWidth > m_VideoWidth && m_BufferWidth > 1)
        for (int row = 0; row < m_BufferHeight; ++row)
            m_ImageBuffer[size_t(row) * stride + size_t(m_VideoWidth)] = m_ImageBuffer[size_t(row) * stride + size_t(m_VideoWidth - 1)];
    if (GfxDevice* device = CurrentGfxDevice())
        device->UploadTextureSubData2D(EnsureTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                       m_BufferWidth * m_BufferHeight * 4, 0, 0, 0, m_BufferWidth, m_BufferHeight,
                                       GetBufferTextureFormat(), GetActiveTextureColorSpace());
}

void BaseVideoTexture::AttachNativeTexture(intptr_t nativeTexture, WebCamCaptureRecord* record)
{
    // A frame that arrives before the last one was applied replaces it, so the update sees the
    // newest. Clearing readDone makes the next GetImageBuffer of the webcam texture read again.
    record->nativeTexture = nativeTexture;
    record->frameReady = true;
    record->readDone = false;
    if (GfxDevice* device = CurrentGfxDevice())
        device->RegisterNativeTexture(record->textureID, nativeTexture);
}

void UpdateVideoTextures()
{
    // An update may make or destroy video textures: walk a copy and skip the ones gone since.
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
    {
        // This is a reference to the shared list, so it shows removals made by earlier updates in
        // the same pass. Textures added during the pass wait for the next one.
        const std::vector<BaseVideoTexture*>& live = VideoTextureList();
        if (std::find(live.begin(), live.end(), texture) != live.end() && texture->IsPlaying())
            texture->Update();
    }
}

void PauseAllVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void StopAllVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        texture->UnloadFromDevice(false);
        texture->ReloadToDevice();
    }
}

size_t VideoTextureCount()
{
    return VideoTextureList().size();
}
