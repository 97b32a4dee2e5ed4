// A particle system read from arbitrary bytes through the asset reader, repaired, played and stepped through
// a few frames of different lengths, then its render colours and sizes computed. No input may crash,
// overflow a count, or grow the set past its cap.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <vector>

namespace
{
ParticleSystem& StartOnce()
{
    static ParticleSystem* system = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterParticlesTypes});
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName("effect");
        Transform* transform = CreateObjectFromCode<Transform>();
        gameObject->AddComponentInternal(*transform);
        ParticleSystem* made = CreateObjectFromCode<ParticleSystem>();
        gameObject->AddComponentInternal(*made);
        gameObject->Activate();
        return made;
    }();
    return *system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParticleSystem& system = StartOnce();
    system.Stop();
    system.Clear(false);
    fuzzscene::ReadPiece(system, data, size);
    system.Play(true);
    for (int frame = 0; frame < 4; ++frame)
    {
        // Frame lengths from the input, 0 to about 0.26 s.
        float dt = float(fuzzinput::Take<uint8_t>(data, size)) * 0.001f;
        system.PrepareUpdate(dt, false);
        system.Update(system.GetParticles(), dt, false, 0);
        system.FinalizeUpdate();
        fuzzinput::Require(int64_t(system.GetParticles().Size()) <= int64_t(system.GetInitialModule().maxNumParticles));
    }
    // What a draw reads: the render colours and sizes of every particle.
    const ParticleSystemParticles& ps = system.GetParticles();
    std::vector<ColorRGBA32> colors(ps.Size());
    std::vector<float> sizes(ps.Size());
    system.ComputeRenderValues(ps, colors.data(), sizes.data(), 0, ps.Size());
    return 0;
}
