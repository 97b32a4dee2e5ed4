/*
 * Implements the script side of meshes: the bone influences of a vertex, and the mesh, filter and
 * skinned renderer members. BoneWeight is plain data whose comparisons and hash are computed here.
 * The mesh, filter and renderer members hold no data here and forward to engine calls, passing the
 * object itself first. A mesh's constructor registers the new object through Internal_Create.
 */
#include "Managed/Engine/Mesh.h"

#include "Managed/Engine/ManagedFloat.h"

#include <cstdint>

namespace ovrinengine
{
namespace
{
bool SameBones(BoneWeight a, BoneWeight b)
{
    // Compares slot by slot, so the same bones listed in another order do not match.
    return a.get_boneIndex0() == b.get_boneIndex0() && a.get_boneIndex1() == b.get_boneIndex1() &&
           a.get_boneIndex2() == b.get_boneIndex2() && a.get_boneIndex3() == b.get_boneIndex3();
}
}

float BoneWeight::get_weight0() { return m_Weight0; }
float BoneWeight::get_weight1() { return m_Weight1; }
float BoneWeight::get_weight2() { return m_Weight2; }
float BoneWeight::get_weight3() { return m_Weight3; }
int32_t BoneWeight::get_boneIndex0() { return m_BoneIndex0; }
int32_t BoneWeight::get_boneIndex1() { return m_BoneIndex1; }
int32_t BoneWeight::get_boneIndex2() { return m_BoneIndex2; }
int32_t BoneWeight::get_boneIndex3() { return m_BoneIndex3; }
// The weight setters store the value as given; nothing here makes the four weights add up to 1.
void BoneWeight::set_weight0(float value) { m_Weight0 = value; }
void BoneWeight::set_weight1(float value) { m_Weight1 = value; }
void BoneWeight::set_weight2(float value) { m_Weight2 = value; }
void BoneWeight::set_weight3(float value) { m_Weight3 = value; }
void BoneWeight::set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
void BoneWeight::set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
void BoneWeight::set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
void BoneWeight::set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

int32_t BoneWeight::GetHashCodeBody()
{
    // Each of the eight fields gets its own shift or operator, so swapping bones or weights tends
    // to change the hash. For bones 1, 2, 4 and 6 the index part is 1 ^ 8 ^ 1 ^ 3 = 11.
    return m_BoneIndex0 ^ ShiftLeft(m_BoneIndex1, 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
           ShiftLeft(SingleHash(m_Weight0), 5) ^ ShiftLeft(SingleHash(m_Weight1), 4) ^
           (SingleHash(m_Weight2) >> 4) ^ (SingleHash(m_Weight3) >> 3);
}

bool BoneWeight::EqualsBody(TavrecObjectHeader* other)
{
    // Stricter than the equality operator: the weights are compared one by one, not by the length
    // of their difference. Null from the unboxing step gives false before any field is read.
    const BoneWeight* that = Unboxed<BoneWeight>(other);
    return that != nullptr && SameBones(*this, *that) && SingleEquals(m_Weight0, that->m_Weight0) &&
           SingleEquals(m_Weight1, that->m_Weight1) && SingleEquals(m_Weight2, that->m_Weight2) &&
           SingleEquals(m_Weight3, that->m_Weight3);
}

bool BoneWeight::op_EqualityBody(BoneWeight lhs, BoneWeight rhs)
{
    // Vector4 ==: the squared length of the weights' difference below 9.99999944e-11.
    const float d0 = lhs.m_Weight0 - rhs.m_Weight0, d1 = lhs.m_Weight1 - rhs.m_Weight1;
    // A shift of 1e-6 in two weights sums to 2e-12 and still counts as equal; a shift of 1e-4 in
    // one gives 1e-8 and does not.
    const float d2 = lhs.m_Weight2 - rhs.m_Weight2, d3 = lhs.m_Weight3 - rhs.m_Weight3;
    // Only the weights have a tolerance; the bone indices must match exactly, even in a slot whose
    // weight is 0.
    return SameBones(lhs, rhs) && NearlyEqualSquared(d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3);
}

bool BoneWeight::op_InequalityBody(BoneWeight lhs, BoneWeight rhs)
{
    return !op_Equality(lhs, rhs);
}

void Mesh::CtorBody()
{
    // The managed object goes to the engine during construction, so a mesh made by script is set
    // up before its creator can fill it.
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
    // The short form keeps the vertex layout; pass false to the other overload to give it up.
    Clear(true);
}
ArrayRef<Vector3> Mesh::get_vertices()
{
    // Every read is an engine call, so a loop over the vertices should fetch the array once into a
    // local.
    return Calls::get_vertices::Call(this);
}
void Mesh::set_vertices(ArrayRef<Vector3> value)
{
    // The array is handed over whole; changing one vertex from script means getting the array,
    // editing it and assigning it through this setter.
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
    // Unlike the triangles property, this form names the submesh that the indices are for; the
    // index is passed on without a range check here.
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
    // None of the setters here calls this or RecalculateNormals; they are separate requests for
    // the caller to make.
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
    // Goes to a different engine call than get_sharedMesh, so the two getters must not be merged.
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
    // This Calls belongs to SkinnedMeshRenderer, so the call is separate from the MeshFilter one
    // of the same name.
    return Calls::get_sharedMesh::Call(this);
}
void SkinnedMeshRenderer::set_sharedMesh(Ref<Mesh> value)
{
    Calls::set_sharedMesh::Call(this, value);
}
}
