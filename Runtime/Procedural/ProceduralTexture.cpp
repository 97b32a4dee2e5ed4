/*
 * Moves one output of a procedural material onto the device and tracks what is shown there.
 * Loading uploads stored baked pixels, or a placeholder when there are none; UploadGeneratedData
 * later takes over with the material's output. The three upload paths share the device texture ID,
 * the on-device flag, the upload state and the recorded size and format, which decide whether a
 * later upload can replace in place. A clone also remembers its source's texture ID, and its first
 * generated upload moves the material's properties over to it.
 */
#include "Runtime/Procedural/ProceduralTexture.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"

#include <algorithm>
#include <set>

OVRIN_IMPLEMENT_OBJECT_CLASS(ProceduralTexture)

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The order of these calls and the quoted names are the stored layout, and some names lack the
    // m_ prefix of their field. Renaming or reordering them to look uniform would stop existing
    // data from matching.
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    // The bool before this leaves the stream off a word boundary, and the byte vector further down
    // can do the same, so both are followed by an alignment step.
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // Stored data may hold any code, so it goes through the setter's range check. Only m_Format is
    // settled here; m_ResolvedFormat waits for ResolveUploadFormat.
    SetOutputFormat(m_Format);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ProceduralTexture)

ProceduralMaterial* ProceduralTexture::ResolveMaterial() const
{
    return m_SubstanceMaterial.Resolve();
}

void ProceduralTexture::AttachMaterial(ProceduralMaterial& material)
{
    // The first material attached wins while it lives. Once it is gone its ID resolves to null,
    // and the next material to attach takes its place.
    if (GetCachedMaterial() == nullptr)
        m_CachedMaterialID = material.GetInstanceID();
}

ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* clone = CreateObjectFromCode<ProceduralTexture>(kMemBaseObject, 4);
    if (clone == nullptr)
        return nullptr;
    // The stored reference and the cached ID are separate links to the material, and both are set:
    // uploads and rebinding go through the cached one.
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material);
    if (material != nullptr)
        clone->AttachMaterial(*material);
    clone->m_SubstanceTextureUID = source.m_SubstanceTextureUID;
    clone->m_Type = source.m_Type;
    clone->m_AlphaSource = source.m_AlphaSource;
    clone->m_AlphaSourceUID = source.m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = source.m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = source.m_Mipmaps;
    clone->m_Format = source.m_Format;
    // The resolved format is copied as well because nothing here runs the load step that would
    // derive it from m_Format.
    clone->m_ResolvedFormat = source.m_ResolvedFormat;
    clone->SetName(source.GetName());
    // These two lines arm the rebind. The copied material's properties still name the source's
    // device texture, and that ID is the only way to find them later.
    clone->m_SourceTextureID = source.m_TexID;
    clone->m_RebindPending = true;
    clone->m_LightmapFormat = source.m_LightmapFormat;
    clone->m_ColorSpace = source.m_ColorSpace;
    return clone;
}

ProceduralMaterial* ProceduralTexture::GetCachedMaterial() const
{
    return ResolveInstanceIDAs<ProceduralMaterial>(m_CachedMaterialID);
}

void ProceduralTexture::SetSubstanceTextureUID(uint32_t current)
{
    // Linking may run again with a new identifier, so only the low word changes:
    // 0x0000000700000003 with current 9 becomes 0x0000000700000009, and GetBaseOutputID still
    // gives 7.
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | current;
}

void ProceduralTexture::SetCurrentAlphaID(uint32_t current)
{
    m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | current;
}

void ProceduralTexture::SetOutputFormat(int format)
{
    // A code of 4 or more (unsigned) is no format: it reads as 0, as after every transfer.
    m_Format = static_cast<uint32_t>(format) >= 4 ? 0 : format;
}

int SubstanceOutputFormatToTextureFormat(int format)
{
    return format == 0 ? 33 : (format == 2 ? 32 : 4);
}

void ProceduralTexture::ResolveUploadFormat()
{
    // Order matters, as the usage mode overrides the format code: code 0 with mode 3 first gives
    // 33, then ends as 4. The result is 33, 32 or 4, so a resolved format of 5 can only come from
    // SetResolvedFormat or from a clone's source.
    m_ResolvedFormat = SubstanceOutputFormatToTextureFormat(m_Format);
    if (GetLightmapFormat() == 3)
        m_ResolvedFormat = 4;
}

namespace
{
constexpr int kPlaceholderFormatARGB32 = 5;
constexpr int kGeneratedFormatRGBA32 = 4;
constexpr int kGeneratedFormatARGB32 = 5;
// Replacing in place needs a device texture that already has the same size, mip count and format.
// Uploads that cannot count on that delete the old texture first and pass the create flag.
constexpr uint32_t kUploadReplaceInPlace = 0;
constexpr uint32_t kUploadCreate = 1;
} // namespace

ProceduralTexture::~ProceduralTexture()
{
    // Work of its material names this texture: the worker may be filling it, an item may wait.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RemoveTextureMaterial(*this);
    // Comes after the material's work is withdrawn, so that no waiting item can still reach this
    // texture when its device side goes.
    DeleteDeviceTexture();
}

void ProceduralTexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if ((mode & 0x2) == 0)
        ResolveMaterial(); // loads it; the material attaches itself when it resolves its textures
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Generated pixels already on the device are newer than the baked ones, so a repeated load
        // leaves them in place.
        if (m_UploadState == kUploadNothing || m_UploadState == kUploadPlaceholder)
            UploadBakedData();
    }
    else if (m_UploadState == kUploadNothing)
        UploadPlaceholder();
    ResolveUploadFormat();
}

void ProceduralTexture::SetBakedData(std::vector<uint8_t> bytes, const BakedParameters& parameters)
{
    m_BakedData = std::move(bytes);
    m_BakedParameters = parameters;
}

void ProceduralTexture::UploadBakedData()
{
    GfxDevice* device = CurrentGfxDevice();
    const BakedParameters& baked = m_BakedParameters;
    // Stored bytes that do not hold what the parameters describe are not uploaded: the device
    // would read past them. Stored parameters may be anything: more levels than the size has is
    // no chain.
    const bool describesChain = baked.width > 0 && baked.height > 0 && baked.mipLevels > 0 &&
                                baked.mipLevels <= CalculateMipMapCount3D(baked.width, baked.height, 1);
    // A size of 0 stands for parameters that describe no valid chain, and the next check turns it
    // away. Stored data longer than the chain is accepted, and the surplus is not uploaded.
    const size_t size =
        describesChain ? CalculateMipChainSize(baked.width, baked.height, baked.textureFormat, baked.mipLevels) : 0;
    if (device == nullptr || size == 0 || size > m_BakedData.size())
        return;
    // Deleted only after the checks have passed, so refused data leaves the current texture
    // showing. It also resets the upload state, so the new state must be set after it.
    DeleteDeviceTexture();
    const int colorSpace = GetActiveTextureColorSpace();
    device->UploadTexture2D(EnsureTextureID(), 2, m_BakedData.data(), static_cast<int>(size), baked.width,
                            baked.height, baked.textureFormat, baked.mipLevels, kUploadCreate, 0, m_LightmapFormat,
                            colorSpace);
    m_OnDevice = true;
    m_UploadState = kUploadBaked;
    m_TextureSettings.Apply(m_TexID, 2, baked.mipLevels != 1, colorSpace);
    // Recorded so that generated pixels of the same size, mip count and format can replace the
    // baked ones in place.
    m_UploadedWidth = baked.width, m_UploadedHeight = baked.height;
    m_UploadedMipCount = baked.mipLevels, m_UploadedFormat = baked.textureFormat;
    // The parameters stay behind: a nonzero width with empty data tells ReloadToDevice that there
    // are baked pixels to read again.
    m_BakedData.clear(); // the capacity stays
}

void ProceduralTexture::ReloadToDevice()
{
    // A zero width means the texture has no baked pixels to bring back; generated output is not
    // restored here.
    if (m_BakedParameters.width == 0)
        return;
    // Baked pixels let go once on the device come back with the object read again from its file.
    if (m_BakedData.empty())
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->ReloadFromDisk(*this);
    // The read's load step shows them only over nothing or the placeholder.
    if (!m_BakedData.empty())
        UploadBakedData();
}

void ProceduralTexture::DeleteDeviceTexture()
{
    if (!m_OnDevice)
        return;
    if (GfxDevice* device = CurrentGfxDevice())
        device->DeleteTexture(m_TexID);
    // The state is reset even when there is no device to ask. m_TexID and the recorded size and
    // format keep their values; ResetUploadedFormat is what clears the latter.
    m_OnDevice = false;
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::UploadPlaceholder()
{
    DeleteDeviceTexture();
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // Bytes are in ARGB order: alpha 255, red 0, green 0, blue 255.
    static const uint8_t kOpaqueBlue[4] = {255, 0, 0, 255};
    device->UploadTexture2D(EnsureTextureID(), 2, kOpaqueBlue, 4, 1, 1, kPlaceholderFormatARGB32, 1, kUploadCreate, 0,
                            m_LightmapFormat, 0);
    m_OnDevice = true;
    m_UploadState = kUploadPlaceholder;
    m_TextureSettings.Apply(m_TexID, 2, false, 0);
}

void ProceduralTexture::ResetUploadedFormat()
{
    // UploadGeneratedData refuses data of zero width or height, so after this no incoming output
    // can match the record, and the next one takes the create path.
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = 60;
}

void ProceduralTexture::UploadGeneratedData(const ProceduralKit::SubstanceTextureData& data)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || data.pixels == nullptr || data.width == 0 || data.height == 0)
        return;
    // A mip count of 0 in the kit's data means a full chain down to one texel.
    const int mipCount = data.mipCount != 0 ? data.mipCount : CalculateMipMapCount3D(data.width, data.height, 1);
    // Our kit compresses nothing: its pixels are 32-bit, in the channel order the shuffle gave
    // them, so a compressed format uploads as RGBA32.
    const int format = m_ResolvedFormat == kGeneratedFormatARGB32 ? kGeneratedFormatARGB32 : kGeneratedFormatRGBA32;
    uint32_t flags = kUploadReplaceInPlace;
    // All four values must match; a change of mip count alone is enough to make the texture anew.
    if (!(data.width == m_UploadedWidth && data.height == m_UploadedHeight && mipCount == m_UploadedMipCount &&
          format == m_UploadedFormat))
    {
        DeleteDeviceTexture();
        flags = kUploadCreate;
    }
    const int colorSpace = GetActiveTextureColorSpace();
    const size_t size = CalculateMipChainSize(data.width, data.height, format, mipCount);
    // The texture limit is capped at the last level: with 3 levels and a limit of 5 it passes 2,
    // and with a single level it passes 0.
    device->UploadTexture2D(EnsureTextureID(), 2, static_cast<const uint8_t*>(data.pixels), static_cast<int>(size),
                            data.width, data.height, format, mipCount, flags,
                            std::min(GetMasterTextureLimit(), mipCount - 1), m_LightmapFormat, colorSpace);
    m_OnDevice = true;
    m_UploadedWidth = data.width, m_UploadedHeight = data.height;
    m_UploadedMipCount = mipCount, m_UploadedFormat = format;
    // A material that regenerates everything keeps its 32-bit outputs as baked pixels: level 0
    // only, so the parameters say one level (they would otherwise describe bytes not kept).
    ProceduralMaterial* material = GetCachedMaterial();
    if (material && (material->GetFlags() & ProceduralMaterial::kFlagRegenerateAll))
    {
        const uint8_t* pixels = static_cast<const uint8_t*>(data.pixels);
        // The caller keeps data.pixels, so level 0 is copied: 32 by 16 texels take 32 * 16 * 4 =
        // 2048 bytes. Widening to size_t first keeps the product from overflowing an int. Since
        // this copy is not emptied, ReloadToDevice can upload it without going to disk.
        m_BakedData.assign(pixels, pixels + size_t{data.width} * data.height * 4);
        m_BakedParameters = {data.width, data.height, 1, format};
    }
    m_TextureSettings.Apply(m_TexID, 2, mipCount != 1, colorSpace);
    m_UploadState = kUploadGenerated;
    // Runs last, when this texture has its own pixels on the device, so the material never
    // switches from the source to an empty texture.
    if (m_RebindPending)
        RebindMaterialProperties();
}

void ProceduralTexture::RebindMaterialProperties()
{
    // Cleared before the checks, so the rebind is tried once, even if no material is attached by
    // then.
    m_RebindPending = false;
    ProceduralMaterial* material = GetCachedMaterial();
    if (material == nullptr || m_SourceTextureID == 0)
        return;
    // The properties of the sheet (built first) and the saved ones that a sheet may not hold.
    std::set<int32_t> properties;
    if (const Fragmora::PropertySheet* sheet = material->GetProperties())
        for (const auto& [id, entry] : sheet->GetTexEnvs())
            if (entry.environment != nullptr && entry.environment->GetAssignedTextureID() == m_SourceTextureID)
                properties.insert(id);
    for (const auto& [id, saved] : material->GetSavedProperties().m_TexEnvs)
        if (const Texture* texture = saved.m_Texture.Resolve(); texture && texture->GetTextureID() == m_SourceTextureID)
            properties.insert(id);
    // The identifiers are gathered first so that SetTexture is not called while either map is
    // being walked. The set makes a property found in both places be assigned once.
    for (int32_t id : properties)
        material->SetTexture(id, this);
}

void AddClassCallbacks_ProceduralTexture()
{
    RegisterClassCallbacks(ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}
