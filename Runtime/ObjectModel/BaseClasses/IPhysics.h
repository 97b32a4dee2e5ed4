#pragma once
// The 3D physics layer as the rest of the engine sees it; its operations come with that layer.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>

class Matrix4x4f;
class Object;

class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Cooked forms of a mesh (form 0 a triangle mesh, 1 a convex mesh), as opaque handles of the
    // layer. Until the layer cooks, nothing is made.
    virtual void* CookAndCreateMesh(Object& mesh, int form, const Matrix4x4f& transform, bool flag)
    {
        (void)mesh, (void)form, (void)transform, (void)flag;
        return nullptr;
    }
    // Cooked data of a mesh, made while it is read, turned into a form at its load step.
    virtual void* CookMeshToData(Object& mesh, int form)
    {
        (void)mesh, (void)form;
        return nullptr;
    }
    virtual void* CreateMeshFromCookedData(int form, void* cooked)
    {
        (void)form, (void)cooked;
        return nullptr;
    }
    virtual void ReleaseCookedData(void* cooked) { (void)cooked; }
    virtual void ReleaseTriangleMesh(void* mesh) { (void)mesh; }
    virtual void ReleaseConvexMesh(void* mesh) { (void)mesh; }
    // Gives a cloth its skinned source vertices (normals and tangents null when not skinned).
    virtual void UpdateClothSource(Object& cloth, const uint8_t* vertices, const uint8_t* normals,
                                   const uint8_t* tangents, int stride)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride;
    }
    // The world's gravity, which particle systems scale by their gravity modifier.
    virtual Vector3f GetGravity() const { return Vector3f(0.0f, 0.0f, 0.0f); }
};

// The process-wide slot: null until the module's start-up sets it.
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
