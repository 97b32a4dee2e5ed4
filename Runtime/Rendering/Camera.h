#pragma once
// Camera: turns its game object's transform into a view. It keeps the saved camera settings, its
// world-to-camera, projection and world-to-clip matrices (recomputed lazily), its pixel rect on its
// target (the window or a render texture), the conversions between world, screen and viewport
// space, and its membership of the render manager while it is active and enabled. Scripts may add
// image filters, which run after the camera has drawn. Main thread only.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/IntermediateRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Material;
class RenderLoop;
class RenderTexture;
class Shader;

// A post-processing step on the camera's picture: the callback reads the source render texture and
// writes the destination one.
struct ImageFilter
{
    using Render = void (*)(Behaviour& behaviour, Object* source, Object* destination);
    Behaviour* behaviour = nullptr;
    Render render = nullptr;
    bool transformsToLDR = false;
    bool opaque = false;
};

// A set of layers, one bit each; saved as "m_Bits".
struct BitField
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

class Camera : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Camera, Behaviour, 20)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kLayerCount = 32;

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void Reset() override;
    // Path clamped to -1..2; a perspective near below 0.01 becomes 0.01; far at least near + 0.01.
    void CheckConsistency() override;
    // Re-sorts a registered camera (its depth or target may have changed), dirties the matrices and
    // recomputes an implicit aspect.
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Settings.
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float GetNear() const { return m_NearClip; }
    void SetNear(float distance);
    float GetFar() const { return m_FarClip; }
    void SetFar(float distance);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    // A script's aspect: kept until ResetAspect.
    void SetAspect(float aspect);
    // Pixel width over height of the camera's rect (1 for a zero height); the aspect becomes implicit.
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetDepth() const { return m_Depth; }
    // Moves a registered camera to its new place in the render order.
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetRenderingPathSetting() const { return m_RenderingPath; }
    void SetRenderingPathSetting(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    // "Hidden/Camera-DepthTexture" and "Hidden/Camera-DepthNormalTexture" when found and supported.
    static Shader* GetDepthTextureShader();
    static Shader* GetDepthNormalsTextureShader();
    // The frame's depth (0) and depth-normals (1) textures, from the temporary pool; null between
    // frames.
    LiveObjectPointer<RenderTexture>& DepthTextureSlot(int which) { return m_DepthTextures[which & 1]; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kLayerCount]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    PPtr<Shader> GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(PPtr<Shader> shader, const std::string& tag);
    void ResetReplacementShader() { SetReplacementShader(PPtr<Shader>(), std::string()); }

    // Render target.
    PPtr<RenderTexture> GetTargetTexturePPtr() const { return m_TargetTexture; }
    RenderTexture* GetTargetTexture() const;
    // Moves a registered camera between the on-screen and off-screen lists when the target changes.
    void SetTargetTexture(RenderTexture* texture);
    // The frame's target (a filter texture, the target texture, null for the back buffer). Scripts
    // run while the camera draws may destroy it: then null, and the camera draws onto the back buffer.
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    // The texture's colour and depth surfaces, or the back buffer's for null.
    void SetTargetBuffersFromTexture(RenderTexture* texture);
    // Explicit colour surfaces (up to four) and a depth surface, owned by texture (or the back buffer).
    void SetTargetBuffers(RenderTexture* texture, int count, void* const* colorSurfaces, void* depthSurface);

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix();
    // Kept until ResetWorldToCameraMatrix.
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    const Matrix4x4f& GetProjectionMatrix() { return UpdateProjectionMatrix(); }
    // An explicit projection, kept until ResetProjectionMatrix.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    const Matrix4x4f& GetWorldToClipMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    float GetProjectionNear();
    float GetProjectionFar();
    // The camera's own projection with another near and far.
    Matrix4x4f CalculateProjectionForRange(float zNear, float zFar) const;
    // The projection with another near plane (the skybox's).
    Matrix4x4f GetProjectionForNearPlane(float zNear) const;

    // The rect on the target; noWindowOffset counts from the window's corner.
    Rectf ComputePixelRect(bool noWindowOffset = true) const;
    Rectf ComputeTargetPixelRect() const;

    // Conversions (pixel rect counted from the window's corner).
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* inFront = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& point);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(float x, float y);
    Ray ViewportPointToRay(float x, float y);
    Vector3f ViewportToCameraPoint(float x, float y, float depth);
    float ComputePixelScale();

    // Effective path: the setting (or the player's), lowered to what the device and projection allow.
    int GetRenderingPath() const;
    bool IsHDRUsable() const;
    // Logs why an HDR camera cannot get its buffer.
    void CheckHDRSupport();
    // Whether culling and rendering can make a picture with these settings.
    bool IsValidForRendering() const;
    bool IsStereoEnabled() const;

    // The render manager calls it when the window's size changed.
    void WindowSizeHasChanged();
    // Dirty view matrices, from the "OnTransformChanged" message.
    void TransformChanged();
    // Position and velocity at the start of a render.
    void UpdateVelocity(float deltaTime);

    // The render loop's filter lists (CameraRender.cpp): ordered by the behaviours' component
    // order, the after-opaque ones apart.
    void AddImageFilter(const ImageFilter& filter);
    // Removes the filters of that behaviour and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    // Both lists, the after-opaque one first.
    std::vector<ImageFilter> GetImageFilters();
    // Whether the camera draws into the filters' first texture whatever its final filters
    // (after-opaque filters the back buffer cannot take).
    bool NeedsImageFilterTexture();
    // IsHDRUsable as taken by the frame's set-up.
    bool IsHDRThisFrame() const { return m_HDRThisFrame; }

    // Renderers submitted for this camera alone.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // Rendering (CameraRender.cpp). The world position of the camera's transform.
    Vector3f GetTransformPosition() const;
    // The enabled Skybox's material on the camera's game object, else the render settings' one.
    Material* GetSkyboxMaterial() const;
    // Clears the target pixel rect by the clear flags (only colour when colorOnly).
    void ClearCamera(bool colorOnly);
    // The sky, when the camera clears with it.
    void RenderSkybox();
    // Target (with flag 2), viewport, matrices and the camera's built-in shader values.
    void SetupRender(int flags);
    void SetCameraShaderProps();
    RenderLoop& GetRenderLoop();
    // Makes the camera current and loads its target, viewport, matrices and values (flags 3), for
    // code that draws with the camera's set-up outside its render.
    void SetupForRendering();
    // Culls and renders the camera now, also while disabled; unless flag 8 the device's viewport,
    // target, matrices and the current camera are as before afterwards.
    void RenderFromScript(int flags, Shader* replacementShader, const std::string& replacementTag);
    // Culls and renders both eyes, left then right, each offset by half the separation and with
    // frusta that meet at the convergence distance; the camera's own matrices are as before after.
    void RenderStereo(int flags);
    // The lens flares when the game object has an enabled flare layer, then the scripts'
    // OnRenderObject calls.
    void RenderFlareLayerAndCallbacks();

    // Re-entry guards of culling and rendering.
    bool IsCulling() const { return m_IsCulling; }
    void SetCulling(bool culling) { m_IsCulling = culling; }
    bool IsRendering() const { return m_IsRendering; }
    void SetRendering(bool rendering) { m_IsRendering = rendering; }

private:
    const Matrix4x4f& UpdateProjectionMatrix();
    Matrix4x4f BuildImplicitProjection(float zNear, float zFar) const;
    // ComputePixelRect rounded: the rect the conversions use.
    Rectf ScreenRect() const;
    bool ScreenToWorldPointChecked(const Vector3f& point, Vector3f& out);
    // Leaves and re-enters the render manager (when registered) so that its lists see the change.
    void ReRegister();

    // Saved settings, in transfer order.
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    BitField m_CullingMask;
    int32_t m_RenderingPath = kRenderPathUsePlayerSettings;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay = 0;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;

    // Run-time state.
    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_StoredProjection;
    void* m_ColorSurfaces[4] = {};
    int m_ColorSurfaceCount = 1;
    void* m_DepthSurface = nullptr;
    // A script may destroy the texture whose surfaces the camera draws into.
    LiveObjectPointer<RenderTexture> m_ExplicitBuffersTexture;
    LiveObjectPointer<RenderTexture> m_CurrentTargetTexture;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    IntermediateRenderers m_IntermediateRenderers;
    uint32_t m_EventMask = ~0u;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Aspect = 1.0f;
    int m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    LiveObjectPointer<RenderTexture> m_DepthTextures[2];
    int m_TargetCubeFace = -1;
    float m_LayerCullDistances[kLayerCount] = {};
    bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitStoredProjection = true;
    bool m_ImplicitAspect = true;
    bool m_LayerCullSpherical = false;
    bool m_HDRThisFrame = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    // The ID the render manager lists, kept for the destructor (the object's own is gone by then).
    int32_t m_RegisteredID = 0;
    std::unique_ptr<RenderLoop> m_RenderLoop;
};

void RegisterClassCallbacks_Camera();
