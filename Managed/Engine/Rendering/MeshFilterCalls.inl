// The internal calls of OvrinEngine.MeshFilter (InternalCall.h).
struct Calls
{
    using get_mesh = InternalCall<"OvrinEngine.MeshFilter::get_mesh()", Mesh*(MeshFilter*)>;
    using set_mesh = InternalCall<"OvrinEngine.MeshFilter::set_mesh(OvrinEngine.Mesh)", void(MeshFilter*, Mesh*)>;
    using get_sharedMesh = InternalCall<"OvrinEngine.MeshFilter::get_sharedMesh()", Mesh*(MeshFilter*)>;
    using set_sharedMesh =
        InternalCall<"OvrinEngine.MeshFilter::set_sharedMesh(OvrinEngine.Mesh)", void(MeshFilter*, Mesh*)>;
};
