// OvrinEngine.Mesh through its stubs and bindings (a mesh made by its constructor, the vertex
// channels set from scripts and read back, the readable guard and its messages, arrays of the
// wrong length, triangles, submeshes, bone weights, destroyed meshes) and the managed BoneWeight's
// equality and hash.

#include "Managed/Engine/Rendering/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/gc/Root.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

// Drives the managed Mesh through its setters and getters and checks the outcome on the native
// mesh behind it. NewMesh runs the managed constructor, Native finds the engine object by instance
// ID, and Channel and Triangles read its data back past the bindings, so a setter is not judged by
// its own getter. Refused calls are checked by the captured log message and by the mesh data being
// unchanged. The BoneWeight tests at the end need no mesh and work on boxed values.
class MeshScriptTest : public BridgeTest
{
protected:
    // A mesh made by the managed constructor, removed with the fixture.
    engine::Mesh* NewMesh()
    {
        // The ID is recorded right after construction, so the native mesh is removed even when a
        // later assertion ends the test early.
        engine::Mesh* managed = tavrec::vm::New<engine::Mesh>().Get();
        m_Objects.push_back(managed->GetInstanceID());
        return managed;
    }
    static ::Mesh& Native(engine::Mesh* managed)
    {
        // Looks the mesh up afresh on each call and dereferences the result, so it may be used
        // only while the native mesh exists.
        return *ObjectCast<::Mesh>(Object::FindByInstanceIDLocked(managed->GetInstanceID()));
    }
    // Four vertices of a quad, set from C++ (the managed vertex setters come with the math types).
    static void GiveQuadVertices(engine::Mesh* managed)
    {
        // The corners run around the square, so the triangles 0, 1, 2 and 0, 2, 3 used by the
        // tests cover it. Only positions are set, which leaves the channel mask at 0x01.
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        Native(managed).SetVertices(positions, 4);
    }
    template <class E> static Ref<ArrayOf<E>> Array(std::initializer_list<E> values)
    {
        // The managed array has exactly as many elements as the list. Length matters here, because
        // the channel setters compare it with the vertex count.
        Ref<ArrayOf<E>> array = ArrayOf<E>::New(int32_t(values.size()));
        std::copy(values.begin(), values.end(), array->Data());
        return array;
    }
    static Ref<ArrayOf<int32_t>> Ints(std::initializer_list<int32_t> values) { return Array(values); }
    // The managed quad's positions.
    static Ref<ArrayOf<engine::Vector3>> QuadPositions()
    {
        return Array<engine::Vector3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    }
    // One channel of the engine mesh, vertex by vertex.
    template <class T> static std::vector<T> Channel(engine::Mesh* managed, int channel)
    {
        // T must match the format the channel is stored in, such as ColorRGBA32 for colours,
        // because the iterator reinterprets the bytes and converts nothing.
        const VertexData& data = Native(managed).GetVertexData();
        std::vector<T> values;
        StrideIterator<T> it = data.MakeStrideIterator<T>(channel);
        // A channel the mesh does not have gives a null pointer and therefore an empty vector.
        for (uint32_t v = 0; it.GetPointer() != nullptr && v < data.GetVertexCount(); ++v)
            values.push_back(it[v]);
        return values;
    }
    static std::vector<uint32_t> Triangles(engine::Mesh* managed, uint32_t subMesh)
    {
        // AppendTriangles adds to what it is given, so the vector starts empty to hold this
        // submesh alone.
        std::vector<uint32_t> triangles;
        Native(managed).AppendTriangles(triangles, subMesh);
        return triangles;
    }
};

engine::BoneWeight Weight(float w0, float w1, int32_t bone0, int32_t bone1)
{
    // Value initialisation zeroes the weights and bone indices 2 and 3, which the equality and
    // hash tests depend on.
    engine::BoneWeight weight{};
    weight.set_weight0(w0);
    weight.set_weight1(w1);
    weight.set_boneIndex0(bone0);
    weight.set_boneIndex1(bone1);
    return weight;
}

TEST_F(MeshScriptTest, TheConstructorMakesAnEmptyReadableMeshBoundToTheWrapper)
{
    engine::Mesh* managed = NewMesh();
    ASSERT_NE(managed->GetInstanceID(), 0);
    ::Mesh& mesh = Native(managed);
    EXPECT_TRUE(mesh.GetIsReadable());
    EXPECT_EQ(managed->get_vertexCount(), 0);
    // Wrapping the native mesh gives back the very object the constructor ran on, not a second
    // wrapper for the same mesh.
    EXPECT_EQ(ToManagedObject(ObjectToScriptingWrapper(&mesh)), managed);
}

TEST_F(MeshScriptTest, AnUnreadableMeshRefusesItsDataWithMessagesNamingIt)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    // Set while the mesh is still readable, so the loop below has known triangles to compare with
    // after each refused call.
    managed->set_triangles(Ints({0, 1, 2}));
    ::Mesh& mesh = Native(managed);
    mesh.SetName("Rock");
    // From here on the guard applies. The name was set just before because the messages quote it.
    mesh.SetIsReadable(false);
    // Properties report "access" with the channel's name, methods report "call" with theirs. Both
    // colour setters report "colors". The vertices getter returns an empty array, not null, so a
    // script can still read its length.
    const struct
    {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"Not allowed to access triangles on mesh 'Rock'",
         [&] {
             managed->set_triangles(Ints({0, 2, 3}));
         }},
        {"Not allowed to call SetTriangles() on mesh 'Rock'",
         [&] {
             managed->SetTriangles(Ints({0, 2, 3}), 0);
         }},
        {"Not allowed to call RecalculateBounds() on mesh 'Rock'", [&] { managed->RecalculateBounds(); }},
        {"Not allowed to call RecalculateNormals() on mesh 'Rock'", [&] { managed->RecalculateNormals(); }},
        {"Not allowed to access vertices on mesh 'Rock'",
         [&] { EXPECT_EQ(managed->get_vertices()->Length(), 0u); }},
        {"Not allowed to access vertices on mesh 'Rock'", [&] { managed->set_vertices(nullptr); }},
        {"Not allowed to access normals on mesh 'Rock'", [&] { managed->set_normals(nullptr); }},
        {"Not allowed to access tangents on mesh 'Rock'", [&] { managed->set_tangents(nullptr); }},
        {"Not allowed to access uv on mesh 'Rock'", [&] { managed->set_uv(nullptr); }},
        {"Not allowed to access uv2 on mesh 'Rock'", [&] { managed->set_uv2(nullptr); }},
        {"Not allowed to access colors on mesh 'Rock'", [&] { managed->set_colors(nullptr); }},
        {"Not allowed to access colors on mesh 'Rock'", [&] { managed->set_colors32(nullptr); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A fresh capture for each case, so the count of one below covers this call alone.
        LogCapture log;
        c.call();
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        // The mode is a set of bits, so only the error bit is tested.
        EXPECT_NE(entries[0].mode & kLogModeError, 0);
        // The triangles and the mask are the ones from before the guard: no setter took effect,
        // and RecalculateNormals added no normal channel.
        EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(mesh.GetAvailableChannels(), 0x01u);
    }
    // Marking it dynamic does nothing and says nothing; the vertex count needs no guard.
    LogCapture log;
    managed->MarkDynamic();
    EXPECT_EQ(managed->get_vertexCount(), 4);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(MeshScriptTest, ChannelsSetFromScriptsReachTheMeshAndVerticesReadBack)
{
    engine::Mesh* managed = NewMesh();
    EXPECT_EQ(managed->get_vertices()->Length(), 0u); // no positions yet
    // Positions go first, because the other channels are accepted only at the length of the vertex
    // array.
    managed->set_vertices(QuadPositions());
    EXPECT_EQ(managed->get_vertexCount(), 4);
    managed->set_normals(Array<engine::Vector3>({{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
    managed->set_tangents(Array<engine::Vector4>({{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}, {0, 0, 1, 1}}));
    managed->set_uv(Array<engine::Vector2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    managed->set_uv2(Array<engine::Vector2>({{0.5f, 0.25f}, {2, 3}, {-1, 0}, {0, 0}}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels clamp to 0..1 as bytes; NaN reads as 0.
    managed->set_colors(Array<engine::Color>({{1, 0, 0.5f, 1}, {nan, -1, 2, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}));

    // Held by reference, so the mask checks further down see the mesh as it is after each later
    // change.
    const VertexData& data = Native(managed).GetVertexData();
    // Six channels are set, one bit each: position, normal, tangent, uv, uv2 and colour.
    EXPECT_EQ(data.GetChannelMask(), 0x3Fu);
    const std::vector<Vector3f> normals = Channel<Vector3f>(managed, kVertexChannelNormal);
    EXPECT_EQ(normals[3], Vector3f(1, 0, 0));
    EXPECT_EQ(Channel<Vector4f>(managed, kVertexChannelTangent)[1], Vector4f(1, 0, 0, -1));
    EXPECT_EQ(Channel<Vector2f>(managed, kVertexChannelUV)[2], Vector2f(1, 1));
    EXPECT_EQ(Channel<Vector2f>(managed, kVertexChannelUV2)[1], Vector2f(2, 3));
    const std::vector<ColorRGBA32> colors = Channel<ColorRGBA32>(managed, kVertexChannelColor);
    // 0.5 becomes 128: 0.5 * 255 is 127.5, which rounds up.
    EXPECT_EQ(colors[0], ColorRGBA32(255, 0, 128, 255));
    // From {nan, -1, 2, 0}: NaN and -1 both give 0, 2 is clamped to 1 and gives 255, and 0 stays
    // 0.
    EXPECT_EQ(colors[1], ColorRGBA32(0, 0, 255, 0));
    managed->set_colors32(
        Array<engine::Color32>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}));
    // Byte colours arrive unchanged and replace the float colours in the same channel.
    EXPECT_EQ(Channel<ColorRGBA32>(managed, kVertexChannelColor)[3], ColorRGBA32(13, 14, 15, 16));

    Ref<ArrayOf<engine::Vector3>> positions = managed->get_vertices();
    ASSERT_EQ(positions->Length(), 4u);
    EXPECT_EQ(positions->Data()[2].x, 1.0f);
    EXPECT_EQ(positions->Data()[2].y, 1.0f);
    // A new array each time: writing it changes nothing in the mesh.
    positions->Data()[2].x = 7;
    // Still 1 after the write of 7 above, since that write went to the array returned earlier.
    EXPECT_EQ(managed->get_vertices()->Data()[2].x, 1.0f);

    // Growing keeps the other channels, given defaults for the new vertices.
    managed->set_vertices(Array<engine::Vector3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}}));
    // Going from 4 to 5 vertices is allowed although the normals were given for 4. The fourth
    // normal is still (1, 0, 0) afterwards.
    EXPECT_EQ(managed->get_vertexCount(), 5);
    EXPECT_EQ(data.GetChannelMask(), 0x3Fu);
    EXPECT_EQ(Channel<Vector3f>(managed, kVertexChannelNormal)[3], Vector3f(1, 0, 0));

    // Null and empty arrays remove their channel.
    managed->set_normals(nullptr);
    managed->set_uv2(ArrayOf<engine::Vector2>::New(0));
    managed->set_colors32(nullptr);
    // Position, tangent and uv remain. The reference taken before the changes shows the new mask.
    EXPECT_EQ(data.GetChannelMask(),
              0x3Fu & ~(1u << kVertexChannelNormal | 1u << kVertexChannelUV2 | 1u << kVertexChannelColor));
}

TEST_F(MeshScriptTest, ArraysOfTheWrongLengthAreRefusedAndLeaveTheMesh)
{
    engine::Mesh* managed = NewMesh();
    managed->set_vertices(QuadPositions());
    managed->set_uv(Array<engine::Vector2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // The highest index is 3, so the mesh needs at least 4 vertices. That is why the array of 3
    // positions below is refused as too small.
    managed->set_triangles(Ints({0, 1, 2, 0, 2, 3}));
    const char* outOfBounds =
        "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
    auto message = [&](const char* channel)
    {
        // Works on a copy of the pattern, so each case gets its own channel name in place of the
        // %s.
        std::string text = outOfBounds;
        return text.replace(text.find("%s"), 2, channel);
    };
    // The lengths lie on both sides of the mesh's 4 vertices, both shorter (1, 2, 3) and longer
    // (5, 400), as the setters demand an exact match.
    const struct
    {
        std::string message;
        std::function<void()> call;
    } cases[] = {
        {message("normals"), [&] { managed->set_normals(ArrayOf<engine::Vector3>::New(3)); }},
        {message("tangents"), [&] { managed->set_tangents(ArrayOf<engine::Vector4>::New(5)); }},
        {message("uv"), [&] { managed->set_uv(ArrayOf<engine::Vector2>::New(1)); }},
        {message("uv2"), [&] { managed->set_uv2(ArrayOf<engine::Vector2>::New(3)); }},
        {message("colors"), [&] { managed->set_colors(ArrayOf<engine::Color>::New(2)); }},
        {message("colors"), [&] { managed->set_colors32(ArrayOf<engine::Color32>::New(400)); }},
        {"Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         [&] { managed->set_vertices(ArrayOf<engine::Vector3>::New(3)); }},
        // 65536 positions are refused, not 65000.
        {"Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
         [&] { managed->set_vertices(ArrayOf<engine::Vector3>::New(65536)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        c.call();
        EXPECT_EQ(log.CountMessagesContaining(c.message), 1u);
        // Whatever was refused, the mesh still has its 4 vertices, its two channels and its old uv
        // values.
        EXPECT_EQ(managed->get_vertexCount(), 4);
        EXPECT_EQ(Native(managed).GetAvailableChannels(),
                  (1u << kVertexChannelPosition | 1u << kVertexChannelUV));
        EXPECT_EQ(Channel<Vector2f>(managed, kVertexChannelUV)[2], Vector2f(1, 1));
    }
    LogCapture log;
    // One position fewer than the refused 65536 is taken without a log entry. Growing is allowed
    // here because the triangles still refer only to vertices 0 to 3.
    managed->set_vertices(ArrayOf<engine::Vector3>::New(65535));
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(managed->get_vertexCount(), 65535);
}

TEST_F(MeshScriptTest, VerticesStoredAsHalvesReadBackAsFloats)
{
    engine::Mesh* managed = NewMesh();
    VertexChannelFormats formats = FullPrecisionChannelFormats;
    // Two half-float components per position, so the getter has to convert and has no stored z to
    // read.
    formats.channels[kVertexChannelPosition] = {uint8_t(ChannelFormat::Float16), 2};
    // Sized directly on the native mesh, because the managed setter gives no way to choose a
    // storage format.
    Native(managed).ResizeVertices(2, 1u << kVertexChannelPosition, SingleStreamLayout, formats);
    // Typed as uint16_t to write raw half bits: element 0 of each vertex is x and element 1 is y.
    // For example 0x3E00 has exponent field 15, meaning 2^0, and fraction 0x200/0x400, which gives
    // 1.5; 0xB800 has the sign bit and exponent field 14, which gives -0.5.
    StrideIterator<uint16_t> halves =
        Native(managed).GetVertexData().MakeStrideIterator<uint16_t>(kVertexChannelPosition);
    // 1.5, -0.5; 2, 0.25. A third component is not stored and reads 0.
    (&halves[0])[0] = 0x3E00, (&halves[0])[1] = 0xB800;
    (&halves[1])[0] = 0x4000, (&halves[1])[1] = 0x3400;
    Ref<ArrayOf<engine::Vector3>> positions = managed->get_vertices();
    ASSERT_EQ(positions->Length(), 2u);
    EXPECT_EQ(positions->Data()[0].x, 1.5f);
    EXPECT_EQ(positions->Data()[0].y, -0.5f);
    EXPECT_EQ(positions->Data()[1].x, 2.0f);
    EXPECT_EQ(positions->Data()[1].y, 0.25f);
    EXPECT_EQ(positions->Data()[1].z, 0.0f);
}

TEST_F(MeshScriptTest, TrianglesReplaceEverySubmeshOrFillTheOneNamed)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    // Submesh 1 has to exist before it can be filled, as SetTriangles refuses an index beyond the
    // count.
    managed->set_subMeshCount(3);
    managed->SetTriangles(Ints({0, 1, 2}), 1);
    EXPECT_EQ(Native(managed).GetSubMeshCount(), 3u);
    EXPECT_EQ(Triangles(managed, 1), (std::vector<uint32_t>{0, 1, 2}));

    managed->set_triangles(Ints({0, 2, 3, 0, 1, 2}));
    // Setting all triangles at once drops the three submeshes to a single one that holds the whole
    // list.
    EXPECT_EQ(Native(managed).GetSubMeshCount(), 1u);
    EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));

    // With one submesh and 4 vertices, the only valid submesh is 0 and the valid indices are 0 to
    // 3. So submesh 1 and index 4 each lie just past the end, and -1 covers the other side.
    const struct
    {
        const char* message;
        std::vector<int32_t> triangles;
        int32_t subMesh;
    } refused[] = {
        {"Failed setting triangles. Submesh index is out of bounds.", {0, 1, 2}, 1},
        {"Failed setting triangles. Submesh index is out of bounds.", {0, 1, 2}, -1},
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", {0, 1}, 0},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices.", {0, 1, 4}, 0},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices.", {0, 1, -1}, 0},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        // The managed array is made before the capture starts, so only SetTriangles can add to the
        // log.
        Ref<ArrayOf<int32_t>> array = ArrayOf<int32_t>::New(int32_t(c.triangles.size()));
        std::copy(c.triangles.begin(), c.triangles.end(), array->Data());
        LogCapture log;
        managed->SetTriangles(array, c.subMesh);
        EXPECT_EQ(log.CountMessagesContaining(c.message), 1u);
        // The list from set_triangles is intact, so a refused call writes none of its indices, not
        // even the valid ones before a bad one.
        EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));
    }
    // A null array empties the submesh.
    managed->SetTriangles(nullptr, 0);
    EXPECT_EQ(Native(managed).GetIndexCount(), 0u);
}

TEST_F(MeshScriptTest, BoneWeightsAndBindPosesReachTheSkinAsTheyLie)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    Ref<ArrayOf<engine::BoneWeight>> weights = ArrayOf<engine::BoneWeight>::New(4);
    // Each vertex gets its own pair of bones, so an offset in the copy would show: vertex 3 has
    // bones 3 and 4.
    for (int32_t v = 0; v < 4; ++v)
        weights->Data()[v] = Weight(0.75f, 0.25f, v, v + 1);
    managed->set_boneWeights(weights);
    const std::vector<BoneInfluence>& skin = Native(managed).GetSkin();
    ASSERT_EQ(skin.size(), 4u);
    EXPECT_EQ(skin[3].weight[0], 0.75f);
    EXPECT_EQ(skin[3].weight[1], 0.25f);
    EXPECT_EQ(skin[3].boneIndex[0], 3);
    EXPECT_EQ(skin[3].boneIndex[1], 4);

    LogCapture log;
    // Three weights for four vertices. The skin keeps its 4 entries, while null below empties it.
    managed->set_boneWeights(ArrayOf<engine::BoneWeight>::New(3));
    EXPECT_EQ(log.CountMessagesContaining("Mesh.boneWeights is out of bounds. The supplied array needs to be the "
                                          "same size as the Mesh.vertices array."),
              1u);
    EXPECT_EQ(Native(managed).GetSkin().size(), 4u);
    managed->set_boneWeights(nullptr);
    EXPECT_TRUE(Native(managed).GetSkin().empty());

    // Bind poses are stored as they lie, column after column, with no readable guard.
    Ref<ArrayOf<engine::Matrix4x4>> poses = ArrayOf<engine::Matrix4x4>::New(2);
    // m03 is row 0, column 3, and is read back natively as Get(0, 3), so a transposed copy would
    // fail. The first pose is left as allocated, all zero.
    poses->Data()[1].m03 = 5; // translation x
    poses->Data()[1].m33 = 1;
    // The guard is closed here to show that set_bindposes works without it.
    Native(managed).SetIsReadable(false);
    managed->set_bindposes(poses);
    const std::vector<Matrix4x4f>& stored = Native(managed).GetBindposes();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].Get(0, 3), 5.0f);
    EXPECT_EQ(stored[1].Get(3, 3), 1.0f);
    // The untouched pose arrives as zeros; no identity matrix is put in its place.
    EXPECT_EQ(stored[0].Get(3, 3), 0.0f);
    managed->set_bindposes(nullptr);
    EXPECT_TRUE(Native(managed).GetBindposes().empty());
}

TEST_F(MeshScriptTest, ClearAndSubmeshCountsAndADestroyedMesh)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    managed->set_triangles(Ints({0, 1, 2}));
    // Clear without an argument removes the vertices but keeps the position channel in the mask;
    // Clear(false) further down drops the channel as well.
    managed->Clear();
    EXPECT_EQ(managed->get_vertexCount(), 0);
    EXPECT_EQ(Native(managed).GetAvailableChannels(), 0x01u); // the layout stays
    GiveQuadVertices(managed);
    managed->Clear(false);
    EXPECT_EQ(Native(managed).GetAvailableChannels(), 0u);

    // Only the native mesh goes; the wrapper stays and is the receiver of all the calls below.
    // Native must not be called on it from here on, since it dereferences the lookup.
    Object::DeleteObject(&Native(managed));
    {
        // A negative count is refused before the mesh is looked at.
        LogCapture log;
        // ThrownBy returns "nothing" when no exception came out. The same setter with the valid
        // count 1 does throw below, which shows that the sign is checked before the receiver.
        EXPECT_EQ(ThrownBy([&] { managed->set_subMeshCount(-1); }), "nothing");
        EXPECT_EQ(log.CountMessagesContaining("subMeshCount can't be set to negative value"), 1u);
    }
    // Optimize returns quietly even without a native mesh, so it stays out of the list of throwing
    // calls.
    EXPECT_EQ(ThrownBy([&] { managed->Optimize(); }), "nothing");
    for (auto call :
         std::vector<std::function<void()>>{
             [&] { managed->get_vertexCount(); }, [&] { managed->set_subMeshCount(1); },
             [&] { managed->MarkDynamic(); }, [&] { managed->Clear(); },
             [&] { managed->set_triangles(nullptr); }, [&] { managed->get_vertices(); },
             [&] { managed->set_colors32(nullptr); }})
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
}

// The managed Equals and GetHashCode, called as collections call them: on the box.
TavrecObjectHeader* Boxed(engine::BoneWeight weight)
{
    // BoxValue takes the value by address together with its managed class. The box is a separate
    // object, so two boxes of the same weight can be equal only by value.
    return tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<engine::BoneWeight>(), &weight);
}
bool Equals(engine::BoneWeight weight, TavrecObjectHeader* other)
{
    // Only the left side is boxed here. The other one comes in as an object, so a test can also
    // pass null or a box of another type.
    return static_cast<tavrec::vm::ManagedObject*>(Boxed(weight))->Equals(other);
}
int32_t HashOf(engine::BoneWeight weight)
{
    return static_cast<tavrec::vm::ManagedObject*>(Boxed(weight))->GetHashCode();
}

TEST(BoneWeightScript, EqualityIsApproximateAndEqualsExact)
{
    // These tests have no BridgeTest fixture, so the bridge is started here, before the first
    // managed class is used.
    StartBridgeForTests();
    engine::BoneWeight a = Weight(0.5f, 0.5f, 1, 2);
    // Differs from a by about 0.000001 in one weight: close enough for ==, but not for Equals,
    // which compares exactly.
    engine::BoneWeight b = Weight(0.5f, 0.500001f, 1, 2);
    EXPECT_TRUE(engine::BoneWeight::op_Equality(a, b));
    EXPECT_FALSE(engine::BoneWeight::op_Inequality(a, b));
    EXPECT_FALSE(Equals(a, Boxed(b)));
    EXPECT_TRUE(Equals(a, Boxed(a)));
    // Other bones, another boxed type, null.
    EXPECT_FALSE(engine::BoneWeight::op_Equality(a, Weight(0.5f, 0.5f, 1, 3)));
    EXPECT_TRUE(engine::BoneWeight::op_Inequality(a, Weight(0.5f, 0.5f, 1, 3)));
    int32_t number = 1;
    // A boxed int gives false and raises no exception.
    EXPECT_FALSE(Equals(a, tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<int32_t>(), &number)));
    EXPECT_FALSE(Equals(a, nullptr));
    // NaN weights equal themselves under Equals, as Single.Equals has them, and never under ==.
    engine::BoneWeight nan = Weight(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    EXPECT_TRUE(Equals(nan, Boxed(nan)));
    EXPECT_FALSE(engine::BoneWeight::op_Equality(nan, nan));
}

TEST(BoneWeightScript, TheHashMixesIndicesAndWeightBits)
{
    StartBridgeForTests();
    // All fields are zero, and shifting and XOR-ing zeros leaves zero, with no seed constant in
    // the hash.
    EXPECT_EQ(HashOf(engine::BoneWeight{}), 0);
    // The non-zero fields are bone indices 0 to 2 (5, -8, 16) and weights 0 and 3. Indices: 5 ^
    // 0xFFFFFFE0 ^ 4 is 0xFFFFFFE1. Weight 0 shifted left by 5 keeps its low 32 bits, 0xF0000000,
    // and weight 3 shifted right by 3 is 0xF8000000 with the sign filled in. The result is
    // 0xF7FFFFE1. A logical shift of weight 3 would give 0x18000000 and a different hash.
    engine::BoneWeight weight = Weight(1.0f, 0.0f, 5, -8);
    weight.set_boneIndex2(16);
    weight.set_weight3(-2.0f);
    // 1.0f is 0x3F800000, -2.0f 0xC0000000 (shifted right arithmetically).
    const int32_t expected =
        int32_t(5u ^ (uint32_t(-8) << 2) ^ (16u >> 2) ^ (0x3F800000u << 5)) ^ (int32_t(0xC0000000u) >> 3);
    EXPECT_EQ(HashOf(weight), expected);
}
} // namespace
} // namespace ovrintest
