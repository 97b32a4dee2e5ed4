/*
 * Keeps the voxels of a volume texture in one block of memory and copies them to the graphics
 * device. The block comes either from InitTexture, which allocates and fills it, or from Transfer,
 * which reads the sides, format and mip flag first so that TransferVoxels can check the byte count
 * against them. Apply, AfterLoad and ReloadToDevice then lead to UploadTexture. The sides, format,
 * mip flag, m_Data and m_DataSize must change together, because an upload passes them on as they
 * stand. m_Uploaded separately records whether there is a device texture to delete.
 */
#include "Runtime/MeshTexture/Texture3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

OVRIN_IMPLEMENT_OBJECT_CLASS(Texture3D)

namespace
{
constexpr int kMaxVolumeSide = 1024;
constexpr size_t kVoxelAlignment = 32;

// The uncompressed formats a volume may hold: Alpha8 through Alpha16.
bool IsVolumeFormat(uint32_t format)
{
    // Callers pass the format as unsigned, so the one upper bound also refuses negative values: -1
    // arrives as 4294967295.
    return format <= uint32_t(kTexFormatAlpha16) && IsValidTextureFormat(int(format));
}

// One pixel of slack follows the voxels. It is not counted in m_DataSize, so code that touches it
// must add it again, as the fill in InitTexture does.
uint8_t* AllocateVoxels(size_t size, int format)
{
    const size_t slack = size_t(GetBytesFromTextureFormat(format));
    return static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(kMemTexture, size + slack, kVoxelAlignment));
}
}

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreeData();
    Texture3D::ReleaseOwnedResources();
}

bool Texture3D::ReleaseOwnedResources()
{
    DeleteGfxTexture();
    return Super::ReleaseOwnedResources();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

// The flag is cleared even when there is no device, so a second call does nothing and the next
// upload passes flag 1 again.
void Texture3D::DeleteGfxTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = CurrentGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        OVRIN_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

// Each side halves per level but stops at 1, so a flat volume still counts one slice in its small
// levels. With 4-byte pixels, a 4x2x1 volume of three levels takes 32 + 8 + 4 = 44 bytes. The sum
// is 64-bit so that callers can compare it with 32-bit limits before narrowing it.
uint64_t Texture3D::ComputeDataSize(int width, int height, int depth, int format, bool mipMaps)
{
    const int levels = mipMaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    uint64_t size = 0;
    for (int level = 0; level < levels; ++level)
        size += uint64_t(GetBytesFromTextureFormat(format)) * uint64_t(std::max(1, width >> level)) *
                uint64_t(std::max(1, height >> level)) * uint64_t(std::max(1, depth >> level));
    return size;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMaps)
{
    const int id = GetInstanceID();
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height) || !IsPowerOfTwoSide(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", id);
        return false;
    }
    if (!IsVolumeFormat(uint32_t(format)))
    {
        ErrorStringObject("Invalid texture format for Texture3D", id);
        return false;
    }
    // A negative width becomes a huge unsigned value and fails the same comparison as one above
    // 1024. The limit also keeps the products in ComputeDataSize well inside 64 bits.
    if (static_cast<unsigned>(width) > kMaxVolumeSide || height < 0 || height > kMaxVolumeSide || depth < 0 ||
        depth > kMaxVolumeSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", id);
        return false;
    }
    const uint64_t size = ComputeDataSize(width, height, depth, format, mipMaps);
    // m_DataSize has 32 bits. A 1024x1024x1024 volume with 4-byte pixels needs 4294967296 bytes,
    // one more than fits, and is refused even without mipmaps.
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    // The new block is obtained before the old one and the device texture go, so a failure up to
    // this point leaves the texture as it was.
    uint8_t* data = AllocateVoxels(size_t(size), format);
    if (data == nullptr)
        return false;
    std::memset(data, 0xCD, size_t(size) + size_t(GetBytesFromTextureFormat(format)));
    FreeData();
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = uint32_t(format);
    m_MipMap = mipMaps;
    m_Data = data;
    m_DataSize = uint32_t(size);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

void Texture3D::Apply(bool updateMipmaps)
{
    // The chain is rebuilt inside the existing block, which has room for the lower levels because
    // its size was computed with the mip flag set.
    if (updateMipmaps && m_MipMap && m_Data != nullptr)
    {
        if (IsCompressedTextureFormat(int(m_Format)))
            ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        else
            DownsampleMipChainInPlace(m_Data, m_Width, m_Height, m_Depth, int(m_Format));
    }
    UploadTexture(false);
}

bool Texture3D::UploadTexture(bool forceReallocation)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!GetGraphicsCaps().has3DTexture || device == nullptr || m_Data == nullptr)
        return false;
    // Flag 1 goes with the first upload and with a forced one. InitTexture and a load both delete
    // the device texture, so a change of size or format gets the flag too.
    const uint32_t flags = (forceReallocation || !m_Uploaded) ? 1u : 0u;
    device->UploadTexture3D(EnsureTextureID(), m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, int(m_Format),
                            CountMipmaps(), flags);
    ApplySettings();
    m_Uploaded = true;
    return true;
}

bool Texture3D::ExtractImage(ImageReference& image, int) const
{
    if (m_Data == nullptr || m_Width <= 0 || m_Height <= 0)
        return false;
    // Level 0 and its slice 0 both begin at m_Data, so the start of the block and a row stride are
    // enough to describe the image. The image index is ignored.
    const ImageReference slice(m_Width, m_Height,
                               static_cast<int>(GetRowBytesFromWidthAndFormat(m_Width, int(m_Format))),
                               int(m_Format), m_Data);
    image.BlitImage(slice, kImageBlitModeBilinear);
    return true;
}

void Texture3D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // UploadTexture tests for data itself, so the other modes also end without an upload when
    // there is none.
    if ((mode == 0 || mode == 4) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

template <class TransferFunction> void Texture3D::TransferVoxels(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        // Without a block the stream gets a count of zero, whatever m_DataSize says.
        const uint32_t size = m_Data != nullptr ? m_DataSize : 0;
        transfer.WriteTypelessDataSize(size);
        transfer.WriteTypelessDataBytes(m_Data, size);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        const uint32_t size = transfer.ReadTypelessDataSize();
        FreeData();
        DeleteGfxTexture();
        // The sizes, format and mip flag must describe exactly the bytes that follow, or every
        // upload and extraction would read past them.
        const char* fault = nullptr;
        // The order of these tests matters: ComputeDataSize runs only on sides and a format that
        // have passed, and the count is compared with the bytes left before anything that large is
        // allocated. A 4x4x4 volume with 4-byte pixels and no mipmaps needs 256 bytes: 255 is a
        // fault, while 300 is accepted and kept whole.
        if (transfer.GetCachedReader().IsCorrupt())
            fault = "the file ends inside it";
        else if (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height) || !IsPowerOfTwoSide(m_Depth) ||
                 m_Width > kMaxVolumeSide || m_Height > kMaxVolumeSide || m_Depth > kMaxVolumeSide)
            fault = "a side that is not a power of two up to 1024";
        else if (!IsVolumeFormat(m_Format))
            fault = "an invalid format";
        else if (uint64_t(size) < ComputeDataSize(m_Width, m_Height, m_Depth, int(m_Format), m_MipMap))
            fault = "fewer bytes than its sizes give";
        else if (size > transfer.GetCachedReader().GetBytesLeftInRange())
            fault = "the file ends inside its voxels";
        if (fault == nullptr)
        {
            m_Data = AllocateVoxels(size, int(m_Format));
            // Replaces the value Transfer read for this field with the count stored in front of
            // the voxels, which is the size of the block.
            m_DataSize = size;
            transfer.ReadTypelessDataBytes(m_Data, size);
            if (transfer.GetCachedReader().IsCorrupt())
                fault = "the file ends inside its voxels";
        }
        else
            transfer.ReadTypelessDataBytes(nullptr, size);
        if (fault != nullptr)
        {
            ErrorStringObjectFormat(GetInstanceID(), "The texture '%s' is corrupt (%s) and keeps no data",
                                    GetName(), fault);
            // Leaves a consistent empty texture: no block, zero sides and a format that can still
            // be asked for its pixel size. The fallback 5 is also the member's initial value.
            FreeData();
            m_Width = m_Height = m_Depth = 0;
            m_DataSize = 0;
            m_MipMap = false;
            if (!IsVolumeFormat(m_Format))
                m_Format = 5;
        }
        // The sides are zero after a fault, and dividing by them would give infinite texel sizes.
        if (m_Width > 0 && m_Height > 0)
            SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
    else
        transfer.TransferTypelessData(m_Data, "image data");
}

// The order of these calls is the stored layout. The voxels come last because checking them needs
// the fields before them.
template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Width, "m_Width", kMetaNotEditable);
        transfer.Transfer(m_Height, "m_Height", kMetaNotEditable);
        transfer.Transfer(m_Depth, "m_Depth", kMetaNotEditable);
        transfer.Transfer(m_Format, "m_Format", kMetaNotEditable);
        transfer.Transfer(m_MipMap, "m_MipMap", kMetaNotEditable);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", kMetaNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        TransferVoxels(transfer);
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Texture3D)

Texture3D* NewTexture3DObject(int awakeMode)
{
    Texture3D* texture = CreateObjectFromCode<Texture3D>(kMemTexture, awakeMode);
    if (texture != nullptr)
        texture->SetHideFlags(13);
    return texture;
}

void RegisterClassCallbacks_Texture3D()
{
    RegisterClassCallbacks(Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr, nullptr);
}
