#pragma once
// TreeBinaryTree: a terrain's trees in a binary partition by vertical planes along x or z, so that
// the tree renderer rejects whole groups per camera and draws a far leaf as one billboard batch.
// Leaves hold at most a maximum of trees, except where trees cannot be separated (one vertical
// line, or all on one side of the plane). A tree added at the database's end joins a leaf without
// a rebuild while that leaf holds fewer than twice the maximum.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Mesh;
class TreeDatabase;
struct TreeInstance;
struct TreePrototypeData;

struct TreeBinaryNode
{
    explicit TreeBinaryNode(TreeDatabase* treeDatabase) : database(treeDatabase) {}
    TreeBinaryNode(const TreeBinaryNode&) = delete;
    TreeBinaryNode& operator=(const TreeBinaryNode&) = delete;
    // Deletes the batch mesh; the children go with their handles.
    ~TreeBinaryNode();

    bool IsLeaf() const { return positive == nullptr; }
    // Adds the database's last tree below this node; false when the caller must rebuild.
    bool TryAddLastTree(const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxTreesPerLeaf);
    // Drops the leaf's billboard batch: it no longer shows the leaf's trees.
    void DiscardBatch();

    // The union of the trees' scaled bounds (a zero box at the origin without trees).
    static AABB ComputeBounds(const std::vector<int32_t>& treeIndices,
                              const std::vector<TreeInstance>& instances,
                              const std::vector<TreePrototypeData>& prototypes,
                              const Vector3f& terrainPosition, const Vector3f& terrainSize);
    // Grows box by the tree's scaled prototype bounds (by its position alone when its prototype has
    // no render data).
    static void EncapsulateTree(AABB& box, const TreeInstance& tree,
                                const std::vector<TreePrototypeData>& prototypes,
                                const Vector3f& terrainPosition, const Vector3f& terrainSize);
    static Vector3f WorldPosition(const TreeInstance& tree, const Vector3f& terrainPosition,
                                  const Vector3f& terrainSize);

    TreeDatabase* database;
    std::vector<int32_t> trees;
    AABB bounds = AABB::zero;
    // Owned; held by instance ID as anything may destroy an object.
    PPtr<Mesh> batchMesh;
    // The view cell the batch's triangles were last ordered for; -1 unknown.
    int32_t sortedViewCell = 0;
    int32_t viewCell = 0;
    // 0 no batch, 1 batch used this frame, -1 batch kept from an earlier frame.
    int32_t batchState = 0;
    Plane splitPlane{Vector3f::zero, 0.0f};
    std::unique_ptr<TreeBinaryNode> positive;
    std::unique_ptr<TreeBinaryNode> nonPositive;
};

class TreeBinaryTree
{
public:
    TreeBinaryTree() = default;
    // A partition of every tree of the database (the renderer passes 500 as the maximum).
    static TreeBinaryTree Create(TreeDatabase& database, const Vector3f& terrainPosition,
                                 const Vector3f& terrainSize, int maxTreesPerLeaf);

    TreeBinaryNode* GetRoot() const { return m_Root.get(); }
    void Reset() { m_Root.reset(); }

private:
    std::unique_ptr<TreeBinaryNode> m_Root;
};
