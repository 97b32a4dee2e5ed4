#pragma once
// PhysicMaterial: friction, bounciness, their combine modes and an optional anisotropic friction
// pair, held by one kit material of the main scene. Shapes carry its 16-bit kit index, not the
// asset, so reloading the kit material changes every shape that uses it at once. Main thread.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class PhysicMaterial : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject, 134)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void Reset() override;
    // Makes or reloads the kit material, then its anisotropy; copies into kit material 0 when this is
    // the manager's default material.
    void AfterLoad(int mode) override;
    bool ReleaseOwnedResources() override;

    // The kit material's values into the scene's material 0.
    void CopyToDefaultMaterial();
    // Direction (0, 0, 0) and the flag off below length 0.1, else the unit direction and the flag on.
    void ApplyAnisotropy();
    // The description the fields give (bounciness clamped to 0..1).
    void BuildKitDesc(PhysicsKit::MaterialDesc& desc) const;

    // What shapes carry: 0xFFFF until the kit material was made.
    uint16_t GetKitMaterialIndex() const { return static_cast<uint16_t>(m_KitMaterialIndex); }
    PhysicsKit::Material* GetKitMaterial() const { return m_KitMaterial; }
    void SetKitMaterial(PhysicsKit::Material* material, int32_t index)
    {
        m_KitMaterial = material;
        m_KitMaterialIndex = index;
    }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    void SetBounciness(float value) { m_Bounciness = value; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }
    void SetFrictionDirection2(const Vector3f& direction) { m_FrictionDirection2 = direction; }
    void SetDynamicFriction2(float value) { m_DynamicFriction2 = value; }
    void SetStaticFriction2(float value) { m_StaticFriction2 = value; }

private:
    void ReleaseKitMaterial();

    Vector3f m_FrictionDirection2;
    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int32_t m_KitMaterialIndex;
    PhysicsKit::Material* m_KitMaterial;
};

// A material's kit values kept while the main scene is made anew.
struct SavedPhysicMaterial
{
    int32_t instanceID;
    PhysicsKit::MaterialDesc desc;
};

// Every live physic material's kit material saved into saved (when not null) and released.
void SavePhysicMaterialsAndRelease(std::vector<SavedPhysicMaterial>* saved);
// Each saved material made again in the current main scene, then its after-load step; a refused one
// logs "Invalid physics material " with its name and keeps index 0.
void RestorePhysicMaterials(std::vector<SavedPhysicMaterial>& saved);

void RegisterClassCallbacks_PhysicMaterial();
