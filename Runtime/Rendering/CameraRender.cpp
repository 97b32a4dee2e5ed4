/*
 * Renders one camera from results culled beforehand: it picks and binds the target, uploads the
 * matrices and built-in shader values, draws the optional depth textures, runs the render loop and
 * image filters, and sends the script messages around them. CameraRender is the shared path;
 * RenderFromScript and RenderStereo cull first and then call it. SetupRender is called several
 * times in a frame, and its flags decide whether filters are prepared and a target is bound.
 * Scripts run at many points and may destroy the camera, so the code keeps its instance ID and
 * resolves it again after such steps before touching the camera.
 */
#include "Runtime/Rendering/CameraRender.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Callers must accept null: shader time then stays at zero and the camera's velocity step gets a
// delta of zero.
TimeManager* FindTimeManager()
{
    return static_cast<TimeManager*>(PeekGameManagerSlot(kTimeManagerSlot));
}

// The hidden material of the clear shader, made again when it was destroyed.
Material* ClearMaterial(Shader& shader)
{
    // An instance ID is kept rather than a pointer, so a material destroyed in the meantime
    // resolves to null and is replaced. A material belonging to another shader is replaced too.
    static int32_t s_MaterialID = 0;
    Material* material = ResolveInstanceIDAs<Material>(s_MaterialID);
    if (material == nullptr || material->GetShader() != &shader)
    {
        material = Material::CreateMaterialForShader(&shader, 13);
        s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}
}

// Skybox, solid colour and any unknown value take the default and clear all three buffers, so a
// skybox camera still has its background colour where no skybox material is found.
uint32_t ClearMaskForClearFlags(uint32_t clearFlags)
{
    switch (clearFlags)
    {
    case kCameraClearDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearNothing:
        return 0;
    default:
        return kGfxClearColor | kGfxClearDepth | kGfxClearStencil;
    }
}

// The bounds keep the reciprocals uploaded by SetCameraShaderProps finite: a delta of 0 becomes
// 0.005 (reciprocal 200) and a one-second hitch becomes 0.2 (reciprocal 5). A NaN also becomes
// 0.005, because fmax returns its other argument.
float ClampShaderDeltaTime(float delta)
{
    return std::fmin(std::fmax(delta, 0.005f), 0.2f);
}

// Takes the device's own clear when the viewport covers the whole target, and a drawn quad
// otherwise: a viewport of 400 x 300 in an 800 x 600 target gets the quad. The depth and stencil
// arguments reach only the device clear; the quad receives just the mask and colour. The bound
// target and viewport are read from the device, so both must be set before the call.
void ClearRenderTargetOrViewport(uint32_t mask, const float color[4], float depth, int stencil)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    int viewport[4] = {};
    device->GetViewport(viewport);
    const int width = device->GetCurrentTargetWidth(), height = device->GetCurrentTargetHeight();
    // A device that cannot tell its target's size clears it whole.
    const bool whole =
        width == 0 || height == 0 ||
        (viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height);
    if (whole)
        device->Clear(mask, color, depth, stencil);
    else
        DrawClearQuad(mask, color);
}

// The clear mask itself is the pass index: its three low bits give 0 to 7, which is why a shader
// whose active subshader does not have exactly eight passes is refused. Without a device, the
// shader or its material, nothing is drawn.
void DrawClearQuad(uint32_t mask, const float color[4])
{
    GfxDevice* device = CurrentGfxDevice();
    Shader* shader = Shader::GetClearShader();
    Fragmora::Shader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (device == nullptr || parsed == nullptr || parsed->GetActiveSubShader().GetPassCount() != 8)
        return;
    Material* material = ClearMaterial(*shader);
    if (material == nullptr ||
        material->SetPassWithShader(int(mask & 7), shader, parsed->GetActiveSubShaderIndex()) == nullptr)
        return;
    // In wireframe the quad would only touch the pixels along its edges, so the mode is switched
    // off for the draw and put back after.
    const bool wireframe = device->GetWireframe();
    device->SetWireframe(false);
    {
        // The inner scope ends the saver as soon as the quad is drawn, so the ortho setup does not
        // outlast it.
        DeviceMatricesSaver saved(*device);
        SetupPixelCorrectOrtho(-1.0f, 100.0f, false, *device);
        device->ImmediateBegin(kPrimitiveQuads);
        // The z of -100 used for each corner matches the 100 handed to the ortho setup above;
        // change the two together.
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& corner : corners)
        {
            device->ImmediateColor(color[0], color[1], color[2], color[3]);
            device->ImmediateVertex(corner[0], corner[1], -100.0f);
        }
        device->ImmediateEnd();
    }
    device->SetWireframe(wireframe);
}

// Falls back to the last stored position when the camera has no game object or the object has no
// transform.
Vector3f Camera::GetTransformPosition() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            return transform->GetPosition();
    return m_LastPosition;
}

// An enabled Skybox component on the camera's object wins, but only if it has a material;
// otherwise the render settings supply one. The result may be null, and RenderSkybox then draws
// nothing.
Material* Camera::GetSkyboxMaterial() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Skybox* skybox = gameObject->QueryComponent<Skybox>(); skybox != nullptr && skybox->GetEnabled())
            if (Material* material = skybox->GetMaterial())
                return material;
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// Expects the camera's target and viewport to be on the device already, since the clear compares
// the two. With colorOnly, a depth-only camera ends up with an empty mask and returns before the
// scissor is touched.
void Camera::ClearCamera(bool colorOnly)
{
    GfxDevice* device = CurrentGfxDevice();
    uint32_t mask = ClearMaskForClearFlags(m_ClearFlags);
    if (colorOnly)
        mask &= kGfxClearColor;
    if (device == nullptr || mask == 0)
        return;
    // The background colour is converted only when the player works in linear space, so that it
    // matches what shaders write there.
    const ColorRGBAf color =
        QueryPlayerColorSpace() == 1 ? GammaToLinearColor(m_BackGroundColor) : m_BackGroundColor;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    const RectInt rect = FlipRectToRenderTargetY(*device, RoundRectToIntRect(ComputeTargetPixelRect()));
    // The scissor confines a whole-target device clear to the camera's rectangle. It has to be
    // disabled afterwards, or later draws would be clipped to it.
    device->SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    ClearRenderTargetOrViewport(mask, rgba, 1.0f, 0);
    device->DisableScissor();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Material* material = GetSkyboxMaterial())
        Skybox::RenderSkybox(material, *this);
}

// Chooses the texture the camera draws into, binds it only with kRenderFlagSetTarget, then sets
// the matrices and shader values in every case. A call with flags 0 therefore keeps the bound
// target and viewport while refreshing the camera's state, which the depth textures and the
// restore in RenderFromScript rely on. The copy of earlier target contents belongs to the
// preparing call alone: done again later in the frame, it would cover what the camera has drawn.
void Camera::SetupRender(int flags)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // Recorded before the filters are prepared, because their textures are requested with this
    // value.
    m_HDRThisFrame = IsHDRUsable();
    // A script destroyed the texture whose surfaces the camera drew into: its surfaces went with
    // it, and the camera draws onto the back buffer.
    if (m_ExplicitBuffersTexture.IsLost())
    {
        m_ExplicitBuffersTexture.Set(nullptr);
        std::fill(std::begin(m_ColorSurfaces), std::end(m_ColorSurfaces), nullptr);
        // A single null colour entry stands for the back buffer; the binding step below puts the
        // device's surface in its place.
        m_ColorSurfaceCount = 1;
        m_DepthSurface = nullptr;
    }
    ImageFilters& filters = GetRenderLoop().GetImageFilters();
    const bool needFirst = NeedsImageFilterTexture();
    const GraphicsCaps& caps = GetGraphicsCaps();
    RenderTexture* const targetTexture = GetTargetTexture();
    if (flags & kRenderFlagPrepareImageFilters)
    {
        // The sample count comes from the camera's target texture, and falls back to 1 without
        // such a texture, without multisampled texture support or on the pre-pass path.
        const int antiAliasing = targetTexture != nullptr && caps.hasMultisampledRenderTextures &&
                                         GetRenderingPath() != kRenderPathPrePass
                                     ? targetTexture->GetAntiAliasing()
                                     : 1;
        filters.Prepare(needFirst, m_HDRThisFrame, antiAliasing);
    }
    // With filters the camera draws into their first texture, unless it draws straight onto the back
    // buffer (multisampled, or over what is there) and the filters grab the picture from it.
    const bool onBackBuffer = m_ColorSurfaces[0] == nullptr || m_ColorSurfaces[0] == device->GetBackBufferColorSurface();
    // For example, a solid-colour camera without a target texture draws straight at quality 4
    // where multisampled textures are supported, but uses the filter texture at quality 1. A
    // depth-only camera on the back buffer draws straight at either quality. Setting a target
    // texture rules it out in both cases.
    const bool straight = !needFirst && targetTexture == nullptr && onBackBuffer &&
                          ((caps.hasMultisampledRenderTextures && RenderingQualityAntiAliasing() > 1) ||
                           (m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor));
    RenderTexture* const filterTexture =
        straight ? nullptr
                 : (flags & kRenderFlagFiltersFinalTarget ? filters.GetFinalTexture() : filters.GetFirstTexture());
    // Both choices may be null: no filter texture means the camera's own target, and no target of
    // its own means the explicit surfaces or the back buffer.
    m_CurrentTargetTexture.Set(filterTexture != nullptr ? filterTexture : targetTexture);
    // A depth-only or keeping camera draws over the target's earlier contents (copied once a frame).
    if ((flags & kRenderFlagPrepareImageFilters) && filterTexture != nullptr && targetTexture != nullptr &&
        filterTexture == filters.GetFirstTexture() &&
        (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
        ImageFilters::BlitCopy(targetTexture, filterTexture);
    RenderManager* manager = GetRenderManagerPtr();
    const RectInt viewport = RoundRectToIntRect(ComputePixelRect(false));
    if (manager != nullptr)
        manager->SetCurrentViewport(viewport);
    if (flags & kRenderFlagSetTarget)
    {
        RenderTexture* target = RenderTexture::CreateIfNeeded(m_CurrentTargetTexture.Get());
        bool onBackBuffer = true;
        if (target != nullptr)
        {
            // Only a target of dimension 4 is bound by the camera's cube face; others pass -1.
            RenderTexture::SetActive(target, 0, target->GetDimension() == 4 ? m_TargetCubeFace : -1);
            onBackBuffer = false;
        }
        else
        {
            RenderSurfaceHandle colors[4];
            // Clamped to the size of the colors array, so a count of 0 binds one surface and 6
            // binds four. Null entries become the back buffer's colour surface.
            const int count =
                m_ColorSurfaceCount < 1 ? 1 : (m_ColorSurfaceCount > 4 ? 4 : m_ColorSurfaceCount);
            for (int i = 0; i < count; ++i)
                colors[i] = m_ColorSurfaces[i] != nullptr
                                ? static_cast<RenderSurfaceHandle>(m_ColorSurfaces[i])
                                : device->GetBackBufferColorSurface();
            RenderSurfaceHandle depth = m_DepthSurface != nullptr
                                            ? static_cast<RenderSurfaceHandle>(m_DepthSurface)
                                            : device->GetBackBufferDepthSurface();
            // A device without a back buffer surface (headless) keeps whatever target it has.
            if (colors[0] != nullptr)
                RenderTexture::SetActiveSurfaces(count, colors, depth, m_ExplicitBuffersTexture.Get(), 0, -1, 0);
            // Without any back buffer surface both sides are null, so a headless device counts as
            // drawing to the back buffer and uses the camera's viewport rectangle.
            onBackBuffer = colors[0] == device->GetBackBufferColorSurface();
        }
        // For a display other than 0 the device's viewport is left as it was.
        if (m_TargetDisplay == 0)
        {
            const RectInt rect = onBackBuffer ? viewport : RoundRectToIntRect(ComputeTargetPixelRect());
            const RectInt flipped = FlipRectToRenderTargetY(*device, rect);
            device->SetViewport(flipped.x, flipped.y, flipped.width, flipped.height);
        }
    }
    // The shader values follow the target and matrices because they read state back from the
    // device, such as whether its projection is inverted.
    device->SetProjectionMatrix(UpdateProjectionMatrix());
    device->SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

// Writes the camera's built-in shader parameters into the device's value table. It is run by every
// SetupRender, so the values belong to whichever camera was set up last.
void Camera::SetCameraShaderProps()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Vector3f position = GetTransformPosition();
    values.vectors[kShaderVecWorldSpaceCameraPos] = Vector4f(position.x, position.y, position.z, 0.0f);
    // These come from the transform without its scale, not from a world-to-camera matrix set on
    // the camera, so both eyes of RenderStereo get the same pair. They stay identity when there is
    // no transform.
    Matrix4x4f worldToCamera = Matrix4x4f::identity, cameraToWorld = Matrix4x4f::identity;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
        {
            transform->GetWorldToLocalMatrixNoScale(worldToCamera);
            transform->GetLocalToWorldMatrixNoScale(cameraToWorld);
        }
    values.matrices[kShaderMatWorldToCamera] = worldToCamera;
    values.matrices[kShaderMatCameraToWorld] = cameraToWorld;
    UpdateWorldClipPlanes(*device);

    // The defaults without a time manager equal the lower clamp bound, so the reciprocals below
    // stay finite.
    float t = 0.0f, dt = 0.005f, sdt = 0.005f;
    if (const TimeManager* time = FindTimeManager())
    {
        t = float(time->GetCurTime());
        dt = ClampShaderDeltaTime(time->GetDeltaTime());
        sdt = ClampShaderDeltaTime(time->GetSmoothDeltaTime());
    }
    const float pi = 3.1415927f;
    values.vectors[kShaderVecTime] = Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f);
    values.vectors[kShaderVecSinTime] =
        Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    values.vectors[kShaderVecCosTime] =
        Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    // The multiples of time are wrapped to stay below pi: at t = 4 the first two entries are about
    // 0.858 (4 - pi) and 1.717 (8 - 2 pi).
    values.vectors[kShaderVecPiTime] =
        Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi));
    values.vectors[kShaderVecDeltaTime] = Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt);

    const float n = GetProjectionNear(), f = GetProjectionFar();
    values.vectors[kShaderVecProjectionParams] =
        Vector4f(device->GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, 1.0f / f);
    const Rectf pixels = ComputePixelRect(true);
    // The last two entries are one plus the size of a pixel: 800 pixels of width give 1.00125.
    values.vectors[kShaderVecScreenParams] =
        Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height);
    // The factors turn a depth value d back into distance. With n = 1 and f = 100 they are -99,
    // 100, -0.99 and 1: 1 / (z * d + w) gives 1 at d = 0 and 100 at d = 1, and 1 / (x * d + y)
    // gives the same distances divided by f. The ratio is computed in double because 1 - f / n
    // loses digits when f is far larger than n.
    const double farOverNear = double(f) / double(n);
    values.vectors[kShaderVecZBufferParams] =
        Vector4f(float(1.0 - farOverNear), float(farOverNear), float((1.0 - farOverNear) / double(f)),
                 float(farOverNear / double(f)));
    // In linear space this is the sRGB curve applied to 0.5, about 0.214, so that mid grey looks
    // the same in both colour spaces. The fourth component stays 0.5 either way.
    const float grey = QueryPlayerColorSpace() == 1 ? std::pow(0.5260664f, 2.4f) : 0.5f;
    values.vectors[kShaderVecColorSpaceGrey] = Vector4f(grey, grey, grey, 0.5f);
}

// Leaves the camera current and its target bound, with nothing saved or restored. Image filters
// are not prepared here, as that flag is not passed.
void Camera::SetupForRendering()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    SetupRender(kRenderFlagFromScript | kRenderFlagSetTarget);
}

// Culls and renders at once, even for a disabled camera, then puts back the previous camera and
// device state unless kRenderFlagKeepDeviceState is given. It may run inside another camera's
// frame.
void Camera::RenderFromScript(int flags, Shader* replacementShader, const std::string& replacementTag)
{
    GfxDevice* device = CurrentGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    if (device == nullptr || manager == nullptr)
        return;
    // The canvas hook, the cull and the render can each destroy this camera, so after them it is
    // reached only through this ID.
    const int32_t cameraID = GetInstanceID();
    UpdateAllRenderers();
    if (void (*addCanvases)(Camera&) = GetRenderingHooks().addCanvasesForScriptCamera)
    {
        addCanvases(*this);
        if (ResolveInstanceIDAs<Camera>(cameraID) != this)
            return;
    }
    const bool restore = (flags & kRenderFlagKeepDeviceState) == 0;
    int viewport[4] = {};
    device->GetViewport(viewport);
    RenderTexture* savedTarget = RenderTexture::GetActive();
    // Kept as an ID, since the previously current camera may also be destroyed during the render;
    // the restore then sets no current camera.
    const int32_t savedCamera = manager->GetCurrentCameraID();
    const Matrix4x4f world = device->GetWorldMatrix(), view = device->GetViewMatrix(),
                     projection = device->GetProjectionMatrix();

    manager->SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // The tag counts only together with a replacement shader, and an empty tag means none. A
    // replacement shader also adds kRenderFlagNoMessages to the render below, which skips the
    // pre-render and post-render messages and the GUI layer.
    CullRequest request;
    request.flags =
        kCullEvenWhenDisabled | kCullLightsAndShadows | (m_OcclusionCulling ? kCullWithOcclusion : 0);
    request.replacementShader = PPtr<Shader>(replacementShader);
    request.hasReplacementTag = replacementShader != nullptr && !replacementTag.empty();
    request.replacementTagID =
        request.hasReplacementTag ? Fragmora::GetShaderTagID(replacementTag.c_str()) : 0;
    CameraCullResultsLease lease(*this);
    CameraCullResults& results = lease.Get();
    CameraCull(*this, request, results);
    // Only the call that opened the device frame closes it; a render nested in a running frame
    // leaves that frame open.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    // Culling runs scripts: the camera may be gone.
    if (Camera* alive = ResolveInstanceIDAs<Camera>(cameraID); alive != nullptr && device->IsValidState())
        CameraRender(*alive, results,
                     flags | kRenderFlagFromScript |
                         (replacementShader != nullptr ? int(kRenderFlagNoMessages) : 0));
    if (restore)
    {
        // The previous camera is set up first to bring back its shader values. That call also
        // overwrites the projection and view, so the saved target, viewport and matrices must
        // follow it, and the clip planes are updated last, from the restored matrices.
        manager->SetCurrentCamera(ResolveInstanceIDAs<Camera>(savedCamera));
        if (Camera* previous = manager->GetCurrentCamera())
            previous->SetupRender(0);
        RenderTexture::SetActive(savedTarget);
        device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view.GetPtr());
        device->SetWorldMatrix(world.GetPtr());
        UpdateWorldClipPlanes(*device);
    }
    if (beganFrame)
        device->EndFrame();
}

// Culls both eyes, then renders both, overriding the camera's matrices for each, and finally
// restores them. The early returns happen only when the camera no longer exists, so there is
// nothing to restore then.
void Camera::RenderStereo(int flags)
{
    const int32_t cameraID = GetInstanceID();
    // These flags say whether each matrix was derived or set explicitly. They are read before the
    // eyes' matrices are set, so that the restore can bring back the flags along with the values.
    const bool implicitView = m_ImplicitWorldToCamera, implicitProjection = m_ImplicitProjection,
               implicitStored = m_ImplicitStoredProjection;
    const Matrix4x4f view = GetWorldToCameraMatrix(), projection = UpdateProjectionMatrix(),
                     stored = m_StoredProjection;

    // Eye 0 is the left one (s = -1): moved half the separation along the camera's x, its frustum
    // skewed so that both frusta meet at the convergence distance.
    const float pi = 3.1415927f;
    const float halfSeparation = m_StereoSeparation * 0.5f;
    const float skew = halfSeparation / (m_StereoConvergence * std::tan(m_FieldOfView * pi / 180.0f * 0.5f) * m_Aspect);
    Matrix4x4f eyeViews[2] = {view, view}, eyeProjections[2] = {projection, projection};
    for (int eye = 0; eye < 2; ++eye)
    {
        const float s = eye == 0 ? -1.0f : 1.0f;
        eyeViews[eye][12] += s * halfSeparation;
        eyeProjections[eye][8] += -s * skew;
    }

    // Both culls are alive at the same time, so each eye needs its own record.
    CameraCullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        Camera* camera = ResolveInstanceIDAs<Camera>(cameraID);
        // Culling runs scripts: the camera may be gone.
        if (camera == nullptr)
            return;
        // The eye's matrices must be in place before the cull, which takes its planes from the
        // camera.
        camera->SetWorldToCameraMatrix(eyeViews[eye]);
        camera->SetProjectionMatrix(eyeProjections[eye]);
        CameraCull(*camera, CullFlagsForCamera(*camera), results[eye]);
    }

    Camera* camera = ResolveInstanceIDAs<Camera>(cameraID);
    // A script run by the cull may have disabled the camera; drawing is then skipped, but its
    // matrices are still restored below.
    if (camera != nullptr && camera->GetEnabled())
    {
        for (int eye = 0; eye < 2 && camera != nullptr; ++eye)
        {
            if (GfxDevice* device = CurrentGfxDevice())
                device->SetStereoTarget(eye);
            // Set again because the culling loop ended with the second eye's matrices on the
            // camera.
            camera->SetWorldToCameraMatrix(eyeViews[eye]);
            camera->SetProjectionMatrix(eyeProjections[eye]);
            // The first eye keeps the one-frame renderers for the second.
            CameraRender(*camera, results[eye], flags | (eye == 0 ? int(kRenderFlagKeepIntermediates) : 0));
            camera = ResolveInstanceIDAs<Camera>(cameraID);
        }
        if (GfxDevice* device = CurrentGfxDevice())
            device->SetStereoTarget(0);
    }
    if (camera == nullptr)
        return;
    // The fields are written directly, so that a derived matrix is marked as derived again. The
    // dirty flags then make the camera recompute what depends on them.
    camera->m_ImplicitWorldToCamera = implicitView;
    camera->m_WorldToCameraMatrix = view;
    camera->m_ImplicitProjection = implicitProjection;
    camera->m_ProjectionMatrix = projection;
    camera->m_ImplicitStoredProjection = implicitStored;
    camera->m_StoredProjection = stored;
    camera->m_DirtyWorldToCamera = camera->m_DirtyProjection = camera->m_DirtyWorldToClip = true;
}

// Flares need both an enabled FlareLayer and an installed hook, whereas the render-object
// callbacks run regardless. Those callbacks may destroy the camera, so the caller resolves it
// again.
void Camera::RenderFlareLayerAndCallbacks()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (FlareLayer* layer = gameObject->QueryComponent<FlareLayer>(); layer != nullptr && layer->GetEnabled())
            if (void (*renderFlares)() = GetRenderingHooks().renderFlares)
                renderFlares();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->InvokeOnRenderObjectCallbacks();
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoop().GetImageFilters().Add(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoop().GetImageFilters().Remove(filter);
}

std::vector<ImageFilter> Camera::GetImageFilters()
{
    return GetRenderLoop().GetImageFilters().GetAll();
}

bool Camera::NeedsImageFilterTexture()
{
    // The light pre-pass path draws into the first texture: its buffers share that texture's depth
    // and stencil, which the back buffer's cannot be.
    if (GetRenderingPath() == kRenderPathPrePass)
        return true;
    // After-opaque filters need the texture only when the picture is not multisampled: at quality
    // 4 with multisampled textures supported, the camera may draw straight onto the back buffer.
    const bool multisampledTextures =
        GetGraphicsCaps().hasMultisampledRenderTextures && RenderingQualityAntiAliasing() > 1;
    return !multisampledTextures && !GetRenderLoop().GetImageFilters().GetAfterOpaque().empty();
}

// Created on first use and owned by the camera, so the render loop and its filters go when the
// camera does.
RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = std::make_unique<RenderLoop>(*this);
    return *m_RenderLoop;
}

namespace
{
// Null for a missing mapper, an unknown name or a shader the hardware cannot run; the depth
// texture that wanted it is then left out.
Shader* SupportedShaderNamed(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Draws the already culled nodes into a temporary texture with a replacement shader and publishes
// it as a global shader property. The slot holds the texture until ReleaseDepthTextures, or until
// the next render if that was not reached.
void RenderDepthTexture(Camera& camera, const CameraCullResults& results, int slot, Shader* shader,
                        const float clearColor[4], const char* propertyName)
{
    if (shader == nullptr)
        return;
    // Scripts run during the frame may have destroyed the last one, which then left the pool.
    LiveObjectPointer<RenderTexture>& held = camera.DepthTextureSlot(slot);
    if (RenderTexture* last = held.Get())
        RenderBufferManager::Get().ReleaseTempBuffer(last);
    RenderTexture* texture =
        RenderBufferManager::Get().GetTempBuffer(-1, -1, 1, slot == 0 ? kRTFormatDepth : kRTFormatARGB32, 0);
    held.Set(texture);
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    // Bound before SetupRender(0), which sets the matrices and shader values without rebinding, so
    // the nodes land in this texture.
    RenderTexture::SetActive(texture);
    ClearRenderTargetOrViewport(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clearColor, 1.0f, 0);
    camera.SetupRender(0);
    RenderNodesWithReplacement(results.nodes, *shader, "RenderType");
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetNormalizationBackface(0, false);
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetTexture(Fragmora::PropertyID(propertyName), Fragmora::TexEnvTextureOrNull(texture));
}

// The slot is emptied even when its texture has already been destroyed, since only a live texture
// can be handed back.
void ReleaseDepthTextures(Camera& camera)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        LiveObjectPointer<RenderTexture>& held = camera.DepthTextureSlot(slot);
        if (RenderTexture* texture = held.Get())
            RenderBufferManager::Get().ReleaseTempBuffer(texture);
        held.Set(nullptr);
    }
}
}

Shader* Camera::GetDepthTextureShader() { return SupportedShaderNamed("Hidden/Camera-DepthTexture"); }

Shader* Camera::GetDepthNormalsTextureShader() { return SupportedShaderNamed("Hidden/Camera-DepthNormalTexture"); }

// Decides which depth textures this frame needs and switches the soft particle keyword to match.
// The keyword is global, so it is disabled first to drop what an earlier camera left.
void RenderDepthTextures(Camera& camera, const CameraCullResults& results)
{
    static const int softParticles = ShaderKeywordMap::GetOrCreate("SOFTPARTICLES_ON");
    GlobalShaderKeywords().Disable(softParticles);
    const bool prePass = camera.GetRenderingPath() == kRenderPathPrePass;
    const bool soft = RenderingQualitySoftParticles();
    if (soft && prePass)
        GlobalShaderKeywords().Enable(softParticles);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Bit 1 asks for depth and bit 2 for depth with normals. On the pre-pass path bit 2 is always
    // dropped and bit 1 depends only on native depth support: a mode of 3 becomes 0 with it and 1
    // without it. On other paths 3 draws both textures.
    uint32_t mode = camera.GetDepthTextureMode() & 3u;
    if (prePass)
    {
        mode = caps.hasNativeDepthTexture ? mode & ~1u : mode | 1u;
        mode &= ~2u;
    }
    if (mode == 0 || !caps.hasRenderToTexture || caps.shaderCapsLevel < 20 ||
        !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Off the pre-pass path soft particles need the depth texture, so the keyword waits until the
    // capability tests have passed.
    if ((mode & 1u) != 0 && soft)
        GlobalShaderKeywords().Enable(softParticles);
    if (!camera.IsValidForRendering())
        return;
    if ((mode & 1u) != 0)
    {
        // White is the farthest depth, so pixels no renderer covers read as the far plane.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        RenderDepthTexture(camera, results, 0, Camera::GetDepthTextureShader(), white, "_CameraDepthTexture");
    }
    if ((mode & 2u) != 0)
    {
        const float uncovered[4] = {0.5f, 0.5f, 1.0f, 1.0f};
        RenderDepthTexture(camera, results, 1, Camera::GetDepthNormalsTextureShader(), uncovered,
                           "_CameraDepthNormalsTexture");
    }
    // The OpenGL devices keep the last target bound: the camera's own goes back.
    RenderTexture::SetActive(camera.GetCurrentTargetTexture());
}

// Needs results filled by CameraCull for this camera. The order is depth textures, setup,
// pre-render message, render loop, post-render message, flares and callbacks, final filters, GUI
// layer and the release of the frame's textures.
void CameraRender(Camera& camera, CameraCullResults& results, int flags)
{
    if (!camera.IsValidForRendering() || !results.culled)
        return;
    if (camera.IsRendering())
    {
        WarningStringObject(
            "Attempting to render from a camera that is currently rendering. Create a copy of the "
            "camera (Camear.CopyFrom) if you wish to do this.",
            camera.GetInstanceID());
        return;
    }
    const int32_t cameraID = camera.GetInstanceID();
    // While this is set, a script callback that renders the same camera gets the warning above. It
    // is cleared before the GUI layer, so a render started from there is not refused.
    camera.SetRendering(true);
    const TimeManager* time = FindTimeManager();
    // The elapsed time is rebuilt from its inverse: 50 gives 0.02 seconds. An inverse of zero
    // passes 0 instead of dividing by it.
    camera.UpdateVelocity(time != nullptr && time->GetInvDeltaTime() > 0.0f ? 1.0f / time->GetInvDeltaTime()
                                                                            : 0.0f);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(&camera);
    // Comes before the main setup because it binds its own targets and sets the camera up without
    // preparing filters; the call below then prepares them and establishes the state for the
    // frame.
    RenderDepthTextures(camera, results);
    camera.SetupRender(flags | kRenderFlagPrepareImageFilters);

    if (!(flags & kRenderFlagNoMessages))
    {
        MessageData data = {};
        camera.SendMessageToGameObject(kMsgOnPreRender, data);
    }
    // The message's handlers may have destroyed the camera.
    Camera* alive = ResolveInstanceIDAs<Camera>(cameraID);
    if (alive == nullptr)
        return;
    // A pre-render handler may have left the camera unfit to render. Only the render loop is
    // skipped then; the later messages and the release of textures still run.
    if (alive->IsValidForRendering())
    {
        DoRenderLoop(alive->GetRenderLoop(), alive->GetRenderingPath(), results, false);
        // The after-opaque filters' scripts may have destroyed it.
        alive = ResolveInstanceIDAs<Camera>(cameraID);
        if (alive == nullptr)
            return;
    }
    if (!(flags & kRenderFlagNoMessages))
    {
        MessageData data = {};
        alive->SendMessageToGameObject(kMsgOnPostRender, data);
        alive = ResolveInstanceIDAs<Camera>(cameraID);
        if (alive == nullptr)
            return;
    }
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetNormalizationBackface(0, false);
    Shader::DeleteAllParsedShaders();

    // A disabled camera gets this part only when a script asked for the render.
    if ((flags & kRenderFlagFromScript) || alive->GetEnabled())
    {
        // Flares and render-object callbacks are left out of replacement renders. A replacement
        // shader that was destroyed resolves to null and counts as none.
        if (results.replacementShader.Resolve() == nullptr)
            alive->RenderFlareLayerAndCallbacks();
        alive = ResolveInstanceIDAs<Camera>(cameraID);
        if (alive == nullptr)
            return;
        // The final filters write the camera's own target; their scripts may destroy the camera.
        if (!alive->GetRenderLoop().RenderImageFilters(alive->GetTargetTexture(), false))
            return;
    }
    alive = ResolveInstanceIDAs<Camera>(cameraID);
    if (alive == nullptr)
        return;
    // Until here the current target may be a filter texture. It is switched back before those
    // textures are released, so the camera does not go on referring to one.
    alive->SetCurrentTargetTexture(alive->GetTargetTexture());
    alive->SetRendering(false);
    const RenderingHooks& hooks = GetRenderingHooks();
    if (!(flags & kRenderFlagNoMessages) && ((flags & kRenderFlagFromScript) || alive->GetEnabled()) &&
        hooks.renderGUILayer != nullptr)
    {
        hooks.renderGUILayer(*alive);
        // GUI drawing may have destroyed the camera.
        alive = ResolveInstanceIDAs<Camera>(cameraID);
        if (alive == nullptr)
            return;
    }
    if (!(flags & kRenderFlagKeepIntermediates))
        alive->GetIntermediateRenderers().Clear();
    // A frame whose final filters did not run (a disabled camera rendered by the manager) still
    // returns their textures.
    alive->GetRenderLoop().GetImageFilters().ReleaseTextures();
    // Released last, as shaders can read these textures through global properties for the whole
    // render.
    ReleaseDepthTextures(*alive);
}
