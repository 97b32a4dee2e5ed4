/*
 * Sorts a terrain's trees into a binary partition and lets one appended tree join it without a
 * rebuild. Create gives the root every index of the database's instance list, and SplitTreeNode
 * hands them down until the leaves are small enough; only leaves keep indices, while every node
 * keeps bounds around all the trees below it. The indices point into the live list, so removing or
 * reordering instances makes the partition stale. TryAddLastTree must choose sides exactly as the
 * split did.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
// Positions closer than this on both x and z stand on one vertical line: no plane parts them.
constexpr float kTreeSplitMinimumExtent = 1e-6f;

// Expects node.trees to be filled. Bounds are computed before the leaf test, so inner nodes have
// theirs too.
void SplitTreeNode(TreeBinaryNode& node, const Vector3f& terrainPosition, const Vector3f& terrainSize,
                   int maxTreesPerLeaf)
{
    const TreeDatabase& database = *node.database;
    const std::vector<TreeInstance>& instances = database.GetInstances();
    node.bounds = TreeBinaryNode::ComputeBounds(node.trees, instances, database.GetPrototypeData(),
                                                terrainPosition, terrainSize);
    // A maximum of 0 or less counts as 1, so past this test there are at least two trees and
    // trees[0] exists.
    if (node.trees.size() <= size_t(std::max(maxTreesPerLeaf, 1)))
        return;
    // Spans the trees' positions, not their scaled bounds, so a wide crown does not shift the
    // plane. It starts at the first tree to keep the origin out of the box.
    AABB positions(
        TreeBinaryNode::WorldPosition(instances[size_t(node.trees[0])], terrainPosition, terrainSize),
        Vector3f::zero);
    for (int32_t index : node.trees)
        positions.Encapsulate(
            TreeBinaryNode::WorldPosition(instances[size_t(index)], terrainPosition, terrainSize));
    const Vector3f& extent = positions.GetExtent();
    if (std::abs(extent.x) < kTreeSplitMinimumExtent && std::abs(extent.z) < kTreeSplitMinimumExtent)
        return;
    // Splits across the longer side, a tie going to z. Positions from 0 to 100 in x and 0 to 40 in
    // z have extents 50 and 20, so the plane stands at x = 50: a tree at x = 70 has distance 20
    // and goes to the positive side, one at exactly 50 goes to the other.
    const Vector3f axis = extent.x > extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    const Plane plane(axis, -Dot(axis, positions.GetCenter()));
    std::vector<int32_t> positiveTrees, otherTrees;
    for (int32_t index : node.trees)
    {
        const Vector3f world =
            TreeBinaryNode::WorldPosition(instances[size_t(index)], terrainPosition, terrainSize);
        (plane.GetDistanceToPoint(world) > 0.0f ? positiveTrees : otherTrees).push_back(index);
    }
    // Rounding of the centre can leave one side empty; splitting on would then repeat the same
    // list without end, so the node stays a leaf above the maximum.
    if (positiveTrees.empty() || otherTrees.empty())
        return;
    node.trees.clear();
    node.trees.shrink_to_fit();
    node.splitPlane = plane;
    // Both children are made together, which is why IsLeaf needs to test only one of them.
    node.positive = std::make_unique<TreeBinaryNode>(node.database);
    node.positive->trees = std::move(positiveTrees);
    node.nonPositive = std::make_unique<TreeBinaryNode>(node.database);
    node.nonPositive->trees = std::move(otherTrees);
    SplitTreeNode(*node.positive, terrainPosition, terrainSize, maxTreesPerLeaf);
    SplitTreeNode(*node.nonPositive, terrainPosition, terrainSize, maxTreesPerLeaf);
}
} // namespace

TreeBinaryNode::~TreeBinaryNode()
{
    Object::DeleteObject(batchMesh.Resolve());
}

// Batch states 1 and -1 both mean that a mesh is held. The sorted cell is reset even without a
// batch, so the next one cannot pass for already ordered.
void TreeBinaryNode::DiscardBatch()
{
    sortedViewCell = -1;
    if (batchState == 0)
        return;
    batchState = 0;
    Object::DeleteObject(batchMesh.Resolve());
    batchMesh = PPtr<Mesh>();
}

// Stored positions are fractions of the terrain's size: x = 0.5 on a terrain 200 wide placed at
// 100 gives 200. Only offset and size enter, no rotation.
Vector3f TreeBinaryNode::WorldPosition(const TreeInstance& tree, const Vector3f& terrainPosition,
                                       const Vector3f& terrainSize)
{
    return Vector3f(tree.position.x * terrainSize.x, tree.position.y * terrainSize.y,
                    tree.position.z * terrainSize.z) +
           terrainPosition;
}

void TreeBinaryNode::EncapsulateTree(AABB& box, const TreeInstance& tree,
                                     const std::vector<TreePrototypeData>& prototypes,
                                     const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    const Vector3f world = WorldPosition(tree, terrainPosition, terrainSize);
    // A prototype the render data does not cover (not built yet, or an unchecked index) adds its point.
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
    {
        box.Encapsulate(world);
        return;
    }
    // Width scales x and z, height scales y, and two opposite corners are enough as nothing is
    // rotated. A box from (-1, 0, -1) to (1, 4, 1) with width 2 and height 1.5 at (10, 0, 10) adds
    // (8, 0, 8) to (12, 6, 12).
    const AABB& local = prototypes[size_t(tree.index)].bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const Vector3f low = local.GetMin(), high = local.GetMax();
    box.Encapsulate(world + Vector3f(scale.x * low.x, scale.y * low.y, scale.z * low.z));
    box.Encapsulate(world + Vector3f(scale.x * high.x, scale.y * high.y, scale.z * high.z));
}

AABB TreeBinaryNode::ComputeBounds(const std::vector<int32_t>& treeIndices,
                                   const std::vector<TreeInstance>& instances,
                                   const std::vector<TreePrototypeData>& prototypes,
                                   const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    if (treeIndices.empty())
        return AABB::zero;
    AABB box(WorldPosition(instances[size_t(treeIndices[0])], terrainPosition, terrainSize), Vector3f::zero);
    for (int32_t index : treeIndices)
        EncapsulateTree(box, instances[size_t(index)], prototypes, terrainPosition, terrainSize);
    return box;
}

// The tree must already be the last entry of the database. On false it is in no leaf, though the
// boxes on its path have grown and the leaf's batch is gone.
bool TreeBinaryNode::TryAddLastTree(const Vector3f& terrainPosition, const Vector3f& terrainSize,
                                    int maxTreesPerLeaf)
{
    const std::vector<TreeInstance>& instances = database->GetInstances();
    if (instances.empty())
        return false;
    const int32_t last = int32_t(instances.size() - 1);
    const TreeInstance& tree = instances.back();
    const std::vector<TreePrototypeData>& prototypes = database->GetPrototypeData();
    TreeBinaryNode* node = this;
    // Down to the leaf, growing every node on the way.
    for (;;)
    {
        EncapsulateTree(node->bounds, tree, prototypes, terrainPosition, terrainSize);
        if (node->IsLeaf())
            break;
        const Vector3f world = WorldPosition(tree, terrainPosition, terrainSize);
        node = node->splitPlane.GetDistanceToPoint(world) > 0.0f ? node->positive.get()
                                                                 : node->nonPositive.get();
    }
    node->DiscardBatch();
    // An empty leaf is the root of a partition made without trees. Its box grew from the zero box
    // at the origin, so it is computed afresh to hold the tree alone.
    if (node->trees.empty())
    {
        node->trees.push_back(last);
        node->bounds = ComputeBounds(node->trees, instances, prototypes, terrainPosition, terrainSize);
        return true;
    }
    // With a maximum of 500, a leaf of 999 trees takes one more and a leaf of 1000 asks for a
    // rebuild.
    if (node->trees.size() >= 2 * size_t(std::max(maxTreesPerLeaf, 1)))
        return false;
    node->trees.push_back(last);
    EncapsulateTree(node->bounds, tree, prototypes, terrainPosition, terrainSize);
    return true;
}

TreeBinaryTree TreeBinaryTree::Create(TreeDatabase& database, const Vector3f& terrainPosition,
                                      const Vector3f& terrainSize, int maxTreesPerLeaf)
{
    TreeBinaryTree tree;
    tree.m_Root = std::make_unique<TreeBinaryNode>(&database);
    const size_t count = database.GetInstances().size();
    // The root exists even without trees, so that TryAddLastTree has a leaf to start from.
    if (count == 0)
        return tree;
    tree.m_Root->trees.resize(count);
    std::iota(tree.m_Root->trees.begin(), tree.m_Root->trees.end(), 0);
    SplitTreeNode(*tree.m_Root, terrainPosition, terrainSize, maxTreesPerLeaf);
    return tree;
}
