#pragma once
// InteractiveCloth: a free piece of cloth (m_Mesh) simulated in the main physics scene in world
// space, colliding with the scene's colliders, with friction, density, inflation pressure, two-way
// collision response, tearing, and attachments that pin it to colliders (made at creation only).
// A change the live kit cloth cannot take (density, tearable or not, the mesh) makes it anew from
// the mesh's rest pose. Main thread.

#include "Runtime/Physics/Cloth.h"

#include <vector>

class Collider;

namespace Ovrin
{
struct ClothAttachment
{
    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;
};

class InteractiveCloth : public Cloth
{
    OVRIN_DECLARE_OBJECT_CLASS(InteractiveCloth, Cloth, 160)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    InteractiveCloth(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    void FixedUpdate() override;
    void ProcessMeshData() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;

    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    float GetFriction() const { return m_Friction; }
    float GetDensity() const { return m_Density; }
    float GetPressure() const { return m_Pressure; }
    float GetCollisionResponse() const { return m_CollisionResponse; }
    float GetTearFactor() const { return m_TearFactor; }
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }
    bool IsTorn() const { return m_Torn; }

    // Pins the cloth to the collider's shape (made first when the collider may have one); false
    // without a shape or when the kit finds no particle in it.
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);

private:
    // Tearing added vertices: the pressure flag goes down until the next creation.
    void NoteTearing();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_TearFactor;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    std::vector<ClothAttachment> m_AttachedColliders;
    bool m_Torn = false;
    int32_t m_CreatedMesh = 0;
};
} // namespace Ovrin

using Ovrin::ClothAttachment;
using Ovrin::InteractiveCloth;

void RegisterClassCallbacks_InteractiveCloth();
