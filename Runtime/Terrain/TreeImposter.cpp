/*
 * Lays out one strip per tree prototype in a single render texture and redraws the pictures when
 * the viewing camera turns. The constructor builds the strips, the texture and a hidden camera,
 * and sets the active flag only once they all exist. UpdateForCamera() copies the viewer's pitch
 * and yaw to that camera, clears the texture in one render and calls DrawPrototype() for each
 * strip. The angles and the camera matrix it stores are what the billboards are later turned by,
 * so they must be read after the update. Objects are held by instance ID and resolved again after
 * steps that may run other code.
 */
#include "Runtime/Terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
constexpr float kImposterPi = 3.14159265358979f;
// Camera clear flags: 2 clears colour and depth to the background, 4 clears nothing.
constexpr uint32_t kImposterClearToBackground = 2;
constexpr uint32_t kImposterClearNothing = 4;
// Render-from-script flags of both imposter renders.
constexpr int kImposterRenderFlags = 10;

// Subtracts whole turns first, then folds the upper half down: 6.2 radians lies above pi and
// becomes 6.2 - 6.283 = -0.083, the short way round.
float WrapImposterAngle(float angle)
{
    const float turn = 2.0f * kImposterPi;
    float wrapped = angle - std::floor(angle / turn) * turn;
    if (wrapped > kImposterPi)
        wrapped -= turn;
    return wrapped;
}

bool IsImposterDeviceMobile()
{
    // Without a device the answer is false, so the texture gets its mip maps.
    const GfxDevice* device = CurrentGfxDevice();
    return device != nullptr && (device->GetRenderer() == kRendererGLES20 || device->GetRenderer() == kRendererGLES30);
}
} // namespace

RenderTexture* CreateImposterRenderTexture(int width, int height)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(kDontSave);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kRTFormatARGB32);
    texture->SetDepthFormat(1);
    // The sRGB mode is fixed here from the colour space of the moment, which is why
    // UpdateForCamera() makes a new texture when the two no longer agree.
    texture->SetSRGBReadWrite(QueryPlayerColorSpace() == 1);
    texture->SetName("Tree Imposter Texture");
    texture->SetMipMap(!IsImposterDeviceMobile());
    texture->SetMipBias(-1.0f);
    texture->AfterLoad(4);
    return texture;
}

TreeImposter::TreeImposter(TreeDatabase& database)
    : m_Database(&database), m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraToWorld.SetIdentity();
    // An early return leaves m_Active false. UpdateForCamera() then does nothing, and the
    // destructor still removes whatever had been created by that point.
    if (!RenderTexture::IsUsable())
        return;
    std::vector<float> aspects;
    for (const TreePrototypeData& prototype : database.GetPrototypeData())
        aspects.push_back(prototype.treeAspectRatio);
    const int width = LayOut(aspects, m_Areas);
    // Without prototypes there is nothing to picture: no texture of width 0.
    if (width <= 0)
        return;
    RenderTexture* texture = CreateImposterRenderTexture(width, kCellHeight);
    m_Texture = PPtr<RenderTexture>(texture);
    // Made inactive and activated with its camera disabled: the render manager never lists it.
    GameObject* cameraObject =
        CreateGameObjectWithComponentList("Imposter Camera", 0, kHideAndDontSave, "Camera", nullptr);
    m_CameraObject = PPtr<GameObject>(cameraObject);
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    camera->SetTargetBuffersFromTexture(texture);
    camera->SetClearFlags(kImposterClearToBackground);
    // Alpha 0 marks the texels that no tree covers.
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    camera->SetOrthographic(true);
    // The camera sees no scene objects: its renders only clear and set up the view, and
    // DrawPrototype() draws the tree meshes by hand.
    camera->SetCullingMask(0);
    camera->SetEnabled(false);
    cameraObject->Activate();
    m_Active = true;
}

TreeImposter::~TreeImposter()
{
    // The camera goes first because it still targets the texture.
    if (GameObject* cameraObject = m_CameraObject.Resolve())
        DestroyObjectImmediate(cameraObject);
    Object::DeleteObject(m_Texture.Resolve());
}

RenderTexture* TreeImposter::GetTexture() const
{
    return m_Texture.Resolve();
}

Camera* TreeImposter::GetCamera() const
{
    GameObject* cameraObject = m_CameraObject.Resolve();
    return cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
}

int TreeImposter::LayOut(const std::vector<float>& aspectRatios, std::vector<Rectf>& areas)
{
    areas.clear();
    float sum = 0.0f;
    for (float aspect : aspectRatios)
        sum += float(kCellHeight) * std::min(aspect, 1.0f) + 1.0f;
    // Rounds the wanted width to the nearer power of two, a tie going up. Aspects 1 and 0.5 give
    // 257 + 129 = 386; 512 is 126 away and 256 is 130 away, so the width is 512. Two aspects of 1
    // give 514, which falls back to 512.
    const uint32_t e = uint32_t(std::max(sum + 0.5f, 0.0f));
    uint32_t f = 0;
    if (e > 0)
        for (f = 1; f < e; f <<= 1)
        {
        }
    const uint32_t width = std::min<uint32_t>(e - f / 2 < f - e ? f / 2 : f, kMaximumWidth);
    if (width == 0)
        return 0;
    const float pixel = 1.0f / float(width);
    float total = 0.0f;
    for (float aspect : aspectRatios)
    {
        // Strips are fractions of the unrounded sum, so they fit whatever width was chosen. With
        // aspects 1 and 0.5 the first is 256 / 386 = 0.663 wide and the second starts there; each
        // then loses a pixel, 1 / 512, on both sides so that neighbouring pictures do not touch.
        const float strip = float(kCellHeight) * std::min(aspect, 1.0f) / sum;
        areas.emplace_back(total + pixel, 0.0f, strip - 2.0f * pixel, 1.0f);
        total += strip;
    }
    return int(width);
}

void TreeImposter::ComputeBillboardTilt(float pitch, float& first, float& second)
{
    // Pitch becomes degrees, and a value such as 350 is read as -10, so that looking slightly up
    // is not taken for a steep angle.
    float degrees = pitch * 0.5f / kImposterPi * 360.0f;
    if (degrees > 90.0f)
        degrees -= 360.0f;
    first = 1.0f - std::cos(degrees / 360.0f * 2.0f * kImposterPi);
    const float steep = std::fabs(degrees);
    second = 0.0f;
    if (!(steep < 40.0f))
    {
        // A smooth step from 40 to 90 degrees: at 65 degrees t is 0.5 and the factor 0.5, while at
        // 40 or less the floor of 0.1 applies.
        const float t = std::clamp((steep - 40.0f) / 50.0f, 0.0f, 1.0f);
        second = 3.0f * t * t - 2.0f * t * t * t;
    }
    second = std::max(second, 0.1f);
}

bool TreeImposter::ViewAngleMoved(float lastPitch, float lastYaw, float pitch, float yaw)
{
    const float infinity = std::numeric_limits<float>::infinity();
    if (lastPitch == infinity || lastYaw == infinity)
        return true;
    // The difference is wrapped so that a turn from 359.95 to 0.02 degrees counts as 0.07 and
    // draws nothing. The negated form also treats a NaN angle as moved.
    return !(std::fabs(WrapImposterAngle(pitch - lastPitch)) < kRedrawAngle &&
             std::fabs(WrapImposterAngle(yaw - lastYaw)) < kRedrawAngle);
}

bool TreeImposter::UpdateForCamera(Camera& camera)
{
    bool replaced = false;
    if (!m_Active)
        return false;
    Camera* imposterCamera = GetCamera();
    RenderTexture* texture = GetTexture();
    if (imposterCamera == nullptr || texture == nullptr)
        return false;
    if ((QueryPlayerColorSpace() == 1) != texture->GetSRGBReadWrite())
    {
        // The camera is pointed at the new texture before the old one is deleted, so it never
        // targets a deleted one.
        RenderTexture* fresh = CreateImposterRenderTexture(texture->GetWidth(), texture->GetHeight());
        imposterCamera->SetTargetBuffersFromTexture(fresh);
        Object::DeleteObject(texture);
        m_Texture = PPtr<RenderTexture>(fresh);
        texture = fresh;
        replaced = true;
    }
    Vector3f angles(0.0f, 0.0f, 0.0f);
    const GameObject* viewer = camera.GetGameObjectPtr();
    const Transform* viewerTransform = viewer != nullptr ? viewer->FindTransform() : nullptr;
    if (viewerTransform != nullptr)
        QuaternionToEuler(viewerTransform->GetRotation(), angles);
    // A texture without contents on the device is drawn again even if the angle stayed the same.
    if (texture->IsCreated() && !ViewAngleMoved(m_LastPitch, m_LastYaw, angles.x, angles.y))
        return replaced;
    m_LastPitch = angles.x;
    m_LastYaw = angles.y;
    const int32_t imposterID = imposterCamera->GetInstanceID();
    // Roll is dropped: the pictures stay upright however the viewer is tilted. The angles go from
    // radians to degrees here.
    if (Transform* transform = imposterCamera->GetGameObjectPtr()->FindTransform())
        transform->SetLocalEulerAngles(Vector3f(angles.x * 57.295776f, angles.y * 57.295776f, 0.0f));
    // Taken after the rotation is set. DrawPrototype() moves the camera afterwards but does not
    // turn it, so the axes stay valid for all strips.
    m_CameraToWorld = imposterCamera->GetCameraToWorldMatrix();
    RenderManager* manager = GetRenderManagerPtr();
    const int32_t previousID = manager != nullptr ? manager->GetCurrentCameraID() : 0;
    // This render covers the whole texture and serves as its clear. The strips are then rendered
    // without clearing, or each would wipe those before it.
    imposterCamera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    imposterCamera->SetClearFlags(kImposterClearToBackground);
    imposterCamera->RenderFromScript(kImposterRenderFlags, nullptr, std::string());
    // Rendering may run code that destroys objects, the imposter camera or the prototypes included.
    const std::vector<TreePrototypeData>& prototypes = m_Database->GetPrototypeData();
    for (size_t i = 0; i < m_Areas.size() && i < prototypes.size(); ++i)
        if (Camera* still = ResolveInstanceIDAs<Camera>(imposterID))
            DrawPrototype(*still, m_Areas[i], prototypes[i]);
    // The renders above replaced the current camera's set-up, so the interrupted camera's is put
    // back, if it still exists.
    if (Camera* previous = ResolveInstanceIDAs<Camera>(previousID))
        previous->SetupForRendering();
    return replaced;
}

void TreeImposter::DrawPrototype(Camera& camera, const Rectf& area, const TreePrototypeData& prototype)
{
    Mesh* mesh = prototype.mesh.Resolve();
    if (prototype.billboardMaterials.empty() || mesh == nullptr)
        return;
    const int32_t meshID = mesh->GetInstanceID();
    if (Transform* transform = camera.GetGameObjectPtr()->FindTransform())
    {
        // The camera backs off along its own view direction and aims at the middle of the tree.
        // With height 10, width 4 and visible height 9 it aims at y = 4 from 28 units away.
        const Vector3f back = RotateVectorByQuat(
            transform->GetRotation(), Vector3f(0.0f, 0.0f, -2.0f * (prototype.treeHeight + prototype.treeWidth)));
        transform->SetLocalPosition(Vector3f(0.0f, prototype.treeVisibleHeight - prototype.treeHeight / 2.0f, 0.0f) +
                                    back);
    }
    camera.SetClearFlags(kImposterClearNothing);
    camera.SetNormalizedViewportRect(area);
    camera.SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // Half the larger side fits the tree vertically: in the example above the view spans y from -1
    // to 9. GenerateBillboardMesh() computes the same span for its quads, so both must change
    // together.
    camera.SetOrthographicSize(std::max(prototype.treeHeight, prototype.treeWidth) / 2.0f);
    camera.RenderFromScript(kImposterRenderFlags, nullptr, std::string());
    const int32_t colorID = Fragmora::PropertyID("_Color");
    const int32_t cutoffID = Fragmora::PropertyID("_HalfOverCutoff");
    const int32_t bendID = Fragmora::PropertyID("_TerrainEngineBendTree");
    Matrix4x4f identity;
    identity.SetIdentity();
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        Material* material = prototype.billboardMaterials[i].Resolve();
        if (material == nullptr)
            continue;
        if (i < prototype.materialColors.size())
            material->SetColor(colorID, prototype.materialColors[i]);
        if (i < prototype.inverseAlphaCutoff.size())
            material->SetFloat(cutoffID, prototype.inverseAlphaCutoff[i]);
        // The picture shows the tree unbent.
        material->SetMatrix(bendID, identity.GetPtr());
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            const VertexChannelAssigns* channels = material->SetPass(pass);
            // A pass may run code that destroys the mesh.
            Mesh* still = ResolveInstanceIDAs<Mesh>(meshID);
            if (channels == nullptr || still == nullptr)
                continue;
            // Material i draws submesh i, so a missing material skips its submesh without shifting
            // the others.
            DrawMeshNowAtPose(*channels, *still, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                              int(i));
        }
    }
}
