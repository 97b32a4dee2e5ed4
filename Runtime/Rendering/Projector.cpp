/*
 * Draws a projector's material a second time over the renderers its frustum touches. Settings
 * arrive through Transfer or Reset, CheckConsistency adjusts them so that the matrices can be
 * built, and AddToManager lists the projector under a render queue key. When a camera's queues
 * reach that key, RenderRenderable builds the matrices once with ComputeMatrices, gives up if one
 * is not finite, then combines them with the world matrix of each accepted node and draws the
 * passes. The device's view and world matrices are shared with the surrounding render loop, so
 * they are saved first and put back last.
 */
#include "Runtime/Rendering/Projector.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>
#include <strings.h>

OVRIN_IMPLEMENT_OBJECT_CLASS(Projector)

namespace
{
// A magnitude below 1e-8 becomes 1e-8, keeping the sign.
float ProjectorAwayFromZero(float value)
{
    if (std::fabs(value) >= 1e-8f)
        return value;
    // Zero of either sign gives +1e-8. So does a NaN, for which both comparisons are false.
    return value < 0.0f ? -1e-8f : 1e-8f;
}

// The identity with its first row taking z: x of the result is the input's z.
Matrix4x4f ProjectorZIntoX()
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Get takes the row, then the column: (3, 4, 5, 1) comes out as (5, 4, 5, 1).
    matrix.Get(0, 0) = 0.0f;
    matrix.Get(0, 2) = 1.0f;
    return matrix;
}

bool ProjectorMatrixFinite(const Matrix4x4f& matrix)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(matrix.GetPtr()[i]))
            return false;
    return true;
}

// A slot without a material or shader does not opt out and still receives the projection. The
// tag's value is compared without regard to case.
bool SlotIgnoresProjectors(const PPtr<Material>& reference)
{
    const Material* material = reference.Resolve();
    if (material == nullptr || material->GetShader() == nullptr)
        return false;
    return strcasecmp(material->GetTag("IgnoreProjector", false, "").c_str(), "true") == 0;
}
}

Projector::~Projector()
{
    // RemoveFromManager accepts a missing manager, so a projector may be destroyed after it.
    RemoveFromManager();
}

// The strings are the stored field names. InitializeProjectorClass maps two older spellings onto
// m_Orthographic and m_OrthographicSize, so a name changed here must change there too.
template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", 0x800);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", 0x800);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", 0x800);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Projector)

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    // No bit set means no layer is ignored. m_Material is not touched by a reset.
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic projector may have negative planes, or far below near; just the gap is
        // enforced, on the side far already lies. Near 5 and far 4.995 give far 4.99; equal planes
        // at 5 give 5.01.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Near has to be settled first, because far's lower bound is built from it: 0 and 0 become
        // 0.01 and 0.02. fmax returns the other operand for a NaN, so a NaN plane becomes its
        // bound.
        m_NearClipPlane = std::fmax(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::fmax(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    m_FieldOfView = ProjectorAwayFromZero(m_FieldOfView);
    m_AspectRatio = ProjectorAwayFromZero(m_AspectRatio);
    m_OrthographicSize = ProjectorAwayFromZero(m_OrthographicSize);
}

int Projector::GetRenderQueueKey() const
{
    const Material* material = m_Material.Resolve();
    const int queue = material != nullptr ? material->GetRenderQueue() : 2000;
    // Exactly 2000 is moved; 1999, 2001 or 3000 pass through as they are.
    return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
    RenderManager& manager = RenderManagerInstance();
    // Removing first lets a repeated call refile the projector under its present key instead of
    // listing it twice. A later change of the material's queue has no effect on the listing until
    // this runs again.
    manager.RemoveCameraRenderable(*this);
    manager.AddCameraRenderable(*this, GetRenderQueueKey());
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(*this);
}

void Projector::GetProjectionMatrix(Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The size is half the height: size 10 with aspect 1.5 spans -15 to 15 in x and -10 to 10
        // in y.
        const float s = m_OrthographicSize, a = m_AspectRatio;
        out.SetOrtho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    else
        out.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
}

void Projector::ComputeMatrices(Material* material, ProjectorMatrices& out) const
{
    Matrix4x4f world = Matrix4x4f::identity;
    // Without a game object or transform the matrix stays the identity, as if the projector stood
    // at the origin looking along +z.
    if (const GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->FindTransform())
            transform->GetWorldToLocalMatrixNoScale(world);
    Matrix4x4f projection;
    GetProjectionMatrix(projection);
    Matrix4x4f flipZ, halfXY, toUnit, scaleFar, scaleRange, shiftNear;
    // The projector looks along its local +z, while the projection expects what is in front at
    // negative z.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    halfXY.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    toUnit.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    const float far = m_FarClipPlane, near = m_NearClipPlane;
    scaleFar.SetScale(Vector3f(1.0f / far, 1.0f / far, 1.0f / far));
    const float range = 1.0f / (far - near);
    scaleRange.SetScale(Vector3f(range, range, range));
    shiftNear.SetTranslate(Vector3f(-near, -near, -near));
    const Matrix4x4f zIntoX = ProjectorZIntoX();
    // Products apply from right to left. Halving x and y before the centred projection and adding
    // half of w after it turns clip -w..w into 0..w: with w = 1, x = -1 gives 0 and x = 1 gives 1.
    // The shader still has to divide by w.
    out.projector = toUnit * projection * flipZ * halfXY * world;
    out.distance = zIntoX * scaleFar * world;
    // Near is subtracted before the scaling: with planes 0.1 and 100, a depth of 50.05 gives 49.95
    // / 99.9 = 0.5.
    out.clip = zIntoX * scaleRange * shiftNear * world;
    out.material = material;
    out.shader = material != nullptr ? material->GetShader() : nullptr;
    const Fragmora::Shader* form = out.shader != nullptr ? out.shader->GetShaderLabShader() : nullptr;
    // Passes are counted in the first subshader; with no shader or no subshader the count is 0 and
    // nothing is drawn.
    out.passCount = form != nullptr && form->GetSubShaderCount() > 0 ? form->GetSubShader(0).GetPassCount() : 0;
    // Plane extraction needs the full -w..w clip space, so the halving and the shift are left out.
    out.frustum = projection * flipZ * world;
}

void Projector::RenderRenderable(const CameraCullResults& results)
{
    Material* material = m_Material.Resolve();
    GfxDevice* device = CurrentGfxDevice();
    if (material == nullptr || device == nullptr || results.replacementShader.Resolve() != nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    const Camera* camera = RenderManagerInstance().GetCurrentCamera();
    // This tests the projector's own layer against the camera's mask: layer 8 needs bit 0x100. The
    // layers of the renderers it hits are tested in the loop below.
    if (gameObject == nullptr || camera == nullptr || (camera->GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
        return;
    ProjectorMatrices matrices;
    ComputeMatrices(material, matrices);
    // Settings read from a file may be infinite or not numbers: such a projector casts nothing.
    if (!ProjectorMatrixFinite(matrices.projector) || !ProjectorMatrixFinite(matrices.distance) || !ProjectorMatrixFinite(matrices.clip) ||
        !ProjectorMatrixFinite(matrices.frustum))
        return;
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Plane planes[kPlaneFrustumCount];
    // The frustum matrix starts from world space, so the planes can be compared directly with each
    // node's world bounds.
    ExtractProjectionPlanes(matrices.frustum, planes);
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    // Drawing runs no scripts: the nodes and their renderers stay as culled.
    for (const VisibleNode& node : results.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.transform.worldAABB, planes) ||
            (m_IgnoreLayers.m_Bits & (1u << renderer->GetLayer())) != 0)
            continue;
        const TransformInfo& transform = renderer->GetUpdatedTransformInfo();
        // With the world matrix multiplied in, the shader can apply these to object-space
        // vertices. They differ per renderer and are written before its passes are set.
        builtins.matrices[kShaderMatProjector] = matrices.projector * transform.worldMatrix;
        builtins.matrices[kShaderMatProjectorDistance] = matrices.distance * transform.worldMatrix;
        builtins.matrices[kShaderMatProjectorClip] = matrices.clip * transform.worldMatrix;
        SetDeviceWorldMatrixAndType(transform.worldMatrix, transform.transformType);
        for (int pass = 0; pass < matrices.passCount; ++pass)
        {
            const VertexChannelAssigns* channels = material->SetPassWithShader(pass, matrices.shader, 0);
            if (channels == nullptr)
                continue;
            // The slot's own material just decides whether it opts out; its subset is drawn with
            // the projector pass set above.
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                if (!SlotIgnoresProjectors(renderer->GetMaterial(slot)))
                    renderer->Render(renderer->GetSubsetIndex(slot), *channels);
        }
    }
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

namespace
{
void InitializeProjectorClass()
{
    RegisterRenamedSerializedField("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterRenamedSerializedField("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}
}

void RegisterClassCallbacks_Projector()
{
    RegisterClassCallbacks(Projector::kClassID, &Projector::RegisterClass, &InitializeProjectorClass, nullptr, nullptr);
}
