#pragma once
// TerrainCollider: the collider of a terrain's height field. Its shape is the kit's height field of
// the terrain asset's heightmap, rebuilt whenever the heightmap reloads its field (the heightmap
// keeps the collider linked through ITerrainManager), let go of when the asset is about to be
// destroyed. It takes no material of its own and ignores the transform's scale and rotation.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Physics/Collider.h"

class TerrainCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainCollider, Collider, 154)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    TerrainCollider(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override {}
    void Cleanup() override;
    void TransformChanged(uint32_t changeMask) override;
    // Identity rotation at the game object's position: a terrain is never rotated.
    void SyncStaticPose() override;

    // The terrain data asset by instance ID (0 for none); a different one rebuilds the shape.
    void SetTerrainData(int32_t instanceID);
    int32_t GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }

    // The message flag that makes the collider let go of everything: the asset's end.
    static constexpr int32_t kTerrainWillBeDestroyed = 256;

    // The first shape of each tree's capsule actor, in the asset's tree order.
    const std::vector<PhysicsKit::Shape*>& GetTreeShapes() const { return m_TreeShapes; }

    // The smallest capsule radius and cylinder height a tree gets.
    static constexpr float kMinTreeCapsuleSize = 1e-5f;

private:
    void Unlink();
    // In play: one static capsule actor per tree whose prefab carries a CapsuleCollider.
    void CreateTreeColliders();
    void ReleaseTreeColliders();

    PPtr<Object> m_TerrainData;
    bool m_CreateTreeColliders = true;
    // The asset whose heightmap lists this collider, 0 when unlinked.
    int32_t m_LinkedTerrainData = 0;
    std::vector<PhysicsKit::Shape*> m_TreeShapes;
};

void RegisterClassCallbacks_TerrainCollider();
