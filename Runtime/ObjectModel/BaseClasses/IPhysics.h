#pragma once
// The 3D physics layer as the rest of the engine sees it, in its fixed slot order: body state for
// networking, velocity for audio, gravity for particles, collision meshes, the capsule height, the
// collision record for scripts, collider and mesh-collider references, cooking, height fields and
// skinned cloth. Each operation does nothing (or answers nothing) until the layer overrides it.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>

class Matrix4x4f;
class Object;

// What network state synchronisation reads and writes of a rigid body.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;

    virtual void SetRigidbodyState(Object& body, const RigidbodyState& state) { (void)body, (void)state; }
    virtual void GetRigidbodyState(Object& body, RigidbodyState& state) { (void)body, (void)state; }
    virtual Vector3f GetRigidbodyVelocity(Object& body)
    {
        (void)body;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The world's gravity, which particle systems scale by their gravity modifier.
    virtual Vector3f GetGravity() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    // Cooked data of a mesh turned into a form (0 a triangle mesh, 1 a convex mesh) at its load step.
    virtual void* CreateMeshFromCookedData(int form, void* cooked)
    {
        (void)form, (void)cooked;
        return nullptr;
    }
    virtual void ReleaseTriangleMesh(void* mesh) { (void)mesh; }
    virtual void ReleaseConvexMesh(void* mesh) { (void)mesh; }
    virtual void SetCapsuleHeight(Object& capsule, float height) { (void)capsule, (void)height; }
    // The managed collision object of an OnCollision message's parameter; null without a scripting
    // layer to build it.
    virtual void* ConvertCollision(void* contact)
    {
        (void)contact;
        return nullptr;
    }
    // The instance ID of a collider's physic material, 0 for none.
    virtual int32_t GetColliderMaterial(Object& collider)
    {
        (void)collider;
        return 0;
    }
    // The instance ID of a mesh collider's mesh, 0 for none.
    virtual int32_t GetMeshColliderMesh(Object& meshCollider)
    {
        (void)meshCollider;
        return 0;
    }
    // Cooks a mesh's form into the stream the caller gives; false when it cannot.
    virtual bool CookMesh(Object& mesh, int form, const Matrix4x4f& transform, bool flag, void* stream)
    {
        (void)mesh, (void)form, (void)transform, (void)flag, (void)stream;
        return false;
    }
    // Cooked forms of a mesh, as opaque handles of the layer. Until the layer cooks, nothing is made.
    virtual void* CookAndCreateMesh(Object& mesh, int form, const Matrix4x4f& transform, bool flag)
    {
        (void)mesh, (void)form, (void)transform, (void)flag;
        return nullptr;
    }
    // Cooked data of a mesh in a new stream, made while it is read.
    virtual void* CookMeshToData(Object& mesh, int form)
    {
        (void)mesh, (void)form;
        return nullptr;
    }
    virtual void ReleaseCookedData(void* cooked) { (void)cooked; }
    virtual void ReleaseHeightField(void* heightField) { (void)heightField; }
    virtual void* CreateHeightField(const void* description)
    {
        (void)description;
        return nullptr;
    }
    // Gives a cloth its skinned source vertices (normals and tangents null when not skinned).
    virtual void UpdateClothSource(Object& cloth, const uint8_t* vertices, const uint8_t* normals,
                                   const uint8_t* tangents, int stride)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride;
    }
};

// The process-wide slot: null until the module's start-up sets it.
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
