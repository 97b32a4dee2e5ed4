#pragma once
// What the physics fuzz targets start with: the engine's areas up to the physics module, a quiet
// log, and the kit set to abort on a non-finite value that would have reached Bullet.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

// above: an area over physics started after it (the terrain's); none by default.
inline void StartPhysicsForFuzzing(ovrintest::ClassRegistration above = [] {})
{
    SetPrintfHook(fuzzinput::Quiet);
    PhysicsKit::SetAbortOnNonFinite(true);
    ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                 &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                 &AddPhysicsModule, above});
}

// Three floats of the input, non-finite ones included.
inline Vector3f TakeFuzzVector(const uint8_t*& data, size_t& size)
{
    const float x = fuzzinput::Take<float>(data, size);
    const float y = fuzzinput::Take<float>(data, size);
    return Vector3f(x, y, fuzzinput::Take<float>(data, size));
}
