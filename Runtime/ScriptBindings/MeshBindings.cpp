// The native halves of OvrinEngine.Mesh. Vertex and index access to a mesh that is not readable is
// refused with an error naming the mesh, after the mesh is converted and before any array is read;
// the mesh's own checks refuse bad arrays. Managed arrays are read in place (null as empty).

#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstddef>
#include <functional>

namespace MeshBindings
{
using Managed = ovrinengine::Mesh;
using ovrinengine::BoneWeight;
using ovrinengine::Color;
using ovrinengine::Color32;
using ovrinengine::Matrix4x4;
using ovrinengine::Vector2;
using ovrinengine::Vector3;
using ovrinengine::Vector4;
using tavrec::vm::ArrayOf;

// The engine's skin reads a managed BoneWeight array as it lies.
static_assert(sizeof(BoneWeight) == sizeof(BoneInfluence));
static_assert(offsetof(BoneInfluence, weight) == 0 && offsetof(BoneInfluence, boneIndex) == 16);

::Mesh& ThisMesh(Managed* self)
{
    return *ScriptingWrapperToMeshOrThrow(Wrapper(self));
}

// False, with the error naming the mesh, when scripts may not touch its data.
bool IsReadable(const ::Mesh& mesh, const char* refusal)
{
    if (mesh.GetIsReadable())
        return true;
    ErrorStringObjectFormat(mesh.GetInstanceID(), refusal, mesh.GetName());
    return false;
}

template <class E> E* Elements(ArrayOf<E>* array)
{
    return array != nullptr ? array->Data() : nullptr;
}
template <class E> uint32_t Length(ArrayOf<E>* array)
{
    return array != nullptr ? uint32_t(array->Length()) : 0;
}

// The managed vectors and colours are laid out as their engine twins (pinned in MathBindings.cpp),
// so their arrays are read as the engine's.
template <class Native, class E> const Native* ElementsAs(ArrayOf<E>* array)
{
    static_assert(sizeof(Native) == sizeof(E) && alignof(Native) == alignof(E));
    return reinterpret_cast<const Native*>(Elements(array));
}

// Indices below 0 read as values above every vertex and are refused as out of bounds.
const uint32_t* Indices(ArrayOf<int32_t>* triangles)
{
    return reinterpret_cast<const uint32_t*>(Elements(triangles));
}

void Internal_Create(Managed* mono)
{
    if (mono == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (ScriptingObjectGetInstanceID(Wrapper(mono)) != 0)
        ScriptingThrowArgumentFormat("The mesh is bound to an engine object already.");
    // Empty and readable, awoken as made from code (mode 4).
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>(kMemBaseObject, 4);
    CreateScriptingWrapperFor(Wrapper(mono), mesh);
}

void Clear(Managed* self, ManagedBoolean keepVertexLayout)
{
    ThisMesh(self).Clear(keepVertexLayout);
}

ArrayOf<Vector3>* get_vertices(Managed* self)
{
    ::Mesh& mesh = ThisMesh(self);
    const VertexData& data = mesh.GetVertexData();
    if (!IsReadable(mesh, "Not allowed to access vertices on mesh '%s'") ||
        !data.HasChannel(kVertexChannelPosition) || data.GetDataPointer() == nullptr)
        return ArrayOf<Vector3>::New(0);
    ArrayOf<Vector3>* positions = ArrayOf<Vector3>::New(int32_t(data.GetVertexCount()));
    // Packed floats; stored halves or bytes widen, and fewer stored components leave the rest 0.
    StreamInfo packed[kVertexStreamCount] = {};
    packed[0].stride = sizeof(Vector3);
    ChannelInfo channels[kVertexChannelCount] = {};
    channels[kVertexChannelPosition] = {0, 0, uint8_t(ChannelFormat::Float32), 3};
    CopyVertexChannels(data.GetVertexCount(), 1u << kVertexChannelPosition, data.GetStreams(),
                       data.GetChannels(), data.GetDataPointer(), packed, channels,
                       reinterpret_cast<uint8_t*>(positions->Data()));
    return positions;
}

// A channel set from a script: refused, naming the channel, for a mesh that is not readable; the
// mesh itself checks the array.
template <class Native, class E, class Set>
void SetReadableChannel(Managed* self, ArrayOf<E>* values, const char* refusal, Set set)
{
    ::Mesh& mesh = ThisMesh(self);
    if (IsReadable(mesh, refusal))
        std::invoke(set, mesh, ElementsAs<Native>(values), Length(values));
}

void set_vertices(Managed* self, ArrayOf<Vector3>* positions)
{
    SetReadableChannel<Vector3f>(self, positions, "Not allowed to access vertices on mesh '%s'",
                                 &::Mesh::SetVertices);
}

void set_normals(Managed* self, ArrayOf<Vector3>* normals)
{
    SetReadableChannel<Vector3f>(self, normals, "Not allowed to access normals on mesh '%s'",
                                 &::Mesh::SetNormals);
}

void set_tangents(Managed* self, ArrayOf<Vector4>* tangents)
{
    SetReadableChannel<Vector4f>(self, tangents, "Not allowed to access tangents on mesh '%s'",
                                 &::Mesh::SetTangents);
}

void set_uv(Managed* self, ArrayOf<Vector2>* uvs)
{
    SetReadableChannel<Vector2f>(self, uvs, "Not allowed to access uv on mesh '%s'",
                                 [](::Mesh& mesh, const Vector2f* uv, uint32_t count)
                                 { mesh.SetUV(0, uv, count); });
}

void set_uv2(Managed* self, ArrayOf<Vector2>* uvs)
{
    SetReadableChannel<Vector2f>(self, uvs, "Not allowed to access uv2 on mesh '%s'",
                                 [](::Mesh& mesh, const Vector2f* uv, uint32_t count)
                                 { mesh.SetUV(1, uv, count); });
}

void set_colors(Managed* self, ArrayOf<Color>* colors)
{
    SetReadableChannel<ColorRGBAf>(self, colors, "Not allowed to access colors on mesh '%s'",
                                   &::Mesh::SetColors);
}

void set_colors32(Managed* self, ArrayOf<Color32>* colors)
{
    SetReadableChannel<ColorRGBA32>(self, colors, "Not allowed to access colors on mesh '%s'",
                                    &::Mesh::SetColors32);
}

void set_triangles(Managed* self, ArrayOf<int32_t>* triangles)
{
    ::Mesh& mesh = ThisMesh(self);
    if (!IsReadable(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    mesh.SetSubMeshCount(1, true);
    mesh.SetTriangles(Indices(triangles), Length(triangles), 0, kPrimitiveTriangles);
}

void SetTriangles(Managed* self, ArrayOf<int32_t>* triangles, int32_t submesh)
{
    ::Mesh& mesh = ThisMesh(self);
    if (!IsReadable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        return;
    mesh.SetTriangles(Indices(triangles), Length(triangles), uint32_t(submesh), kPrimitiveTriangles);
}

int32_t get_vertexCount(Managed* self)
{
    return int32_t(ThisMesh(self).GetVertexCount());
}

void set_subMeshCount(Managed* self, int32_t count)
{
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    ThisMesh(self).SetSubMeshCount(uint32_t(count), true);
}

void set_boneWeights(Managed* self, ArrayOf<BoneWeight>* weights)
{
    ThisMesh(self).SetBoneWeights(reinterpret_cast<const BoneInfluence*>(Elements(weights)), Length(weights));
}

void set_bindposes(Managed* self, ArrayOf<Matrix4x4>* poses)
{
    ThisMesh(self).SetBindposes(ElementsAs<Matrix4x4f>(poses), Length(poses));
}

void RecalculateBounds(Managed* self)
{
    ::Mesh& mesh = ThisMesh(self);
    if (IsReadable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void RecalculateNormals(Managed* self)
{
    ::Mesh& mesh = ThisMesh(self);
    if (IsReadable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// Nothing to do, not even converting the mesh.
void Optimize(Managed*) {}

void MarkDynamic(Managed* self)
{
    ::Mesh& mesh = ThisMesh(self);
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_Create>(&Internal_Create),
    Bind<Managed::Calls::Clear>(&Clear),
    Bind<Managed::Calls::get_vertices>(&get_vertices),
    Bind<Managed::Calls::set_vertices>(&set_vertices),
    Bind<Managed::Calls::set_normals>(&set_normals),
    Bind<Managed::Calls::set_tangents>(&set_tangents),
    Bind<Managed::Calls::set_uv>(&set_uv),
    Bind<Managed::Calls::set_uv2>(&set_uv2),
    Bind<Managed::Calls::set_colors>(&set_colors),
    Bind<Managed::Calls::set_colors32>(&set_colors32),
    Bind<Managed::Calls::set_triangles>(&set_triangles),
    Bind<Managed::Calls::SetTriangles>(&SetTriangles),
    Bind<Managed::Calls::get_vertexCount>(&get_vertexCount),
    Bind<Managed::Calls::set_subMeshCount>(&set_subMeshCount),
    Bind<Managed::Calls::set_boneWeights>(&set_boneWeights),
    Bind<Managed::Calls::set_bindposes>(&set_bindposes),
    Bind<Managed::Calls::RecalculateBounds>(&RecalculateBounds),
    Bind<Managed::Calls::RecalculateNormals>(&RecalculateNormals),
    Bind<Managed::Calls::Optimize>(&Optimize),
    Bind<Managed::Calls::MarkDynamic>(&MarkDynamic),
};
}
