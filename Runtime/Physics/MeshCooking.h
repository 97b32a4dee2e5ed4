#pragma once
// Collision data of a mesh and its cooking: positions and triangle indices extracted (strips made
// triangle lists) and welded, scaled, and cooked by the kit into a memory stream; the kit's convex
// or triangle mesh made from it. The cooked forms are opaque handles to everyone else.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Mesh;
class MemoryStream;

// Transform types of a scale matrix: bits for uniform and non-uniform scale, and a mirror.
enum CollisionTransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kMirrorTransform = 4,
};

// The mesh's positions and welded 16-bit triangle indices; false (logged as the fault asks) for a
// mesh without vertices, unreadable, with a submesh that is not triangles or a strip, more than
// 65,536 vertices or an index beyond them.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>& remap);
// Cooks into the stream: the convex hull of the positions, or the triangles (facing flipped under
// a mirror). Positions are multiplied by scale's rotation-scale part when transformType is not 0.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scale, int transformType, MemoryStream& out);
// Cooks and makes the kit's convex mesh (PhysicsKit::ConvexMesh*) or triangle mesh
// (PhysicsKit::TriangleMesh*); null when cooking or making fails.
void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scale, int transformType);
// A new stream (the caller's) cooked unscaled; it holds what was written even when cooking failed.
MemoryStream* CookCollisionMeshToNewStream(const Mesh& mesh, bool convex);
// The kit mesh of cooked data; null when the SDK is missing or refuses it.
void* CreateMeshFromCookedStream(bool convex, MemoryStream& stream);
// Releases a kit mesh that CreateCollisionMesh or CreateMeshFromCookedStream made.
void ReleaseCollisionMesh(bool convex, void* kitMesh);
