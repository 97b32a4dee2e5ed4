#pragma once
// RenderTexture: a texture the device renders into. It owns up to three device surfaces (colour,
// a resolve surface for multisampled textures, depth); its size, formats, samples, dimension, mip
// use and sRGB flag are settled before they exist and frozen while they do. Beside it: binding
// render textures (or the back buffer) as the target, grabbing the frame buffer, the memory
// estimate and the release of every surface after a lost device.

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

// Texture dimensions a render texture may have.
enum RenderTextureDimension : int
{
    kRenderTexture2D = 2,
    kRenderTextureVolume = 3,
    kRenderTextureCube = 4,
};

// Render-texture format numbers with a meaning of their own.
enum RenderTextureFormatNumber : int
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 21,
};

// Flags of RenderTexture::SetActive.
enum RenderTextureActivateFlags : int
{
    kRTActivateKeepViewport = 1 << 0,
    kRTActivateAlwaysResolve = 1 << 1,
};

class RenderTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    // Values made consistent, then the texture joins the front of the global list.
    void AfterLoad(int mode) override;
    bool ReleaseOwnedResources() override;
    int GetExtraMemorySize() const override;

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    // The surfaces come back on the next use, so the device reloads leave them alone.
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

    // Each setter is refused, with its message, while the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int depthFormat);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetSRGBReadWrite(bool sRGB);
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetDiscardContentsHint(bool discard) { m_DiscardContentsHint = discard; }
    void SetTempBufferDepthOption(bool option) { m_TempBufferDepthOption = option; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetTempBufferDepthOption() const { return m_TempBufferDepthOption; }
    bool IsSampledDepth() const { return m_SampledDepth; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // False, with the message logged, when the device cannot make the surfaces.
    bool Create();
    void Release();
    void DiscardContents();
    void ResolveAntiAliasedSurface();
    // A rectangle of the current target into the texture, clipped to it.
    void GrabFromFramebuffer(int x, int y, int width, int height);
    bool CorrectTexelSizeSign(bool wantPositive);
    void UpdateTexelSizes();
    // The texture under the name in the global property sheet, unscaled.
    void SetGlobalTexture(const char* propertyName);

    static bool IsUsable();
    // The texture with its surfaces, made when missing; null when they cannot be.
    static RenderTexture* CreateIfNeeded(RenderTexture* texture);
    // After a lost device: the back buffer becomes the target and every texture lets go of its surfaces.
    static void ReleaseAll();
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, int flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  RenderTexture* texture, int mipLevel, int face, int flags);
    static RenderTexture* GetActive();
    static void ApplySRGBWrite(const RenderTexture* texture);
    static void DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth);
    // The device bytes of one sample.
    static int GetRuntimeMemorySize(int width, int height, int volumeDepth, int format, int depthFormat,
                                    int dimension, bool mipMap);

private:
    void DestroySurfaces();
    // Logs the refusal when created.
    bool RefuseWhenCreated(const char* message) const;

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = kRTFormatARGB32;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = kRenderTexture2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_DiscardContentsHint = false;
    bool m_TempBufferDepthOption = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_ResolveSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    int32_t m_CountedMemory = 0;
    ListNode<RenderTexture> m_GlobalNode;
    bool m_SampledDepth = false;
};

void RegisterClassCallbacks_RenderTexture();
