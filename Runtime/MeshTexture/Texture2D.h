#pragma once
// Texture2D: the 2D texture asset and the base of cube maps. It keeps its images in memory (each a
// full mip chain when it has mip maps, rows bottom to top), serializes them, uploads them with
// their sampler settings (scaled and padded to sizes the device takes), hands scripts their
// pixels, and uploads textures the loading thread read on the main thread.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ImageReference;

// Flags of Texture2D::InitTexture.
enum TextureInitFlags : int
{
    kTextureInitMipMaps = 1 << 0,
    kTextureInitKeepPreviousData = 1 << 2,
    // Handed to the device as upload flag 2.
    kTextureInitUploadFlag2 = 1 << 3,
};

// Blit modes of Texture2D::GetImage.
enum TextureImageBlitMode : int
{
    kTextureImageCopyAndPad = 0,
    kTextureImageScale = 1,
};

class Texture2D : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture2D, Texture, 28)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    bool ReleaseOwnedResources() override;
    void AfterLoad(int mode) override;
    // Queues the texture for its upload on the main thread.
    void AfterLoadThreaded() override;
    void Reset() override;

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference& image, int imageIndex) const override;
    TextureID GetUnscaledTextureID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool SupportsNPOTUpload() const override;
    int GetGLWidth() const override { return m_glWidth; }
    int GetGLHeight() const override { return m_glHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    // On the device size: 1 + floor(log2(largest side)) with mip maps, else 1.
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromDevice(bool force) override;
    void ReloadToDevice() override;

    virtual void UploadTexture(bool forceReallocation);
    // Sizes, format and fresh data filled with 0xCD (none for a native texture); false, with the
    // message reported, for a side outside 0..10000 or an invalid format, and silently for a
    // size that overflows 32 bits.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount,
                             intptr_t nativeTexture);
    // Rebuilds the mip maps, then uploads.
    virtual void UpdateImageData();
    virtual void UpdateImageDataKeepMips() { UploadTexture(false); }
    virtual void RebuildMipMap();

    // The mip count on the data size.
    int CountDataMipmaps() const;
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    size_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint8_t* GetRawImageData(int imageIndex = 0) const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Whether scripts may read the pixels back: cleared for a download without cross-domain leave.
    bool IsReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    bool IsDataReleasedAfterUpload() const { return m_DataReleasedAfterUpload; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    int GetInitFlags() const { return m_InitFlags; }

    // The scripts' pixel access; each reports its refusals.
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colourCount, const ColorRGBAf* colours,
                   int mipLevel, int imageIndex);
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    // The pixel of mip 0 at (x, y) after the wrap mode; white when refused.
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    // Writes blockWidth x blockHeight colours of the level into destination; false when refused,
    // with nothing written.
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, int imageIndex,
                   ColorRGBAf* destination) const;
    // A rectangle of the active render target into mip 0 (see the checks in the source).
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipRows,
                    bool rebuildMips);
    bool Resize(int width, int height, int format, bool hasMipMaps);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // JPEG, then PNG bytes: false, with the 8x8 placeholder, when neither decodes, and false
    // without an upload for a texture that ended compressed.
    bool LoadImage(const uint8_t* bytes, size_t length, bool compress, bool makeNoLongerReadable);

    // Fills the caller's image from the level that suits its size: scaled (kTextureImageScale) or
    // copied into the corner with the edges repeated.
    bool GetImage(ImageReference& image, int blitMode, int imageIndex) const;
    bool ExtractRGBA32Image(int mipLevel, uint8_t* destination) const;
    bool GetCompressedImageData(uint8_t* destination, int destinationWidth, int destinationHeight,
                                int imageIndex) const;
    // False for no data or a compressed format.
    bool GetImageReferenceForMip(ImageReference& image, int imageIndex, int mipLevel) const;
    bool GetImageReference(ImageReference& image) const { return GetImageReferenceForMip(image, 0, 0); }

    // floor(log2) of each source axis minus that of the destination axis, the larger, at least 0.
    static int GetBestMipForSize(int sourceWidth, int sourceHeight, int destWidth, int destHeight);
    // The axis rounded up to the block edge and, unless the device takes it, to a power of two.
    static int GetGLSizeForDataSize(int size, bool hasMips, int format);

    // A fresh hidden texture (hide flags 13) made at run time, as the built-in ones are.
    static Texture2D* CreateHiddenTexture();
    // The built-in textures (BuiltinTextures.h); null before they exist.
    static Texture2D* GetWhiteTexture();
    static Texture2D* GetBlackTexture();
    static Texture2D* GetBuiltinRadialFalloffTexture();
    static Texture2D* GetBuiltinFalloffLookupTexture();

    // Uploads what the loading thread queued; the queue stays locked while more than 524288
    // bytes upload.
    static void IntegrateLoadedTextures();
    // Whether a thread other than the caller holds the queue (the loading thread would wait).
    static bool IsLoadedTextureQueueHeldElsewhere();

protected:
    // Takes the data (freeing the old unless flags keep it) and the sizes that go with it.
    void SetImageDataPointer(uint8_t* data, int width, int height, int format, size_t imageSize, int flags,
                             int imageCount);
    void FreeImageData();
    void DeleteGfxTextures();
    void UpdatePowerOfTwoFlag();
    void UpdateGLSize();
    bool CheckReadable() const;
    // Data of both sides above 0 holding the image: a texture with a side of 0 has no pixels.
    bool HasImagePixels(int imageIndex) const;
    // The image's or the mip level's bytes for the scripts' pixel access: null, with the refusal
    // logged, for a texture without readable data, a level or image it lacks, or no pixels.
    uint8_t* ImageForScripts(int imageIndex, const char* call) const;
    uint8_t* LevelForScripts(int mipLevel, int imageIndex, const char* call) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_CompleteImageSize = 0;
    int32_t m_TextureFormat = kTexFormatARGB32;
    bool m_MipMap = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    int32_t m_ImageCount = 0;
    int32_t m_TextureDimension = 0;

    uint8_t* m_TexData = nullptr;
    TextureID m_UnscaledTexID = 0;
    int32_t m_glWidth = 0;
    int32_t m_glHeight = 0;
    int32_t m_InitFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_DataReleasedAfterUpload = false;

    // What, if anything, keeps the stored sizes, format, mips, image size and count from
    // describing the bytes read; derived textures add their own shape.
    virtual const char* FindStoredInconsistency(uint64_t byteCount) const;

private:
    template <class TransferFunction> void TransferImageData(TransferFunction& transfer);
};

void RegisterClassCallbacks_Texture2D();

// A fresh texture made from code: allocated under the label, constructed, given an instance ID,
// reset and woken with the awake mode.
Texture2D* NewTexture2DObject(int awakeMode, MemoryLabel label);

// The 8x8 RGB24 image a texture shows when its bytes decode as neither JPEG nor PNG.
// White with a red question mark, rows bottom to top.
const std::array<uint8_t, 192>& TexturePlaceholderImage();
