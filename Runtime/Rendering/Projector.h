#pragma once
// Projector: casts its material onto the renderers inside its frustum. While enabled it is a camera
// renderable at its material's queue (2501, after the opaque geometry, for queue 2000 or no
// material) and draws every visible renderer its frustum touches again with the material's passes,
// which read "_Projector", "_ProjectorDistance" and "_ProjectorClip".

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

class Material;
class Shader;

struct ProjectorMatrices
{
    Matrix4x4f projector; // world to projective texture coordinates
    Matrix4x4f distance;  // x: distance along the forward axis / far
    Matrix4x4f clip;      // x: (distance - near) / (far - near)
    Matrix4x4f frustum;   // world to the projector's clip space
    Material* material = nullptr;
    Shader* shader = nullptr;
    int passCount = 0;
};

class Projector : public Behaviour, public Renderable
{
    OVRIN_DECLARE_OBJECT_CLASS(Projector, Behaviour, 119)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Leaves the camera renderables however it goes.
    ~Projector() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(const CameraCullResults& results) override;

    void GetProjectionMatrix(Matrix4x4f& out) const;
    void ComputeMatrices(Material* material, ProjectorMatrices& out) const;
    // The camera renderables' key the projector joins under.
    int GetRenderQueueKey() const;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    BitField m_IgnoreLayers;
    PPtr<Material> m_Material;
};

void RegisterClassCallbacks_Projector();
