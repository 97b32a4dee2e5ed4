#pragma once
// Texture3D: a volume texture with its voxels in memory (mip levels one after the other, each
// level slice by slice, rows bottom to top), uploaded on devices with 3D texture support.

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

#include <cstddef>
#include <cstdint>

class Texture3D : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture3D, Texture, 117)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    bool ReleaseOwnedResources() override;
    // Uploads unless made empty from code or by a plain load.
    void AfterLoad(int mode) override;
    void Reset() override;
    int GetExtraMemorySize() const override { return int(m_DataSize); }

    int GetDimension() const override { return 3; }
    // Slice 0 of mip 0 into the image, scaled; false without data.
    bool ExtractImage(ImageReference& image, int imageIndex) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromDevice(bool) override { DeleteGfxTexture(); }
    void ReloadToDevice() override { UploadTexture(true); }

    // Power-of-two sides of at most 1024 in an uncompressed format up to Alpha16; the data is
    // allocated (filled with 0xCD) and the old released. False, with the message, otherwise.
    bool InitTexture(int width, int height, int depth, int format, bool mipMaps);
    // Rebuilds the mip chain when asked, then uploads.
    void Apply(bool updateMipmaps);
    // False without 3D texture support or data.
    bool UploadTexture(bool forceReallocation);

    int GetDepth() const { return m_Depth; }
    int GetTextureFormat() const { return m_Format; }
    uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    // The byte count of the whole chain the sizes, format and mip flag describe.
    static uint64_t ComputeDataSize(int width, int height, int depth, int format, bool mipMaps);

private:
    void DeleteGfxTexture();
    void FreeData();
    template <class TransferFunction> void TransferVoxels(TransferFunction& transfer);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_Uploaded = false;
};

void RegisterClassCallbacks_Texture3D();

// A hidden volume texture made at run time (hide flags 13), woken with the awake mode.
Texture3D* NewTexture3DObject(int awakeMode);
