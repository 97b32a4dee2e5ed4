#pragma once
// What the physics fuzz targets start with: the engine's areas up to the physics module, a quiet
// log, and the kit set to abort on a non-finite value that would have reached Bullet.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <vector>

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

// The cloth targets' mesh: a 2 × 2 quad sheet with a seam copy whose texture coordinates differ,
// so that the render remap is kept.
inline void MakeFuzzClothSheet(Mesh& sheet)
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
        {
            positions.emplace_back(float(x) - 1.0f, 0.0f, float(z) - 1.0f);
            uvs.emplace_back(0.5f * float(x), 0.5f * float(z));
        }
    positions.push_back(positions[8]);
    uvs.emplace_back(9.0f, 9.0f);
    const std::vector<uint32_t> indices{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 9};
    const std::vector<Vector3f> up(positions.size(), Vector3f(0, 1, 0));
    sheet.SetVertices(positions.data(), uint32_t(positions.size()));
    sheet.SetNormals(up.data(), uint32_t(up.size()));
    sheet.SetUV(0, uvs.data(), uint32_t(uvs.size()));
    sheet.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
}
