// A particle system and its renderer read from arbitrary bytes through the asset reader, repaired, played and
// stepped through a few frames of different lengths, then drawn into the recording device. No input may
// crash, overflow a count or a conversion, or grow the set past its cap.
// Slow per input by nature (about ten thousand a second): four frames run every module the input
// enables over every particle, up to the cap it reads, and the draw reads every particle again.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <vector>

namespace
{
struct Effect
{
    ParticleSystem* system;
    ParticleSystemRenderer* renderer;
};

ovrintest::FakeGfxDevice& RecordingDevice()
{
    static ovrintest::FakeGfxDevice device;
    return device;
}

Effect& StartOnce()
{
    static Effect effect = [] {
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
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        gameObject->AddComponentInternal(*renderer);
        gameObject->Activate();
        // What the draw needs: a device that records and a current camera.
        SetCurrentGfxDevice(&RecordingDevice());
        GameObject* eye = CreateObjectFromCode<GameObject>();
        eye->AddComponentInternal(*CreateObjectFromCode<Transform>());
        Camera* camera = CreateObjectFromCode<Camera>();
        eye->AddComponentInternal(*camera);
        eye->Activate();
        RenderManagerInstance().SetCurrentCamera(camera);
        return Effect{made, renderer};
    }();
    return effect;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Effect& effect = StartOnce();
    ParticleSystem& system = *effect.system;
    system.Stop();
    system.Clear(false);
    fuzzscene::ReadPiece(system, data, size);
    fuzzscene::ReadPiece(*effect.renderer, data, size);
    system.Play(true);
    for (int frame = 0; frame < 4; ++frame)
    {
        // Frame lengths from the input, 0 to about 0.26 s.
        float dt = float(fuzzinput::Take<uint8_t>(data, size)) * 0.001f;
        system.PrepareUpdate(dt, false);
        system.Update(system.GetParticles(), dt, false, false, 0);
        system.FinalizeUpdate();
        fuzzinput::Require(int64_t(system.GetParticles().Size()) <= int64_t(system.GetInitialModule().maxNumParticles));
    }
    // What a draw reads: the render colours, sizes and sheet frames of every particle.
    const ParticleSystemParticles& ps = system.GetParticles();
    std::vector<ColorRGBA32> colors(ps.Size());
    std::vector<float> sizes(ps.Size()), sheet(ps.Size());
    system.ComputeRenderValues(ps, colors.data(), sizes.data(), sheet.data(), 0, ps.Size());
    int32_t tilesX, tilesY;
    system.GetNumTiles(tilesX, tilesY);
    for (float position : sheet)
        GetSheetFrame(position, tilesX, tilesY);
    effect.renderer->Render(0, VertexChannelAssigns());
    // The device's record of the calls goes with the input: left to grow, it makes libFuzzer's leak
    // scan run after every input.
    RecordingDevice().log.clear();
    return 0;
}
