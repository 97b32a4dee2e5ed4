#pragma once
// TerrainCollider: the collider of a terrain's height field. It takes no material; its shape comes
// with the terrain, which fills SetTerrainData.

#include "Runtime/Physics/Collider.h"

class TerrainCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainCollider, Collider, 154)
public:
    using Super::Super;
    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody*) override {}
    void ApplyScale() override {}
    // The terrain data asset by instance ID (0 for none).
    void SetTerrainData(int32_t instanceID) { m_TerrainDataID = instanceID; }
    int32_t GetTerrainDataID() const { return m_TerrainDataID; }

private:
    int32_t m_TerrainDataID = 0;
};

void RegisterClassCallbacks_TerrainCollider();
