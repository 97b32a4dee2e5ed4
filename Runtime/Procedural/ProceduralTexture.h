#pragma once
// ProceduralTexture: the texture that receives one output of a procedural material. What is here:
// the material it belongs to, the kit outputs that feed it and its alpha (base identifiers in the
// high words, the identifiers linking gave in the low words), the format and mip setting it is
// linked with, and its pixels on the device: a one-texel placeholder until its material's outputs
// arrive, then the generated pixels, or the baked pixels stored with it.

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/MeshTexture/Texture.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;

class ProceduralTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, 186)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~ProceduralTexture() override;

    // What is on the device.
    enum UploadState
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromDevice(bool) override { DeleteDeviceTexture(); }
    // After the device lost its textures: the baked pixels again, read from the texture's file
    // when they were let go after their upload.
    void ReloadToDevice() override;
    // Shows the placeholder while nothing is on the device, and resolves the upload format.
    void AfterLoad(int mode) override;
    // Right after reading, on the reading thread.
    void AfterLoadThreaded() override { ResolveUploadFormat(); }

    // Main thread: the pixels of one generated output (the caller keeps them). Same size, mip
    // count and format replace the device texture in place; any change makes it anew.
    void UploadGeneratedData(const ProceduralKit::SubstanceTextureData& data);
    // One opaque blue texel (ARGB32 255, 0, 0, 255).
    void UploadPlaceholder();
    void DeleteDeviceTexture();
    int GetUploadState() const { return m_UploadState; }
    // The generated pixels delivered so far: how many times, and whether the last came from the disk
    // cache rather than a computation, with the "$time" its material was computed at. What a trace
    // or a test reads to tell which output a frame shows.
    struct Arrival
    {
        int count = 0;
        bool fromCache = false;
        float time = 0.0f;
    };
    const Arrival& GetLastArrival() const { return m_Arrival; }
    void NoteArrival(bool fromCache, float time) { m_Arrival = {m_Arrival.count + 1, fromCache, time}; }

    // Pixels stored with the texture ("m_BakedData") and what they are ("m_BakedParameters"):
    // shown at load instead of the placeholder, then emptied once on the device.
    struct BakedParameters
    {
        static const char* GetTypeString() { return "TextureParameters"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(width, "width");
            transfer.Transfer(height, "height");
            transfer.Transfer(mipLevels, "mipLevels");
            transfer.Transfer(textureFormat, "textureFormat");
        }
        int32_t width = 0;
        int32_t height = 0;
        int32_t mipLevels = 0;
        int32_t textureFormat = 60;
    };
    void SetBakedData(std::vector<uint8_t> bytes, const BakedParameters& parameters);
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    const BakedParameters& GetBakedParameters() const { return m_BakedParameters; }
    void UploadBakedData();
    // So that the next upload makes the device texture anew.
    void ResetUploadedFormat();
    int GetUploadedFormat() const { return m_UploadedFormat; }

    // "m_SubstanceMaterial": the material the texture belongs to, as stored.
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterial(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
    // The stored material, loaded when not in memory; null for a null reference.
    ProceduralMaterial* ResolveMaterial() const;
    // Takes the material as its own when it has none yet.
    void AttachMaterial(ProceduralMaterial& material);
    // A new texture for a copied material (which may be null): the source's output, alpha, mip and
    // format settings, name, usage mode and colour space; not its sampler settings or baked pixels.
    // It remembers the source's device texture, which the material's properties still name.
    static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material);
    // The device texture of the texture this one was cloned from (0), and whether the material's
    // properties may still name it.
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }
    bool IsRebindPending() const { return m_RebindPending; }
    // Every texture property of the material that still shows the source texture shows this one.
    void RebindMaterialProperties();
    // Null when none was attached or it is gone.
    ProceduralMaterial* GetCachedMaterial() const;

    // "m_SubstanceTextureUID": low word the current output identifier, high word the base one.
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID64(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetBaseOutputID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint32_t GetCurrentOutputID() const { return static_cast<uint32_t>(m_SubstanceTextureUID); }
    // Sets the low word (linking).
    void SetSubstanceTextureUID(uint32_t current);
    // The output identifier before linking shuffled it (linking selects it).
    uint32_t GetPreShuffleOutputID() const { return m_PreShuffleOutputID; }
    void SetPreShuffleOutputID(uint32_t identifier) { m_PreShuffleOutputID = identifier; }

    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    uint32_t GetBaseAlphaID() const { return static_cast<uint32_t>(m_AlphaSourceUID >> 32); }
    uint32_t GetCurrentAlphaID() const { return static_cast<uint32_t>(m_AlphaSourceUID); }
    void SetCurrentAlphaID(uint32_t current);
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mipmaps) { m_Mipmaps = mipmaps; }
    // "Format": 0 resolves to 33, 2 to 32, every other code to 4; a usage mode of 3 takes 4.
    int GetOutputFormat() const { return m_Format; }
    void SetOutputFormat(int format);
    int GetResolvedFormat() const { return m_ResolvedFormat; }
    void SetResolvedFormat(int format) { m_ResolvedFormat = format; }
    void ResolveUploadFormat();

private:
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    int32_t m_CachedMaterialID = 0; // by ID: the material may go first
    uint64_t m_SubstanceTextureUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    int32_t m_Format = 0;
    int32_t m_ResolvedFormat = 33;
    uint32_t m_PreShuffleOutputID = 0;
    bool m_OnDevice = false;
    int32_t m_UploadState = kUploadNothing;
    int32_t m_UploadedWidth = 0;
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = 60;
    std::vector<uint8_t> m_BakedData;
    BakedParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
    bool m_RebindPending = false;
    Arrival m_Arrival;
};

// The engine texture format of an output "Format" code.
int SubstanceOutputFormatToTextureFormat(int format);

void AddClassCallbacks_ProceduralTexture();
