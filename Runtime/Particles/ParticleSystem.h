#pragma once
// ParticleSystem: simulates one module-based particle system in fixed sub-steps of at most 0.03 s, on the job
// threads once a frame, and hands its particles to its ParticleSystemRenderer. Systems that are playing or have
// particles sit in one process-wide update list.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/RenderValueModules.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ParticleSystemRenderer;

class ParticleSystem : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleSystem, Component, 198)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Sub-steps are at most this long, so that long frames do not destabilise the integration.
    static constexpr float kMaxSubStep = 0.03f;
    // The most sub-steps one update runs (5 minutes of 0.03 s steps).
    static constexpr int32_t kMaxSubStepsPerUpdate = 10000;

    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    // A system added to a game object brings its renderer, with no material yet.
    void Reset() override;

    // Life cycle. Play restarts a stopped system's cycle (start delay, t = 0) and resumes a paused one.
    void Play(bool allowPrewarm);
    // No new particles; the system stops playing once the last one has died.
    void Stop();
    // Freezes the particles and leaves the update list.
    void Pause();
    // Empties both particle sets; a stopping system also stops playing. finalise recomputes the bounds and
    // runs the end-of-frame work.
    void Clear(bool finalise);
    bool IsPlaying() const { return m_State.playing; }
    bool IsPaused() const { return !m_State.playing && !m_State.stopped; }
    bool IsAlive() const { return m_State.playing || !m_State.stopped || m_Particles.Size() != 0; }
    // Emission and closed-form simulation; blocking the latter lasts until the next restart.
    void SetEnableEmission(bool enabled);

    // The colours, sizes and sheet positions particles [first, end) are drawn with: the stored colours and
    // sizes, changed by the enabled colour and size modules, and the texture sheet's positions (0 while it is
    // off). sheetPositions may be null. The particles are not changed.
    void ComputeRenderValues(const ParticleSystemParticles& ps, ColorRGBA32* colors, float* sizes,
                             float* sheetPositions, uint32_t first, uint32_t end) const;
    // The texture sheet's tiles, 1 x 1 while the texture sheet animation is off.
    void GetNumTiles(int32_t& x, int32_t& y) const;

    // The frame's work over the update list (main thread). The hooks read the frame delta from the time
    // manager; the forms with dt are the same for a given delta.
    static void BeginUpdateAll();
    static void SyncJobs();
    static void EndUpdateAll();
    static void BeginUpdateAll(float dt);
    static void SyncJobs(float dt);
    static void EndUpdateAll(float dt);
    // Waits for the jobs of the frame, if any, without finishing them; for script calls and teardown.
    static void SyncJobsForAccess();

    // Per-system steps, public for the frame entries and the tests.
    void PrepareUpdate(float dt, bool fixedStep);
    // proceduralMode records the emissions instead of simulating particles and places the survivors in
    // closed form at the end.
    void Update(ParticleSystemParticles& ps, float dt, bool fixedStep, bool proceduralMode, int32_t collisionBudget);
    void FinalizeUpdate();
    // The box of the particles in the simulation space, grown by the largest start size's margin.
    void UpdateBounds(const ParticleSystemParticles& ps);
    // Emits totalCount particles born over a step of length h ending at toT (rateCount of them by rate);
    // the set never grows past maxNumParticles.
    void EmitParticles(ParticleSystemParticles& ps, float toT, float h, uint32_t rateCount, uint32_t totalCount,
                       float remainingSteps);
    // The sub-step length for a scaled delta.
    static float SubStepLength(float scaledDt, bool fixedStep);
    // Removes particle i, after its death sub-emissions, by moving the last of the running count into it; the
    // caller resizes afterwards.
    void KillParticle(ParticleSystemParticles& ps, uint32_t i, uint32_t& count);
    // An upper estimate of the particles alive over the sub-steps of a frame of dt, summed; for sizing the
    // queue of deferred sub-emissions.
    uint64_t EstimateEmission(float dt, bool fixedStep) const;

    // Sub-emitters. The records of the frame, from the sub-emitters module's references (their systems stop
    // emitting on their own); answers how many.
    uint32_t BuildSubEmitterData();
    void ClearSubEmitterData();
    // Counts what the sub-emitter of record data emits for particle i over [fromT, fromT + dt] of a cycle of
    // length, and emits it, or queues it while the update runs on a job thread.
    void SubEmit(ParticleSystemEmissionState& emissionState, const SubEmitterData& data, ParticleSystemParticles& ps,
                 int type, int subIndex, uint32_t i, float fromT, float dt, float length);
    // Emits a sub-emission's particles into this system (its staging set when useStaging), placed at the parent
    // and turned along its velocity.
    void EmitFromSubEmitter(const SubEmissionRecord& record, bool useStaging);
    // Main thread: carries out what the frame's job queued.
    void ProcessDeferredSubEmissions();

    // Fast-forward and closed form. Whether the settings allow placing particles in closed form (stored after
    // each read), and whether that is allowed now.
    bool SupportsProcedural() const;
    bool CanUseProcedural() const;
    // Simulates t seconds at once on the main thread, in fixed steps; with restart from the cycle's start,
    // simulating only the last stretch that can still hold live particles. Leaves the system paused.
    void Simulate(float t, bool restart);
    // Where to start and how long to simulate for the state after x seconds; false when nothing can be alive
    // or the fixed step cannot advance such times.
    bool ComputePrewarmStart(float x, float& simulateTime);
    // A looping system with prewarm starts as if it had run for a while.
    void Prewarm();
    void SimulateSteps(float dt, bool fixedStep, bool proceduralMode, int32_t collisionBudget);
    // Culling while invisible: a system that can be restored in closed form drops its particles and restores
    // them when it becomes visible again.
    void Cull();
    void OnRendererBecameInvisible();
    void OnRendererBecameVisible();
    // The engine's fixed step, 0.02 without a time manager.
    static float FixedTimeStep();

    // Collision queries. Whether the system raycasts the world this frame.
    bool NeedsCollisionQueries() const;
    // Main thread, before the frame's jobs: each listed system's share of the quality level's raycasts (all of
    // its particles at high quality), and the low quality's frame skip.
    static void DistributeCollisionBudget();
    // Main thread, after the jobs: "OnParticleCollision" to both game objects, once per hit body.
    void SendCollisionMessages();

    ParticleSystemParticles& GetParticles() { return m_Particles; }
    ParticleSystemParticles& GetStagingParticles() { return m_ParticlesStaging; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return m_ReadOnlyState; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    SubModule& GetSubModule() { return m_SubModule; }
    CollisionModule& GetCollisionModule() { return m_CollisionModule; }
    int32_t GetCollisionQueryBudget() const { return m_CollisionQueryBudget; }
    UVModule& GetUVModule() { return m_UVModule; }
    const UVModule& GetUVModule() const { return m_UVModule; }
    VelocityModule& GetVelocityModule() { return m_VelocityModule; }
    ForceModule& GetForceModule() { return m_ForceModule; }
    ColorModule& GetColorModule() { return m_ColorModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return m_ColorBySpeedModule; }
    SizeModule& GetSizeModule() { return m_SizeModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return m_SizeBySpeedModule; }
    RotationModule& GetRotationModule() { return m_RotationModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return m_RotationBySpeedModule; }
    ClampVelocityModule& GetClampVelocityModule() { return m_ClampVelocityModule; }
    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForcesModule; }
    int32_t GetListIndex() const { return m_ListIndex; }
    // The renderer beside the system, or null; main thread only.
    ParticleSystemRenderer* FindRenderer() const;
    // What the update needs of the renderer, copied on the main thread: the job does not walk the game object.
    void CacheRendererSettings();
    // The systems in the update list, for tests and tools.
    static int GetUpdateListSize();

private:
    void UpdateSteps(ParticleSystemParticles& ps, float h, bool proceduralMode);
    void RecordProceduralEmission(float toT, float h, uint32_t rateCount, uint32_t totalCount);
    // The box the configuration lets particles reach, without the size margin.
    void ComputeProceduralBounds(Vector3f& lo, Vector3f& hi) const;
    void ProceduralUpdate();
    void AdvanceTime(float h);
    void UpdateParticles(ParticleSystemParticles& ps, uint32_t first, float h);
    // Runs the per-step modules over [first, end) for dt.
    void UpdateModules(ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt);
    void StartParticles(ParticleSystemParticles& ps, const ParticleSystemEmissionState& emissionState,
                        const Vector3f& emitterVelocity, const Matrix4x4f& matrix, uint32_t first, float h,
                        float toT, uint32_t rateCount, float remainingSteps);
    void PlayAsSubEmitter();
    void MergeStaging();
    void UpdateEmitterTransform();

    void AddToUpdateList();
    void RemoveFromUpdateList();
    static int UpdateJob(void* system);

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_ParticlesStaging; // emitted into by other systems while this one may iterate
    ParticleSystemReadOnlyState m_ReadOnlyState;
    ParticleSystemState m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule m_SizeModule;
    RotationModule m_RotationModule;
    ColorModule m_ColorModule;
    UVModule m_UVModule;
    VelocityModule m_VelocityModule;
    ForceModule m_ForceModule;
    ExternalForcesModule m_ExternalForcesModule;
    ClampVelocityModule m_ClampVelocityModule;
    SizeBySpeedModule m_SizeBySpeedModule;
    RotationBySpeedModule m_RotationBySpeedModule;
    ColorBySpeedModule m_ColorBySpeedModule;
    CollisionModule m_CollisionModule;
    SubModule m_SubModule;
    // The renderer's mode (-1 without a renderer) and stretch settings as of the last preparation.
    int32_t m_RendererMode = -1;
    float m_RendererVelocityScale = 0.0f;
    float m_RendererLengthScale = 0.0f;
    // Set while this system takes a sub-emission: a chain of sub-emitters that leads back here stops.
    bool m_TakingSubEmission = false;
    float m_JobDeltaTime = 1.0f;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_CollisionSkipPeriod = 0;
    int32_t m_CollisionSkipCountdown = 0;
    int32_t m_CollisionQueryBudget = 0;
    int32_t m_ListIndex = -1;
};

// What the particle systems ask of the areas above them; null until those install it.
struct ParticleSystemHooks
{
    // The current quality level's collision raycasts per frame; without it 4 (the default level's).
    int (*particleRaycastBudget)() = nullptr;
};
ParticleSystemHooks& GetParticleSystemHooks();

void RegisterClassCallbacks_ParticleSystem();
