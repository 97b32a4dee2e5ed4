// The internal calls of OvrinEngine.Mesh (InternalCall.h).
struct Calls
{
    using Internal_Create = InternalCall<"OvrinEngine.Mesh::Internal_Create(OvrinEngine.Mesh)", void(Mesh*)>;
    using Clear = InternalCall<"OvrinEngine.Mesh::Clear(System.Boolean)", void(Mesh*, bool)>;
    using set_triangles =
        InternalCall<"OvrinEngine.Mesh::set_triangles(System.Int32[])", void(Mesh*, ArrayOf<int32_t>*)>;
    using SetTriangles = InternalCall<"OvrinEngine.Mesh::SetTriangles(System.Int32[],System.Int32)",
                                      void(Mesh*, ArrayOf<int32_t>*, int32_t)>;
    using get_vertexCount = InternalCall<"OvrinEngine.Mesh::get_vertexCount()", int32_t(Mesh*)>;
    using set_subMeshCount = InternalCall<"OvrinEngine.Mesh::set_subMeshCount(System.Int32)", void(Mesh*, int32_t)>;
    using set_boneWeights = InternalCall<"OvrinEngine.Mesh::set_boneWeights(OvrinEngine.BoneWeight[])",
                                         void(Mesh*, ArrayOf<BoneWeight>*)>;
    using RecalculateBounds = InternalCall<"OvrinEngine.Mesh::RecalculateBounds()", void(Mesh*)>;
    using RecalculateNormals = InternalCall<"OvrinEngine.Mesh::RecalculateNormals()", void(Mesh*)>;
    using Optimize = InternalCall<"OvrinEngine.Mesh::Optimize()", void(Mesh*)>;
    using MarkDynamic = InternalCall<"OvrinEngine.Mesh::MarkDynamic()", void(Mesh*)>;
};
