// The native halves of OvrinEngine.SkinnedMeshRenderer: the mesh it deforms (null allowed).

#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace SkinnedMeshRendererBindings
{
using Managed = ovrinengine::SkinnedMeshRenderer;
using ManagedMesh = ovrinengine::Mesh;

// The native mesh is handed back as its managed wrapper, cast to the type the call declares.
ManagedMesh* get_sharedMesh(Managed* self)
{
    return ManagedAs<ManagedMesh>(ObjectToScriptingWrapper(Self<SkinnedMeshRenderer>(self).GetSharedMesh()));
}

void set_sharedMesh(Managed* self, ManagedMesh* mesh)
{
    // The receiver is resolved before the mesh argument is looked at.
    SkinnedMeshRenderer& renderer = Self<SkinnedMeshRenderer>(self);
    // A null wrapper, a mesh that is gone and an object of another class all arrive at
    // SetSharedMesh as null.
    renderer.SetSharedMesh(ScriptingWrapperToMesh(Wrapper(mesh)));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_sharedMesh>(&get_sharedMesh),
    Bind<Managed::Calls::set_sharedMesh>(&set_sharedMesh),
};
}
