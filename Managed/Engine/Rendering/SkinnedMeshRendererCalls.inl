// The internal calls of OvrinEngine.SkinnedMeshRenderer (InternalCall.h).
struct Calls
{
    using get_sharedMesh =
        InternalCall<"OvrinEngine.SkinnedMeshRenderer::get_sharedMesh()", Mesh*(SkinnedMeshRenderer*)>;
    using set_sharedMesh = InternalCall<"OvrinEngine.SkinnedMeshRenderer::set_sharedMesh(OvrinEngine.Mesh)",
                                        void(SkinnedMeshRenderer*, Mesh*)>;
};
