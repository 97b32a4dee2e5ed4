// The internal calls of OvrinEngine.Mesh (InternalCall.h).
struct Calls
{
    using Internal_Create = InternalCall<"OvrinEngine.Mesh::Internal_Create(OvrinEngine.Mesh)", void(Mesh*)>;
    using Clear = InternalCall<"OvrinEngine.Mesh::Clear(System.Boolean)", void(Mesh*, bool)>;
    using get_vertices = InternalCall<"OvrinEngine.Mesh::get_vertices()", ArrayOf<Vector3>*(Mesh*)>;
    using set_vertices =
        InternalCall<"OvrinEngine.Mesh::set_vertices(OvrinEngine.Vector3[])", void(Mesh*, ArrayOf<Vector3>*)>;
    using set_normals =
        InternalCall<"OvrinEngine.Mesh::set_normals(OvrinEngine.Vector3[])", void(Mesh*, ArrayOf<Vector3>*)>;
    using set_tangents =
        InternalCall<"OvrinEngine.Mesh::set_tangents(OvrinEngine.Vector4[])", void(Mesh*, ArrayOf<Vector4>*)>;
    using set_uv = InternalCall<"OvrinEngine.Mesh::set_uv(OvrinEngine.Vector2[])", void(Mesh*, ArrayOf<Vector2>*)>;
    using set_uv2 = InternalCall<"OvrinEngine.Mesh::set_uv2(OvrinEngine.Vector2[])", void(Mesh*, ArrayOf<Vector2>*)>;
    using set_colors = InternalCall<"OvrinEngine.Mesh::set_colors(OvrinEngine.Color[])", void(Mesh*, ArrayOf<Color>*)>;
    using set_colors32 =
        InternalCall<"OvrinEngine.Mesh::set_colors32(OvrinEngine.Color32[])", void(Mesh*, ArrayOf<Color32>*)>;
    using set_triangles =
        InternalCall<"OvrinEngine.Mesh::set_triangles(System.Int32[])", void(Mesh*, ArrayOf<int32_t>*)>;
    using SetTriangles = InternalCall<"OvrinEngine.Mesh::SetTriangles(System.Int32[],System.Int32)",
                                      void(Mesh*, ArrayOf<int32_t>*, int32_t)>;
    using get_vertexCount = InternalCall<"OvrinEngine.Mesh::get_vertexCount()", int32_t(Mesh*)>;
    using set_subMeshCount = InternalCall<"OvrinEngine.Mesh::set_subMeshCount(System.Int32)", void(Mesh*, int32_t)>;
    using set_boneWeights = InternalCall<"OvrinEngine.Mesh::set_boneWeights(OvrinEngine.BoneWeight[])",
                                         void(Mesh*, ArrayOf<BoneWeight>*)>;
    using set_bindposes = InternalCall<"OvrinEngine.Mesh::set_bindposes(OvrinEngine.Matrix4x4[])",
                                       void(Mesh*, ArrayOf<Matrix4x4>*)>;
    using RecalculateBounds = InternalCall<"OvrinEngine.Mesh::RecalculateBounds()", void(Mesh*)>;
    using RecalculateNormals = InternalCall<"OvrinEngine.Mesh::RecalculateNormals()", void(Mesh*)>;
    using Optimize = InternalCall<"OvrinEngine.Mesh::Optimize()", void(Mesh*)>;
    using MarkDynamic = InternalCall<"OvrinEngine.Mesh::MarkDynamic()", void(Mesh*)>;
};
