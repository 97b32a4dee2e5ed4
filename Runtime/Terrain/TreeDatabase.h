#pragma once
// TreeDatabase: a terrain's tree prototypes and placed trees. It has no stored block of its own:
// its two lists are stored inside the detail database's block. Trees are placed, removed and
// validated here; their prototypes' meshes and their rendering come with the tree engine.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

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
    // Runtime only: the tree's visibility word, kept by the tree renderer.
    int32_t temporaryDistance = 0;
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
};
