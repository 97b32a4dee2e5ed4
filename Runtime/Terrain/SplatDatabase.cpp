/*
 * Keeps a terrain's alphamaps usable and blends its splat textures into one base map. AfterLoad
 * fills in missing alphamaps and marks the base map stale; RebuildBaseMapIfDirty later runs the
 * blend, which checks the resolutions, prepares a sampler per splat, reads the weights and then
 * walks the pixels in fixed point. The base map starts out unregistered, so blending and uploading
 * can be separate steps: RebuildBaseMap(false) first, UploadBaseMap afterwards. From registration
 * on, GetBaseMap checks the pointer against the object registry, so the other methods go through
 * it before they touch the texture.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr int kSplatWrapClamp = 1;
constexpr int kDefaultSplatResolution = 512;
// 64 splats over 2048 x 2048 alphamaps.
constexpr size_t kMaxBlendedWeightBytes = size_t{256} << 20;

// A float of the blend's set-up truncated to int; NaN and out-of-range values (a tile size of 0,
// a terrain of no extent) give defined results, which the wrap masks keep inside the texture.
int32_t SplatTruncate(float value)
{
    // NaN is the one value that differs from itself. It has to be caught before the clamp, which
    // would pass it on to a cast with no defined result.
    if (!(value == value))
        return 0;
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

// One splat's texture as the blend reads it: a mip level as packed RGBA32 texels and 16.16
// coordinates wrapping by mask.
struct SplatSampler
{
    std::vector<uint32_t> texels;
    int width = 1;
    uint32_t maskU = 0, maskV = 0;
    uint32_t stepU = 0, stepV = 0;
    uint32_t startU = 0;
    uint32_t v = 0;
    uint32_t u = 0;
    uint32_t rowOffset = 0;
};
}

void FillTextureWithColor(Texture2D& texture, const ColorRGBAf& colour)
{
    ImageReference image;
    if (!texture.GetImageReference(image) || image.IsEmpty())
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    ColorRGBA32 bytes;
    Object::ColorToRGBA32(bytes, colour);
    // The bytes go out in A, R, G, B order whatever the texture's format, so this suits ARGB32
    // textures such as the ones CreateAlphamap makes.
    const uint8_t argb[4] = {bytes.a, bytes.r, bytes.g, bytes.b};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        // Rows are found through the image's own row size, which may be larger than width * 4.
        uint8_t* row = image.GetImageData() + static_cast<size_t>(y) * static_cast<size_t>(image.GetRowBytes());
        for (int x = 0; x < image.GetWidth(); ++x)
            std::memcpy(row + static_cast<size_t>(x) * 4, argb, 4);
    }
    texture.UpdateImageData();
}

SplatDatabase::~SplatDatabase()
{
    // Going through GetBaseMap first drops a pointer whose object was already destroyed elsewhere,
    // so it is not deleted a second time.
    Object::DeleteObject(GetBaseMap());
    m_BaseMap = nullptr;
}

Texture2D* SplatDatabase::GetBaseMap() const
{
    // Once registered, the base map is an object others can destroy (a level's clean-up, the
    // engine's shutdown): never keep a pointer the registry no longer holds.
    if (m_BaseMap != nullptr && m_BaseMapID != 0 && Object::FindByInstanceIDLocked(m_BaseMapID) != m_BaseMap)
        m_BaseMap = nullptr;
    return m_BaseMap;
}

int SplatDatabase::OwnerInstanceID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

bool SplatDatabase::CheckResolutions(const std::string& assetName, int instanceID)
{
    bool valid = true;
    // Both fields are corrected in place, each on its own: an alphamap resolution of 5000 becomes
    // 512 while a valid base map resolution is kept. Textures that already exist are not resized
    // here.
    for (int32_t* resolution : {&m_AlphamapResolution, &m_BaseMapResolution})
    {
        if (*resolution >= 1 && *resolution <= kMaxResolution)
            continue;
        ErrorStringObjectFormat(instanceID,
                                "Terrain data '%s' has a splat map resolution of %d, outside 1 to %d; using %d "
                                "instead.",
                                assetName.c_str(), *resolution, kMaxResolution, kDefaultSplatResolution);
        *resolution = kDefaultSplatResolution;
        valid = false;
    }
    return valid;
}

bool SplatDatabase::AfterLoad(int mode)
{
    if ((mode & 2) != 0)
        return true;
    // One alphamap carries four splats, one per channel, rounded up: 5 splats need 2 alphamaps.
    const size_t groups = (m_Splats.size() + 3) / 4;
    // A stored list shorter than the splat groups gets the missing entries, as new alphamaps.
    if (m_AlphaTextures.size() < groups)
        m_AlphaTextures.resize(groups);
    for (size_t k = 0; k < groups; ++k)
    {
        if (m_AlphaTextures[k].Resolve() != nullptr)
            continue;
        // Slot 0 starts fully weighted to the first splat.
        const ColorRGBAf colour = k == 0 ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        Texture2D* alphamap = CreateAlphamap(colour);
        m_AlphaTextures[k] = PPtr<Texture2D>(alphamap);
    }
    // The blend itself is left to RebuildBaseMapIfDirty.
    m_NeedsRebuild = true;
    return true;
}

Texture2D* SplatDatabase::CreateAlphamap(const ColorRGBAf& colour)
{
    Texture2D* texture = NewTexture2DObject(0, kMemTerrain);
    if (texture == nullptr)
        return nullptr;
    // The resize has to come before the fill, which writes into the image at its final size.
    texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(kSplatWrapClamp);
    FillTextureWithColor(*texture, colour);
    // The number is the list's length now: every alphamap made in one after-load step shares it.
    texture->SetName(FormatLogMessage("SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size())).c_str());
    return texture;
}

Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[static_cast<size_t>(index)].Resolve();
}

void SplatDatabase::ReadAlphamapWeights(std::vector<uint8_t>& weights)
{
    const int owner = OwnerInstanceID();
    // The first pass settles the resolution before anything is sized from it. Entry 0 alone may
    // change it; later entries are compared with the result, and a mismatch is reported here and
    // read as zero weights below.
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i].Resolve();
        if (texture == nullptr)
        {
            ErrorStringObjectFormat(owner, "splatdatabase alphamap %d is null", static_cast<int>(i));
            continue;
        }
        const int width = texture->GetDataWidth();
        if (width == m_AlphamapResolution)
            continue;
        if (i == 0 && width >= 1 && width <= kMaxResolution)
        {
            WarningStringObjectFormat(owner,
                                      "splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                                      "setting: please resave the terrain asset.",
                                      0);
            m_AlphamapResolution = width;
        }
        else
            ErrorStringObjectFormat(owner,
                                    "splatdatabase alphamap %d texture size doesn't match to other alphamap "
                                    "textures.",
                                    static_cast<int>(i));
    }

    const size_t side = static_cast<size_t>(std::max(m_AlphamapResolution, 0));
    const size_t texels = side * side;
    const size_t splats = m_Splats.size();
    // Splats no alphamap covers weigh 0.
    weights.assign(splats * texels, 0);
    // One buffer serves every alphamap in turn, so a failed read has to clear it or the previous
    // alphamap's weights would be used again.
    std::vector<uint8_t> scratch(texels * 4);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i].Resolve();
        const bool valid = texture != nullptr && static_cast<size_t>(texture->GetDataWidth()) == side &&
                           static_cast<size_t>(texture->GetDataHeight()) == side &&
                           texture->ExtractRGBA32Image(0, scratch.data());
        if (!valid)
        {
            ErrorStringObjectFormat(owner, "splatdatabase alphamap %d is invalid", static_cast<int>(i));
            std::fill(scratch.begin(), scratch.end(), 0);
        }
        // Alphamaps past the last splat are still checked but not stored. Leaving here also keeps
        // splats - 4 * i below from wrapping around.
        if (4 * i >= splats)
            continue;
        // The last group may be partly used: with 6 splats, alphamap 1 supplies 2 channels. Its
        // second channel at texel 10 lands at 10 * 6 + 4 + 1 = 65.
        const size_t channels = std::min<size_t>(4, splats - 4 * i);
        for (size_t p = 0; p < texels; ++p)
            for (size_t k = 0; k < channels; ++k)
                weights[p * splats + 4 * i + k] = scratch[p * 4 + k];
    }
}

void SplatDatabase::RebuildBaseMap(bool upload)
{
    const int owner = OwnerInstanceID();
    // Resolutions set from code are checked here too: the blend divides by them.
    CheckResolutions(m_Owner != nullptr ? m_Owner->GetName() : std::string(), owner);
    // Read after the check above, so it lies within 1 to kMaxResolution and can be divided by.
    const int resolution = m_BaseMapResolution;
    if (GetBaseMap() == nullptr)
    {
        // A leftover ID from a destroyed base map would make GetBaseMap look it up, find no match
        // and drop the new texture.
        m_BaseMapID = 0;
        // Unregistered until its upload: the reading thread may build it.
        m_BaseMap = NewUnregisteredTerrainTexture();
        // Returning here leaves m_NeedsRebuild as it was, so a pending rebuild is tried again
        // later.
        if (m_BaseMap == nullptr)
            return;
        m_BaseMap->InitTexture(resolution, resolution, kTexFormatRGBA32,
                               kTextureInitMipMaps | kTextureInitKeepPreviousData, 1, 0);
    }
    else if (m_BaseMap->GetDataWidth() != resolution || m_BaseMap->GetDataHeight() != resolution ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
        m_BaseMap->Resize(resolution, resolution, kTexFormatRGBA32, true);
    uint8_t* pixels = m_BaseMap->GetRawImageData();

    const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const float r = static_cast<float>(resolution);
    // The weights take a byte per splat and alphamap texel: a stored splat list too long for that
    // is refused here and the base map left white.
    const size_t alphamapTexels = static_cast<size_t>(m_AlphamapResolution) * static_cast<size_t>(m_AlphamapResolution);
    // Dividing the limit avoids a product that could overflow. At 512 texels a side this allows
    // 268435456 / 262144 = 1024 splats.
    const bool blendable = m_Splats.size() <= kMaxBlendedWeightBytes / alphamapTexels;
    if (!blendable)
        ErrorStringObjectFormat(owner,
                                "Terrain data '%s' has %zu splats over alphamaps of %d texels a side, too many to "
                                "blend into its base map; the base map stays white.",
                                m_Owner != nullptr ? m_Owner->GetName() : "", m_Splats.size(), m_AlphamapResolution);
    // A refused list gives no samplers, which leads to the same white fill as a terrain without
    // splats.
    std::vector<SplatSampler> samplers(blendable ? m_Splats.size() : 0);
    bool anyColourSpace = false;
    for (size_t i = 0; i < samplers.size(); ++i)
    {
        SplatSampler& sampler = samplers[i];
        const SplatPrototype& splat = m_Splats[i];
        Texture2D* texture = splat.texture.Resolve();
        if (texture == nullptr)
        {
            ErrorStringObjectFormat(owner, "Terrain splat %d is null.", static_cast<int>(i));
            // A missing texture blends as plain white under its own weight; the sampler's other
            // defaults keep it on this one texel.
            sampler.texels.assign(1, 0xFFFFFFFFu);
            continue;
        }
        anyColourSpace = anyColourSpace || texture->GetStoredColorSpace() != 0;
        const float tilesX = size.x / splat.tileSize.x;
        const float tilesZ = size.z / splat.tileSize.y;
        // Base-map pixels covered by one tile. A terrain 960 wide with tiles of 15 has 64 tiles,
        // so a 512 base map gives each 8 pixels. The floor of 1 keeps the division below from
        // hitting zero.
        const int px = std::max(1, SplatTruncate(r / tilesX));
        const int pz = std::max(1, SplatTruncate(r / tilesZ));
        // Texels per base-map pixel, in 64 bits because the products can exceed an int. A 256 x
        // 256 texture over 8 x 8 pixels gives 1024, and half its log2 picks level 5, which is 8 x
        // 8 texels. A result of 0 means the tile is magnified, and level 0 is used.
        const int64_t q = (int64_t{texture->GetDataWidth()} * texture->GetDataHeight()) / (int64_t{px} * pz);
        // The level whose texel count best matches the base-map pixels one tile covers.
        int mip = q > 0 ? SplatTruncate(0.5f * std::log2(static_cast<float>(q))) : 0;
        mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
        const int minimum = GetTextureFormatMinSize(texture->GetTextureFormat());
        const int w = std::max(minimum, texture->GetDataWidth() >> mip);
        const int h = std::max(minimum, texture->GetDataHeight() >> mip);
        sampler.width = w;
        sampler.texels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        if (!texture->ExtractRGBA32Image(mip, reinterpret_cast<uint8_t*>(sampler.texels.data())))
        {
            ErrorStringObject("Failed to get pixels of splat texture", owner);
            std::fill(sampler.texels.begin(), sampler.texels.end(), 0u);
        }
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        // The AND cannot give more than the mask, so a lookup stays inside the level at any size;
        // it equals a true modulo when the size is a power of two.
        sampler.maskU = static_cast<uint32_t>(w) * 65536u - 1u;
        sampler.maskV = static_cast<uint32_t>(h) * 65536u - 1u;
        // Texels to advance per base-map pixel in 16.16: 64 tiles * 8 texels / 512 pixels is 1.0,
        // stored as 65536. A negative step wraps as unsigned and still moves backwards under the
        // mask.
        sampler.stepU = static_cast<uint32_t>(SplatTruncate(tilesX * fw / r * 65536.0f));
        sampler.stepV = static_cast<uint32_t>(SplatTruncate(tilesZ * fh / r * 65536.0f));
        // The terrain size cancels out, leaving offset / tile size * texels: an offset of 7.5 with
        // tiles of 15 and 8 texels starts 4 texels in.
        sampler.startU = static_cast<uint32_t>(SplatTruncate(tilesX * (splat.tileOffset.x / size.x) * fw * 65536.0f));
        const int32_t startV = SplatTruncate(tilesZ * (splat.tileOffset.y / size.z) * fh * 65536.0f);
        // Half a step moves the sample to the pixel's centre. It is halved as a signed number so
        // that a negative step stays negative.
        const int32_t halfStepV = static_cast<int32_t>(sampler.stepV) / 2;
        sampler.v = (static_cast<uint32_t>(startV) + static_cast<uint32_t>(halfStepV)) & sampler.maskV;
    }
    m_BaseMap->SetColorSpaceNoApply(anyColourSpace ? 1 : 0);

    std::vector<uint8_t> weights;
    if (blendable)
        ReadAlphamapWeights(weights);
    // Taken after ReadAlphamapWeights, which may have changed the resolution and has laid out the
    // weights for the new one.
    const int64_t side = m_AlphamapResolution;
    // Alphamap texels per base-map pixel in 16.16, rounded down so the last pixel stays inside.
    // With 256 texels over 512 pixels the step is 32768, and pixel 5 reads texel (5 * 32768) >> 16
    // = 2.
    const int64_t alphamapStep = (side * 65536) / resolution;
    const size_t splats = samplers.size();
    if (pixels != nullptr && splats > 0)
    {
        uint32_t* out = reinterpret_cast<uint32_t*>(pixels);
        for (int y = 0; y < resolution; ++y)
        {
            const int64_t ay = (y * alphamapStep) >> 16;
            for (SplatSampler& sampler : samplers)
            {
                // u restarts on every row, while v carries on from one row to the next.
                sampler.u = (sampler.startU + static_cast<uint32_t>(static_cast<int32_t>(sampler.stepU) / 2)) &
                            sampler.maskU;
                sampler.rowOffset = (sampler.v >> 16) * static_cast<uint32_t>(sampler.width);
            }
            for (int x = 0; x < resolution; ++x)
            {
                const int64_t ax = (x * alphamapStep) >> 16;
                const uint8_t* weight = weights.data() + static_cast<size_t>(ay * side + ax) * splats;
                uint32_t red = 0, green = 0, blue = 0;
                for (size_t s = 0; s < splats; ++s)
                {
                    SplatSampler& sampler = samplers[s];
                    const uint32_t wgt = weight[s];
                    const uint32_t texel = sampler.texels[sampler.rowOffset + (sampler.u >> 16)];
                    // Red and blue in one multiply on the packed texel, green in a second.
                    const uint32_t redBlue = (((texel & 0x00FF00FFu) * wgt) >> 8) & 0x00FF00FFu;
                    red += redBlue & 0xFFu;
                    blue += redBlue >> 16;
                    green += (((texel >> 8) & 0xFFu) * wgt) >> 8;
                    sampler.u = (sampler.u + sampler.stepU) & sampler.maskU;
                }
                // Each channel saturates: full weights summing past 255 must not spill into the next.
                out[static_cast<size_t>(y) * static_cast<size_t>(resolution) + static_cast<size_t>(x)] =
                    std::min(red, 255u) | (std::min(green, 255u) << 8) | (std::min(blue, 255u) << 16);
            }
            for (SplatSampler& sampler : samplers)
                sampler.v = (sampler.v + sampler.stepV) & sampler.maskV;
        }
    }
    if (pixels != nullptr && splats == 0)
        std::memset(pixels, 0xFF,
                    static_cast<size_t>(resolution) * static_cast<size_t>(resolution) *
                        static_cast<size_t>(GetBytesFromTextureFormat(m_BaseMap->GetTextureFormat())));
    // The smaller levels are derived from the finished level 0, so this has to follow the blend
    // and precede the upload.
    m_BaseMap->RebuildMipMap();
    if (upload)
        UploadBaseMap();
    m_NeedsRebuild = false;
}

bool SplatDatabase::RebuildBaseMapIfDirty()
{
    if (!m_NeedsRebuild)
        return false;
    // The flag is cleared inside RebuildBaseMap, at its end.
    RebuildBaseMap(true);
    return true;
}

void SplatDatabase::UploadBaseMap()
{
    if (GetBaseMap() == nullptr)
        return;
    // An ID of 0 means a first upload. Storing the new ID switches GetBaseMap from returning the
    // bare pointer to checking it against the registry.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        Object::AssignFreshInstanceID(m_BaseMap);
        m_BaseMapID = m_BaseMap->GetInstanceID();
        m_BaseMap->SetHideFlags(kHideAndDontSave);
        m_BaseMap->SetWrapMode(kSplatWrapClamp);
    }
    // Runs on each upload, not just the first, so a base map blended again reaches the device too.
    m_BaseMap->AfterLoad(0);
}

Texture2D* NewUnregisteredTerrainTexture()
{
    void* memory = AllocLabelled(sizeof(Texture2D), kMemTerrain, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    // Built in place in memory taken under the terrain label. The texture still has no size or
    // pixels; the caller sets those, as RebuildBaseMap does with InitTexture.
    Texture2D* texture = new (memory) Texture2D(kMemTerrain, kCreateObjectFromNonMainThread);
    texture->Reset();
    return texture;
}
