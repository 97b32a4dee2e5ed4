#pragma once
// What the text fuzz targets that need the engine's classes start with: its areas up to text, so
// that objects resolve by reference as their classes (a layout cache's font, a text mesh's renderer).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "tests/Support/EngineTestSupport.h"

inline void StartTextAreasForFuzzing()
{
    ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                 &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                 &RegisterMeshRenderersTypes, &RegisterTextTypes});
}
