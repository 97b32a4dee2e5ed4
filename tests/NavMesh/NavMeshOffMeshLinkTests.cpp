// OffMeshLink on a level of two tiles at different heights joined by a baked jump: dynamic links
// and their layer, activation and moved ends, baked links stamping the jump (and a stale reference
// left alone), and the manager re-creating connections after a mesh load.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/NavMesh/NavTestTiles.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

namespace
{
using namespace navtest;
using ovrintest::TestScene;

// The baked jump of the west tile (polygon 4 of tile 1).
const dtPolyRef kBakedJump = (1u << 8) | 4;

// Gives each test a settings object with a loaded two-tile mesh and an empty scene. The tests
// reach the mesh through the settings and the links through the scene, and the global manager's
// Step() drives both. The scene has to go before the managers, and the asset last.
class OffMeshLinkTest : public ovrintest::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Asset = CreateObjectFromCode<NavMesh>();
        const JumpTiles tiles = jumpTiles();
        // With 4 tiles and 64 polygons a reference keeps the polygon in its low six bits, the tile
        // in the next two and the salt from bit 8. So 1u << 8 names slot 0, and adding 1u << 6
        // names slot 1. kBakedJump relies on the same layout.
        const std::vector<unsigned char> blob = buildSet(
            gridParams(4, 64), {{1u << 8, tileBytes(buildTile(tiles.west))}, {1u << 8 | 1u << 6, tileBytes(buildTile(tiles.east))}});
        m_Asset->SetMeshData(blob.data(), blob.size());
        m_Settings = CreateObjectFromCode<NavMeshSettings>();
        SetGameManagerSlot(kNavMeshSettingsSlot, m_Settings);
        m_Settings->SetNavMesh(m_Asset);
        // The load is what brings the asset's mesh to the manager, so the asset must be assigned
        // before it.
        m_Settings->AfterLoad(0);
        ASSERT_TRUE(GetNavMeshManager()->HasNavMesh());
    }
    void TearDown() override
    {
        // Links and agents leave first, while the mesh and the manager they are attached to still
        // exist. The asset is deleted after the managers, since the settings refer to it.
        m_Scene.reset();
        ManagerTest::TearDown();
        Object::DeleteObject(m_Asset);
    }
    // Asks the settings each time, because another AfterLoad() rebuilds the mesh and a reference
    // kept from before would dangle.
    dtNavMesh& Mesh() const { return *m_Settings->GetInternalNavMesh(); }
    Transform& MakeEnd(const Vector3f& position)
    {
        GameObject& end = m_Scene->MakeActive("end");
        end.FindTransform()->SetPosition(position);
        return *end.FindTransform();
    }
    // A dynamic link from the west tile's floor (height 5) to the east tile's (height 0).
    OffMeshLink& MakeLink(void (*edit)(OffMeshLink&) = nullptr, const Vector3f& from = Vector3f(2, 5, 6),
                          const Vector3f& to = Vector3f(15, 0, 6))
    {
        // The object stays inactive while the link is filled in, so no connection is made from
        // half-set fields.
        GameObject& gameObject = m_Scene->MakeGameObject("link");
        OffMeshLink& link = m_Scene->AddComponent<OffMeshLink>(gameObject);
        link.m_Start = PPtr<Transform>(&MakeEnd(from));
        link.m_End = PPtr<Transform>(&MakeEnd(to));
        // The edit runs after the default ends are set, so it can replace anything, and before
        // CheckConsistency(), so that values out of range, such as layer 300, are still clamped.
        if (edit != nullptr)
            edit(link);
        link.CheckConsistency();
        link.AfterLoad(0);
        // Activation comes last: the link connects with its final fields.
        gameObject.Activate();
        return link;
    }

    NavMesh* m_Asset = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    std::unique_ptr<TestScene> m_Scene = std::make_unique<TestScene>();
};

// Uses detached links, so neither the mesh nor the manager's list has a part in it.
TEST_F(OffMeshLinkTest, TheStoredFieldsAndTheirDefaults)
{
    OffMeshLink& link = m_Scene->MakeDetached<OffMeshLink>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(link, tree, 0);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> fields;
    for (const TypeTreeNode& child : tree.m_Children)
        fields.push_back(child.m_Name + " " + child.m_Type);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Enabled UInt8",
                                                "m_NavMeshLayer unsigned int", "m_Start PPtr<Transform>",
                                                "m_End PPtr<Transform>", "m_DtPolyRef unsigned int",
                                                "m_CostOverride float", "m_BiDirectional bool", "m_Activated bool",
                                                "m_AutoUpdatePositions bool"}));
    // Child 5 is m_DtPolyRef in the list above. A field inserted before it would shift this index.
    EXPECT_EQ(tree.m_Children[5].m_MetaFlags & 1u, 1u);
    EXPECT_EQ(link.m_CostOverride, -1.0f);
    EXPECT_TRUE(link.m_BiDirectional);
    EXPECT_TRUE(link.m_Activated);
    EXPECT_FALSE(link.m_AutoUpdatePositions);

    // Auto-update is off by default, so finding it on in the copy shows that it was read from the
    // bytes.
    link.m_NavMeshLayer = 3;
    link.m_AutoUpdatePositions = true;
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(link);
    OffMeshLink& copy = m_Scene->MakeDetached<OffMeshLink>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_EQ(copy.m_NavMeshLayer, 3u);
    EXPECT_TRUE(copy.m_AutoUpdatePositions);
}

// The layer becomes the connection's area, except that layer 1 gives no connection at all. A link
// without a connection is still listed, so the manager can connect it later.
TEST_F(OffMeshLinkTest, TheLayerAndActivationOfADynamicLink)
{
    struct Case
    {
        const char* name;
        void (*edit)(OffMeshLink&);
        bool connects;
        // Checked only when there is a connection, so the 0 in the rows that do not connect has no
        // meaning.
        int area;
    };
    const Case cases[] = {
        {"layer 0", [](OffMeshLink& l) { l.m_NavMeshLayer = 0; }, true, 0},
        {"layer 1, not walkable", [](OffMeshLink& l) { l.m_NavMeshLayer = 1; }, false, 0},
        {"layer 2", [](OffMeshLink& l) { l.m_NavMeshLayer = 2; }, true, 2},
        {"layer 300, clamped to 31", [](OffMeshLink& l) { l.m_NavMeshLayer = 300; }, true, 31},
        {"not activated", [](OffMeshLink& l) { l.m_Activated = false; }, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OffMeshLink& link = MakeLink(c.edit);
        EXPECT_EQ(link.GetConnectionRef() != 0, c.connects);
        EXPECT_NE(link.GetManagerIndex(), -1) << "a dynamic link stays in the manager's list";
        // A link that made no connection passes reference 0 here. The lookup then gives null and
        // the block is skipped.
        if (const dtDynamicOffMeshConnection* con = Mesh().getDynamicOffMeshConnection(link.GetConnectionRef()))
        {
            EXPECT_EQ(con->area, c.area);
            // The connection carries the link's instance ID, which leads from a connection in the
            // mesh back to its component.
            EXPECT_EQ(con->con.userId, static_cast<uint32_t>(link.GetInstanceID()));
        }
        // Inactive: the connection goes.
        link.GetGameObject().Deactivate(0);
        EXPECT_EQ(link.GetConnectionRef(), 0u);
        // Called directly, as the upkeep might: an update must not bring back a connection that
        // deactivation removed.
        link.UpdateConnection();
        EXPECT_EQ(link.GetConnectionRef(), 0u) << "an inactive game object keeps none";
    }
}

// The distance counts from where the connection was made, not from the last frame. With radius r,
// the first move of 0.5r is ignored, and the second brings the total to 1.5r, which is past the
// radius.
TEST_F(OffMeshLinkTest, MovedEndsRecreateTheConnectionPastItsRadius)
{
    OffMeshLink& link = MakeLink([](OffMeshLink& l) { l.m_AutoUpdatePositions = true; });
    const dtPolyRef first = link.GetConnectionRef();
    ASSERT_NE(first, 0u);
    // Read before anything moves, because the connection it comes from is replaced later in the
    // test.
    const float radius = Mesh().getDynamicOffMeshConnection(first)->con.rad;
    ASSERT_GT(radius, 0.1f);
    Transform& start = *link.m_Start.Resolve();
    start.SetPosition(start.GetPosition() + Vector3f(radius * 0.5f, 0, 0));
    EXPECT_FALSE(link.HaveEndsMoved());
    GetNavMeshManager()->Step(0.1f);
    EXPECT_EQ(link.GetConnectionRef(), first) << "less than the radius";
    start.SetPosition(start.GetPosition() + Vector3f(radius, 0, 0));
    EXPECT_TRUE(link.HaveEndsMoved());
    GetNavMeshManager()->Step(0.0f); // the upkeep runs on a paused frame too
    EXPECT_NE(link.GetConnectionRef(), 0u);
    // The new end position proves the connection was remade. Its reference would not, since the
    // mesh may give out the same one again.
    EXPECT_EQ(Mesh().getDynamicOffMeshConnection(link.GetConnectionRef())->con.pos[0], start.GetPosition().x);

    // Without auto-update a moved end stays where it was created.
    OffMeshLink& still = MakeLink(nullptr, Vector3f(2, 5, 8), Vector3f(15, 0, 8));
    const dtPolyRef stillRef = still.GetConnectionRef();
    ASSERT_NE(stillRef, 0u);
    // Moves the start 2 units along x, with nothing but the auto-update flag to tell the link to
    // follow.
    still.m_Start.Resolve()->SetPosition(Vector3f(4, 5, 8));
    GetNavMeshManager()->Step(0.1f);
    EXPECT_EQ(still.GetConnectionRef(), stillRef);
}

// Between a load and the next Step() a link has no connection: the load clears its reference and
// marks it, and the manager's step makes the new one.
TEST_F(OffMeshLinkTest, ALoadMakesEveryLinkCreateItsConnectionAgain)
{
    OffMeshLink& link = MakeLink();
    ASSERT_NE(link.GetConnectionRef(), 0u);
    // The rebuilt mesh holds no dynamic connection: the links forget theirs and make them anew.
    m_Settings->AfterLoad(0);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_TRUE(link.NeedsUpdate());
    GetNavMeshManager()->Step(0.1f);
    EXPECT_NE(link.GetConnectionRef(), 0u);
    // The lookup goes to the rebuilt mesh, so a reference left from the old one would not pass by
    // being merely non-zero.
    EXPECT_NE(Mesh().getDynamicOffMeshConnection(link.GetConnectionRef()), nullptr);
}

// A link with a polygon reference writes its ID and cost into the connection baked into the tile,
// and adds none of its own. The second half shows that a bad reference writes nothing at all.
TEST_F(OffMeshLinkTest, ABakedLinkStampsItsConnectionAndAStaleOneIsLeftAlone)
{
    OffMeshLink& link = MakeLink([](OffMeshLink& l) {
        l.m_DtPolyRef = kBakedJump;
        l.m_CostOverride = 3.0f;
        l.m_Activated = false;
    });
    EXPECT_EQ(link.GetConnectionRef(), 0u) << "a baked link makes no connection of its own";
    EXPECT_EQ(link.GetManagerIndex(), -1) << "nor stays in the manager's list";
    uint32_t userId = 0;
    ASSERT_TRUE(dtStatusSucceed(Mesh().getOffMeshConnectionUserID(kBakedJump, &userId)));
    EXPECT_EQ(userId, static_cast<uint32_t>(link.GetInstanceID()));
    // Points at the mesh's own connection, not a copy, so reading it again at the end shows
    // whether the stale link touched it.
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(Mesh().getOffMeshConnectionByRef(kBakedJump, &con, &poly));
    EXPECT_EQ(con->costModifier, 3.0f);

    // A reference the mesh does not have changes nothing.
    const uint32_t changes = Mesh().getChangeCounter();
    OffMeshLink& stale = MakeLink([](OffMeshLink& l) {
        // Salt and tile match the west tile and 40 fits the six polygon bits, so only the check
        // against the tile's polygons can reject it.
        l.m_DtPolyRef = (1u << 8) | 40;
        l.m_CostOverride = 9.0f;
    });
    EXPECT_EQ(stale.GetConnectionRef(), 0u);
    // An equal counter rules out changes anywhere in the mesh, not just on this jump.
    EXPECT_EQ(Mesh().getChangeCounter(), changes);
    EXPECT_EQ(con->costModifier, 3.0f);
}

// The agent holds the reference of the connection it is crossing. When the link replaces that
// connection in mid-crossing, the agent's reference has to follow, or it would name a connection
// that has been removed.
TEST_F(OffMeshLinkTest, AnAgentOnALinkKeepsTraversingWhenTheLinkMakesItsConnectionAgain)
{
    // A link from the ledge down to the east floor, nearer than the baked jump.
    OffMeshLink& link = MakeLink([](OffMeshLink& l) { l.m_AutoUpdatePositions = true; }, Vector3f(8, 5, 6),
                                 Vector3f(12, 0, 6));
    ASSERT_NE(link.GetConnectionRef(), 0u);
    GameObject& walker = m_Scene->MakeGameObject("walker");
    // Starts on the ledge at height 5. The destination is on the east floor at height 0, so the
    // route has to use a connection.
    walker.FindTransform()->SetPosition(Vector3f(6, 5, 6));
    NavMeshAgent& agent = m_Scene->AddComponent<NavMeshAgent>(walker);
    walker.Activate();
    ASSERT_TRUE(agent.IsInCrowd());
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 6)));
    NavMeshManager& manager = *GetNavMeshManager();
    int frames = 0;
    // At most 100 frames of 0.05, five seconds. If the agent never gets on a link, the loop ends
    // and the assertion below fails instead of the test hanging.
    for (; frames < 100 && agent.GetOffMeshConnectionRef() == 0; ++frames)
        manager.Step(0.05f);
    // Equality with the link's reference also shows that the agent chose this link and not the
    // baked jump.
    ASSERT_EQ(agent.GetOffMeshConnectionRef(), link.GetConnectionRef()) << "on the link after " << frames;

    // The far end moves by the connection's radius: the link makes its connection again (the mesh
    // may hand out the same reference), and the agent goes on with the link's current one.
    const dtPolyRef before = link.GetConnectionRef();
    const float radius = Mesh().getDynamicOffMeshConnection(before)->con.rad;
    link.m_End.Resolve()->SetPosition(Vector3f(12 + radius, 0, 6));
    // One step has to do both: the link makes its connection again and the agent takes over the
    // new reference.
    manager.Step(0.05f);
    ASSERT_NE(link.GetConnectionRef(), 0u);
    EXPECT_EQ(agent.GetOffMeshConnectionRef(), link.GetConnectionRef());
    for (frames = 0; frames < 200 && std::fabs(walker.FindTransform()->GetPosition().x - 15.0f) > 0.1f; ++frames)
        manager.Step(0.05f);
    EXPECT_NEAR(walker.FindTransform()->GetPosition().x, 15.0f, 0.1f) << "reached the east floor";
    // The height tells standing on the east floor from passing above it.
    EXPECT_NEAR(walker.FindTransform()->GetPosition().y, 0.0f, 0.1f);
}
// Here the whole tile is replaced, not one connection. The jump keeps its place among the tile's
// connections, but its polygon number changes, so the agent's reference has to be translated while
// it is in the air.
TEST_F(OffMeshLinkTest, AnAgentOnTheBakedJumpKeepsTraversingWhenCarvingRebuildsItsTile)
{
    GameObject& walker = m_Scene->MakeGameObject("walker");
    walker.FindTransform()->SetPosition(Vector3f(6, 5, 2));
    NavMeshAgent& agent = m_Scene->AddComponent<NavMeshAgent>(walker);
    walker.Activate();
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 2)));
    NavMeshManager& manager = *GetNavMeshManager();
    int frames = 0;
    for (; frames < 100 && agent.GetOffMeshConnectionRef() == 0; ++frames)
        manager.Step(0.05f);
    ASSERT_EQ(agent.GetOffMeshConnectionRef(), kBakedJump) << "on the jump after " << frames;

    // A box carved out of the west tile, away from the jump: the tile is rebuilt under the agent.
    GameObject& box = m_Scene->MakeGameObject("box");
    box.FindTransform()->SetPosition(Vector3f(3, 5, 8));
    // Carving is switched on before the box is activated, so the very next step cuts it.
    m_Scene->AddComponent<NavMeshObstacle>(box).m_Carve = true;
    box.Activate();
    manager.Step(0.05f);
    // Compares with a freshly built west tile. If the counts were equal, nothing had been carved
    // and the checks that follow would prove nothing.
    ASSERT_NE(Mesh().getTile(0)->header->polyCount, buildTile(jumpTiles().west).header()->polyCount)
        << "carved";
    // The jump's polygon now follows the carved tile's ground polygons: its reference is made anew.
    EXPECT_NE(Mesh().encodeOffMeshConnectionRef(0, 0), kBakedJump);
    // Tile 0, connection 0 is the jump. Connection polygons come after the ground polygons: with
    // ground polygons 0 to 3 the jump was number 4, and a different number of ground polygons
    // moves it.
    EXPECT_EQ(agent.GetOffMeshConnectionRef(), Mesh().encodeOffMeshConnectionRef(0, 0));
    for (frames = 0; frames < 200 && std::fabs(walker.FindTransform()->GetPosition().x - 15.0f) > 0.1f;
         ++frames)
        manager.Step(0.05f);
    // The agent finishes the crossing it had begun before the rebuild, so it was not dropped or
    // sent back to the ledge.
    EXPECT_NEAR(walker.FindTransform()->GetPosition().x, 15.0f, 0.1f) << "reached the east floor";
    EXPECT_NEAR(walker.FindTransform()->GetPosition().y, 0.0f, 0.1f);
}
} // namespace
