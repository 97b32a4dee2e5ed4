#pragma once
// TreeDatabase: a terrain's tree prototypes and placed trees. It has no stored block of its own:
// its two lists are stored inside the detail database's block. Trees are placed, removed and
// validated here, and each prototype's render data (mesh, material copies, sizes) is built from its
// prefab for the tree renderer, the billboards and the imposter.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Material;
class Mesh;
class TerrainData;

struct TreeInstance
{
    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }

    Vector3f position{0.0f, 0.0f, 0.0f};
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    ColorRGBA32 color{0, 0, 0, 0};
    ColorRGBA32 lightmapColor{0, 0, 0, 0};
    int32_t index = 0;
    // Runtime only: the squared horizontal distance to the camera the tree culling last wrote.
    float temporaryDistance = 0.0f;
};

struct TreePrototype
{
    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }

    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;
};

// What a prototype draws, built from its prefab; never stored. A record whose set-up failed has
// empty material lists: nothing of that prototype is drawn. The record owns its material copies.
struct TreePrototypeData
{
    TreePrototypeData() = default;
    TreePrototypeData(TreePrototypeData&& other) noexcept;
    TreePrototypeData& operator=(TreePrototypeData&& other) noexcept;
    TreePrototypeData(const TreePrototypeData&) = delete;
    TreePrototypeData& operator=(const TreePrototypeData&) = delete;
    ~TreePrototypeData();

    // Builds the record from the prefab; the failures are logged and leave the defaults behind.
    void Set(PPtr<GameObject> prefabReference, float bend, TerrainData* owner);
    // Copies the material into slot index (and a billboard copy on the shader's "BillboardShader"
    // dependency); false when the shader has no such dependency. An index past the list: true.
    bool SetupMaterial(int index, Material& material);

    PPtr<GameObject> prefab;
    PPtr<Mesh> mesh;
    // 0.5 / "_Cutoff", or 1 without one.
    std::vector<float> inverseAlphaCutoff;
    // Held by instance ID: anything may destroy an object; deleted with the record.
    std::vector<PPtr<Material>> materials;
    std::vector<ColorRGBAf> materialColors;
    std::vector<PPtr<Material>> billboardMaterials;
    float treeHeight = 1.0f;
    float treeVisibleHeight = 1.0f;
    float treeWidth = 1.0f;
    float treeAspectRatio = 1.0f;
    AABB bounds = AABB::zero;
    float bendFactor = 0.0f;

private:
    void DeleteMaterials();
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    TerrainData* GetOwner() const { return m_Owner; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetPrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetPrototypes() const { return m_Prototypes; }
    const std::vector<TreePrototypeData>& GetPrototypeData() const { return m_PrototypeData; }

    // Rebuilds every prototype's render data, then tells the users (FlushEverythingImmediately).
    void RefreshPrototypes();

    // Appends a tree on the ground (its y ignored); false, with the error, for an index naming
    // no prototype.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (-1: any) within radius of the normalised position; how many.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Puts every tree back on the ground.
    void RecalculateTreePositions();
    // Clamps positions into the unit box and drops trees of unknown prototypes, reported once per index.
    void ValidateTrees();

private:
    float GroundHeightAt(const Vector3f& position) const;

    TerrainData* m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
    std::vector<TreePrototypeData> m_PrototypeData;
};
