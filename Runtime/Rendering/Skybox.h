#pragma once
// Skybox: a camera's own sky material (else the level's render settings give one). The sky is the
// material drawn on a cube around the camera, behind everything: a shader of six passes face by
// face with ordinary texture coordinates, any other pass by pass on the whole cube with the
// direction as a three-component texture coordinate (a cube-map sky).

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Camera;
class Material;

class Skybox : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Skybox, Behaviour, 45)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // Found through its game object, not through a list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    // Draws the sky for the camera; nothing without a material. The device's world, view and
    // projection matrices are those of before when it returns.
    static void RenderSkybox(Material* material, Camera& camera);

    PPtr<Material> m_CustomSkybox;
};

void RegisterClassCallbacks_Skybox();
