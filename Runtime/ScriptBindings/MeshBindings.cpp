// The native halves of OvrinEngine.Mesh. Vertex and index access to a mesh that is not readable is
// refused with an error naming the mesh, after the mesh is converted and before any array is read;
// the mesh's own checks refuse bad arrays. Managed arrays are read in place (null as empty).

#include "Managed/Engine/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstddef>

namespace MeshBindings
{
using Managed = ovrinengine::Mesh;
using ovrinengine::BoneWeight;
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
    Bind<Managed::Calls::set_triangles>(&set_triangles),
    Bind<Managed::Calls::SetTriangles>(&SetTriangles),
    Bind<Managed::Calls::get_vertexCount>(&get_vertexCount),
    Bind<Managed::Calls::set_subMeshCount>(&set_subMeshCount),
    Bind<Managed::Calls::set_boneWeights>(&set_boneWeights),
    Bind<Managed::Calls::RecalculateBounds>(&RecalculateBounds),
    Bind<Managed::Calls::RecalculateNormals>(&RecalculateNormals),
    Bind<Managed::Calls::Optimize>(&Optimize),
    Bind<Managed::Calls::MarkDynamic>(&MarkDynamic),
};
}
