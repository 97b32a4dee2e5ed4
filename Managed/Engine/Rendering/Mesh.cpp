/*
 * Lets scripts build and edit meshes, and read or replace the mesh used by a filter or skinned
 * renderer, by handing each request to the engine. Arrays are passed on with no null or length
 * test on this side, and these bodies keep no copy of the geometry.
 */
#include "Managed/Engine/Rendering/Mesh.h"

#include <cstdint>

namespace ovrinengine
{
void Mesh::CtorBody()
{
    // The new managed object passes itself, so the engine call can set up the mesh behind it.
    Internal_Create(this);
}
void Mesh::Internal_CreateBody(Ref<Mesh> mono)
{
    Calls::Internal_Create::Call(mono);
}
void Mesh::Clear(bool keepVertexLayout)
{
    Calls::Clear::Call(this, keepVertexLayout);
}
void Mesh::Clear()
{
    // The short form keeps the vertex layout; pass false to the other overload to drop it.
    Clear(true);
}
ArrayRef<Vector3> Mesh::get_vertices()
{
    // Each read is an engine call, so a loop over the vertices should fetch the array once
    // beforehand.
    return Calls::get_vertices::Call(this);
}
void Mesh::set_vertices(ArrayRef<Vector3> value)
{
    Calls::set_vertices::Call(this, value);
}
void Mesh::set_normals(ArrayRef<Vector3> value)
{
    Calls::set_normals::Call(this, value);
}
void Mesh::set_tangents(ArrayRef<Vector4> value)
{
    Calls::set_tangents::Call(this, value);
}
void Mesh::set_uv(ArrayRef<Vector2> value)
{
    Calls::set_uv::Call(this, value);
}
void Mesh::set_uv2(ArrayRef<Vector2> value)
{
    Calls::set_uv2::Call(this, value);
}
void Mesh::set_colors(ArrayRef<Color> value)
{
    Calls::set_colors::Call(this, value);
}
void Mesh::set_colors32(ArrayRef<Color32> value)
{
    Calls::set_colors32::Call(this, value);
}
void Mesh::set_triangles(ArrayRef<int32_t> value)
{
    Calls::set_triangles::Call(this, value);
}
void Mesh::SetTriangles(ArrayRef<int32_t> triangles, int32_t submesh)
{
    // Unlike set_triangles, this names the submesh the indices are for.
    Calls::SetTriangles::Call(this, triangles, submesh);
}
int32_t Mesh::get_vertexCount()
{
    return Calls::get_vertexCount::Call(this);
}
void Mesh::set_subMeshCount(int32_t value)
{
    Calls::set_subMeshCount::Call(this, value);
}
void Mesh::set_boneWeights(ArrayRef<BoneWeight> value)
{
    Calls::set_boneWeights::Call(this, value);
}
void Mesh::set_bindposes(ArrayRef<Matrix4x4> value)
{
    Calls::set_bindposes::Call(this, value);
}
void Mesh::RecalculateBounds()
{
    Calls::RecalculateBounds::Call(this);
}
void Mesh::RecalculateNormals()
{
    Calls::RecalculateNormals::Call(this);
}
void Mesh::Optimize()
{
    Calls::Optimize::Call(this);
}
void Mesh::MarkDynamic()
{
    Calls::MarkDynamic::Call(this);
}

Ref<Mesh> MeshFilter::get_mesh()
{
    // Uses a different engine call from get_sharedMesh, so the two getters should not be swapped
    // for one another.
    return Calls::get_mesh::Call(this);
}
void MeshFilter::set_mesh(Ref<Mesh> value)
{
    Calls::set_mesh::Call(this, value);
}
Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return Calls::get_sharedMesh::Call(this);
}
void MeshFilter::set_sharedMesh(Ref<Mesh> value)
{
    Calls::set_sharedMesh::Call(this, value);
}
Ref<Mesh> SkinnedMeshRenderer::get_sharedMesh()
{
    return Calls::get_sharedMesh::Call(this);
}
void SkinnedMeshRenderer::set_sharedMesh(Ref<Mesh> value)
{
    Calls::set_sharedMesh::Call(this, value);
}
}
