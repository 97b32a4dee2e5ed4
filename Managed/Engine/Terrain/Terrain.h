#pragma once
// OvrinEngine.Terrain, TerrainData and their records (Terrain.tav).

#include "Managed/Engine/Terrain/Terrain.tav.h"
