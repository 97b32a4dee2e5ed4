// The mesh's stored form: bytes equal to streams packed with Python struct, file and clone round
// trips, blend shapes and the read's checks of hostile data.

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "tests/MeshTexture/MeshGoldenStreams.h"
#include "tests/MeshTexture/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Turns meshes into bytes and back, and checks both directions against stored golden streams.
// Valid meshes must survive the trip unchanged, while damaged streams must load as an empty mesh
// or lose the blend shape channel at fault, with a message in the log. The damage tests overwrite
// four bytes of the golden triangle at offsets summed from the sizes of the fields before them, so
// the mesh built by Triangle, the golden bytes and those sums have to change together.
class MeshSerialize : public meshtest::MeshTest
{
protected:
    Mesh* Triangle()
    {
        Mesh* mesh = NewMesh();
        mesh->SetName("Tri");
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const Vector2f uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
        const uint32_t indices[3] = {0, 1, 2};
        const BoneInfluence skin[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
        mesh->SetVertices(positions, 3);
        mesh->SetUV(0, uvs, 3);
        EXPECT_TRUE(mesh->SetTriangles(indices, 3, 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetBoneWeights(skin, 3));
        Matrix4x4f pose;
        pose.SetIdentity();
        pose.Get(0, 1) = 5; // the second float of the row-by-row record
        mesh->SetBindposes(&pose, 1);
        return mesh;
    }
};

TEST_F(MeshSerialize, WritesTheStreamsPackedByPython)
{
    EXPECT_EQ(Write(*NewMesh()), meshgolden::kEmptyMesh);
    EXPECT_EQ(Write(*Triangle()), meshgolden::kTriangleMesh);
}

TEST_F(MeshSerialize, AnUncompressedMeshCarriesAnEmptyCompressedMeshOf172ZeroBytes)
{
    // The size is asserted before the subtraction below, because a shorter stream would wrap the
    // unsigned start to a huge index.
    const std::vector<uint8_t> bytes = Write(*NewMesh());
    // The compressed mesh sits between the vertex data and the 28 bytes of bounds and usage flags.
    ASSERT_GE(bytes.size(), 172u + 28u);
    const size_t start = bytes.size() - 28 - 172;
    for (size_t i = start; i < start + 172; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(MeshSerialize, ReadingBackGivesTheSameMeshAndBytes)
{
    // The list holds pointers, so the golden vectors are not copied. Writing the mesh that was
    // read compares every stored field at once, including those without a check of their own
    // below.
    for (const std::vector<uint8_t>* golden : {&meshgolden::kEmptyMesh, &meshgolden::kTriangleMesh})
    {
        Mesh* mesh = NewMesh();
        ReadObjectFromBuffer(*mesh, *golden, 0);
        EXPECT_EQ(Write(*mesh), *golden);
    }
    Mesh* mesh = NewMesh();
    ReadObjectFromBuffer(*mesh, meshgolden::kTriangleMesh, 0);
    EXPECT_STREQ(mesh->GetName(), "Tri");
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    // 0x09 is bits 0 and 3, for the two kinds of vertex data Triangle sets: positions and the
    // first uv set.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x09u);
    EXPECT_EQ(mesh->GetBindposes()[0].Get(0, 1), 5.0f);
    EXPECT_EQ(mesh->GetSkin().size(), 3u);
    std::vector<uint32_t> triangles;
    mesh->GetAllTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2}));
    // Any logged message fails the test, so a sound stream has to load silently.
    for (const auto& entry : log.Entries())
        ADD_FAILURE() << entry.message;
}

TEST_F(MeshSerialize, AClonedCompressedMeshKeepsItsLevelAndItsExactData)
{
    Mesh* source = Triangle();
    source->SetMeshCompression(2);
    // The copy flag goes to both the write and the read. With it, a compression level of 2 must
    // not cost any precision, hence the byte comparison of the vertex data.
    const std::vector<uint8_t> bytes = Write(*source, kTransferObjectCopy);
    Mesh* clone = NewMesh();
    ReadObjectFromBuffer(*clone, bytes, kTransferObjectCopy);
    EXPECT_EQ(clone->GetMeshCompression(), 2);
    EXPECT_EQ(clone->GetIndexBuffer(), source->GetIndexBuffer());
    // Equal sizes are asserted first, since memcmp reads the source's size from both buffers.
    ASSERT_EQ(clone->GetVertexData().GetDataSize(), source->GetVertexData().GetDataSize());
    EXPECT_EQ(std::memcmp(clone->GetVertexData().GetDataPointer(), source->GetVertexData().GetDataPointer(),
                          source->GetVertexData().GetDataSize()),
              0);
    // Outside cloning, the geometry is stored whole rather than lost.
    Mesh* saved = NewMesh();
    ReadObjectFromBuffer(*saved, Write(*source), 0);
    EXPECT_EQ(saved->GetVertexCount(), 3u);
    EXPECT_EQ(saved->GetIndexBuffer(), source->GetIndexBuffer());
}

// The stream offset of the submesh count: after the name ("Tri" takes 8 bytes, "" 4).
constexpr size_t kSubMeshCountOffset = 8;
constexpr size_t kUnnamedSubMeshCountOffset = 4;

TEST_F(MeshSerialize, AHostileCountLeavesTheMeshEmptyAndTheFileCorrupt)
{
    // The offsets come to 8, 56 and 72: 4 bytes for the submesh count and 44 for its one record,
    // then 16 for the four blend shape counts. The counts cover the largest positive value, a
    // large one and a negative one.
    const struct
    {
        const char* name;
        size_t offset;
        int32_t count;
    } cases[] = {
        {"submeshes", kSubMeshCountOffset, 0x7fffffff},
        {"blend shape records", kSubMeshCountOffset + 4 + 44, 0x10000000},
        {"bind poses", kSubMeshCountOffset + 4 + 44 + 16, -2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage to one field.
        std::vector<uint8_t> bytes = meshgolden::kTriangleMesh;
        std::memcpy(&bytes[c.offset], &c.count, 4);
        Mesh* mesh = NewMesh();
        log.Clear();
        ReadObjectFromBuffer(*mesh, bytes, 0);
        EXPECT_TRUE(log.HasMessageContaining("corrupt"));
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
        // An emptied mesh still has one submesh, not zero.
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_TRUE(mesh->GetBindposes().empty());
    }
}

TEST_F(MeshSerialize, AMeshWhoseDataDisagreesLoadsEmpty)
{
    // Past the submeshes, blend shapes, bind pose, hashes, flags and the index buffer's count.
    const size_t firstIndex = kSubMeshCountOffset + 4 + 44 + 16 + 4 + 64 + 4 + 4 + 8 + 4;
    const size_t subMesh = kSubMeshCountOffset + 4;
    // Each value is well formed alone but conflicts with other data. The submesh claims 4 indices
    // where 3 exist, or starts at byte 1 among two-byte indices. 0x00010003 holds two indices in
    // little-endian order, 3 then 1, and 3 is the first value past vertices 0 to 2.
    const struct
    {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"submesh past the indices", subMesh + 4, 4, "a submesh's indices lie outside the index buffer"},
        {"submesh at an odd byte", subMesh, 1, "a submesh's indices lie outside the index buffer"},
        {"index past the vertices", firstIndex, 0x00010003, "an index names no vertex"},
        // Positions stored as halves: no mesh reads them so.
        {"positions of a format no mesh uses", firstIndex + 8 + 100 + 12, 0x03010000,
         "a vertex channel has a format no mesh uses"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = meshgolden::kTriangleMesh;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        Mesh* mesh = NewMesh();
        log.Clear();
        ReadObjectFromBuffer(*mesh, bytes, 0);
        EXPECT_TRUE(log.HasMessageContaining(c.message));
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
    }
}

TEST_F(MeshSerialize, BlendShapeChannelsOutsideTheirDataAreDropped)
{
    // Every source has three vertices, one record, one shape and one full weight, so each row but
    // the first breaks a single limit. The row with 0xffffffff guards against wrapping: 0xffffffff
    // + 2 is 1 in 32 bits, which would pass as a range ending inside the one-record list.
    const struct
    {
        const char* name;
        int32_t frameIndex, frameCount;
        uint32_t firstVertex, vertexCount, index;
        bool kept;
    } cases[] = {
        {"sound", 0, 1, 0, 1, 2, true},
        {"frame index past the frames", 1, 1, 0, 1, 2, false},
        {"negative frame index", -1, 1, 0, 1, 2, false},
        {"negative frame count", 0, -1, 0, 1, 2, false},
        {"records past the list", 0, 1, 0, 2, 2, false},
        {"first record past the list", 0, 1, 0xffffffffu, 2, 2, false},
        {"a vertex past the mesh", 0, 1, 0, 1, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* source = Triangle();
        BlendShapeData& shapes = source->GetBlendShapeData();
        shapes.vertices = {BlendShapeVertex{Vector3f(0, 0, 1), Vector3f::zero, Vector3f::zero, c.index}};
        shapes.shapes = {MeshBlendShape{c.firstVertex, c.vertexCount, false, false}};
        shapes.channels = {MeshBlendShapeChannel{"smile", 1, c.frameIndex, c.frameCount}};
        shapes.fullWeights = {100.0f};
        Mesh* read = NewMesh();
        log.Clear();
        ReadObjectFromBuffer(*read, Write(*source), 0);
        EXPECT_EQ(read->GetBlendShapeData().channels.size(), c.kept ? 1u : 0u);
        // The comparison with !kept works both ways: a dropped channel must be reported by name,
        // and a sound one must not be.
        EXPECT_EQ(log.HasMessageContaining("The blend shape 'smile' of the mesh 'Tri' reaches outside its data"), !c.kept);
        EXPECT_EQ(read->GetBlendShapeData().GetChannelIndex("smile"), c.kept ? 0 : -1);
    }
}

TEST_F(MeshSerialize, AFiveLetterChannelNameIsPaddedToFour)
{
    Mesh* mesh = NewMesh();
    mesh->GetBlendShapeData().channels = {MeshBlendShapeChannel{"smile", 0xabcd, 0, 0}};
    mesh->GetBlendShapeData().shapes.resize(0);
    const std::vector<uint8_t> bytes = Write(*mesh);
    // After the name, one zero submesh and the counts of the records and frames: the channels.
    const size_t channels = kUnnamedSubMeshCountOffset + 4 + 44 + 8;
    // The count of 1, the length of 5, the letters with three zeros up to the next multiple of
    // four, then 0xabcd with its low byte first. The channel's two frame fields follow and are not
    // compared.
    const uint8_t expected[] = {1, 0, 0, 0, 5, 0, 0, 0, 's', 'm', 'i', 'l', 'e', 0, 0, 0, 0xcd, 0xab, 0, 0};
    ASSERT_GE(bytes.size(), channels + sizeof expected);
    EXPECT_EQ(std::memcmp(&bytes[channels], expected, sizeof expected), 0);
}
}
