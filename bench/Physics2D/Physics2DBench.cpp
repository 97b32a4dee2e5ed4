// A 500-box pyramid stepped 600 times through the 2D manager (step, write-back to the transforms,
// contact reporting) against raw b2World::Step over the same pyramid; and 10,000 ray casts through
// Physics2DManager::Raycast against raw b2World::RayCast with a closest-hit callback over the same
// boxes. Each side builds its world once per measurement outside the timed part, as a user would.
// The pyramid's boxes carry no receiver of the 2D collision messages, as most bodies of a level do:
// our side keeps every contact's record but measures and sends nothing for them.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"

#include <box2d/box2d.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// Both benchmarks build one pyramid twice from PyramidPositions, as game objects in EngineScene
// and as bare bodies in RawScene. The stepping benchmark builds a fresh pair in each iteration,
// because 600 steps leave the boxes moved, and sums each side's seconds itself. The ray benchmark
// builds one pair, steps it once and casts the same list of rays at both. StartOnce must run
// before either, and EngineScene's objects must be gone before the next scene is built, as the
// manager is shared.
constexpr int kPyramidRows = 31; // 31 + 30 + ... + 1 = 496 boxes, with the floor 497 bodies
constexpr int kSteps = 600;
constexpr int kRays = 10000;
// Passed to the raw world alone: FixedUpdate takes no step length, so a change here does not reach
// the manager's side.
constexpr float kStep = 0.02f;

std::vector<b2Vec2> PyramidPositions()
{
    std::vector<b2Vec2> positions;
    // Boxes 1 wide stand 1.05 apart, and a row starts half a spacing further right than the one
    // below: row 0 at x = -16, row 1 at -15.475, midway between its first two boxes. Heights go up
    // by exactly 1, so rows start out touching; the single top box is at (-0.25, 30.5).
    for (int row = 0; row < kPyramidRows; ++row)
        for (int column = 0; column < kPyramidRows - row; ++column)
            positions.emplace_back(float(column) * 1.05f + float(row) * 0.525f - 16.0f, 0.5f + float(row) * 1.0f);
    return positions;
}

void StartOnce()
{
    // The module areas are registered first, since the settings object is created from code and
    // put in its slot after them. The static keeps a second benchmark from starting the engine
    // again.
    static const bool started = [] {
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                  &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes, &AddPhysics2DModule});
        auto* settings = CreateObjectFromCode<Physics2DSettings>();
        SetGameManagerSlot(kPhysics2DSettingsSlot, settings);
        settings->AfterLoad(0);
        return true;
    }();
    (void)started;
}

// The pyramid as game objects with bodies and box colliders on a floor box; destroyed with it.
struct EngineScene
{
    EngineScene()
    {
        GameObject* floor = CreateActiveGameObjectWithComponents("floor", "Transform", "BoxCollider2D", nullptr);
        floor->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        // Full sizes here, half sizes in RawScene's SetAsBox: 100 × 1 and 50 × 0.5 are the same
        // floor, with its top at y = 0.
        floor->QueryComponent<BoxCollider2D>()->SetSize(Vector2f(100, 1));
        objects.push_back(floor);
        for (const b2Vec2& position : PyramidPositions())
        {
            GameObject* box =
                CreateActiveGameObjectWithComponents("box", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
            box->QueryComponent<Transform>()->SetPosition(Vector3f(position.x, position.y, 0));
            objects.push_back(box);
        }
    }
    // The shared manager outlives the scene, so a pyramid left behind would be stepped along with
    // the next one.
    ~EngineScene()
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object);
    }
    std::vector<GameObject*> objects;
};

// The same pyramid in a world of its own, as Box2D's documentation builds one.
struct RawScene
{
    RawScene() : world(b2Vec2(0, -9.81f))
    {
        // A default b2BodyDef is static and at the origin; the floor is lowered by the shape's
        // centre instead of the body's position.
        b2BodyDef floorDefinition;
        b2Body* floor = world.CreateBody(&floorDefinition);
        b2PolygonShape floorShape;
        floorShape.SetAsBox(50, 0.5f, b2Vec2(0, -0.5f), 0);
        floor->CreateFixture(&floorShape, 0);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        // A box of 1 × 1 at density 1 has a mass of 1. CreateFixture clones the shape, so one
        // local shape and definition serve the whole pyramid and need not outlive the constructor.
        fixture.density = 1;
        fixture.friction = 0.4f;
        for (const b2Vec2& position : PyramidPositions())
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = position;
            definition.angularDamping = 0.05f;
            world.CreateBody(&definition)->CreateFixture(&fixture);
        }
    }
    b2World world;
};

// Kept out of line so that the raw side pays for a real call too. The last two arguments are
// Box2D's velocity and position iterations; more of them make a step dearer and would shift the
// ratio.
__attribute__((noinline)) void RawStep(b2World& world)
{
    world.Step(OpaqueValue(kStep), 8, 3);
}

void BM_PyramidStepsWithWriteBack_VsRawWorldStep(benchmark::State& state)
{
    StartOnce();
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        // Building and destroying the two scenes is kept off the library's clock. That clock still
        // covers both sides together, so the ratio comes from the SecondsOf sums.
        state.PauseTiming();
        auto ours = std::make_unique<EngineScene>();
        auto peer = std::make_unique<RawScene>();
        Physics2DManager* manager = GetPhysics2DManager();
        state.ResumeTiming();
        oursSeconds += SecondsOf([&] {
            for (int i = 0; i < kSteps; ++i)
                manager->FixedUpdate();
        });
        peerSeconds += SecondsOf([&] {
            for (int i = 0; i < kSteps; ++i)
                RawStep(peer->world);
        });
        state.PauseTiming();
        ours.reset();
        peer.reset();
        state.ResumeTiming();
    }
    // The step count covers all iterations, as the sums do: 3 × 600 = 1800. The last argument is
    // the goal for ours over the raw time.
    ReportRatio(state, oursSeconds, peerSeconds, double(state.iterations()) * kSteps, 1.1);
}
BENCHMARK(BM_PyramidStepsWithWriteBack_VsRawWorldStep)->Unit(benchmark::kMillisecond)->Iterations(3);

struct ClosestHit : b2RayCastCallback
{
    // Fixtures are reported in no order of distance. Returning the fraction cuts the ray there:
    // after a hit at 0.6, what lies beyond 0.6 is no longer reported, so the last report is the
    // closest. Returning 1 would leave the ray at full length, and 0 would stop at the first hit
    // found.
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        hit = true;
        return fraction;
    }
    bool hit = false;
};

__attribute__((noinline)) bool RawClosest(b2World& world, const b2Vec2& from, const b2Vec2& to)
{
    // A new callback for each ray, as nothing sets hit back to false.
    ClosestHit callback;
    world.RayCast(&callback, from, to);
    return callback.hit;
}

void BM_Physics2DRaycasts_VsRawWorldRayCast(benchmark::State& state)
{
    StartOnce();
    EngineScene ours;
    RawScene peer;
    Physics2DManager* manager = GetPhysics2DManager();
    // Each world takes one step before the casts, so the rays meet the two pyramids at the same
    // stage.
    manager->FixedUpdate();
    peer.world.Step(kStep, 8, 3);
    // The fixed seed repeats the rays from run to run. The ranges reach past the pyramid (about
    // -16.5 to 16 across, 31 high), so some rays can miss. The compiler may choose the order in
    // which x and y are drawn, but both sides read the one list.
    std::mt19937 random(29);
    std::uniform_real_distribution<float> x(-20.0f, 20.0f), y(0.0f, 35.0f);
    std::vector<std::pair<b2Vec2, b2Vec2>> rays;
    for (int i = 0; i < kRays; ++i)
        rays.emplace_back(b2Vec2(x(random), y(random)), b2Vec2(x(random), y(random)));
    int hits = 0, rawHits = 0;
    SideBySide(
        state, 1, 1.2,
        [&] {
            RaycastHit2D hit{};
            for (const auto& [from, to] : rays)
            {
                // The manager takes a direction and a distance where Box2D takes two end points:
                // from (0, 1) to (3, 5) gives (3, 4) and 5. The final 1 must match the single
                // record behind &hit.
                const b2Vec2 along = to - from;
                hits += manager->Raycast(Vector2f(from.x, from.y), Vector2f(along.x, along.y), along.Length(), ~0u,
                                         -1e9f, 1e9f, &hit, 1);
            }
        },
        [&] {
            for (const auto& [from, to] : rays)
                rawHits += RawClosest(peer.world, from, to) ? 1 : 0;
        });
    // The counts are used after the loops so that the compiler cannot drop the casts as dead work.
    KeepValue(hits);
    KeepValue(rawHits);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_Physics2DRaycasts_VsRawWorldRayCast)->Unit(benchmark::kMillisecond);
} // namespace
