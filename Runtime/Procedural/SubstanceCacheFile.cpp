/*
 * Keeps a material's generated outputs on disk, one file per texture, in a folder named from the
 * material's hash. ReadProceduralCache fills in the outputs it finds, and WriteProceduralCache
 * stores those that had to be computed. Both keep the folder's list of names in step with its
 * files and remove the folder once the list is empty. Each file is a short header, checked against
 * the file's length on reading, followed by the pixels.
 */
#include "Runtime/Procedural/SubstanceCacheFile.h"

#include "Platform/System/BackupExclusion.h"
#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace
{
// The 32-bit pixel size is stored at this offset, after the record. The record's first four bytes
// are written as zero and skipped on reading.
constexpr size_t kCacheRecordBytes = 12;
constexpr int kCacheDataFormatRGBA32 = 4;

struct ClosingFile
{
    // unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using CacheFile = std::unique_ptr<std::FILE, ClosingFile>;

std::string CachePath(const std::string& folder, const ProceduralTexture& texture)
{
    // Uses the base identifier because linking rewrites the low word; the name has to stay the
    // same from one run to the next.
    return folder + "/" + SubstanceCacheFileName(texture.GetBaseOutputID());
}
} // namespace

std::string SubstanceCacheFileName(uint32_t baseOutputID)
{
    return std::to_string(baseOutputID) + ".cache"; // unsigned: never a negative number
}

size_t SubstanceOutputDataSize(const ProceduralKit::SubstanceTextureData& record)
{
    if (record.width == 0 || record.height == 0)
        return 0;
    const int full = CalculateMipMapCount3D(record.width, record.height, 1);
    // More levels than the size allows is invalid: 4 by 4 has three (4, 2, 1), so a count of 5
    // gives 0, which callers treat as unusable.
    if (record.mipCount > full)
        return 0;
    return CalculateMipChainSize(record.width, record.height, kCacheDataFormatRGBA32,
                                 record.mipCount == 0 ? full : record.mipCount);
}

bool ParseSubstanceCacheHeader(const uint8_t* header, uint64_t fileLength, ProceduralKit::SubstanceTextureData& record)
{
    if (header == nullptr || fileLength < kSubstanceCacheHeaderBytes)
        return false;
    // Parsed into a local, so the caller's record is untouched when a check fails.
    ProceduralKit::SubstanceTextureData read;
    // Fields are copied in the machine's own byte order, the same way WriteSubstanceCacheFile puts
    // them there.
    std::memcpy(&read.width, header + 4, 2);
    std::memcpy(&read.height, header + 6, 2);
    read.pixelFormat = header[8];
    read.channelsOrder = header[9];
    read.mipCount = header[10];
    read.reserved = header[11];
    uint32_t stored = 0;
    std::memcpy(&stored, header + kCacheRecordBytes, 4);
    // The size must be what the rest of the file holds and what the record describes.
    if (stored == 0 || stored != fileLength - kSubstanceCacheHeaderBytes || stored != SubstanceOutputDataSize(read))
        return false;
    record = read;
    return true;
}

bool ReadSubstanceCacheFile(const std::string& folder, const ProceduralTexture& texture,
                            ProceduralKit::SubstanceTextureData& data)
{
    CacheFile file(std::fopen(CachePath(folder, texture).c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file.get());
    uint8_t header[kSubstanceCacheHeaderBytes];
    ProceduralKit::SubstanceTextureData record;
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        !ParseSubstanceCacheHeader(header, static_cast<uint64_t>(length), record))
        return false;
    // The header check has matched this length to the described chain, so it is nonzero and fits
    // the record.
    const size_t size = static_cast<size_t>(length) - kSubstanceCacheHeaderBytes;
    // Allocated through the system's allocator because the pixels are later released with
    // SubstanceSystem::OnFree, as ReadProceduralCache does when it replaces a slot.
    void* pixels = SubstanceSystem::OnMalloc(size, 16);
    if (pixels == nullptr)
        return false;
    if (std::fread(pixels, 1, size, file.get()) != size)
    {
        SubstanceSystem::OnFree(pixels);
        return false;
    }
    record.pixels = pixels;
    // Set only on success; from here the caller owns the pixels.
    data = record;
    return true;
}

bool WriteSubstanceCacheFile(const std::string& folder, const ProceduralTexture& texture,
                             const ProceduralKit::SubstanceTextureData& data)
{
    const std::string path = CachePath(folder, texture);
    const int state = texture.GetUploadState();
    // A texture already showing baked or generated pixels keeps its existing file, and that counts
    // as success. With only the placeholder or nothing shown, the file is written anew.
    if ((state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated) &&
        CacheFile(std::fopen(path.c_str(), "rb")))
        return true;
    const size_t size = SubstanceOutputDataSize(data);
    // The header stores the size in 32 bits, so a larger one cannot be recorded.
    if (size == 0 || size > UINT32_MAX || data.pixels == nullptr)
        return false;
    uint8_t header[kSubstanceCacheHeaderBytes] = {};
    std::memcpy(header + 4, &data.width, 2);
    std::memcpy(header + 6, &data.height, 2);
    header[8] = data.pixelFormat, header[9] = data.channelsOrder;
    header[10] = data.mipCount, header[11] = data.reserved;
    const uint32_t stored = static_cast<uint32_t>(size);
    std::memcpy(header + kCacheRecordBytes, &stored, 4);
    bool written = false;
    {
        CacheFile file(std::fopen(path.c_str(), "wb"));
        // The flush brings buffered write errors to light here, since the closing deleter ignores
        // what fclose returns. A failure can leave a partial file, which WriteProceduralCache then
        // drops.
        written = file && std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
                  std::fwrite(data.pixels, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
    }
    if (written)
        SetExcludedFromBackup(path);
    return written;
}

namespace
{
// Gates both reading and writing. Once an input has changed since load, the outputs no longer
// belong to the state the folder was filled from.
bool UsesDiskCache(const ProceduralMaterial& material)
{
    const int behavior = material.GetLoadingBehavior();
    return (behavior == ProceduralMaterial::kBehaviorCachedQueued ||
            behavior == ProceduralMaterial::kBehaviorCachedNotQueued) &&
           (material.GetFlags() & ProceduralMaterial::kFlagInputChangedSinceLoad) == 0;
}

void DropCacheFile(const std::string& folder, const std::string& name, std::vector<std::string>& listed)
{
    std::error_code ignored;
    // The error code overload does not throw for a missing file, so the name leaves the list
    // either way.
    std::filesystem::remove(folder + "/" + name, ignored);
    listed.erase(std::remove(listed.begin(), listed.end(), name), listed.end());
}

void RemoveCacheFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
} // namespace

std::string GetSubstanceCacheFolder(const ProceduralMaterial& material)
{
    std::string name;
    // The values are joined in decimal without separators: 0, 10 and 25 add "01025". Changing this
    // would leave existing folders unfound.
    for (int i = 0; i < 16; ++i)
        name += std::to_string(static_cast<int>(material.GetHash()[i]));
    return GetAssetBundleCache().GetCurrent().GetEntryPath(name, true);
}

bool ReadProceduralCache(ProceduralMaterial& material, std::set<uint32_t>& cached,
                         std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs)
{
    if (!UsesDiskCache(material))
        return false;
    const std::string folder = GetSubstanceCacheFolder(material);
    std::vector<std::string> listed;
    int32_t lastUsed = 0;
    if (folder.empty() || !AssetBundleCache::ReadInfoFile(folder, &lastUsed, &listed) || listed.empty())
        return false;
    // The result is true only if each non-null texture was read. On false, outputs and cached may
    // still hold the ones that were, so the caller can compute just the rest.
    bool every = true;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (texture == nullptr)
            continue;
        ProceduralKit::SubstanceTextureData data;
        if (ReadSubstanceCacheFile(folder, *texture, data))
        {
            cached.insert(texture->GetBaseOutputID());
            ProceduralKit::SubstanceTextureData& slot = outputs[texture];
            // The slot may hold pixels from an earlier result, which would leak if overwritten.
            SubstanceSystem::OnFree(slot.pixels);
            slot = data;
            continue;
        }
        // A missing or invalid file is unlisted and removed, so it can be written afresh later.
        DropCacheFile(folder, SubstanceCacheFileName(texture->GetBaseOutputID()), listed);
        every = false;
    }
    if (listed.empty())
    {
        RemoveCacheFolder(folder);
        return false;
    }
    const int32_t now = CurrentUnixTime();
    // Saves the shortened list together with the time of use, and the cache's own entry gets the
    // same time.
    AssetBundleCache::WriteInfoFile(folder, listed, now);
    GetAssetBundleCache().GetCurrent().UpdateEntry(folder, now);
    return every;
}

void WriteProceduralCache(ProceduralMaterial& material,
                          const std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs,
                          const std::set<uint32_t>& cached)
{
    // The flag limits this to one successful write per material for as long as it stays set.
    if (!UsesDiskCache(material) || (material.GetFlags() & ProceduralMaterial::kFlagCacheWritten))
        return;
    const std::string folder = GetSubstanceCacheFolder(material);
    if (folder.empty())
        return;
    std::vector<std::string> listed;
    int32_t lastUsed = 0;
    AssetBundleCache::ReadInfoFile(folder, &lastUsed, &listed);
    for (const auto& [texture, data] : outputs)
    {
        // These outputs came from disk, so their files are already there.
        if (cached.count(texture->GetBaseOutputID()))
            continue;
        const std::string name = SubstanceCacheFileName(texture->GetBaseOutputID());
        const size_t size = SubstanceOutputDataSize(data);
        // Room is made for header and pixels before writing. If any step fails, the file and its
        // name are dropped together, so the list never names a partial file.
        if (size != 0 && GetAssetBundleCache().GetCurrent().MakeRoom(static_cast<uint32_t>(size + kSubstanceCacheHeaderBytes)) &&
            WriteSubstanceCacheFile(folder, *texture, data))
        {
            if (std::find(listed.begin(), listed.end(), name) == listed.end())
                listed.push_back(name);
        }
        else
            DropCacheFile(folder, name, listed);
    }
    // Returns without setting the flag, so a later call tries again.
    if (listed.empty())
        return RemoveCacheFolder(folder);
    AssetBundleCache::WriteInfoFile(folder, listed, CurrentUnixTime());
    material.SetFlags(material.GetFlags() | ProceduralMaterial::kFlagCacheWritten);
}
