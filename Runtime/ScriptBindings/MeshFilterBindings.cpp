// The native halves of OvrinEngine.MeshFilter: the mesh it shows. The sharedMesh setter stores the
// argument's instance ID as it is (a destroyed mesh's too); mesh stores what the argument resolves to.

#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace MeshFilterBindings
{
using Managed = ovrinengine::MeshFilter;
using ManagedMesh = ovrinengine::Mesh;

ManagedMesh* Wrapped(Mesh* mesh)
{
    return ManagedAs<ManagedMesh>(ObjectToScriptingWrapper(mesh));
}

ManagedMesh* get_mesh(Managed* self)
{
    return Wrapped(Self<MeshFilter>(self).GetInstantiatedMesh());
}

void set_mesh(Managed* self, ManagedMesh* mesh)
{
    MeshFilter& filter = Self<MeshFilter>(self);
    filter.SetInstantiatedMesh(ScriptingWrapperToMesh(Wrapper(mesh)));
}

ManagedMesh* get_sharedMesh(Managed* self)
{
    return Wrapped(Self<MeshFilter>(self).GetSharedMeshPPtr().Resolve());
}

void set_sharedMesh(Managed* self, ManagedMesh* mesh)
{
    MeshFilter& filter = Self<MeshFilter>(self);
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectGetInstanceID(Wrapper(mesh))));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_mesh>(&get_mesh),
    Bind<Managed::Calls::set_mesh>(&set_mesh),
    Bind<Managed::Calls::get_sharedMesh>(&get_sharedMesh),
    Bind<Managed::Calls::set_sharedMesh>(&set_sharedMesh),
};
}
