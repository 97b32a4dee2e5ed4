#pragma once
// MeshFilter: names the mesh its game object shows and hands it to the siblings that draw or emit
// it. Those live in areas above, so each registers a hand-over function here.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"

class Mesh;
class MeshFilter;

// Gives the filter's mesh to the caller's kind of sibling on the filter's game object. With
// onlyWhenDifferent the sibling is told only when its current mesh is another one.
using MeshFilterHandOffFunction = void (*)(MeshFilter& filter, bool onlyWhenDifferent);
void AddMeshFilterHandOff(MeshFilterHandOffFunction function);

class MeshFilter : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshFilter, Component, 33)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void AfterLoad(int mode) override;

    // Stores the mesh and hands it to every sibling, changed or not.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_Mesh; }
    void SetInstantiatedMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }
    // The filter's own mesh, copied from the shared one (or made empty) on first use, which it
    // then shows.
    Mesh* GetInstantiatedMesh();
    // Like SetSharedMesh without storing: only siblings showing another mesh are told.
    void AssignMeshToSiblings();

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterClassCallbacks_MeshFilter();
