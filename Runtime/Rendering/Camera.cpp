/*
 * Turns a camera's settings and transform into view, projection and clip matrices, and converts
 * points between world, screen and viewport space. Matrices are computed lazily: setters and
 * transform messages raise dirty flags, and the getters rebuild what is stale. Explicitly set
 * matrices and aspect replace the derived ones until the matching reset call. The pixel rectangle,
 * taken from the target texture or the window, feeds both the implicit aspect and the point
 * conversions. The camera also keeps itself listed with the render manager and picks a rendering
 * path the hardware supports.
 */
#include "Runtime/Rendering/Camera.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Camera)

namespace
{
// The type tree's mark on the camera's clear settings and field of view; written unchanged.
constexpr uint32_t kMetaCameraSetting = 0x800;
// A perspective projection needs a near distance above zero; orthographic cameras are exempt from
// this limit.
constexpr float kMinimumPerspectiveNear = 0.01f;
// Light pre-pass needs render textures and shader level 3 on this build's devices.
constexpr int kPrePassShaderLevel = 30;
constexpr int kForwardShaderLevel = 20;
// The default HDR render texture format's slot in the device's support table.
constexpr int kHDRRenderTextureFormat = 2;

const ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// Without the message handler a moved transform would leave the cached view matrix stale. The
// renamed field ties the older spelling to the name Transfer uses.
void InitializeCameraClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Camera::kClassID, kMsgOnTransformChanged, &OnCameraTransformChanged, 0);
    RegisterRenamedSerializedField("Camera", "is ortho graphic", "orthographic");
}

// Matrices are stored by column, so element (row, column) is m[row + 4 * column] and the
// translation sits in m[12] to m[14].
Vector4f MultiplyVector4(const Matrix4x4f& m, const Vector4f& v)
{
    return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                    m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                    m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

// Looks at the bottom row, which produces w. An orthographic matrix has 0, 0, 0, 1 there, so w
// stays 1 for points; anything else makes w depend on the position.
bool IsPerspective(const Matrix4x4f& projection)
{
    return projection[3] != 0.0f || projection[7] != 0.0f || projection[11] != 0.0f || projection[15] != 1.0f;
}
}

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_BackGroundColor = kDefaultBackgroundColor;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_CullingMask.m_Bits = ~0u;
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_StoredProjection.SetIdentity();
    // A camera can be created before there is a device; the surfaces then keep their initial
    // values.
    if (GfxDevice* device = CurrentGfxDevice())
    {
        m_ColorSurfaces[0] = device->GetBackBufferColorSurface();
        m_DepthSurface = device->GetBackBufferDepthSurface();
    }
}

Camera::~Camera()
{
    // A camera destroyed without being deactivated first must not stay listed.
    if (RenderManager* manager = GetRenderManagerPtr(); manager != nullptr && m_RegisteredID != 0)
        manager->RemoveCameraID(m_RegisteredID);
    m_IntermediateRenderers.Clear();
}

// The order of these calls and the two alignments define the serialized layout, so moving a line
// changes how existing data is read.
template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kMetaCameraSetting);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaCameraSetting);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kMetaCameraSetting);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Camera)

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = kDefaultBackgroundColor;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_DepthTextureMode = 0;
    m_TargetDisplay = 0;
    m_TransparencySortMode = 0;
    // All three caches depend on values reset above, so none may survive.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(kRenderPathUsePlayerSettings), int32_t(kRenderPathPrePass));
    // The comparison is negated so that NaN is replaced too. Near is settled before far, which
    // depends on it: a perspective camera loaded with near 0 and far 0 ends with 0.01 and 0.02.
    if (!m_Orthographic && !(m_NearClip >= kMinimumPerspectiveNear))
        m_NearClip = kMinimumPerspectiveNear;
    if (!(m_FarClip >= m_NearClip + 0.01f))
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loaded data may have changed the depth or target the camera was registered with, so a listed
    // camera is added anew unless bit 0 of the mode is set.
    if ((mode & 1) == 0 && IsAddedToManager())
        ReRegister();
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

void Camera::ReRegister()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
    }
}

void Camera::AddToManager()
{
    // Remembered separately so that the destructor can still take the camera off the list by ID.
    m_RegisteredID = GetInstanceID();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Seeds the position so that the first UpdateVelocity does not measure a jump from wherever
    // the camera was when last active.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            m_LastPosition = transform->GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Displays count from 0, so with one display a camera aimed at display 1 is switched off.
    if (m_TargetDisplay >= uint32_t(RenderingDisplayCount()))
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
    // Zero tells the destructor that no registration is left to undo.
    m_RegisteredID = 0;
}

void Camera::SetFieldOfView(float degrees)
{
    m_FieldOfView = degrees;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

// Near and far are stored as given, without the limits CheckConsistency applies;
// IsValidForRendering turns down a near plane that is not below the far plane.
void Camera::SetNear(float distance)
{
    m_NearClip = distance;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetFar(float distance)
{
    m_FarClip = distance;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // From here on, viewport, target and window changes leave the aspect alone until ResetAspect
    // is called.
    m_ImplicitAspect = false;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

// Derives the aspect from the clipped pixel rectangle, so the viewport counts: half the width of a
// 1920 by 1080 window gives 960 / 1080, about 0.89. A rectangle without height gives 1 instead of
// a division by zero.
void Camera::ResetAspect()
{
    const Rectf rect = ComputePixelRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive or disabled camera just stores the depth, since re-registering would list it
    // although it should not render.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
        ReRegister();
}

// The array must hold kLayerCount values; they are copied, so the caller may discard it
// afterwards.
void Camera::SetLayerCullDistances(const float distances[kLayerCount])
{
    std::copy(distances, distances + kLayerCount, m_LayerCullDistances);
}

void Camera::SetReplacementShader(PPtr<Shader> shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Resolve();
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    SetTargetBuffersFromTexture(texture);
}

void Camera::SetTargetBuffersFromTexture(RenderTexture* texture)
{
    void* color = nullptr;
    void* depth = nullptr;
    // For a texture both surfaces stay null and the texture itself identifies the target; the back
    // buffer has no texture, so its surfaces must be named.
    if (texture == nullptr)
        if (GfxDevice* device = CurrentGfxDevice())
        {
            color = device->GetBackBufferColorSurface();
            depth = device->GetBackBufferDepthSurface();
        }
    SetTargetBuffers(texture, 1, &color, depth);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, void* const* colorSurfaces, void* depthSurface)
{
    // Four is the size of m_ColorSurfaces. The caller's array is read only below the clamped
    // count, and the remaining slots are cleared.
    count = std::clamp(count, 0, 4);
    // A missing texture compares as ID 0. For a texture, the same ID is enough to stop; without
    // one, the surfaces are compared as well. Stopping early avoids a needless re-registration.
    if (m_TargetTexture.GetInstanceID() == (texture != nullptr ? texture->GetInstanceID() : 0))
    {
        if (texture != nullptr)
            return;
        bool same = count == m_ColorSurfaceCount && depthSurface == m_DepthSurface;
        for (int i = 0; same && i < count; ++i)
            same = colorSurfaces[i] == m_ColorSurfaces[i];
        if (same)
            return;
    }
    m_TargetTexture = PPtr<RenderTexture>(texture);
    for (int i = 0; i < 4; ++i)
        m_ColorSurfaces[i] = i < count ? colorSurfaces[i] : nullptr;
    m_ColorSurfaceCount = count;
    m_DepthSurface = depthSurface;
    m_ExplicitBuffersTexture.Set(texture);
    // Must follow the assignments above, because ResetAspect measures the new target through
    // ComputePixelRect.
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager())
        ReRegister();
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // While an explicit matrix is set, the dirty flag may be raised but is left pending; the
    // matrix is returned unchanged.
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Vector3f position(0.0f, 0.0f, 0.0f);
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
        if (GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = gameObject->FindTransform())
                transform->GetPositionAndRotation(position, rotation);
        // Built from position and rotation alone, so the transform's scale does not reach the view
        // matrix. For an unrotated camera at the origin, a point at (0, 0, 5) ends up at z = -5
        // after the flip below.
        m_WorldToCameraMatrix.SetTRInverse(position, rotation);
        // The camera looks down -z: Scale(1, 1, -1) in front of the inverse.
        for (int column = 0; column < 4; ++column)
            m_WorldToCameraMatrix.Get(2, column) = -m_WorldToCameraMatrix.Get(2, column);
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

// The clip matrix must be marked stale here, since it multiplies in the old view matrix.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_ImplicitWorldToCamera = false;
    m_WorldToCameraMatrix = matrix;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

// The orthographic size is half the visible height: size 5 with aspect 2 spans -10 to 10 across
// and -5 to 5 up. Nothing is cached, so callers can ask for other clip distances freely.
Matrix4x4f Camera::BuildImplicitProjection(float zNear, float zFar) const
{
    Matrix4x4f matrix;
    if (m_Orthographic)
        matrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                        m_OrthographicSize, zNear, zFar);
    else
        matrix.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
    return matrix;
}

const Matrix4x4f& Camera::UpdateProjectionMatrix()
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_ProjectionMatrix = BuildImplicitProjection(m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // Zero x and y terms in the depth row mean the near plane is perpendicular to the view axis. A
    // matrix with a tilted near plane is used for drawing but does not replace the stored
    // projection, from which GetProjectionForNearPlane reads the frustum edges.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_ImplicitStoredProjection = false;
        m_StoredProjection = matrix;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitStoredProjection = true;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // The projection goes on the left, so that points are taken to camera space first. This flag
    // is the only one tested here, so whatever changes the view or the projection has to raise it
    // as well as its own.
    if (m_DirtyWorldToClip)
    {
        const Matrix4x4f& projection = UpdateProjectionMatrix();
        MultiplyMatrices4x4(projection, GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

// Uses the general inverse because SetWorldToCameraMatrix accepts any matrix, not just a rotation
// with a translation.
Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f out;
    GetWorldToCameraMatrix().InvertGeneral(out);
    return out;
}

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = UpdateProjectionMatrix();
    // The plane formula is applied only to an explicit matrix that is centred and has no skew;
    // otherwise the near setting is the answer.
    if (m_ImplicitProjection || m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f ||
        m[9] != 0.0f)
        return m_NearClip;
    // The near plane is the sum of the depth row and the w row; its constant over the length of
    // its normal is the distance. For near 1 and far 3, m[10] = -2, m[11] = -1, m[14] = -3 and
    // m[15] = 0, which gives 3 / 3 = 1.
    return -(m[14] + m[15]) / Magnitude(Vector3f(m[2] + m[3], m[6] + m[7], m[10] + m[11]));
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = UpdateProjectionMatrix();
    if (m_ImplicitProjection || m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f ||
        m[9] != 0.0f)
        return m_FarClip;
    // The far plane is the w row minus the depth row. With the near example's numbers this is (0 +
    // 3) / |-1 + 2| = 3.
    return (m[15] - m[14]) / Magnitude(Vector3f(m[3] - m[2], m[7] - m[6], m[11] - m[10]));
}

// Ignores an explicit projection matrix and leaves the cached one untouched.
Matrix4x4f Camera::CalculateProjectionForRange(float zNear, float zFar) const
{
    return BuildImplicitProjection(zNear, zFar);
}

Matrix4x4f Camera::GetProjectionForNearPlane(float zNear) const
{
    if (m_ImplicitStoredProjection)
        return BuildImplicitProjection(zNear, m_FarClip);
    // The stored projection's frustum, its edges scaled to the new near plane.
    const Matrix4x4f& s = m_StoredProjection;
    // Inverts the frustum formulas, in which s[0] is 2 * near / width and s[8] the horizontal
    // offset. With s[0] = 2, s[8] = 0 and zNear = 1 the edges are -0.5 and 0.5; at zNear = 2 they
    // double, which keeps the viewing angle.
    const float left = zNear * (s[8] - 1.0f) / s[0];
    const float right = zNear * (s[8] + 1.0f) / s[0];
    const float bottom = zNear * (s[9] - 1.0f) / s[5];
    const float top = zNear * (s[9] + 1.0f) / s[5];
    Matrix4x4f out;
    out.SetFrustum(left, right, top, bottom, zNear, m_FarClip);
    return out;
}

// The target texture goes first, then the texture given with the buffers, then the window, and
// without a manager a 128 by 128 stand-by size. The viewport is scaled to that base and clipped to
// it: x 0.5 with width 1 on 800 pixels starts at 400 and keeps 400.
Rectf Camera::ComputePixelRect(bool noWindowOffset) const
{
    Rectf base;
    if (RenderTexture* target = GetTargetTexture())
        base = Rectf(0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()));
    else if (const RenderTexture* buffers = m_ExplicitBuffersTexture.Get())
        base = Rectf(0.0f, 0.0f, float(buffers->GetWidth()), float(buffers->GetHeight()));
    else
    {
        const RenderManager* manager = GetRenderManagerPtr();
        base = manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 128.0f, 128.0f);
        if (noWindowOffset)
            base.x = base.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    Rectf rect(base.x + v.x * base.width, base.y + v.y * base.height, v.width * base.width, v.height * base.height);
    rect.Intersect(base);
    return rect;
}

Rectf Camera::ComputeTargetPixelRect() const
{
    const RenderTexture* current = m_CurrentTargetTexture.Get();
    // While rendering is redirected to a texture other than the camera's own, the whole texture is
    // used and the normalized viewport is ignored.
    if (current != nullptr && current != GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    return ComputePixelRect(false);
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTexture.Get();
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture.Set(texture);
}

// Rounded to whole pixels, unlike the rectangle that ScreenToViewportPoint and
// ViewportToScreenPoint use, so the two can differ by a fraction of a pixel.
Rectf Camera::ScreenRect() const
{
    const RectInt r = RoundRectToIntRect(ComputePixelRect(true));
    return Rectf(float(r.x), float(r.y), float(r.width), float(r.height));
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* inFront)
{
    const Rectf r = ScreenRect();
    const Vector4f c = MultiplyVector4(GetWorldToClipMatrix(), Vector4f(point, 1.0f));
    // For a perspective camera w is near zero for points in the plane through the camera, where
    // the divide below has no usable result.
    if (std::fabs(c.w) <= 1e-7f)
    {
        if (inFront != nullptr)
            *inFront = false;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (inFront != nullptr)
        *inFront = true;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f back = cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    // Maps -1..1 to the rectangle: 0.5 across an 800 pixel width starting at 0 gives 600. The z
    // result is the distance along the view direction in world units, negated because the camera's
    // z axis points backwards.
    return Vector3f(r.x + r.width * (c.x / c.w + 1.0f) * 0.5f, r.y + r.height * (c.y / c.w + 1.0f) * 0.5f,
                    -Dot(back, point - position));
}

// Unprojects the pixel at one fixed depth inside the clip volume, then slides the result to the
// distance asked for in point.z. This way point.z is a world distance from the camera, matching
// WorldToScreenPoint, and not a clip depth.
bool Camera::ScreenToWorldPointChecked(const Vector3f& point, Vector3f& out)
{
    // Cleared first because ScreenToWorldPoint returns this value even when the conversion fails.
    out = Vector3f(0.0f, 0.0f, 0.0f);
    const Rectf r = ScreenRect();
    Matrix4x4f clipToWorld;
    if (!GetWorldToClipMatrix().InvertGeneral(clipToWorld))
        return false;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f back = cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    const float ndcX = (point.x - r.x) * 2.0f / r.width - 1.0f;
    const float ndcY = (point.y - r.y) * 2.0f / r.height - 1.0f;
    Vector4f q = MultiplyVector4(clipToWorld, Vector4f(ndcX, ndcY, 0.95f, 1.0f));
    // Written as a negated comparison so that NaN, as an empty rectangle can produce, fails as
    // well.
    if (!(std::fabs(q.w) > 1e-7f))
        return false;
    const Vector3f onPlane(q.x / q.w, q.y / q.w, q.z / q.w);
    const Vector3f v = onPlane - position;
    const float g = -Dot(back, v);
    if (!(std::fabs(g) >= 1e-6f))
        return false;
    // Perspective rays meet at the camera, so the offset is scaled: with g = 50 and point.z = 10
    // the result lies at a fifth of it. Orthographic rays are parallel, so the point moves 40
    // units back along the view axis instead, keeping its sideways position.
    if (IsPerspective(UpdateProjectionMatrix()))
        out = position + v * (point.z / g);
    else
        out = onPlane - back * (point.z - g);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point)
{
    Vector3f out;
    ScreenToWorldPointChecked(point, out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = ComputePixelRect(true);
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf r = ComputePixelRect(true);
    return Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z);
}

// The ray starts on the near plane. If the pixel cannot be unprojected, it starts at the
// transform's position, or at the origin without one, and points along world +z.
Ray Camera::ScreenPointToRay(float x, float y)
{
    Vector3f origin;
    Vector3f far;
    if (!ScreenToWorldPointChecked(Vector3f(x, y, m_NearClip), origin))
        return Ray(GetGameObjectPtr() != nullptr && GetGameObject().FindTransform() != nullptr
                       ? GetGameObject().FindTransform()->GetPosition()
                       : Vector3f(0.0f, 0.0f, 0.0f),
                   Vector3f(0.0f, 0.0f, 1.0f));
    if (!IsPerspective(UpdateProjectionMatrix()))
        return Ray(origin, Normalize(-GetCameraToWorldMatrix().GetAxisZ()));
    // The second point lies 1000 units beyond the near plane; a long baseline keeps rounding
    // errors in the direction small.
    if (!ScreenToWorldPointChecked(Vector3f(x, y, m_NearClip + 1000.0f), far))
        return Ray(origin, Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(origin, Normalize(far - origin));
}

Ray Camera::ViewportPointToRay(float x, float y)
{
    // The depth passes through the conversion unused, so 0 will do.
    const Vector3f screen = ViewportToScreenPoint(Vector3f(x, y, 0.0f));
    return ScreenPointToRay(screen.x, screen.y);
}

Vector3f Camera::ViewportToCameraPoint(float x, float y, float depth)
{
    Matrix4x4f inverse;
    UpdateProjectionMatrix().InvertGeneral(inverse);
    const float z = ((depth - m_NearClip) / m_FarClip) * 2.0f - 1.0f;
    const Vector4f p = MultiplyVector4(inverse, Vector4f(2.0f * x - 1.0f, 2.0f * y - 1.0f, z, 1.0f));
    if (!(std::fabs(p.w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, depth);
    return Vector3f(p.x / p.w, p.y / p.w, depth);
}

// Measures the world length of the view's bottom edge at the far clip distance; it is not divided
// by the pixel count. An orthographic camera of size 5 and aspect 2 gives about 20.
float Camera::ComputePixelScale()
{
    const Rectf r = ScreenRect();
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(b - a);
}

// Steps down in order, so one call can fall twice: pre-pass at shader level 10 becomes forward and
// then vertex lit. The forward test must therefore come second. The stored setting is not changed.
int Camera::GetRenderingPath() const
{
    int path = m_RenderingPath == kRenderPathUsePlayerSettings ? RenderingMobileRenderingPath() : m_RenderingPath;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (path == kRenderPathPrePass &&
        !(caps.hasRenderToTexture && caps.shaderCapsLevel >= kPrePassShaderLevel && !m_Orthographic))
        path = kRenderPathForward;
    if (path == kRenderPathForward && caps.shaderCapsLevel < kForwardShaderLevel)
        path = kRenderPathVertexLit;
    return path;
}

// Antialiasing rules out HDR except on the pre-pass path, judged by the path in effect and not the
// one selected.
bool Camera::IsHDRUsable() const
{
    return m_HDR && GetGraphicsCaps().supportsRenderTextureFormat[kHDRRenderTextureFormat] &&
           (RenderingQualityAntiAliasing() == 0 || GetRenderingPath() == kRenderPathPrePass);
}

// Only warns; m_HDR keeps its value and IsHDRUsable makes the decision. Both warnings can appear
// for one camera.
void Camera::CheckHDRSupport()
{
    if (!m_HDR)
        return;
    if (RenderingQualityAntiAliasing() > 0 && GetRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you "
                            "want to use HDR.",
                            GetInstanceID());
    if (!GetGraphicsCaps().supportsRenderTextureFormat[kHDRRenderTextureFormat])
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render "
                            "without HDR buffers.",
                            GetInstanceID());
}

bool Camera::IsValidForRendering() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // The viewport must have some area and overlap the unit square. All these tests are phrased so
    // that NaN counts as invalid.
    if (!(r.width > 1e-5f && r.height > 1e-5f && r.x < 1.0f && r.x + r.width > 0.0f && r.y < 1.0f &&
          r.y + r.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    // An orthographic camera may have its near plane at or behind its position, so just the size
    // is checked, and by magnitude, which lets a negative one pass.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

bool Camera::IsStereoEnabled() const
{
    return GetTargetTexture() == nullptr && RenderingIsStereoscopic();
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// Raised even when an explicit view matrix is set; the clip matrix is then recomputed from that
// same matrix.
void Camera::TransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::UpdateVelocity(float deltaTime)
{
    Vector3f position = m_LastPosition;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            position = transform->GetPosition();
    // Moving 2 units in 0.5 seconds gives 4 units per second. A zero time step gives zero velocity
    // instead of a division by zero, and the position is still recorded, so that movement is not
    // counted later.
    m_Velocity = deltaTime > 0.0f ? (position - m_LastPosition) / deltaTime : Vector3f(0.0f, 0.0f, 0.0f);
    m_LastPosition = position;
}

void RegisterClassCallbacks_Camera()
{
    RegisterClassCallbacks(Camera::kClassID, &Camera::RegisterClass, &InitializeCameraClass, nullptr, nullptr);
}
