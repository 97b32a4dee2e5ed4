/*
 * Holds a texture's pixels, in an allocation or as a mapped view of its file, and moves them to
 * the device. Pixels arrive by deserialization, InitTexture or LoadImage, are edited in place by
 * the pixel calls, and go up in UploadTexture, which may send a second, unscaled copy and then
 * drops the pixels of a non-readable texture. FreeImageData releases a texture's own pixels,
 * because it can tell a view from an allocation. Textures read on the loading thread wait in a
 * mutex-guarded queue until the main thread uploads them.
 */
#include "Runtime/MeshTexture/Texture2D.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

OVRIN_IMPLEMENT_OBJECT_CLASS(Texture2D)

namespace
{
const int kMaxTextureSide = 10000;
const size_t kDataAlignment = 32;
// Above this many queued bytes the loading thread waits until the uploads are done.
const int64_t kQueueUnlockedUploadBytes = 524288;

// Textures the loading thread read, waiting for their upload on the main thread.
struct LoadedTextureQueue
{
    Mutex mutex;
    std::vector<Texture2D*> textures;
};
LoadedTextureQueue& GetLoadedTextureQueue()
{
    static LoadedTextureQueue queue;
    return queue;
}

// Pixels of at least this size read from a file on disk are mapped rather than copied: below it
// the copy costs less than making and removing the view.
const size_t kMappedPixelsAtLeast = 64 * 1024;
// A view keeps the alignment of the pixels' place in the file, which the stream gives its typeless
// data; the pixel readers load unaligned, so a view need not have the allocation's kDataAlignment.
const size_t kMappedPixelsAlignment = 4;

// A private copy-on-write view of a file's pixel bytes: the system reads a page when it is first
// touched (an upload, a script's read), a write stays in this process, and the texture's memory is
// the file's cached pages until then. Keyed by the pixel pointer the texture holds, so that
// freeing the pixels finds the view to remove.
struct PixelView
{
    // The page-aligned start that munmap needs, which can lie before the pixel pointer used as the
    // key.
    void* base;
    size_t length;
};
struct PixelViews
{
    Mutex mutex;
    std::unordered_map<const uint8_t*, PixelView> views;
};
PixelViews& GetPixelViews()
{
    static PixelViews s_Views;
    return s_Views;
}

// The view of [position, position + size + slack) of the file the cacher reads, or null where
// there is none to make (a stream in memory, a file no longer the one the cacher opened, a range
// that reaches its end or is not aligned): the caller then copies the bytes.
uint8_t* MapFilePixels(const CacheReaderBase* cacher, size_t position, size_t size, size_t slack)
{
    const auto* file = dynamic_cast<const FileCacherRead*>(cacher);
    // The slack counts towards the range, because touching a page wholly past the file's end would
    // fault. A 65536-byte image at position 4 passes if the file is long enough; at position 6 it
    // fails the alignment test and is copied.
    if (file == nullptr || size < kMappedPixelsAtLeast || position % kMappedPixelsAlignment != 0 ||
        position + size + slack > file->GetLength())
        return nullptr;
    const int descriptor = ::open(file->GetSourceName().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status = {};
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // mmap takes a page-aligned offset, so the view starts at or before the pixels. With 4096-byte
    // pages, position 10000 gives start 8192, and the pixels begin 1808 bytes into the view.
    const size_t start = position - position % page;
    const size_t length = position + size + slack - start;
    void* base = MAP_FAILED;
    // The same length as the file the cacher opened: a file replaced since is read by the copy.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && size_t(status.st_size) == file->GetLength())
        base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, off_t(start));
    ::close(descriptor);
    if (base == MAP_FAILED)
        return nullptr;
    uint8_t* pixels = static_cast<uint8_t*>(base) + (position - start);
    PixelViews& views = GetPixelViews();
    // Registered before the pointer is returned, so that FreeImageData finds it; a pointer missing
    // from the map would be handed to the allocator instead.
    MutexLock lock(views.mutex);
    views.views.emplace(pixels, PixelView{base, length});
    return pixels;
}

// Removes the view holding pixels; false when they are not a view's (an allocation).
bool UnmapPixels(const uint8_t* pixels)
{
    PixelViews& views = GetPixelViews();
    PixelView view = {};
    {
        MutexLock lock(views.mutex);
        auto found = views.views.find(pixels);
        if (found == views.views.end())
            return false;
        // Copied out and erased under the lock, then unmapped after it. Erasing first matters:
        // once unmapped, the address can be given to a new view, whose entry must not collide with
        // this one.
        view = found->second;
        views.views.erase(found);
    }
    ::munmap(view.base, view.length);
    return true;
}

int FloorLog2(int value)
{
    // Values of 1 and below give 0 up front, since __builtin_clz is undefined for 0. For 1000
    // there are 22 leading zeros, so the result is 9.
    return value <= 1 ? 0 : 31 - __builtin_clz(static_cast<unsigned>(value));
}

bool IsPowerOfTwoOrZero(int value)
{
    // Clearing the lowest set bit leaves zero for a single bit: 8 & 7 is 0, while 12 & 11 is 8.
    // Unlike IsPowerOfTwoSide this accepts 0, so an empty texture counts as a power of two.
    return (value & (value - 1)) == 0;
}

// Rows bottom to top: the red columns of each row of the question mark, first and last inclusive.
constexpr std::array<uint8_t, 192> MakePlaceholder()
{
    // A row has room for two inclusive spans; -1, -1 marks an unused one, which matches nothing
    // because columns start at 0. The third row is blank, the gap above the dot.
    constexpr int spans[8][4] = {{3, 4, -1, -1}, {3, 4, -1, -1}, {-1, -1, -1, -1}, {3, 4, -1, -1},
                                 {4, 5, -1, -1}, {1, 2, 5, 6},   {1, 2, 5, 6},     {2, 5, -1, -1}};
    std::array<uint8_t, 192> image = {};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            const bool red = (column >= spans[row][0] && column <= spans[row][1]) ||
                             (column >= spans[row][2] && column <= spans[row][3]);
            uint8_t* pixel = &image[static_cast<size_t>((row * 8 + column) * 3)];
            pixel[0] = 255;
            pixel[1] = red ? 0 : 255;
            pixel[2] = red ? 0 : 255;
        }
    return image;
}
constexpr std::array<uint8_t, 192> kPlaceholder = MakePlaceholder();

// The colour space handed to the device for a texture's stored one.
int DeviceColorSpace(int stored)
{
    const TextureHooks& hooks = GetTextureHooks();
    return hooks.activeColorSpace != nullptr && hooks.activeColorSpace() == 1 ? stored : 0;
}

// A prepared upload image: the texture's own data or a buffer of its own.
struct UploadImage
{
    uint8_t* data = nullptr;
    // Tells Free whether data came from Allocate; borrowed pixels belong to the texture and must
    // not be freed here.
    bool owned = false;
    int width = 0, height = 0, format = 0;
    size_t imageSize = 0;

    UploadImage() = default;
    UploadImage(const UploadImage&) = delete;
    UploadImage& operator=(const UploadImage&) = delete;
    ~UploadImage() { Free(); }
    void Borrow(uint8_t* bytes, int w, int h, int f, size_t size)
    {
        Free();
        data = bytes;
        width = w;
        height = h;
        format = f;
        imageSize = size;
    }
    void Allocate(int w, int h, int f, bool mips, int imageCount)
    {
        Free();
        width = w;
        height = h;
        format = f;
        // The size of one image; image i lies at i * imageSize. Four spare bytes follow the last
        // image, and the buffer is zeroed, so bytes that no blit writes are still defined.
        imageSize = mips ? CalculateImageSizeWithMips(w, h, f) : CalculateImageSize(w, h, f);
        data = static_cast<uint8_t*>(
            OVRIN_MALLOC_ALIGNED(kMemTexture, imageSize * size_t(imageCount) + 4, kDataAlignment));
        std::memset(data, 0, imageSize * size_t(imageCount) + 4);
        owned = true;
    }
    void Free()
    {
        if (owned)
            OVRIN_FREE(kMemTexture, data);
        data = nullptr;
        owned = false;
    }
};
}

const std::array<uint8_t, 192>& TexturePlaceholderImage()
{
    return kPlaceholder;
}

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    if (GfxDevice* device = GetRealGfxDeviceForResources())
        m_UnscaledTexID = device->AllocateTextureID();
}

Texture2D::~Texture2D()
{
    {
        // Leaves the queue before anything is freed, so the queue holds no pointer to a destroyed
        // texture. std::erase does nothing when the texture is not queued.
        LoadedTextureQueue& queue = GetLoadedTextureQueue();
        MutexLock lock(queue.mutex);
        std::erase(queue.textures, this);
    }
    FreeImageData();
    Texture2D::ReleaseOwnedResources();
}

bool Texture2D::ReleaseOwnedResources()
{
    // The device textures go first, while their ids are still held; the base class then releases
    // m_TexID and detaches the environments.
    DeleteGfxTextures();
    ReleaseTextureID(m_UnscaledTexID);
    return Texture::ReleaseOwnedResources();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

bool Texture2D::HasImagePixels(int imageIndex) const
{
    // A pixel read needs data, a non-empty size and an existing image. GetRawImageData looks at
    // the data pointer alone, so the index has to be tested beforehand.
    return m_TexData != nullptr && m_Width > 0 && m_Height > 0 && imageIndex >= 0 &&
           imageIndex < m_ImageCount;
}

uint8_t* Texture2D::GetRawImageData(int imageIndex) const
{
    return m_TexData != nullptr ? m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) : nullptr;
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID;
}

bool Texture2D::SupportsNPOTUpload() const
{
    return GetGraphicsCaps().npotTextures != 0 && TextureNPOTSupported(m_MipMap);
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels of the device size, while CountDataMipmaps counts those of the stored
    // size. When a side was raised for the device the first can be larger, so offsets into
    // m_TexData must be bounded by the second.
    return m_MipMap ? CalculateMipMapCount3D(m_glWidth, m_glHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(EnsureTextureID(), GetDimension(), HasMipMap(), colorSpace);
    // The unscaled twin has its own id on the device, so it gets the same settings, or the two
    // would filter and wrap differently.
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyTexEnvUsersMipBias();
}

void Texture2D::UnloadFromDevice(bool force)
{
    if (m_DataReleasedAfterUpload && !force)
        return;
    DeleteGfxTextures();
}

void Texture2D::ReloadToDevice()
{
    if (m_DataReleasedAfterUpload)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The texture kept no data after its upload: read it again from its file (whose load step
    // uploads it), keeping the settings given since.
    const GLTextureSettings settings = m_TextureSettings;
    PersistentManager* persistent = GetPersistentManager();
    if (persistent != nullptr)
        persistent->ReloadFromDisk(*this);
    // The reload reads m_TextureSettings from the file as well, and its upload applies those, so
    // the saved ones are restored and applied again.
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::DeleteGfxTextures()
{
    // Deletes the device storage and keeps both ids, so a later upload reuses them. The flags are
    // cleared even without a device, so the next upload counts as a first one.
    GfxDevice* device = CurrentGfxDevice();
    if (m_TextureUploaded && device != nullptr)
        device->DeleteTexture(m_TexID);
    if (m_UnscaledTextureUploaded && device != nullptr)
        device->DeleteTexture(m_UnscaledTexID);
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::FreeImageData()
{
    // Views are tried first: UnmapPixels returns false for an allocation, which then goes back
    // under the label it was made with. InitTexture and TransferImageData choose the label by the
    // same test, so the three must change together.
    if (m_TexData != nullptr && !UnmapPixels(m_TexData))
        OVRIN_FREE(GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture, m_TexData);
    m_TexData = nullptr;
}

void Texture2D::UpdatePowerOfTwoFlag()
{
    m_IsPowerOfTwo = IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height);
    // Support level 1 is the limited one, for textures without mip maps; such a texture is forced
    // to clamp, which overwrites the stored wrap mode. This must therefore run after the settings
    // are read.
    if (!m_IsPowerOfTwo && !m_MipMap && GetGraphicsCaps().npotTextures == 1)
        m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::UpdateGLSize()
{
    // Derives the device size from the stored size, and the texel size from that: a device width
    // of 128 gives 1/128. An empty side keeps 1.0, so nothing divides by zero.
    m_glWidth = GetGLSizeForDataSize(m_Width, m_MipMap, m_TextureFormat);
    m_glHeight = GetGLSizeForDataSize(m_Height, m_MipMap, m_TextureFormat);
    SetTexelSize(m_glWidth > 0 ? 1.0f / float(m_glWidth) : 1.0f,
                 m_glHeight > 0 ? 1.0f / float(m_glHeight) : 1.0f);
}

int Texture2D::GetGLSizeForDataSize(int size, bool hasMips, int format)
{
    // Rounds up to whole blocks first, then to a power of two where the device needs one. With a
    // block edge of 4, 99 becomes (99 + 3) / 4 * 4 = 100, and then 128 if 100 is not accepted.
    const int edge = GetTextureFormatBlockEdge(format);
    const int rounded = (size + edge - 1) / edge * edge;
    if (TextureNPOTSupported(hasMips))
        return rounded;
    return NextPowerOfTwoSide(rounded);
}

int Texture2D::GetBestMipForSize(int sourceWidth, int sourceHeight, int destWidth, int destHeight)
{
    // Compares the sides by their power of two and takes the larger gap. From 1024x512 to 256x256
    // the gaps are 10 - 8 = 2 and 9 - 8 = 1, so level 2 is chosen; a larger destination gives a
    // negative gap and level 0. The result is not bounded by the levels that exist, so callers
    // clamp it.
    const int x = FloorLog2(sourceWidth) - FloorLog2(destWidth);
    const int y = FloorLog2(sourceHeight) - FloorLog2(destHeight);
    return std::max(0, std::max(x, y));
}

void Texture2D::SetImageDataPointer(uint8_t* data, int width, int height, int format, size_t imageSize,
                                    int flags, int imageCount)
{
    // The texture takes over data, so it must be something FreeImageData can release: an
    // allocation under the texture's label, a registered view, or null. With
    // kTextureInitKeepPreviousData the old pointer is overwritten without being freed.
    if ((flags & kTextureInitKeepPreviousData) == 0)
    {
        FreeImageData();
        DeleteGfxTextures();
    }
    m_TextureDimension = 2;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int32_t>(imageSize);
    m_TexData = data;
    m_Width = width;
    m_Height = height;
    m_MipMap = (flags & kTextureInitMipMaps) != 0;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    UpdatePowerOfTwoFlag();
    UpdateGLSize();
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount,
                            intptr_t nativeTexture)
{
    // The cast turns a negative width into a huge value, so one comparison covers both ends: -1
    // becomes 4294967295. Zero is allowed for either side. The refusals here and below come before
    // any change, so a failed call leaves the old image in place.
    if (static_cast<unsigned>(width) > kMaxTextureSide || height < 0 || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const size_t imageSize = (flags & kTextureInitMipMaps) != 0
                                 ? CalculateImageSizeWithMips(width, height, format)
                                 : CalculateImageSize(width, height, format);
    // Counted in 64 bits so that the product can be tested before it is narrowed. Ten images of
    // 400000000 bytes make 4000000000, under the limit of 4294967295; eleven do not fit, and the
    // call returns false without a message.
    const uint64_t total = uint64_t(std::max(imageCount, 0)) * imageSize;
    const uint64_t slack = uint64_t(GetBytesFromTextureFormat(format));
    if (imageCount < 0 || total > std::numeric_limits<uint32_t>::max() ||
        total + slack > std::numeric_limits<uint32_t>::max())
        return false;

    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        if (GfxDevice* device = CurrentGfxDevice())
            device->RegisterNativeTexture(EnsureTextureID(), device->AdoptNativeTexture(nativeTexture));
    }
    else
    {
        const MemoryLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        data = static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(label, size_t(total + slack), kDataAlignment));
        // New pixels hold 0xCD in each byte, not zero, so a caller that needs known content has to
        // write it before uploading.
        std::memset(data, 0xCD, size_t(total + slack));
    }
    SetImageDataPointer(data, width, height, format, imageSize, flags, imageCount);
    return true;
}

bool Texture2D::GetImageReferenceForMip(ImageReference& image, int imageIndex, int mipLevel) const
{
    // Refuses compressed formats, whose blocks cannot be addressed as pixel rows. The reference
    // points into m_TexData, so it is good until the data is freed or replaced.
    if (!HasImagePixels(imageIndex) || IsCompressedTextureFormat(m_TextureFormat) || mipLevel < 0 ||
        mipLevel >= CountDataMipmaps())
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    uint8_t* level =
        GetRawImageData(imageIndex) + CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mipLevel);
    image =
        ImageReference(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, m_TextureFormat)),
                       m_TextureFormat, level);
    return !image.IsEmpty();
}

bool Texture2D::GetImage(ImageReference& image, int blitMode, int imageIndex) const
{
    if (!HasImagePixels(imageIndex))
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    // Starts from a stored level near the destination's size rather than from level 0, clamped to
    // the chain the data really has.
    const int mip = std::min(GetBestMipForSize(m_Width, m_Height, image.GetWidth(), image.GetHeight()),
                             CountDataMipmaps() - 1);
    const int width = std::max(1, m_Width >> mip);
    const int height = std::max(1, m_Height >> mip);
    const uint8_t* level =
        GetRawImageData(imageIndex) + CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mip);

    ImageBuffer decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // Decoding works in whole blocks, so the buffer is rounded up to multiples of 4 and the
        // padding is clipped off afterwards: a level 10 wide decodes into 12.
        const int paddedWidth = (width + 3) / 4 * 4;
        const int paddedHeight = (height + 3) / 4 * 4;
        decoded.Init(paddedWidth, paddedHeight, kTexFormatRGBA32);
        if (!DecodeCompressedTextureToRGBA32(m_TextureFormat, width, height, level, paddedWidth, paddedHeight,
                                             decoded.GetImageData()))
            return false;
        source = decoded.ClipImage(0, 0, width, height);
    }
    else
    {
        source = ImageReference(width, height,
                                static_cast<int>(GetRowBytesFromWidthAndFormat(width, m_TextureFormat)),
                                m_TextureFormat, const_cast<uint8_t*>(level));
    }
    if (blitMode == kTextureImageScale)
        image.BlitImage(source, kImageBlitModeBilinear);
    else
    {
        image.BlitImage(source, kImageBlitModeNone);
        PadImageByRepeatingEdges(image, width, height);
    }
    return true;
}

bool Texture2D::ExtractImage(ImageReference& image, int imageIndex) const
{
    return GetImage(image, kTextureImageScale, imageIndex);
}

bool Texture2D::ExtractRGBA32Image(int mipLevel, uint8_t* destination) const
{
    if (!HasImagePixels(0) || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const uint8_t* level = m_TexData + CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mipLevel);
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        const int width = std::max(1, m_Width >> mipLevel);
        const int height = std::max(1, m_Height >> mipLevel);
        ImageReference target(width, height, width * 4, kTexFormatRGBA32, destination);
        target.BlitImage(ImageReference(
            width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, m_TextureFormat)),
            m_TextureFormat, const_cast<uint8_t*>(level)));
        return true;
    }
    // Compressed levels are not written smaller than the format's minimum side, and destination
    // has to be large enough for that: with a minimum of 4, a 2x1 level writes 4x4 pixels, 64
    // bytes.
    const int minimum = GetTextureFormatMinSize(m_TextureFormat);
    const int width = std::max(minimum, m_Width >> mipLevel);
    const int height = std::max(minimum, m_Height >> mipLevel);
    if (width % minimum == 0 && height % minimum == 0)
        return DecodeCompressedTextureToRGBA32(m_TextureFormat, width, height, level, width, height,
                                               destination);
    const int paddedWidth = (width + minimum - 1) / minimum * minimum;
    const int paddedHeight = (height + minimum - 1) / minimum * minimum;
    ImageBuffer decoded(paddedWidth, paddedHeight, kTexFormatRGBA32);
    if (!DecodeCompressedTextureToRGBA32(m_TextureFormat, width, height, level, paddedWidth, paddedHeight,
                                         decoded.GetImageData()))
        return false;
    ImageReference target(width, height, width * 4, kTexFormatRGBA32, destination);
    target.BlitImage(decoded.ClipImage(0, 0, width, height));
    return true;
}

bool Texture2D::GetCompressedImageData(uint8_t* destination, int destinationWidth, int destinationHeight,
                                       int imageIndex) const
{
    if (!HasImagePixels(imageIndex))
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int mip = std::min(GetBestMipForSize(m_Width, m_Height, destinationWidth, destinationHeight),
                             CountDataMipmaps() - 1);
    const uint8_t* level =
        GetRawImageData(imageIndex) + CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mip);
    CopyCompressedBlocksPadded(m_TextureFormat, level, std::max(1, m_Width >> mip),
                               std::max(1, m_Height >> mip), destination, destinationWidth, destinationHeight,
                               true);
    return true;
}

void Texture2D::UploadTexture(bool forceReallocation)
{
    // Missing data is reported, while an empty size or no device ends the call silently with the
    // pixels kept, so a later call can still upload them.
    if (m_TexData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;

    // The scaled image goes to the texture's id, the padded one to its unscaled twin.
    UploadImage scaled, padded;
    // The data goes up as it lies when both sides are whole blocks and the size is a power of two
    // or the device takes others. Otherwise, on a device that needs powers of two, a 100x60 image
    // becomes 128x64 twice: once stretched, once at its own size with the edges repeated.
    const bool takesDataSize = m_Width % GetTextureFormatBlockEdge(m_TextureFormat) == 0 &&
                               m_Height % GetTextureFormatBlockEdge(m_TextureFormat) == 0 &&
                               (m_IsPowerOfTwo || SupportsNPOTUpload());
    const bool lightmap = m_LightmapFormat == 6;
    if (takesDataSize)
    {
        scaled.Borrow(m_TexData, m_Width, m_Height, m_TextureFormat, size_t(m_CompleteImageSize));
        padded.Borrow(m_TexData, m_Width, m_Height, m_TextureFormat, size_t(m_CompleteImageSize));
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
    else
    {
        const int glWidth = GetGLSizeForDataSize(m_Width, m_MipMap, m_TextureFormat);
        const int glHeight = GetGLSizeForDataSize(m_Height, m_MipMap, m_TextureFormat);
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        // Stretching needs pixels, so the scaled copy of a compressed texture is RGBA32, while the
        // padded one keeps the block format. With lightmap format 6 no stretched copy is made.
        if (!lightmap)
            scaled.Allocate(glWidth, glHeight, compressed ? kTexFormatRGBA32 : m_TextureFormat, m_MipMap,
                            m_ImageCount);
        padded.Allocate(glWidth, glHeight, m_TextureFormat, m_MipMap, m_ImageCount);
        const int levels = m_MipMap ? CalculateMipMapCount3D(glWidth, glHeight, 1) : 1;
        // Fills the device chain level by level from the stored chain; GetImage and
        // GetCompressedImageData pick the source level by the target's size. Offsets into the two
        // buffers are computed apart, as their formats can differ.
        for (int image = 0; image < m_ImageCount; ++image)
            for (int level = 0; level < levels; ++level)
            {
                const int w = std::max(1, glWidth >> level), h = std::max(1, glHeight >> level);
                if (!lightmap)
                {
                    uint8_t* bytes = scaled.data + scaled.imageSize * size_t(image) +
                                     CalculateMipChainSize(glWidth, glHeight, scaled.format, level);
                    ImageReference target(w, h, int(GetRowBytesFromWidthAndFormat(w, scaled.format)),
                                          scaled.format, bytes);
                    GetImage(target, kTextureImageScale, image);
                }
                uint8_t* bytes = padded.data + padded.imageSize * size_t(image) +
                                 CalculateMipChainSize(glWidth, glHeight, m_TextureFormat, level);
                if (compressed)
                    GetCompressedImageData(bytes, w, h, image);
                else
                {
                    ImageReference target(w, h, int(GetRowBytesFromWidthAndFormat(w, m_TextureFormat)),
                                          m_TextureFormat, bytes);
                    GetImage(target, kTextureImageCopyAndPad, image);
                }
            }
        if (lightmap)
        {
            // The padded image takes the scaled one's place, the texture's own data the padded one's.
            scaled.Borrow(nullptr, 0, 0, 0, 0);
            // Swapping data and owned together moves the buffer without copying it; the empty
            // Borrow above left scaled owning nothing. The size must be taken from padded before
            // its own Borrow replaces it.
            std::swap(scaled.data, padded.data);
            std::swap(scaled.owned, padded.owned);
            scaled.width = glWidth;
            scaled.height = glHeight;
            scaled.format = m_TextureFormat;
            scaled.imageSize = padded.imageSize;
            padded.Borrow(m_TexData, m_Width, m_Height, m_TextureFormat, size_t(m_CompleteImageSize));
        }
    }
    if (lightmap)
    {
        // Set before the call of CountMipmaps below, which counts from m_glWidth and m_glHeight.
        m_glWidth = scaled.width;
        m_glHeight = scaled.height;
        SetTexelSize(1.0f / float(m_glWidth), 1.0f / float(m_glHeight));
    }

    const int mipCount = CountMipmaps();
    // Leaves at least one level: a limit of 3 on a chain of 2 skips 1, and a texture without mip
    // maps skips none.
    const int skipped = std::min(GetMasterTextureLimit(), mipCount - 1);
    const int colorSpace = DeviceColorSpace(m_ColorSpace);
    const uint32_t flag2 = (m_InitFlags & kTextureInitUploadFlag2) != 0 ? 2u : 0u;
    // Bit 0 is set for a first or a forced upload; bit 1 passes on kTextureInitUploadFlag2.
    const uint32_t flags = ((forceReallocation || !m_TextureUploaded) ? 1u : 0u) | flag2;
    device->UploadTexture2D(EnsureTextureID(), GetDimension(), scaled.data, int(scaled.imageSize),
                            scaled.width, scaled.height, scaled.format, mipCount, flags, skipped,
                            m_LightmapFormat, colorSpace);
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace);
    m_TextureUploaded = true;

    // A second upload is needed when the device size differs from the stored one. Lightmap format
    // 6 has already sent its padded image under the main id.
    if (!lightmap && !(m_glWidth == m_Width && m_glHeight == m_Height))
    {
        const uint32_t unscaledFlags = ((forceReallocation || !m_UnscaledTextureUploaded) ? 1u : 0u) | flag2;
        m_UnscaledTextureUploaded = true;
        if (m_UnscaledTexID == 0)
            if (GfxDevice* real = GetRealGfxDeviceForResources())
                m_UnscaledTexID = real->AllocateTextureID();
        device->UploadTexture2D(m_UnscaledTexID, GetDimension(), padded.data, int(padded.imageSize),
                                padded.width, padded.height, padded.format, mipCount, unscaledFlags, skipped,
                                m_LightmapFormat, colorSpace);
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), m_MipMap, colorSpace);
    }
    scaled.Free();
    padded.Free();
    // A non-readable texture keeps its size and format but gives up its pixels here. From then on
    // GetRawImageData returns null, and ReloadToDevice has to go back to the file unless the data
    // was released for good.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::RebuildMipMap()
{
    if (!HasImagePixels(0) || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        DownsampleMipChainInPlace(GetRawImageData(image), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

bool Texture2D::CheckReadable() const
{
    // The pixels decide, not the flag: a non-readable texture that has not been uploaded yet still
    // passes. The flag picks the message.
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObjectFormat(GetInstanceID(), "Texture '%s' has no data", GetName());
    else
        ErrorStringObjectFormat(
            GetInstanceID(),
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
            "You can make the texture readable in the Texture Import Settings.",
            GetName());
    return false;
}

uint8_t* Texture2D::ImageForScripts(int imageIndex, const char* call) const
{
    // Null tells the caller to stop. Missing data and a bad index are reported; an empty size
    // gives null silently.
    if (!CheckReadable())
        return nullptr;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringFormat("%s called on an undefined image (valid values are 0 - %d", call, m_ImageCount - 1);
        return nullptr;
    }
    return HasImagePixels(imageIndex) ? GetRawImageData(imageIndex) : nullptr;
}

uint8_t* Texture2D::LevelForScripts(int mipLevel, int imageIndex, const char* call) const
{
    if (!CheckReadable())
        return nullptr;
    // Levels past the data's own chain have no bytes, whatever the device size counts.
    if (mipLevel < 0 || mipLevel >= std::min(CountMipmaps(), CountDataMipmaps()))
    {
        ErrorString("Invalid mip level");
        return nullptr;
    }
    uint8_t* image = ImageForScripts(imageIndex, call);
    return image != nullptr ? image + CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mipLevel)
                            : nullptr;
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colourCount,
                          const ColorRGBAf* colours, int mipLevel, int imageIndex)
{
    // Writes to the pixels in memory; the device gets them with a later Apply. An empty block
    // returns before the checks, so it reports nothing even on a texture without data.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (uint8_t* level = LevelForScripts(mipLevel, imageIndex, "SetPixels"))
        SetPixelsFloatBlock(level, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel),
                            m_TextureFormat, x, y, blockWidth, blockHeight, colourCount, colours);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, int imageIndex,
                          ColorRGBAf* destination) const
{
    const uint8_t* level = LevelForScripts(mipLevel, imageIndex, "GetPixels");
    return level != nullptr &&
           GetPixelsFloatBlock(level, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel),
                               m_TextureFormat, x, y, blockWidth, blockHeight, destination);
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    const uint8_t* image = ImageForScripts(imageIndex, "GetPixelBilinear");
    if (image == nullptr)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    return GetPixelBilinearFromImage(image, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode,
                                     u, v);
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    const uint8_t* image = ImageForScripts(imageIndex, "GetPixel");
    if (image == nullptr)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Goes through 8-bit channels, so finer formats lose precision here: a byte of 128 returns
    // about 0.502.
    const ColorRGBA32 c =
        GetPixelColor32(image, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, x, y);
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY,
                           bool flipRows, bool rebuildMips)
{
    // Copies a rectangle of the active render target into level 0 in memory. Nothing here uploads
    // this texture again; that takes a later Apply.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // No active render texture means the back buffer. Reading it outside a frame is reported, yet
    // the read still goes on.
    const bool backBuffer = device->GetActiveRenderTexture() == nullptr;
    if (backBuffer && !device->IsInsideFrame())
        ErrorString(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringFormat("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                          m_ImageCount - 1);
        return;
    }
    const int renderer = device->GetRenderer();
    const bool alphaAllowed =
        renderer == kRendererGLES20 || renderer == kRendererGLES30 || renderer == kRendererMetal;
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        !(alphaAllowed && m_TextureFormat == kTexFormatAlpha8))
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference image;
    if (!GetImageReferenceForMip(image, imageIndex, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    if (backBuffer && GetTextureHooks().windowOrigin != nullptr)
    {
        float originX = 0.0f, originY = 0.0f;
        GetTextureHooks().windowOrigin(originX, originY);
        // Saturated: a far rectangle plus the origin may pass the int's range.
        x = TruncateToInt32(float(x) + originX);
        y = TruncateToInt32(float(y) + originY);
    }
    if (x < 0)
    {
        // Cuts off the part before the source's first column: x = -10 with a width of 100 reads 90
        // columns from 0.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Clipped to what fits in this texture: with a width of 256, destX 200 leaves at most 56. The
    // clips can empty the rectangle, hence the test after them.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    if (width <= 0 || height <= 0)
        return;
    device->ReadbackImage(image, x, y, width, height, destX, destY);
    if (flipRows)
        image.ClipImage(destX, destY, width, height).FlipImageY();
    if (rebuildMips && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMaps)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Drops the old pixels and device textures and leaves a single image, whose content is filler
    // until it is written.
    return InitTexture(width, height, format, hasMipMaps ? kTextureInitMipMaps : 0, 1, 0);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, because UploadTexture frees the pixels of a texture that is not
        // readable. The second flag tells UnloadFromDevice and ReloadToDevice that the data cannot
        // be brought back.
        m_IsReadable = false;
        m_DataReleasedAfterUpload = true;
    }
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataKeepMips();
}

bool Texture2D::LoadImage(const uint8_t* bytes, size_t length, bool /*compress*/, bool makeNoLongerReadable)
{
    // No device of this build compresses textures, so the compression request is never kept and
    // a loaded texture never ends block-compressed.
    ImageBuffer decoded;
    const bool jpeg = IsJPEGData(bytes, length) && DecodeJPEGImage(bytes, length, decoded);
    const bool decodedOne = jpeg || DecodePNGImage(bytes, length, decoded);
    // Taken before InitTexture changes m_MipMap, so the new image has mip maps if the old one did.
    const int flags = m_MipMap ? kTextureInitMipMaps : 0;
    // A texture loaded again with an image of its shape keeps its storage.
    const bool sameShape = decodedOne && m_TexData != nullptr && m_Width == decoded.GetWidth() &&
                           m_Height == decoded.GetHeight() && m_TextureFormat == decoded.GetFormat() &&
                           m_ImageCount == 1 && m_InitFlags == flags;
    ImageReference level0;
    // The decoded image lands in the texture only when the texture now holds exactly its size.
    const bool stored = decodedOne &&
                        (sameShape || InitTexture(decoded.GetWidth(), decoded.GetHeight(),
                                                  decoded.GetFormat(), flags, 1, 0)) &&
                        GetImageReferenceForMip(level0, 0, 0) && level0.GetWidth() == decoded.GetWidth() &&
                        level0.GetHeight() == decoded.GetHeight();
    // Same size and format, tight rows both: the rows move as one block.
    if (stored)
        std::memcpy(level0.GetImageData(), decoded.GetImageData(),
                    size_t(level0.GetRowBytes()) * size_t(level0.GetHeight()));
    else if (InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
        std::memcpy(m_TexData, kPlaceholder.data(), kPlaceholder.size());
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_DataReleasedAfterUpload = true;
    }
    // The upload runs in both outcomes: after a failed load it sends the placeholder, whose 8 * 8
    // * 3 = 192 bytes match the RGB24 image made for it, and the call returns false.
    UpdateImageData();
    return stored;
}

const char* Texture2D::FindStoredInconsistency(uint64_t byteCount) const
{
    // Checks the fields read from a file against each other before memory is sized or indexed by
    // them; null means they agree. The format is tested ahead of the size calculation that depends
    // on it.
    if (static_cast<unsigned>(m_Width) > kMaxTextureSide || static_cast<unsigned>(m_Height) > kMaxTextureSide)
        return "a side outside 0 to 10000";
    if (!IsValidTextureFormat(m_TextureFormat))
        return "an invalid format";
    if (m_ImageCount < 0 || m_CompleteImageSize < 0)
        return "a negative image count or size";
    const uint64_t chain = m_MipMap ? CalculateImageSizeWithMips(m_Width, m_Height, m_TextureFormat)
                                    : CalculateImageSize(m_Width, m_Height, m_TextureFormat);
    if (uint64_t(m_CompleteImageSize) < chain)
        return "an image size below its mip chain";
    // The images lie one after another, so 2 images of 64 bytes need 128, and a count of 100 is
    // refused.
    if (byteCount < uint64_t(m_ImageCount) * uint64_t(m_CompleteImageSize))
        return "fewer bytes than its images";
    return nullptr;
}

template <class TransferFunction> void Texture2D::TransferImageData(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        const uint32_t size =
            m_TexData != nullptr ? uint32_t(m_CompleteImageSize) * uint32_t(m_ImageCount) : 0;
        transfer.WriteTypelessDataSize(size);
        transfer.WriteTypelessDataBytes(m_TexData, size);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // Expects the size, format and image count to have been read already, as the checks and
        // the slack use them; Transfer therefore calls this last. The old pixels and device
        // textures are dropped whether or not the new data turns out to be corrupt.
        const uint32_t size = transfer.ReadTypelessDataSize();
        FreeImageData();
        DeleteGfxTextures();
        const char* fault = transfer.GetCachedReader().IsCorrupt() ? "the file ends inside it"
                                                                   : FindStoredInconsistency(size);
        // Tested before allocating, so a damaged size does not lead to a huge allocation.
        if (fault == nullptr && size > transfer.GetCachedReader().GetBytesLeftInRange())
            fault = "the file ends inside its image data";
        if (fault == nullptr)
        {
            const size_t slack = size_t(GetBytesFromTextureFormat(m_TextureFormat));
            CachedReader& reader = transfer.GetCachedReader();
            // A view of the file is the first choice, and null means falling back to a copy. With
            // a view, the read call gets the same size but a null destination, as the bytes are
            // already reachable.
            m_TexData = MapFilePixels(reader.GetCacher(), reader.GetPosition(), size, slack);
            if (m_TexData != nullptr)
                transfer.ReadTypelessDataBytes(nullptr, size);
            else
            {
                const MemoryLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
                m_TexData =
                    static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(label, size_t(size) + slack, kDataAlignment));
                transfer.ReadTypelessDataBytes(m_TexData, size);
            }
            if (reader.IsCorrupt())
                fault = "the file ends inside its image data";
        }
        else
            transfer.ReadTypelessDataBytes(nullptr, size);
        if (fault != nullptr)
        {
            ErrorStringObjectFormat(GetInstanceID(), "The texture '%s' is corrupt (%s) and keeps no data",
                                    GetName(), fault);
            // The sizes and the count are zeroed together, so the texture consistently describes
            // no image. An invalid format is replaced because UpdateGLSize divides by the format's
            // block edge.
            FreeImageData();
            m_Width = m_Height = m_CompleteImageSize = m_ImageCount = 0;
            m_MipMap = false;
            if (!IsValidTextureFormat(m_TextureFormat))
                m_TextureFormat = kTexFormatARGB32;
        }
        // The device size and the power-of-two flag are not stored in the file, so both are
        // derived here. The second call may also force clamping on the settings just read.
        UpdateGLSize();
        UpdatePowerOfTwoFlag();
    }
    else
        transfer.TransferTypelessData(m_TexData, "image data");
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Width, "m_Width", kMetaNotEditable);
        transfer.Transfer(m_Height, "m_Height", kMetaNotEditable);
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kMetaNotEditable);
        transfer.Transfer(m_TextureFormat, "m_TextureFormat", kMetaHidden);
        transfer.Transfer(m_MipMap, "m_MipMap", kMetaNotEditable);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaNotEditable);
        // Pads after the run of flags, so that the integer after them starts aligned.
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaNotEditable);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHidden);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        TransferImageData(transfer);
    }
}

void Texture2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // In modes 0 and 4 missing data is no error: IntegrateLoadedTextures may already have uploaded
    // and freed the pixels. Returning here avoids the message UploadTexture would give.
    if ((mode == 0 || mode == 4) && m_TexData == nullptr)
        return;
    if ((mode & 2) != 0 && m_TextureUploaded)
        return;
    UploadTexture(false);
}

void Texture2D::AfterLoadThreaded()
{
    // Queues the texture and leaves the device work to IntegrateLoadedTextures. The lock waits
    // while a large batch is being uploaded, which limits how far loading runs ahead.
    LoadedTextureQueue& queue = GetLoadedTextureQueue();
    MutexLock lock(queue.mutex);
    queue.textures.push_back(this);
}

void Texture2D::IntegrateLoadedTextures()
{
    LoadedTextureQueue& queue = GetLoadedTextureQueue();
    // Locked and unlocked by hand, because the release point depends on the size of the batch. The
    // swap takes the queue in one step, so textures queued later fall into the next batch.
    queue.mutex.Lock();
    std::vector<Texture2D*> textures;
    textures.swap(queue.textures);
    int64_t bytes = 0;
    for (Texture2D* texture : textures)
        bytes += texture->m_CompleteImageSize;
    // Past the threshold the loading thread may queue nothing more until these are on the device.
    const bool holdQueue = !textures.empty() && bytes > kQueueUnlockedUploadBytes;
    if (!holdQueue)
        queue.mutex.Unlock();
    // A texture whose pixels are already gone is passed over, without the error UploadTexture
    // would report.
    for (Texture2D* texture : textures)
        if (texture->m_TexData != nullptr)
            texture->UploadTexture(false);
    if (holdQueue)
        queue.mutex.Unlock();
}

bool Texture2D::IsLoadedTextureQueueHeldElsewhere()
{
    // The answer can be out of date as soon as it is returned, so it serves as a hint.
    return GetLoadedTextureQueue().mutex.IsHeldElsewhere();
}

// The transfer templates are defined in this source, so they are instantiated here, below their
// definitions.
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Texture2D)
OVRIN_INSTANTIATE_TRANSFER(Texture2D)

Texture2D* NewTexture2DObject(int awakeMode, MemoryLabel label)
{
    return CreateObjectFromCode<Texture2D>(label, awakeMode);
}

void RegisterClassCallbacks_Texture2D()
{
    RegisterClassCallbacks(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}
