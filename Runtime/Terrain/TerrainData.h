#pragma once
// TerrainData: the terrain asset. So far it holds the heightmap; the splat, detail and tree sets and
// the stored form come with the rest of the terrain engine.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/Heightmap.h"

class TerrainData : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainData, NamedObject, 156)
public:
    TerrainData(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Heightmap(this) {}

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

private:
    Heightmap m_Heightmap;
};

void RegisterClassCallbacks_TerrainData();
