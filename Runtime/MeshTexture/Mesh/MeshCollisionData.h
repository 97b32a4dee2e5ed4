#pragma once
// The cooked physics forms of a mesh, one triangle mesh and one convex mesh, made on first use
// through the physics layer and shared by the colliders that use the mesh unscaled. Between the
// read and the load step a form's field may hold cooked data instead.

class Mesh;

class MeshCollisionData
{
public:
    MeshCollisionData() = default;
    ~MeshCollisionData() { Release(); }
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // Releases both forms; the dirty mark stays.
    void Release();
    // Marks the forms stale, when there are any.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    // The form, cooked on first use; null while the layer cannot cook it (tried again next time).
    void* GetTriangleMesh(Mesh& mesh);
    void* GetConvexMesh(Mesh& mesh);
    // Right after the mesh is read: cooked data of the forms its usage flags ask for, in place of
    // whatever the fields held.
    void HandleMeshEvent(Mesh& mesh);
    // The load step's part: stale unless mode has bit 1; with bit 2 the cooked data become forms,
    // without it they are dropped. A form asked for before the load step is made from them too.
    void OnMeshModified(int mode);

private:
    void MakeFormsFromCookedData();

    void* m_ConvexMesh = nullptr;
    void* m_TriangleMesh = nullptr;
    bool m_HoldsCookedData = false; // the fields hold cooked data, not forms
    bool m_Dirty = false;
};
