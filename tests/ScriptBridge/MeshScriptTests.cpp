// OvrinEngine.Mesh through its stubs and bindings (a mesh made by its constructor, the readable
// guard and its messages, triangles, submeshes, bone weights, destroyed meshes) and the managed
// BoneWeight's equality and hash.

#include "Managed/Engine/Mesh.h"
#include "Runtime/MeshTexture/Mesh.h"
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

class MeshScriptTest : public BridgeTest
{
protected:
    // A mesh made by the managed constructor, removed with the fixture.
    engine::Mesh* NewMesh()
    {
        engine::Mesh* managed = tavrec::vm::New<engine::Mesh>().Get();
        m_Objects.push_back(managed->GetInstanceID());
        return managed;
    }
    static ::Mesh& Native(engine::Mesh* managed)
    {
        return *ObjectCast<::Mesh>(Object::FindByInstanceIDLocked(managed->GetInstanceID()));
    }
    // Four vertices of a quad, set from C++ (the managed vertex setters come with the math types).
    static void GiveQuadVertices(engine::Mesh* managed)
    {
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        Native(managed).SetVertices(positions, 4);
    }
    static Ref<ArrayOf<int32_t>> Ints(std::initializer_list<int32_t> values)
    {
        Ref<ArrayOf<int32_t>> array = ArrayOf<int32_t>::New(int32_t(values.size()));
        std::copy(values.begin(), values.end(), array->Data());
        return array;
    }
    static std::vector<uint32_t> Triangles(engine::Mesh* managed, uint32_t subMesh)
    {
        std::vector<uint32_t> triangles;
        Native(managed).AppendTriangles(triangles, subMesh);
        return triangles;
    }
};

engine::BoneWeight Weight(float w0, float w1, int32_t bone0, int32_t bone1)
{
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
    EXPECT_EQ(ToManagedObject(ObjectToScriptingWrapper(&mesh)), managed);
}

TEST_F(MeshScriptTest, AnUnreadableMeshRefusesItsDataWithMessagesNamingIt)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    managed->set_triangles(Ints({0, 1, 2}));
    ::Mesh& mesh = Native(managed);
    mesh.SetName("Rock");
    mesh.SetIsReadable(false);
    const struct
    {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"Not allowed to access triangles on mesh 'Rock'", [&] { managed->set_triangles(Ints({0, 2, 3})); }},
        {"Not allowed to call SetTriangles() on mesh 'Rock'", [&] { managed->SetTriangles(Ints({0, 2, 3}), 0); }},
        {"Not allowed to call RecalculateBounds() on mesh 'Rock'", [&] { managed->RecalculateBounds(); }},
        {"Not allowed to call RecalculateNormals() on mesh 'Rock'", [&] { managed->RecalculateNormals(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        c.call();
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_NE(entries[0].mode & kLogModeError, 0);
        EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(mesh.GetAvailableChannels(), 0x01u);
    }
    // Marking it dynamic does nothing and says nothing; the vertex count needs no guard.
    LogCapture log;
    managed->MarkDynamic();
    EXPECT_EQ(managed->get_vertexCount(), 4);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(MeshScriptTest, TrianglesReplaceEverySubmeshOrFillTheOneNamed)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    managed->set_subMeshCount(3);
    managed->SetTriangles(Ints({0, 1, 2}), 1);
    EXPECT_EQ(Native(managed).GetSubMeshCount(), 3u);
    EXPECT_EQ(Triangles(managed, 1), (std::vector<uint32_t>{0, 1, 2}));

    managed->set_triangles(Ints({0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(Native(managed).GetSubMeshCount(), 1u);
    EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));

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
        Ref<ArrayOf<int32_t>> array = ArrayOf<int32_t>::New(int32_t(c.triangles.size()));
        std::copy(c.triangles.begin(), c.triangles.end(), array->Data());
        LogCapture log;
        managed->SetTriangles(array, c.subMesh);
        EXPECT_EQ(log.CountMessagesContaining(c.message), 1u);
        EXPECT_EQ(Triangles(managed, 0), (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));
    }
    // A null array empties the submesh.
    managed->SetTriangles(nullptr, 0);
    EXPECT_EQ(Native(managed).GetIndexCount(), 0u);
}

TEST_F(MeshScriptTest, BoneWeightsReachTheSkinAsTheyLie)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    Ref<ArrayOf<engine::BoneWeight>> weights = ArrayOf<engine::BoneWeight>::New(4);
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
    managed->set_boneWeights(ArrayOf<engine::BoneWeight>::New(3));
    EXPECT_EQ(log.CountMessagesContaining("Mesh.boneWeights is out of bounds. The supplied array needs to be the "
                                          "same size as the Mesh.vertices array."),
              1u);
    EXPECT_EQ(Native(managed).GetSkin().size(), 4u);
    managed->set_boneWeights(nullptr);
    EXPECT_TRUE(Native(managed).GetSkin().empty());
}

TEST_F(MeshScriptTest, ClearAndSubmeshCountsAndADestroyedMesh)
{
    engine::Mesh* managed = NewMesh();
    GiveQuadVertices(managed);
    managed->set_triangles(Ints({0, 1, 2}));
    managed->Clear();
    EXPECT_EQ(managed->get_vertexCount(), 0);
    EXPECT_EQ(Native(managed).GetAvailableChannels(), 0x01u); // the layout stays
    GiveQuadVertices(managed);
    managed->Clear(false);
    EXPECT_EQ(Native(managed).GetAvailableChannels(), 0u);

    Object::DeleteObject(&Native(managed));
    {
        // A negative count is refused before the mesh is looked at.
        LogCapture log;
        EXPECT_EQ(ThrownBy([&] { managed->set_subMeshCount(-1); }), "nothing");
        EXPECT_EQ(log.CountMessagesContaining("subMeshCount can't be set to negative value"), 1u);
    }
    EXPECT_EQ(ThrownBy([&] { managed->Optimize(); }), "nothing");
    for (auto call : std::vector<std::function<void()>>{[&] { managed->get_vertexCount(); },
                                                        [&] { managed->set_subMeshCount(1); },
                                                        [&] { managed->MarkDynamic(); },
                                                        [&] { managed->Clear(); },
                                                        [&] { managed->set_triangles(nullptr); }})
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
}

// The managed Equals and GetHashCode, called as collections call them: on the box.
TavrecObjectHeader* Boxed(engine::BoneWeight weight)
{
    return tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<engine::BoneWeight>(), &weight);
}
bool Equals(engine::BoneWeight weight, TavrecObjectHeader* other)
{
    return static_cast<tavrec::vm::ManagedObject*>(Boxed(weight))->Equals(other);
}
int32_t HashOf(engine::BoneWeight weight)
{
    return static_cast<tavrec::vm::ManagedObject*>(Boxed(weight))->GetHashCode();
}

TEST(BoneWeightScript, EqualityIsApproximateAndEqualsExact)
{
    StartBridgeForTests();
    engine::BoneWeight a = Weight(0.5f, 0.5f, 1, 2);
    engine::BoneWeight b = Weight(0.5f, 0.500001f, 1, 2);
    EXPECT_TRUE(engine::BoneWeight::op_Equality(a, b));
    EXPECT_FALSE(engine::BoneWeight::op_Inequality(a, b));
    EXPECT_FALSE(Equals(a, Boxed(b)));
    EXPECT_TRUE(Equals(a, Boxed(a)));
    // Other bones, another boxed type, null.
    EXPECT_FALSE(engine::BoneWeight::op_Equality(a, Weight(0.5f, 0.5f, 1, 3)));
    EXPECT_TRUE(engine::BoneWeight::op_Inequality(a, Weight(0.5f, 0.5f, 1, 3)));
    int32_t number = 1;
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
    EXPECT_EQ(HashOf(engine::BoneWeight{}), 0);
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
