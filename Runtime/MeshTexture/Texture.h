#pragma once
// Texture: the base of every texture asset. It owns the device texture id, the sampler settings,
// the lightmap format and colour space, UV scale and texel size, and the texture environments that
// show it; beside it live the process-wide anisotropy limits and master texture limit with the
// operations that re-apply them to every loaded texture.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class ImageReference;
class Texture;

// The sampler settings every texture stores, 16 bytes in this order.
struct GLTextureSettings
{
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    // Filter mode to 0..2 (point, bilinear, trilinear), wrap mode to 0..1 (repeat, clamp).
    void CheckConsistency();
    // 1 for point filtering or m_Aniso 0; else m_Aniso within the user limits.
    int GetEffectiveAnisotropy() const;
    // Hands the settings to the current device; the mip bias reaches shaders through the
    // texture environments instead.
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;

    int32_t m_FilterMode = 1;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;
};
static_assert(sizeof(GLTextureSettings) == 16, "the settings are stored as they lie");

// What textures reach in the areas above them; each does nothing until installed. The
// environments' list is the shader area's: the texture only holds it.
struct TextureHooks
{
    void (*setUsersMipBias)(void* users, float bias);
    void (*setUsersUVScale)(void* users, float x, float y);
    // Clears every user's texture and frees the list.
    void (*detachAllUsers)(void* users);
    // The player's active colour space (1 linear).
    int (*activeColorSpace)();
    void (*rebuildProceduralMaterials)(bool unload, bool reload);
    void (*refreshAllSprites)();
    // The origin of the render manager's window rectangle, which back-buffer reads are offset by.
    void (*windowOrigin)(float& x, float& y);
    // The viewport over the render manager's window rectangle, for the back buffer as the target.
    void (*setBackBufferViewport)();
    // The current camera's pixel size, rounded; false without a current camera.
    bool (*currentCameraPixelSize)(int& width, int& height);
    // The texture under the name in the global property sheet, unscaled and unmoved.
    void (*setGlobalTexture)(const char* propertyName, Texture& texture);
};
TextureHooks& GetTextureHooks();

class Texture : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture, NamedObject, 27)
public:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    // Releases the device id and detaches the environments; derived classes release their device
    // textures first.
    bool ReleaseOwnedResources() override;
    void CheckConsistency() override;
    void Reset() override;
    bool SpecialClassFlag() const override { return true; }

    virtual int GetDimension() const = 0;
    virtual bool ExtractImage(ImageReference& image, int imageIndex) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool SupportsNPOTUpload() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    // The settings to the device for the texture's id, then the mip bias to its users.
    virtual void ApplySettings();
    virtual void UnloadFromDevice(bool force) = 0;
    virtual void ReloadToDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    // Each stores the value and applies the settings only when it changed.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipBias(float bias);
    void SetLightmapFormat(int format);
    void SetStoredColorSpace(int colorSpace);
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // m_ColorSpace when the player works in linear space, else 0.
    int GetActiveTextureColorSpace() const;

    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetUVScale(float x, float y);
    void SetTexelSize(float x, float y);

    // The shader area's list of the environments showing this texture; null until one does.
    void* GetTexEnvUsers() const { return m_TexEnvUsers; }
    void SetTexEnvUsers(void* users) { m_TexEnvUsers = users; }
    void NotifyTexEnvUsersMipBias();
    // The UV scale to every user, after a render or video texture changed it.
    void UpdateTexEnvUsersSize();
    void DetachAllTexEnvUsers();

    // The process-wide settings.
    static void SetAnisoLimitsForAll(int mode, bool force);
    static void SetGlobalAnisotropicLimits(int mode) { SetAnisoLimitsForAll(mode, false); }
    static int GetAnisotropicMode();
    static int GetMasterTextureLimit();
    // With reload, every loaded texture but procedural ones goes off the device and back.
    static void ReapplyMasterTextureLimit(int limit, bool reload);
    // The device-reset path: unload (with the environments detached) and reload every loaded
    // texture but procedural ones.
    static void ReuploadAllTextures(bool unload, bool reload, bool force);

protected:
    // The id from the real device; 0 while there is none (allocated at the first upload).
    TextureID EnsureTextureID();
    void ReleaseTextureID(TextureID& id);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;

private:
    // The setters' one rule: a changed value is stored and applied, an equal one does nothing.
    template <class T> void StoreAndApply(T& field, T value);

    void* m_TexEnvUsers = nullptr;
};

// In the body of a texture class whose images come with its subsystem: no data, nothing on the
// device.
#define OVRIN_TEXTURE_WITHOUT_IMAGE(dimension)                                                               \
public:                                                                                                      \
    int GetDimension() const override                                                                        \
    {                                                                                                        \
        return dimension;                                                                                    \
    }                                                                                                        \
    bool ExtractImage(ImageReference&, int) const override                                                   \
    {                                                                                                        \
        return false;                                                                                        \
    }                                                                                                        \
    int GetDataWidth() const override                                                                        \
    {                                                                                                        \
        return 0;                                                                                            \
    }                                                                                                        \
    int GetDataHeight() const override                                                                       \
    {                                                                                                        \
        return 0;                                                                                            \
    }                                                                                                        \
    bool HasMipMap() const override                                                                          \
    {                                                                                                        \
        return false;                                                                                        \
    }                                                                                                        \
    int CountMipmaps() const override                                                                        \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    void UnloadFromDevice(bool) override {}                                                                  \
    void ReloadToDevice() override {}

// The lowest and highest anisotropy textures are given where it applies; out-of-range values are
// reported and kept.
void SetUserAnisoLimits(int minimum, int maximum);
void GetUserAnisoLimits(int& minimum, int& maximum);

// Whether the device takes non-power-of-two sizes: fully with mip maps, any way without.
bool TextureNPOTSupported(bool hasMipMaps);

// A side of 1, 2, 4, ...; 0 and negative sides are not.
inline bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Render texture format numbers.
inline bool IsDepthRenderTextureFormat(int format)
{
    return format == 1 || format == 3;
}
inline bool IsFloatOrDepthRenderTextureFormat(int format)
{
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}

// The class ID of procedural textures, which the global re-uploads leave to their materials.
constexpr int kProceduralTextureClassID = 186;

void RegisterClassCallbacks_Texture();
