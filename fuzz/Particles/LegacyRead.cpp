// The legacy particle components read from arbitrary bytes through the asset reader, repaired and woken, then
// stepped through a few frames of different lengths against a floor and drawn into the recording device. No
// input may crash, overflow a conversion or keep more particles than an emitter's cap.
// Slow per input by nature (a few thousand a second): two effects step four frames each, up to
// their particle cap, colliding with the floor, and build their meshes for the draw.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

namespace
{
// A floor at y = 0 that every downward ray reaching it hits.
class Floor : public IRaycast
{
public:
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t,
                 RayHit& hit) override
    {
        if (!(direction.y < 0.0f) || !(origin.y >= 0.0f))
            return false;
        const float distance = -origin.y / direction.y;
        if (!(distance <= maxDistance))
            return false;
        hit = {origin + direction * distance, Vector3f(0.0f, 1.0f, 0.0f), 0};
        return true;
    }
};

struct Effect
{
    ParticleEmitter* emitter;
    ParticleAnimator* animator;
    WorldParticleCollider* collider;
    ParticleRenderer* renderer;
};

Effect MakeEffect(ParticleEmitter& emitter)
{
    GameObject& gameObject = fuzzscene::MakeActive("effect");
    gameObject.AddComponentInternal(emitter);
    return Effect{&emitter, &fuzzscene::AddTo<ParticleAnimator>(gameObject),
                  &fuzzscene::AddTo<WorldParticleCollider>(gameObject),
                  &fuzzscene::AddTo<ParticleRenderer>(gameObject)};
}

ovrintest::FakeGfxDevice& RecordingDevice()
{
    static ovrintest::FakeGfxDevice device;
    return device;
}

std::vector<Effect>& StartOnce()
{
    static std::vector<Effect> effects = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                     &RegisterAssetFilesTypes, &RegisterMeshTextureTypes,
                                     &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterParticlesTypes});
        // The managers a player always has: an animator done with its effect schedules the destruction (which
        // no pass here runs, so the effects stay).
        SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
        SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
        static Floor floor;
        SetIRaycast(&floor);
        SetCurrentGfxDevice(&RecordingDevice());
        GameObject& eye = fuzzscene::MakeActive("camera");
        RenderManagerInstance().SetCurrentCamera(&fuzzscene::AddTo<Camera>(eye));

        // A small strip with a degenerate start for the mesh emitter.
        static Mesh* mesh = CreateObjectFromCode<Mesh>(); // kept for the process, held here as well as by ID
        const Vector3f positions[4] = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 1}};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(positions, 4);
        const uint32_t strip[5] = {0, 0, 1, 2, 3};
        mesh->SetTriangles(strip, 5, 0, kPrimitiveTriangleStripDeprecated);
        MeshParticleEmitter* meshEmitter = CreateObjectFromCode<MeshParticleEmitter>();
        std::vector<Effect> made{MakeEffect(*CreateObjectFromCode<EllipsoidParticleEmitter>()),
                                 MakeEffect(*meshEmitter)};
        meshEmitter->m_Mesh = PPtr<Mesh>(mesh);
        return made;
    }();
    return effects;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Effect>& effects = StartOnce();
    const PPtr<Mesh> mesh = static_cast<MeshParticleEmitter*>(effects[1].emitter)->m_Mesh;
    for (Effect& effect : effects)
    {
        effect.emitter->ClearParticles();
        fuzzscene::ReadPiece(*effect.emitter, data, size);
        fuzzscene::ReadPiece(*effect.animator, data, size);
        fuzzscene::ReadPiece(*effect.collider, data, size);
        fuzzscene::ReadPiece(*effect.renderer, data, size);
    }
    // The read may name another mesh; the stored one keeps the strip in play.
    if (fuzzinput::Take<uint8_t>(data, size) % 2 == 0)
        static_cast<MeshParticleEmitter*>(effects[1].emitter)->m_Mesh = mesh;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Frame lengths from the input, 0 to about 2.5 s.
        const float dt = float(fuzzinput::Take<uint8_t>(data, size)) * 0.01f;
        for (Effect& effect : effects)
        {
            effect.emitter->UpdateParticleSystem(dt);
            fuzzinput::Require(effect.emitter->GetParticles().Size() <= kMaxLegacyParticles);
            effect.renderer->UpdateSceneMembership();
            effect.renderer->Render(0, VertexChannelAssigns());
        }
    }
    // The device's record of the calls goes with the input: left to grow, it makes libFuzzer's leak
    // scan run after every input.
    RecordingDevice().log.clear();
    return 0;
}
