/*
 * Turns tree prefabs into render data and keeps the list of placed trees in step with the
 * prototypes and the ground. RefreshPrototypes rebuilds every TreePrototypeData record through
 * Set, which copies the prefab's materials by way of SetupMaterial; each record owns and deletes
 * its copies. Edits to the trees share one order: change the instances, run ValidateTrees, then
 * notify the owner, so that its users see a list already cleaned. Tree positions are fractions of
 * the terrain, not world units.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Widens a tree's horizontal extent to its billboard's width.
constexpr float kTreeBillboardWidening = 1.9f;

// A stored position component into the unit range; one that is not a number counts as 0.
float ClampTreeCoordinate(float value)
{
    // The test for NaN is needed because std::clamp would hand a NaN back unchanged. Infinities
    // end at 0 or 1.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}
} // namespace

TreePrototypeData::TreePrototypeData(TreePrototypeData&& other) noexcept
{
    *this = std::move(other);
}

TreePrototypeData& TreePrototypeData::operator=(TreePrototypeData&& other) noexcept
{
    // Without this test, assigning a record to itself would delete the very copies it is about to
    // take.
    if (this == &other)
        return *this;
    DeleteMaterials();
    prefab = other.prefab;
    mesh = other.mesh;
    inverseAlphaCutoff = std::move(other.inverseAlphaCutoff);
    materials = std::move(other.materials);
    materialColors = std::move(other.materialColors);
    billboardMaterials = std::move(other.billboardMaterials);
    treeHeight = other.treeHeight;
    treeVisibleHeight = other.treeVisibleHeight;
    treeWidth = other.treeWidth;
    treeAspectRatio = other.treeAspectRatio;
    bounds = other.bounds;
    bendFactor = other.bendFactor;
    // The copies are this record's now.
    other.materials.clear();
    other.billboardMaterials.clear();
    return *this;
}

TreePrototypeData::~TreePrototypeData()
{
    DeleteMaterials();
}

// Both lists hold only copies made by SetupMaterial, so the prefab's own materials are never
// deleted here. Colours and cutoffs keep their entries.
void TreePrototypeData::DeleteMaterials()
{
    for (PPtr<Material>& material : materials)
        Object::DeleteObject(material.Resolve());
    for (PPtr<Material>& material : billboardMaterials)
        Object::DeleteObject(material.Resolve());
    materials.clear();
    billboardMaterials.clear();
}

// Expects a fresh record, as RefreshPrototypes provides: an early return leaves the remaining
// fields as they were. A failure is logged, not returned, so callers see it only in what stayed
// unset.
void TreePrototypeData::Set(PPtr<GameObject> prefabReference, float bend, TerrainData* owner)
{
    prefab = prefabReference;
    GameObject* prefabObject = prefabReference.Resolve();
    if (prefabObject == nullptr)
    {
        ErrorStringObjectFormat(
            owner != nullptr ? owner->GetInstanceID() : 0,
            "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of "
            "the %s asset in a scene and make it reference only tree prefabs that exist.",
            owner != nullptr ? owner->GetName() : "");
        return;
    }
    // Name and ID are taken by value, as the warnings below may come after the prefab itself is
    // destroyed.
    const std::string name = prefabObject->GetName();
    const int32_t prefabID = prefabObject->GetInstanceID();
    auto* filter = static_cast<MeshFilter*>(prefabObject->FindComponentDerivedFrom(MeshFilter::kClassID));
    auto* renderer = static_cast<Renderer*>(prefabObject->FindComponentDerivedFrom(Renderer::kClassID));
    const PPtr<Mesh> meshReference = filter != nullptr ? filter->GetSharedMeshPPtr() : PPtr<Mesh>();
    if (filter == nullptr || renderer == nullptr || meshReference.Resolve() == nullptr)
    {
        WarningStringObjectFormat(
            prefabID, "The tree %s couldn't be instanced because the prefab contains no valid mesh renderer",
            name.c_str());
        return;
    }
    // Set before the materials are checked: a prototype with a missing material has a mesh but
    // empty material lists.
    mesh = meshReference;
    // Resolved before anything is copied: a missing one leaves the prototype drawing nothing.
    const std::vector<PPtr<Material>> sources = renderer->GetMaterials();
    const char* missing = "The tree %s couldn't be instanced because one of the materials is missing";
    for (const PPtr<Material>& source : sources)
        if (source.Resolve() == nullptr)
        {
            WarningStringObjectFormat(prefabID, missing, name.c_str());
            return;
        }
    // The four lists share one index: entry i of each belongs to the renderer's material i.
    const size_t count = sources.size();
    billboardMaterials.resize(count);
    materials.resize(count);
    materialColors.resize(count);
    inverseAlphaCutoff.resize(count, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        // Looked up again: copying a material may run code that destroys objects.
        Material* source = sources[i].Resolve();
        // Drops the copies made so far, so the record ends with no materials rather than a
        // half-filled list.
        if (source == nullptr)
        {
            DeleteMaterials();
            WarningStringObjectFormat(prefabID, missing, name.c_str());
            return;
        }
        // Only a warning: the copies stay in place, the billboard one with its source's shader.
        if (!SetupMaterial(int(i), *source))
            WarningStringObjectFormat(prefabID,
                                      "The tree %s must use the Nature/Soft Occlusion shader. Otherwise "
                                      "billboarding/lighting will not work correctly.",
                                      name.c_str());
    }
    // Resolved again because copying materials may have destroyed the mesh; the bounds then keep
    // their earlier value.
    if (Mesh* resolved = mesh.Resolve())
        bounds = resolved->GetBounds();
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // Visible height is the top above the pivot, and width comes from the farthest reach from the
    // pivot along x or z, so an off-centre mesh gets a wider billboard. Centre (0, 3, 0) with
    // extent (1, 4, 2) gives height 8, visible height 7, width 1.9 * 2 = 3.8 and aspect ratio
    // 0.475.
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    treeWidth = kTreeBillboardWidening * std::max({std::abs(c.x - e.x), std::abs(c.x + e.x),
                                                   std::abs(c.z - e.z), std::abs(c.z + e.z)});
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
}

// False means that the shader names no billboard shader, or that the billboard copy or its shader
// is absent. An index outside the lists does nothing and returns true, so it raises no warning.
bool TreePrototypeData::SetupMaterial(int index, Material& material)
{
    if (index < 0 || size_t(index) >= materials.size())
        return true;
    const int32_t colorID = Fragmora::PropertyID("_Color");
    const int32_t cutoffID = Fragmora::PropertyID("_Cutoff");
    materialColors[size_t(index)] =
        material.HasProperty(colorID) ? material.GetColor(colorID) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2 and one of 0.5 gives 1, the value also used for a material without
    // the property.
    inverseAlphaCutoff[size_t(index)] =
        material.HasProperty(cutoffID) ? 0.5f / material.GetFloat(cutoffID) : 1.0f;
    // When an index is set up a second time, the earlier copies must go first, since overwriting
    // the references would leave them without an owner.
    Object::DeleteObject(materials[size_t(index)].Resolve());
    materials[size_t(index)] = PPtr<Material>(Material::CreateMaterialCopy(material, kHideAndDontSave));
    Object::DeleteObject(billboardMaterials[size_t(index)].Resolve());
    Material* billboard = Material::CreateMaterialCopy(material, kHideAndDontSave);
    billboardMaterials[size_t(index)] = PPtr<Material>(billboard);
    Shader* shader = billboard != nullptr ? billboard->GetShader() : nullptr;
    Shader* billboardShader = shader != nullptr ? shader->GetDependencyShader("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    // The shader is swapped on the copy, so the prefab's material and the mesh copy keep theirs.
    billboard->SetShader(billboardShader);
    return true;
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing runs the records' destructors, which delete the old material copies before new ones
    // are made.
    m_PrototypeData.clear();
    m_PrototypeData.resize(m_Prototypes.size());
    // A prefab's set-up may run code that edits the prototype list: index, never iterate.
    for (size_t i = 0; i < m_PrototypeData.size() && i < m_Prototypes.size(); ++i)
        m_PrototypeData[i].Set(m_Prototypes[i].prefab, m_Prototypes[i].bendFactor, m_Owner);
    // Sent after the loop, so that users rebuild from the new records and not from half of them.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainFlushEverythingImmediately);
}

// Gives the height as a fraction of the heightmap's y scale, the form position.y is stored in: 30
// at a scale of 120 gives 0.25. Without an owner, or with a scale of 0, the ground counts as 0.
float TreeDatabase::GroundHeightAt(const Vector3f& position) const
{
    if (m_Owner == nullptr)
        return 0.0f;
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const float scaleY = heightmap.GetScale().y;
    return scaleY != 0.0f ? heightmap.GetInterpolatedHeight(position.x, position.z) / scaleY : 0.0f;
}

// Clamps positions and drops trees of unknown prototypes in one pass, keeping the order of the
// rest. It sends no notice itself; that is left to the callers. The set makes for one error per
// bad index: three trees with index 7 log a single line.
void TreeDatabase::ValidateTrees()
{
    std::set<int32_t> invalid;
    const int32_t prototypes = static_cast<int32_t>(m_Prototypes.size());
    auto unknown = [&](TreeInstance& tree)
    {
        tree.position.x = ClampTreeCoordinate(tree.position.x);
        tree.position.y = ClampTreeCoordinate(tree.position.y);
        tree.position.z = ClampTreeCoordinate(tree.position.z);
        if (tree.index >= 0 && tree.index < prototypes)
            return false;
        invalid.insert(tree.index);
        return true;
    };
    m_Instances.erase(std::remove_if(m_Instances.begin(), m_Instances.end(), unknown), m_Instances.end());
    for (int32_t index : invalid)
        ErrorStringFormat("Tree removed: invalid prototype index %d", index);
}

// The caller's y is replaced by the ground height. The new tree ends up last in the list, also
// after validation, which TreeBinaryNode::TryAddLastTree depends on.
bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || tree.index >= static_cast<int32_t>(m_Prototypes.size()))
    {
        ErrorStringFormat("Cannot add tree instance: invalid prototype index %d", tree.index);
        return false;
    }
    m_Instances.push_back(tree);
    m_Instances.back().position.y = GroundHeightAt(tree.position);
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
    return true;
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const size_t before = m_Instances.size();
    auto removed = [&](const TreeInstance& tree)
    {
        // A prototype index of -1 matches trees of every prototype.
        if (prototypeIndex != -1 && tree.index != prototypeIndex)
            return false;
        const float dx = tree.position.x - position.x, dz = tree.position.z - position.y;
        // position.y stands for the tree's z, and radius is in terrain fractions. With radius 0.1
        // around (0.5, 0.5), a tree at (0.55, 0.58) has 0.0025 + 0.0064 = 0.0089, not above 0.01,
        // and goes. A tree on the rim goes too, as does one whose distance is not a number.
        return !(dx * dx + dz * dz > radius * radius);
    };
    m_Instances.erase(std::remove_if(m_Instances.begin(), m_Instances.end(), removed), m_Instances.end());
    // Counted before validation, so trees dropped there for a bad index are not in the result.
    const int count = static_cast<int>(before - m_Instances.size());
    if (count == 0)
        return 0;
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
    return count;
}

// Puts every tree back on the ground from the current heightmap, leaving x and z to the clamp in
// ValidateTrees. Without an owner all heights become 0.
void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeightAt(tree.position);
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
}
