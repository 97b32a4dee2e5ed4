#include "Runtime/MeshTexture/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Cubemap)

namespace
{
constexpr int kCubeFaceCount = 6;
}

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_SourceTextures(kCubeFaceCount)
{
}

bool Cubemap::InitTexture(int width, int height, int format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, nativeTexture);
}

void Cubemap::UploadTexture(bool forceReallocation)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubeFaceCount)
        AssertString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
    if (m_TexData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    GfxDevice* device = CurrentGfxDevice();
    // Fewer images than faces would have the device read past the data.
    if (device == nullptr || m_ImageCount < kCubeFaceCount)
        return;
    const uint32_t flags = (forceReallocation || !m_TextureUploaded) ? 1u : 0u;
    device->UploadTextureCube(EnsureTextureID(), m_TexData, kCubeFaceCount * m_CompleteImageSize,
                              m_CompleteImageSize, GetGLWidth(), m_TextureFormat, CountMipmaps(), flags,
                              GetActiveTextureColorSpace());
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    // A cube stored with no bytes keeps its sides but no pixels: nothing to rebuild.
    if (!HasImagePixels(0) || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_ImageCount != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    for (int face = 0; face < kCubeFaceCount; ++face)
        DownsampleMipChainInPlace(GetRawImageData(face), m_Width, m_Height, 1, m_TextureFormat);
}

const char* Cubemap::FindStoredInconsistency(uint64_t byteCount) const
{
    if (const char* fault = Texture2D::FindStoredInconsistency(byteCount))
        return fault;
    // An empty cube map is stored with no images; one with data has six square faces.
    if (byteCount > 0 && (m_ImageCount != kCubeFaceCount || m_Width != m_Height))
        return "a cube map without six square faces";
    return nullptr;
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Cubemap)

Cubemap* NewCubemapObject(int awakeMode)
{
    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture, awakeMode);
    if (cube != nullptr)
        cube->SetHideFlags(13);
    return cube;
}

void RegisterClassCallbacks_Cubemap()
{
    RegisterClassCallbacks(Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr);
}
