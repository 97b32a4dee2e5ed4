// The tree partition: leaves of at most the maximum, split at the centre of the positions along
// the wider of x and z (z on a tie), trees on the plane on the non-positive side, trees on one
// vertical line never split; nodes bounding their trees' scaled prototype boxes; a tree added at
// the end joining its leaf (dropping the leaf's billboard batch) until the leaf holds twice the
// maximum.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// Builds tree partitions over a terrain of 100 by 50 by 200 and checks which leaf each tree lands
// in, the split plane, the node bounds and what a later insertion changes. Trees are planted in
// normalised terrain coordinates into the terrain data's instance list, and nodes hold indices
// into that list, so the order of planting gives the index a test expects. Build makes the
// fixture's partition from the whole list, while AddLast plants one more tree and offers it to the
// existing root. ExpectConsistent recomputes the bounds from those indices.
const Vector3f kPartitionTerrainPosition(10.0f, 5.0f, 20.0f);
// World position is the terrain position plus the normalised position times this size: (0.5, 0.5,
// 0.5) becomes (60, 30, 120). Because x and z differ in size, the wider axis has to be judged in
// world units, not normalised ones.
const Vector3f kPartitionTerrainSize(100.0f, 50.0f, 200.0f);

class TreeBinaryTreeTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        scene = std::make_unique<ovrintest::TestScene>();
        data = CreateObjectFromCode<TerrainData>();
        // One prototype: a box from (-1, 0, -2) to (3, 4, 2) about the pivot.
        mesh = CreateObjectFromCode<Mesh>();
        // Given as centre and half extents: (1, 2, 0) plus and minus (2, 2, 2).
        mesh->SetBounds(AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f)));
        GameObject& prefab = scene->MakeGameObject("Pine");
        scene->AddComponent<MeshFilter>(prefab).SetSharedMesh(PPtr<Mesh>(mesh));
        scene->AddComponent<MeshRenderer>(prefab).SetMaterialCount(0);
        Trees().GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
        // Has to follow the push, because ComputeBounds is handed the prototype data and not the
        // prototype list.
        Trees().RefreshPrototypes();
    }
    void TearDown() override
    {
        // Goes first, since its nodes point at the tree database inside data and may still own
        // batch meshes.
        partition.Reset();
        Object::DeleteObject(data);
        Object::DeleteObject(mesh);
        scene.reset();
        FakeDeviceTest::TearDown();
    }
    TreeDatabase& Trees() { return data->GetTreeDatabase(); }
    void Plant(float x, float y, float z, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, y, z);
        tree.widthScale = width;
        tree.heightScale = height;
        Trees().GetInstances().push_back(tree);
    }
    TreeBinaryNode& Build(int maximum = 500)
    {
        // References to nodes of the previous partition end here, so a test must take the root
        // anew after each build. An empty instance list still gives a root, which is a leaf.
        partition =
            TreeBinaryTree::Create(Trees(), kPartitionTerrainPosition, kPartitionTerrainSize, maximum);
        return *partition.GetRoot();
    }
    bool AddLast(float x, float y, float z)
    {
        // The insertion takes no index and works on the last instance, so the tree must be in the
        // list first. After a refusal it stays in the list without being in the partition.
        Plant(x, y, z);
        return partition.GetRoot()->TryAddLastTree(kPartitionTerrainPosition, kPartitionTerrainSize, 500);
    }
    AABB BoundsOf(const std::vector<int32_t>& trees)
    {
        return TreeBinaryNode::ComputeBounds(trees, Trees().GetInstances(), Trees().GetPrototypeData(),
                                             kPartitionTerrainPosition, kPartitionTerrainSize);
    }
    // Every node's bounds are those of the trees below it; leaves hold every tree once.
    void ExpectConsistent(const TreeBinaryNode& node, std::vector<int32_t>& seen)
    {
        std::vector<int32_t> below;
        // Held in a std::function so that the lambda can call itself for the children.
        std::function<void(const TreeBinaryNode&)> gather = [&](const TreeBinaryNode& at)
        {
            below.insert(below.end(), at.trees.begin(), at.trees.end());
            if (!at.IsLeaf())
            {
                gather(*at.positive);
                gather(*at.nonPositive);
            }
        };
        gather(node);
        std::sort(below.begin(), below.end());
        const AABB expected = BoundsOf(below);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(node.bounds.GetMin()[axis], expected.GetMin()[axis], 1e-3f);
            EXPECT_NEAR(node.bounds.GetMax()[axis], expected.GetMax()[axis], 1e-3f);
        }
        if (node.IsLeaf())
        {
            // A node has both children or neither.
            EXPECT_EQ(node.nonPositive, nullptr);
            seen.insert(seen.end(), node.trees.begin(), node.trees.end());
            return;
        }
        // Indices live in the leaves alone; an inner node that kept some would have its trees
        // counted twice by gather.
        EXPECT_TRUE(node.trees.empty());
        // The positive side is visited first, so for 501 trees along x the list starts at 251 and
        // runs to 500 before 0 to 250. Callers sort it before comparing it with a range.
        ExpectConsistent(*node.positive, seen);
        ExpectConsistent(*node.nonPositive, seen);
    }

    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    Mesh* mesh = nullptr;
    TreeBinaryTree partition;
};

std::vector<int32_t> TreeRange(int32_t first, int32_t last)
{
    // Both ends are included: 251 to 500 gives 250 indices.
    std::vector<int32_t> range(size_t(last - first + 1));
    std::iota(range.begin(), range.end(), first);
    return range;
}
} // namespace

TEST_F(TreeBinaryTreeTest, SplitsAtTheCentreOfThePositionsAlongTheWiderAxis)
{
    struct Case
    {
        const char* what;
        int count;
        // Normalised (x, z) of tree i; y is i / count.
        std::function<Vector2f(int i)> place;
        bool split;
        Vector3f normal;
        float distance;
        // Left empty in a splitting case when the exact members are not compared; the plane and
        // the consistency checks still apply.
        std::vector<int32_t> positive, nonPositive;
    };
    const Case cases[] = {
        {"500 trees stay one leaf",
         500,
         [](int i) { return Vector2f(i / 499.0f, 0.5f); },
         false,
         {},
         0,
         {},
         {}},
        // x from 10 to 110 (centre 60); tree 250 stands on the plane.
        {"501 along x split at the centre, the one on the plane non-positive", 501,
         [](int i) { return Vector2f(i / 500.0f, 0.5f); }, true, Vector3f(1, 0, 0), -60.0f,
         TreeRange(251, 500), TreeRange(0, 250)},
        {"1,000 at one (x, z) stay one leaf",
         1000,
         [](int) { return Vector2f(0.25f, 0.75f); },
         false,
         {},
         0,
         {},
         {}},
        // x spans 100 and z spans 100 (half of the 200 along z): the tie goes to z, centre 120.
        {"equal extents split along z",
         501,
         [](int i) { return i % 2 == 0 ? Vector2f(0.0f, 0.0f) : Vector2f(1.0f, 0.5f); },
         true,
         Vector3f(0, 0, 1),
         -70.0f,
         {},
         {}},
        {"wider along z", 600, [](int i) { return Vector2f(0.5f + i / 6000.0f, i / 599.0f); }, true,
         Vector3f(0, 0, 1), -120.0f, TreeRange(300, 599), TreeRange(0, 299)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Trees().GetInstances().clear();
        for (int i = 0; i < c.count; ++i)
        {
            const Vector2f xz = c.place(i);
            // Heights run from 0 to just under 1 in every case. The 1,000 trees at one (x, z) thus
            // differ in height and still stay one leaf, so height is no axis to split on.
            Plant(xz.x, float(i) / float(c.count), xz.y);
        }
        const TreeBinaryNode& root = Build();
        EXPECT_EQ(root.database, &Trees());
        EXPECT_EQ(root.IsLeaf(), !c.split);
        std::vector<int32_t> seen;
        ExpectConsistent(root, seen);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, TreeRange(0, c.count - 1));
        if (!c.split)
        {
            EXPECT_EQ(root.trees, TreeRange(0, c.count - 1));
            continue;
        }
        EXPECT_EQ(root.splitPlane.normal, c.normal);
        // The distance is minus the plane's coordinate on the split axis. For x from 10 to 110
        // that is -(10 + 110) / 2 = -60, so tree 250 at x = 60 has distance 0 and tree 251 at x =
        // 60.2 is positive.
        EXPECT_FLOAT_EQ(root.splitPlane.distance, c.distance);
        // One split is enough in these cases: 501 or 600 trees leave each side with at most 500.
        ASSERT_TRUE(root.positive->IsLeaf());
        ASSERT_TRUE(root.nonPositive->IsLeaf());
        if (!c.positive.empty())
        {
            EXPECT_EQ(root.positive->trees, c.positive);
            EXPECT_EQ(root.nonPositive->trees, c.nonPositive);
        }
        // The comparison is strict, so a tree standing exactly on the plane may not be found on
        // this side.
        for (int32_t index : root.positive->trees)
            EXPECT_GT(
                root.splitPlane.GetDistanceToPoint(TreeBinaryNode::WorldPosition(
                    Trees().GetInstances()[size_t(index)], kPartitionTerrainPosition, kPartitionTerrainSize)),
                0.0f);
    }
}

TEST_F(TreeBinaryTreeTest, ANodeBoundsItsTreesScaledPrototypeBoxes)
{
    // Tree 0 at world (60, 30, 120), scales 2 wide and 0.5 tall; tree 1 at (10, 5, 20), unscaled.
    Plant(0.5f, 0.5f, 0.5f, 2.0f, 0.5f);
    Plant(0.0f, 0.0f, 0.0f);
    const TreeBinaryNode& root = Build();
    // Width scales x and z, height scales y. Tree 0 covers x from 60 - 2 to 60 + 6, y from 30 to
    // 30 + 2 and z from 120 - 4 to 120 + 4; tree 1 covers (9, 5, 18) to (13, 9, 22). The union of
    // the two is the expected box.
    EXPECT_EQ(root.bounds.GetMin(), Vector3f(9.0f, 5.0f, 18.0f));
    EXPECT_EQ(root.bounds.GetMax(), Vector3f(66.0f, 32.0f, 124.0f));
    // A prototype without render data counts by its position.
    Trees().GetInstances()[1].index = 3;
    // Only one prototype was registered, so index 3 lies past its data. The bounds are computed
    // straight from the instance list, without a new build.
    const AABB pointOnly = BoundsOf({1});
    EXPECT_EQ(pointOnly.GetMin(), Vector3f(10.0f, 5.0f, 20.0f));
    EXPECT_EQ(pointOnly.GetMax(), Vector3f(10.0f, 5.0f, 20.0f));
    // No trees give the zero box, not an inverted one.
    EXPECT_EQ(BoundsOf({}), AABB::zero);
}

TEST_F(TreeBinaryTreeTest, AnAddedTreeJoinsItsLeafUntilTheLeafHoldsTwiceTheMaximum)
{
    struct Case
    {
        const char* what;
        int before;
        bool added;
    };
    // Trees on one vertical line cannot be split, so a leaf may hold any number.
    const Case cases[] = {
        {"empty partition", 0, true}, {"999 in the leaf", 999, true}, {"1,000 in the leaf", 1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Trees().GetInstances().clear();
        for (int i = 0; i < c.before; ++i)
            Plant(0.5f, float(i) / 1000.0f, 0.5f);
        TreeBinaryNode& root = Build();
        ASSERT_TRUE(root.IsLeaf());
        // The limit is twice the maximum of 500: a leaf of 999 takes the tree and holds 1,000,
        // while a leaf of 1,000 refuses it.
        EXPECT_EQ(AddLast(0.5f, 1.0f, 0.5f), c.added);
        // A refusal leaves the leaf's list as it was.
        EXPECT_EQ(root.trees.size(), size_t(c.before + (c.added ? 1 : 0)));
        if (!c.added)
            continue; // the caller rebuilds
        // The new tree's index equals the count before it: after 999 trees it is 999.
        EXPECT_EQ(root.trees.back(), c.before);
        std::vector<int32_t> seen;
        ExpectConsistent(root, seen);
    }
}

TEST_F(TreeBinaryTreeTest, AnAddedTreeDescendsByThePlaneAndDropsTheLeafsBatch)
{
    // Gives 501 trees, one more than a leaf takes, so the root splits at x = 60.
    for (int i = 0; i <= 500; ++i)
        Plant(float(i) / 500.0f, 0.0f, 0.5f);
    TreeBinaryNode& root = Build();
    ASSERT_FALSE(root.IsLeaf());
    Mesh* positiveBatch = CreateObjectFromCode<Mesh>();
    Mesh* otherBatch = CreateObjectFromCode<Mesh>();
    // The ids are taken now because the meshes cannot be asked once they are deleted.
    const int32_t positiveBatchID = positiveBatch->GetInstanceID(),
                  otherBatchID = otherBatch->GetInstanceID();
    root.positive->batchMesh = PPtr<Mesh>(positiveBatch);
    // The two leaves get different values, none of them the reset values 0 and -1, except that
    // this state is -1; a reset of the wrong leaf therefore shows.
    root.positive->batchState = -1;
    root.positive->sortedViewCell = 4;
    root.nonPositive->batchMesh = PPtr<Mesh>(otherBatch);
    root.nonPositive->batchState = 1;
    root.nonPositive->sortedViewCell = 2;

    // On the plane: the non-positive leaf, whose batch goes; the other keeps its own.
    ASSERT_TRUE(AddLast(0.5f, 0.9f, 0.5f));
    // Trees 0 to 500 were there before, so the added one is 501.
    EXPECT_EQ(root.nonPositive->trees.back(), 501);
    EXPECT_EQ(root.nonPositive->batchState, 0);
    EXPECT_EQ(root.nonPositive->sortedViewCell, -1);
    EXPECT_EQ(root.nonPositive->batchMesh, PPtr<Mesh>());
    // Looking the id up shows that the mesh object itself is gone, not merely the leaf's pointer
    // to it.
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(otherBatchID), nullptr);
    EXPECT_EQ(root.positive->batchState, -1);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(positiveBatchID), positiveBatch);

    // World x is 85, which is beyond the plane at 60. The z of 0.9 plays no part in the descent.
    ASSERT_TRUE(AddLast(0.75f, 0.5f, 0.9f));
    EXPECT_EQ(root.positive->trees.back(), 502);
    EXPECT_EQ(root.positive->batchState, 0);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(positiveBatchID), nullptr);
    std::vector<int32_t> seen;
    // The two added trees stand higher and farther along z than the built boxes reach, so this
    // passes only if the bounds grew in the root as well as in the leaves.
    ExpectConsistent(root, seen);
    EXPECT_EQ(seen.size(), 503u);

    // A leaf's batch goes with the partition.
    Mesh* kept = CreateObjectFromCode<Mesh>();
    const int32_t keptID = kept->GetInstanceID();
    // The insertion above dropped this leaf's first batch, so it gets a new one to lose with the
    // partition.
    root.positive->batchMesh = PPtr<Mesh>(kept);
    // TearDown resets again, which must do no harm on a partition already empty.
    partition.Reset();
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(keptID), nullptr);
}
