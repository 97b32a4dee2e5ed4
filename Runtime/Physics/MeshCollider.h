#pragma once
// MeshCollider: a collider whose shape is its mesh, either the convex hull of its vertices or its
// triangles. Unscaled, it shares the cooked kit mesh the Mesh caches; under scale (or once the mesh
// changed since that was cooked) it cooks a private one with the scale in its positions, released
// with the shape. It is a user of its mesh while it has a shape: the mesh's deletion releases it.

#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Physics/Collider.h"

class Mesh;

class MeshCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;

    // A live shape whose convex or smooth flag no longer matches the stored one is made again.
    void AfterLoad(int mode) override;
    // The game object's mesh filter's mesh when none is set; not convex, not smooth.
    void Reset() override;
    void Create(Rigidbody* ignore) override;
    // A scale change cooks again.
    void ApplyScale() override;
    // Leaves the mesh's users; releases a private cooked mesh.
    void Cleanup() override;
    // Onto another actor with the same kit mesh.
    void Rebuild() override;
    void TransformChanged(uint32_t changeMask) override;

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    bool SharesCookedMesh() const { return m_SharesCookedMesh; }
    // The kit mesh of the live shape (a PhysicsKit::ConvexMesh or TriangleMesh), null without one.
    void* GetKitMesh() const;

private:
    void CreateMeshShape(void* kitMesh, Rigidbody* ignore);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharesCookedMesh;
    PPtr<Mesh> m_Mesh;
    int32_t m_BuiltFromMesh;
    ListNode<Object> m_MeshUserNode;
};

void RegisterClassCallbacks_MeshCollider();
