/*
 * Turns a mesh into a physics kit collision mesh in stages. ExtractCollisionData gathers positions
 * and one 16-bit triangle list from the submeshes and welds them, CookCollisionMesh scales the
 * result and cooks it into a memory stream, and CreateMeshFromCookedStream has the SDK build a
 * convex or triangle mesh from that stream. CreateCollisionMesh runs these stages over a local
 * stream, while CookCollisionMeshToNewStream ends with the cooked bytes. The finished mesh travels
 * as a void pointer, so the convex flag used to make it must be given again to release it.
 */
#include "Runtime/Physics/MeshCooking.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/VertexWelding.h"

#include <string>

// Positions and indices are written before the submesh and index checks, so after a false return
// the output vectors may hold partial data and must not be used.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // An empty mesh is refused without a log message.
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    // 16-bit indices name at most 65,536 vertices: a file may claim more.
    if (vertexCount > kMaxWeldVertices)
    {
        ErrorStringObject((std::string("Failed to extract collision data: mesh '") + mesh.GetName() + "' has " +
                           std::to_string(vertexCount) + " vertices, more than 65536.")
                              .c_str(),
                          mesh.GetInstanceID());
        return false;
    }
    // A stored mesh may claim vertices without a position channel.
    if (vertexCount > 0 &&
        mesh.GetVertexData().MakeStrideIterator<Vector3f>(kVertexChannelPosition).GetPointer() == nullptr)
    {
        ErrorStringObject((std::string("Failed to extract collision data: mesh '") + mesh.GetName() +
                           "' has no vertex positions.")
                              .c_str(),
                          mesh.GetInstanceID());
        return false;
    }
    positions.resize(vertexCount);
    mesh.CopyVertexPositions(positions.data());
    indices.clear();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* source = mesh.GetSubMeshIndexPointer(s);
        // Tested before the null source, so an empty submesh is skipped whatever its pointer or
        // topology instead of failing the whole mesh.
        if (subMesh.indexCount == 0)
            continue;
        if (source == nullptr)
            return false;
        if (subMesh.topology == kPrimitiveTriangles)
        {
            // A trailing partial triangle is dropped: 8 indices give 8 - 8 % 3 = 6, two triangles.
            // Cooking divides the index count by 3 and relies on this.
            indices.insert(indices.end(), source, source + subMesh.indexCount - subMesh.indexCount % 3);
        }
        else if (subMesh.topology == kPrimitiveTriangleStripDeprecated)
        {
            const size_t start = indices.size();
            // The room is made first because StripToTriangleList writes through a raw pointer.
            // Both calls must get the same source and count, or the triangles written would not
            // match the space reserved.
            indices.resize(start + 3 * size_t(CountStripTriangles(source, subMesh.indexCount)));
            StripToTriangleList(source, subMesh.indexCount, indices.data() + start);
        }
        else
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
    }
    // Indices from a file are not trusted: one beyond the vertices gives no shape.
    for (uint16_t index : indices)
        if (index >= vertexCount)
        {
            ErrorStringObject((std::string("Failed to extract collision data: mesh '") + mesh.GetName() +
                               "' has an index beyond its " + std::to_string(vertexCount) + " vertices.")
                                  .c_str(),
                              mesh.GetInstanceID());
            return false;
        }
    // Runs after the range check, so the welding gets no index that lies beyond the positions.
    WeldVertexPositions(positions, indices, remap);
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scale, int transformType, MemoryStream& out)
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices, remap;
    if (!ExtractCollisionData(mesh, positions, indices, remap))
        return false;
    // Welding already ran on the unscaled positions, so the scale has no influence on which
    // vertices it merges.
    if (transformType != kNoScaleTransform)
        for (Vector3f& position : positions)
            position = scale.MultiplyVector3(position);
    // The kit takes no mesh of a single triangle: the same one twice.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    bool cooked;
    if (convex)
    {
        // The hull comes from the points alone; the triangle list plays no part in the convex
        // case.
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = uint32_t(positions.size());
        desc.points = positions.data();
        cooked = PhysicsKit::CookConvexMesh(desc, out);
    }
    else
    {
        PhysicsKit::TriangleMeshDesc desc;
        desc.numVertices = uint32_t(positions.size());
        desc.numTriangles = uint32_t(indices.size() / 3);
        // Three 16-bit indices of two bytes each. This stride and the 16-bit flag below must
        // change together with the index type.
        desc.triangleStrideBytes = 6;
        desc.points = positions.data();
        desc.triangles = indices.data();
        // A mirroring scale reverses the winding of the triangles, so the flag turns their facing
        // back. Only the mirror bit is tested: type 6 (non-uniform and mirror) flips, type 2 does
        // not.
        desc.flags = PhysicsKit::kMesh16BitIndices |
                     ((transformType & kMirrorTransform) != 0 ? PhysicsKit::kMeshFlipNormals : 0u);
        cooked = PhysicsKit::CookTriangleMesh(desc, out);
    }
    if (!cooked)
        ErrorStringObject((std::string("Could not cook the collision mesh of '") + mesh.GetName() + "': " +
                           (convex ? "its points have no convex hull with a volume." : "it has no usable triangles."))
                              .c_str(),
                          mesh.GetInstanceID());
    return cooked;
}

void* CreateMeshFromCookedStream(bool convex, MemoryStream& stream)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // Cooking has just written to the stream, so it is set back to the start for the kit to read.
    stream.Rewind();
    return convex ? static_cast<void*>(sdk->CreateConvexMesh(stream)) : static_cast<void*>(sdk->CreateTriangleMesh(stream));
}

void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scale, int transformType)
{
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, scale, transformType, stream))
        return nullptr;
    return CreateMeshFromCookedStream(convex, stream);
}

MemoryStream* CookCollisionMeshToNewStream(const Mesh& mesh, bool convex)
{
    auto* stream = new MemoryStream(nullptr, 0);
    // With kNoScaleTransform the matrix is not applied; identity only fills the parameter. The
    // cooking result is not passed on, so a non-null stream does not tell the caller that cooking
    // succeeded.
    CookCollisionMesh(mesh, convex, Matrix4x4f::identity, kNoScaleTransform, *stream);
    return stream;
}

// A null mesh is accepted, so the result of a failed creation can be passed here unchecked.
void ReleaseCollisionMesh(bool convex, void* kitMesh)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr || kitMesh == nullptr)
        return;
    if (convex)
        sdk->ReleaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(kitMesh));
    else
        sdk->ReleaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(kitMesh));
}
