// The physics kit layer over Bullet: its descriptions' validity test, materials, group flags, ray
// casts and box overlaps, side by side with raw Bullet and an analytic reference.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics/PhysicsKitGlue.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Physics/PhysicsTestSupport.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace PhysicsKit;
using PhysicsKit::RaycastHit;

// Checks the kit's scene, shapes, materials, group flags and queries against hand-worked numbers,
// and its ray casts also against an exact box test and plain Bullet. The tests of refused input
// follow one pattern: hand over a bad value, then read the state back to see that the earlier
// value still holds or that no object was made. The random-ray test at the end builds the same
// boxes twice, once through the kit and once in a bare collision world, and judges the kit by the
// exact box test. Bullet's own answers are merely counted there, since they are less precise on
// rays near edges.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using physicstest::PhysicsKitTest;

TEST_F(PhysicsKitTest, TheValidityTestRefusesWhatTheKitCannotTake)
{
    struct Row
    {
        const char* what;
        std::unique_ptr<ShapeDesc> desc;
        bool valid;
    };
    // Each helper returns the concrete description, so that a caller can alter a field before the
    // row takes it over as a plain ShapeDesc.
    auto box = [](Vec3 dimensions) {
        auto desc = std::make_unique<BoxShapeDesc>();
        desc->dimensions = dimensions;
        return desc;
    };
    auto sphere = [](float radius) {
        auto desc = std::make_unique<SphereShapeDesc>();
        desc->radius = radius;
        return desc;
    };
    auto capsule = [](float radius, float height) {
        auto desc = std::make_unique<CapsuleShapeDesc>();
        desc->radius = radius;
        desc->height = height;
        return desc;
    };
    // The rows are pushed one by one because a Row owns a unique_ptr and cannot be copied out of
    // an initializer list.
    std::vector<Row> rows;
    rows.push_back({"unit box", box({0.5f, 0.5f, 0.5f}), true});
    // A box may have no thickness along an axis, whereas a sphere of radius 0 and a capsule of
    // height 0 are refused below.
    rows.push_back({"flat box", box({0.0f, 1.0f, 1.0f}), true});
    rows.push_back({"box -1", box({-1.0f, 1.0f, 1.0f}), false});
    rows.push_back({"box NaN", box({1.0f, kNaN, 1.0f}), false});
    rows.push_back({"box infinite", box({1.0f, 1.0f, kInf}), false});
    rows.push_back({"sphere", sphere(1.0f), true});
    rows.push_back({"sphere radius 0", sphere(0.0f), false});
    rows.push_back({"sphere NaN", sphere(kNaN), false});
    rows.push_back({"capsule", capsule(0.5f, 1.0f), true});
    rows.push_back({"capsule height 0", capsule(0.5f, 0.0f), false});
    rows.push_back({"capsule radius -1", capsule(-1.0f, 1.0f), false});
    {
        auto desc = box({1, 1, 1});
        // One bad component is enough to refuse the pose, here in the position and in the next
        // block in the rotation.
        desc->localPose.position.x = kNaN;
        rows.push_back({"non-finite pose", std::move(desc), false});
    }
    {
        auto desc = box({1, 1, 1});
        desc->localPose.rotation.w = kInf;
        rows.push_back({"infinite rotation", std::move(desc), false});
    }
    {
        auto desc = box({1, 1, 1});
        // Groups are tested as bits of a 32-bit mask, so 31 is the last one that has a bit.
        desc->group = 32;
        rows.push_back({"group 32", std::move(desc), false});
    }
    {
        auto desc = box({1, 1, 1});
        desc->group = 31;
        rows.push_back({"group 31", std::move(desc), true});
    }
    {
        auto desc = box({1, 1, 1});
        desc->materialIndex = 0xFFFF;
        rows.push_back({"material 0xFFFF", std::move(desc), false});
    }
    {
        auto desc = box({1, 1, 1});
        desc->skinWidth = -0.5f;
        rows.push_back({"negative skin width", std::move(desc), false});
    }
    {
        auto desc = box({1, 1, 1});
        // Zero is the boundary, and it belongs to the valid side.
        desc->skinWidth = 0.0f;
        rows.push_back({"skin width 0", std::move(desc), true});
    }
    for (const Row& row : rows)
    {
        // Each description is judged twice, by IsValid and by CreateActor, and the two must agree:
        // a description that fails the test must not become an actor either.
        EXPECT_EQ(row.desc->IsValid(), row.valid) << row.what;
        ActorDesc actor;
        actor.shapes.push_back(row.desc.get());
        ovrintest::LogCapture log;
        Actor* made = scene->CreateActor(actor);
        EXPECT_EQ(made != nullptr, row.valid) << row.what;
        // Accepted actors are released straight away, so the count of 0 at the end also shows that
        // no refused description left an actor behind.
        if (made != nullptr)
            scene->ReleaseActor(*made);
    }
    EXPECT_EQ(scene->GetNbActors(), 0u);
}

TEST_F(PhysicsKitTest, NonFiniteLiveValuesAreRefusedAndTheShapeKeepsItsSize)
{
    Actor* actor = AddBox({0, 0, 0}, {1, 1, 1});
    ASSERT_NE(actor, nullptr);
    Shape& shape = *actor->GetShapes()[0];
    ovrintest::LogCapture log;
    shape.SetDimensions({kNaN, 1, 1});
    shape.SetDimensions({-1, 1, 1});
    // The rotation comes first in the braces, here the identity, and the infinite position second.
    shape.SetGlobalPose(Pose{{0, 0, 0, 1}, {kInf, 0, 0}});
    actor->SetGlobalPosition({0, kNaN, 0});
    scene->SetGravity({0, kNaN, 0});
    // Simulate refuses a NaN time step as well as a negative one.
    scene->Simulate(kNaN);
    scene->Simulate(-1.0f);
    sdk->SetParameter(kParamSkinWidth, kInf);
    // The refused sizes must leave the half extent given to AddBox, and the refused poses must
    // leave the box at the origin.
    EXPECT_EQ(shape.GetDimensions().x, 1.0f);
    EXPECT_EQ(shape.GetGlobalPose().position.x, 0.0f);
    EXPECT_EQ(actor->GetGlobalPose().position.y, 0.0f);
    // The gravity and skin width set beforehand are not known here, so these checks ask just for a
    // finite value.
    EXPECT_TRUE(std::isfinite(scene->GetGravity().y));
    EXPECT_TRUE(std::isfinite(sdk->GetParameter(kParamSkinWidth)));
    // One entry for each of the eight refused calls above: two sizes, two positions, one gravity,
    // two time steps and one parameter.
    EXPECT_EQ(log.Entries().size(), 8u);
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
    {
        // The log has to name the kit's own source file and a real line, so that a message can be
        // traced to the check that refused the value.
        EXPECT_NE(entry.file.find("PhysicsKit.cpp"), std::string::npos) << entry.message;
        EXPECT_GT(entry.line, 0);
    }
}

TEST_F(PhysicsKitTest, TheErrorStreamDropsDebugWarningsAndLogsTheRestAtTheKitsSite)
{
    ovrintest::LogCapture log;
    // Of the three reports this one leaves no entry, which is why two are expected below.
    GetPhysicsKitErrorStream().ReportError(kErrorDebugWarning, "chatter", "kit.cpp", 3);
    GetPhysicsKitErrorStream().ReportError(kErrorInvalidParameter, "bad value", "kit.cpp", 7);
    // The answer to a broken assertion is 0, and the violation is still logged.
    EXPECT_EQ(GetPhysicsKitErrorStream().ReportAssertViolation("broken", "kit.cpp", 9), 0);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "bad value");
    EXPECT_EQ(entries[0].file, "kit.cpp");
    EXPECT_EQ(entries[0].line, 7);
    // Bit 0 of the mode marks an entry as an error.
    EXPECT_EQ(entries[0].mode & 1, 1) << "an error";
    EXPECT_EQ(entries[1].message, "broken");
}

TEST_F(PhysicsKitTest, TheAllocatorGivesSixteenByteAlignedBlocks)
{
    // The sizes lie on both sides of 16, since a block of 1 or 17 bytes must be aligned just as
    // one of 16. Bullet's vector types rely on this alignment when they use SIMD instructions.
    for (size_t size : {1u, 3u, 16u, 17u, 1000u})
    {
        void* block = GetPhysicsKitAllocator().Allocate(size, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        GetPhysicsKitAllocator().Free(block);
    }
}

// A level unload makes the scene anew: Bullet's default contact pools (4,096 manifolds and as
// many pair algorithms, over 4 MB) would be reserved and written each time.
TEST_F(PhysicsKitTest, ASceneReservesContactPoolsOfAGamesSizeNotBulletsDefault)
{
    BaseAllocator* physics = EngineMemoryManager::Instance().AllocatorForLabel(kMemPhysics);
    ASSERT_NE(physics, nullptr);
    // Read before the scene is made, so that the difference is what this one scene takes.
    const size_t before = physics->GetAllocatedMemorySize();
    Scene* another = sdk->CreateScene(SceneDesc{});
    ASSERT_NE(another, nullptr);
    const size_t taken = physics->GetAllocatedMemorySize() - before;
    sdk->ReleaseScene(*another);
    // Shows that the scene's memory does pass through this allocator; without it, the upper bound
    // below would also hold if nothing were counted at all.
    EXPECT_GT(taken, 0u);
    // 512 << 10 is 524,288 bytes, about an eighth of what the default pools would take.
    EXPECT_LT(taken, size_t(512) << 10);
    // The release must give back all that was taken, or repeated level loads would add up.
    EXPECT_EQ(physics->GetAllocatedMemorySize(), before);
}

TEST_F(PhysicsKitTest, MaterialsTakeTheLowestFreeIndexAndZeroIsTheDefault)
{
    // A new scene already holds one material, the default at index 0.
    EXPECT_EQ(scene->GetNbMaterials(), 1u);
    EXPECT_EQ(scene->GetMaterialFromIndex(0)->GetMaterialIndex(), 0);
    Material* a = scene->CreateMaterial(MaterialDesc{});
    Material* b = scene->CreateMaterial(MaterialDesc{});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetMaterialIndex(), 1);
    EXPECT_EQ(b->GetMaterialIndex(), 2);
    // Frees index 1 while 2 stays in use, so the next material has to fill the gap instead of
    // taking 3.
    scene->ReleaseMaterial(*a);
    EXPECT_EQ(scene->GetMaterialFromIndex(1), scene->GetMaterialFromIndex(0)) << "a freed index names the default";
    Material* c = scene->CreateMaterial(MaterialDesc{});
    EXPECT_EQ(c->GetMaterialIndex(), 1);
    ovrintest::LogCapture log;
    MaterialDesc bad;
    bad.restitution = 1.5f;
    EXPECT_EQ(scene->CreateMaterial(bad), nullptr);
    // Puts the restitution back in range, so that the NaN friction alone is to blame for the
    // refusal that follows.
    bad.restitution = 0.0f;
    bad.dynamicFriction = kNaN;
    EXPECT_FALSE(c->LoadFromDesc(bad));
    // A refused load must leave the material as it was, with the friction it was created with.
    EXPECT_EQ(c->GetDesc().dynamicFriction, 0.0f);
    // Releasing the default has no effect. The three left are the default, b and c.
    scene->ReleaseMaterial(*scene->GetMaterialFromIndex(0));
    EXPECT_EQ(scene->GetNbMaterials(), 3u) << "the default material stays";
}

TEST_F(PhysicsKitTest, CombineModesTakeTheModeOfHigherRank)
{
    struct Row
    {
        uint32_t modeA, modeB;
        float expected;
    };
    // With 0.2 and 0.8 the modes give 0.5 as average, 0.2 as minimum, 0.16 as product and 0.8 as
    // maximum. The pairs fix the rank as average, minimum, multiply, maximum, from low to high;
    // the fifth row names the higher mode first, to show that the order of the two does not
    // matter.
    const Row rows[] = {{kCombineAverage, kCombineAverage, 0.5f}, {kCombineAverage, kCombineMin, 0.2f},
                        {kCombineMin, kCombineMultiply, 0.16f},   {kCombineMultiply, kCombineMax, 0.8f},
                        {kCombineMax, kCombineAverage, 0.8f},     {kCombineMin, kCombineMin, 0.2f}};
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(CombineMaterialValues(0.2f, row.modeA, 0.8f, row.modeB), row.expected)
            << row.modeA << " with " << row.modeB;
}

TEST_F(PhysicsKitTest, GroupFlagsAreSymmetricAndStartAllOn)
{
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 5));
    scene->SetGroupCollisionFlag(3, 5, false);
    EXPECT_FALSE(scene->GetGroupCollisionFlag(3, 5));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(5, 3));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 4));
    // Set for (1, 2) and read back as (2, 1): these flags are symmetric too.
    scene->SetActorGroupPairFlags(1, 2, 6);
    EXPECT_EQ(scene->GetActorGroupPairFlags(2, 1), 6u);
    ovrintest::LogCapture log;
    // Group 32 is out of range. The setter and the getter log one entry between them, and the
    // getter answers false.
    scene->SetGroupCollisionFlag(32, 0, false);
    EXPECT_FALSE(scene->GetGroupCollisionFlag(32, 0));
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(PhysicsKitTest, RayCastsHonourTheGroupMaskAndTheRaycastFlag)
{
    // Reaches from z = 4.5 to 5.5, so a ray from the origin meets its face at 4.5, with the normal
    // pointing back along the ray.
    Actor* near = AddBox({0, 0, 5}, {0.5f, 0.5f, 0.5f}, 5);
    Actor* far = AddBox({0, 0, 10}, {0.5f, 0.5f, 0.5f}, 0);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    RaycastHit hit;
    const Vec3 origin{0, 0, 0}, forward{0, 0, 1};
    ASSERT_EQ(scene->RaycastClosestShape(origin, forward, kAllShapes, hit, 1u << 5, 100, kRaycastAll),
              near->GetShapes()[0]);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.worldImpact.z, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.worldNormal.z, -1.0f, 1e-5f);
    // An empty mask matches no group, so nothing is hit.
    EXPECT_EQ(scene->RaycastClosestShape(origin, forward, kAllShapes, hit, 0, 100, kRaycastAll), nullptr);
    // Bit 0 alone selects group 0: the ray passes through the nearer box and finds the one behind
    // it.
    EXPECT_EQ(scene->RaycastClosestShape(origin, forward, kAllShapes, hit, 1u, 100, kRaycastAll),
              far->GetShapes()[0]);
    EXPECT_EQ(scene->RaycastClosestShape(origin, forward, kDynamicShapes, hit, ~0u, 100, kRaycastAll), nullptr)
        << "static actors only";
    // The shape's own flag wins over the mask: even with all group bits set, the ray now passes
    // through.
    near->GetShapes()[0]->SetFlag(kShapeDisableRaycasting, true);
    EXPECT_EQ(scene->RaycastClosestShape(origin, forward, kAllShapes, hit, ~0u, 100, kRaycastAll), far->GetShapes()[0]);
    // The far box begins at 9.5, just past the 9.4 allowed.
    EXPECT_EQ(scene->RaycastClosestShape(origin, forward, kAllShapes, hit, ~0u, 9.4f, kRaycastAll), nullptr)
        << "beyond the distance";
}

TEST_F(PhysicsKitTest, AnUnboundedRayIsClippedToTheSceneAndStillHitsFarAway)
{
    AddBox({0, 0, 10000}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_NE(scene->RaycastClosestShape({0, 0, 0}, {0, 0, 1}, kAllShapes, hit, ~0u, kMaxDistance, kRaycastAll),
              nullptr);
    // Neighbouring floats near 10,000 lie about 0.001 apart, so the tolerance is wider here than
    // for the short rays.
    EXPECT_NEAR(hit.distance, 9999.0f, 1e-2f);
    // An infinite distance is accepted as unbounded, while a NaN one is refused below.
    EXPECT_NE(scene->RaycastClosestShape({0, 0, 0}, {0, 0, 1}, kAllShapes, hit, ~0u, kInf, kRaycastAll), nullptr);
    // Nothing lies in this direction, so clipping the ray to the scene must end in a plain miss.
    EXPECT_EQ(scene->RaycastClosestShape({0, 0, 0}, {0, 0, -1}, kAllShapes, hit, ~0u, kInf, kRaycastAll), nullptr);
    ovrintest::LogCapture log;
    EXPECT_EQ(scene->RaycastClosestShape({kNaN, 0, 0}, {0, 0, 1}, kAllShapes, hit, ~0u, kInf, kRaycastAll), nullptr);
    EXPECT_EQ(scene->RaycastClosestShape({0, 0, 0}, {0, 0, 1}, kAllShapes, hit, ~0u, kNaN, kRaycastAll), nullptr);
}

struct CountingReport : RaycastReport
{
    bool OnHit(const RaycastHit& hit) override
    {
        hits.push_back(hit);
        // The hit is stored before the comparison, so stopAfter counts the hits kept: with 1, the
        // first hit makes the size 1, 1 < 1 is false and the cast ends.
        return hits.size() < stopAfter;
    }
    std::vector<RaycastHit> hits;
    size_t stopAfter = 100;
};

TEST_F(PhysicsKitTest, AllHitsReportEveryShapeUntilTheReportStops)
{
    // The boxes stand at z = 3, 6 and 9, so their near faces lie at 2.5, 5.5 and 8.5.
    for (int i = 1; i <= 3; ++i)
        AddBox({0, 0, 3.0f * float(i)}, {0.5f, 0.5f, 0.5f});
    CountingReport report;
    EXPECT_EQ(scene->RaycastAllShapes({0, 0, 0}, {0, 0, 1}, report, kAllShapes, ~0u, 100, kRaycastAll), 3u);
    ASSERT_EQ(report.hits.size(), 3u);
    std::vector<float> distances;
    for (const RaycastHit& hit : report.hits)
        distances.push_back(hit.distance);
    // The hits may arrive in any order, so the distances are sorted before they are compared.
    std::sort(distances.begin(), distances.end());
    EXPECT_NEAR(distances[0], 2.5f, 1e-5f);
    EXPECT_NEAR(distances[2], 8.5f, 1e-5f);
    CountingReport stopping;
    stopping.stopAfter = 1;
    scene->RaycastAllShapes({0, 0, 0}, {0, 0, 1}, stopping, kAllShapes, ~0u, 100, kRaycastAll);
    EXPECT_EQ(stopping.hits.size(), 1u);
}

TEST_F(PhysicsKitTest, BoxOverlapsCountEveryShapeAndWriteWhatFits)
{
    // The boxes stand at x = 0, 3 and so on up to 27, alternating between groups 0 and 1, five in
    // each.
    for (int i = 0; i < 10; ++i)
        AddBox({float(i) * 3.0f, 0, 0}, {0.5f, 0.5f, 0.5f}, uint16_t(i % 2));
    Shape* shapes[4] = {};
    const Bounds all{{-1, -1, -1}, {30, 1, 1}};
    // The answer counts all the overlaps even though the array takes just four, so a result above
    // the capacity tells the caller that shapes were left out.
    EXPECT_EQ(scene->OverlapAABBShapes(all, kAllShapes, 4, shapes, ~0u), 10u);
    for (Shape* shape : shapes)
        EXPECT_NE(shape, nullptr);
    // With a capacity of 0 the array may be null, which makes the call a pure count.
    EXPECT_EQ(scene->OverlapAABBShapes(all, kAllShapes, 0, nullptr, 1u), 5u) << "group 0 only";
    // The first box ends at x = 0.5 and the second begins at 2.5; the query from 0.6 to 2.4 fits
    // between them.
    EXPECT_EQ(scene->OverlapAABBShapes(Bounds{{0.6f, -1, -1}, {2.4f, 1, 1}}, kAllShapes, 0, nullptr, ~0u), 0u)
        << "between the boxes";
}

TEST_F(PhysicsKitTest, ShapesKeepTheirUserDataFlagsAndSizeInPlace)
{
    int owner = 0;
    BoxShapeDesc box;
    box.dimensions = {1, 2, 3};
    box.userData = &owner;
    box.materialIndex = 4;
    box.shapeFlags |= kShapeTriggerEnable;
    ActorDesc actorDesc;
    actorDesc.shapes.push_back(&box);
    Actor* actor = scene->CreateActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    Shape& shape = *actor->GetShapes()[0];
    EXPECT_EQ(shape.userData, &owner);
    EXPECT_EQ(shape.GetMaterial(), 4);
    // Asking for the trigger in general must make the on-stay event read as set.
    EXPECT_TRUE(shape.GetFlag(kShapeTriggerOnStay));
    // Dimensions are half extents, so a box of 2 centred on the origin reaches x = 2.
    shape.SetDimensions({2, 2, 2});
    Bounds bounds;
    shape.GetWorldBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.max.x, 2.0f);
    actor->SetGlobalPosition({10, 0, 0});
    shape.GetWorldBounds(bounds);
    // The bounds have to follow the actor: 10 - 2 = 8.
    EXPECT_FLOAT_EQ(bounds.min.x, 8.0f);
    EXPECT_EQ(scene->GetNbStaticShapes(), 1u);
}

// The ray against a box of half extents e posed at (rotation, position): the analytic slab test in the
// box's frame, in double precision. False when the ray misses within maxDistance.
bool AnalyticRayBox(const btVector3& origin, const btVector3& direction, double maxDistance, const btTransform& pose,
                    const btVector3& e, double& distance, btVector3& normal)
{
    // Multiplying by the transposed basis undoes the box's rotation, so the ray can be tested
    // against three pairs of axis-aligned planes.
    const btMatrix3x3& basis = pose.getBasis();
    double o[3], d[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Row axis of the transposed basis is column axis of the basis.
        o[axis] = 0.0;
        d[axis] = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            o[axis] += double(basis[k][axis]) * (double(origin[k]) - double(pose.getOrigin()[k]));
            d[axis] += double(basis[k][axis]) * double(direction[k]);
        }
    }
    // The stretch of the ray that is inside all slabs seen so far, narrowed axis by axis. For half
    // extents of 1, a box at z = 5 and a ray from the origin along +Z, the Z slab is entered at
    // (-1 + 5) / 1 = 4 and left at (1 + 5) / 1 = 6.
    double t0 = 0.0, t1 = maxDistance;
    int axis0 = -1;
    double sign0 = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to this slab never crosses its planes, and dividing by so small a number
        // would be meaningless. It either lies between them, and the axis sets no limit, or misses
        // the box.
        if (std::fabs(d[axis]) < 1e-15)
        {
            if (o[axis] < -e[axis] || o[axis] > e[axis])
                return false;
            continue;
        }
        double ta = (-double(e[axis]) - o[axis]) / d[axis], tb = (double(e[axis]) - o[axis]) / d[axis];
        double sign = -1.0;
        // A ray running towards the negative side meets the positive face first, so the two
        // distances change places and the normal changes sign.
        if (ta > tb)
        {
            std::swap(ta, tb);
            sign = 1.0;
        }
        // The box is entered when the last of its slabs is, so the largest entry distance picks
        // the face and its normal.
        if (ta > t0)
        {
            t0 = ta;
            axis0 = axis;
            sign0 = sign;
        }
        t1 = std::min(t1, tb);
        // The ray has left one slab before it enters another, so it misses.
        if (t0 > t1)
            return false;
    }
    // No slab was entered beyond the origin, so the ray starts inside the box or on its surface.
    // That counts as no hit.
    if (axis0 < 0)
        return false;
    btVector3 local(0, 0, 0);
    local[axis0] = btScalar(sign0);
    // Turns the face normal from the box's frame back into the world's.
    normal = basis * local;
    distance = t0;
    return true;
}

TEST_F(PhysicsKitTest, RandomRaysAgreeWithRawBulletAndTheAnalyticReference)
{
    // A fixed seed repeats the same boxes and rays on each run, so a ray number in a failure
    // message can be found again.
    std::mt19937 random(93);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f), size(0.2f, 2.0f), angle(-3.14159f, 3.14159f);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld raw(&dispatcher, &broadphase, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> rawShapes;
    std::vector<std::unique_ptr<btCollisionObject>> rawObjects;
    std::vector<Shape*> ours;
    // Index i names the same box in this list, in ours and in the raw object's user index, which
    // is how the three answers are compared.
    std::vector<std::pair<btTransform, btVector3>> boxes;
    for (int i = 0; i < 100; ++i)
    {
        const btVector3 e(size(random), size(random), size(random));
        const btQuaternion q(btVector3(0.3f, 1.0f, -0.2f).normalized(), angle(random));
        const btTransform pose(q, btVector3(position(random), position(random), position(random)));
        boxes.emplace_back(pose, e);
        Actor* actor = AddBox({pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z()}, {e.x(), e.y(), e.z()},
                              0, {q.x(), q.y(), q.z(), q.w()});
        ASSERT_NE(actor, nullptr);
        ours.push_back(actor->GetShapes()[0]);
        rawShapes.push_back(std::make_unique<btBoxShape>(e));
        rawShapes.back()->setMargin(0.0f);
        rawObjects.push_back(std::make_unique<btCollisionObject>());
        rawObjects.back()->setCollisionShape(rawShapes.back().get());
        rawObjects.back()->setWorldTransform(pose);
        rawObjects.back()->setUserIndex(i);
        raw.addCollisionObject(rawObjects.back().get());
    }
    raw.updateAabbs();
    int hits = 0, agreeing = 0, rawDisagreeing = 0, grazing = 0;
    for (int ray = 0; ray < 10000; ++ray)
    {
        const btVector3 origin(position(random) * 2.0f, position(random) * 2.0f, position(random) * 2.0f);
        // Aimed near a box, so that most rays hit something.
        const btVector3 target = boxes[size_t(ray) % boxes.size()].first.getOrigin() +
                                 btVector3(position(random), position(random), position(random)) * 0.05f;
        const btVector3 direction = (target - origin).normalized();
        const float maxDistance = 100.0f;
        // The analytic nearest box, skipping rays that start inside one.
        double bestDistance = std::numeric_limits<double>::infinity();
        int bestBox = -1;
        btVector3 bestNormal;
        bool startsInside = false;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            // The origin in the box's own frame, where being inside means that no coordinate
            // exceeds its half extent.
            const btVector3 local = boxes[i].first.inverse() * origin;
            if (std::fabs(local.x()) <= boxes[i].second.x() && std::fabs(local.y()) <= boxes[i].second.y() &&
                std::fabs(local.z()) <= boxes[i].second.z())
                startsInside = true;
            double distance;
            btVector3 normal;
            // The box test has to come first in the condition, because it fills in the distance
            // that the second half compares.
            if (AnalyticRayBox(origin, direction, maxDistance, boxes[i].first, boxes[i].second, distance, normal) &&
                distance < bestDistance)
            {
                bestDistance = distance;
                bestBox = int(i);
                bestNormal = normal;
            }
        }
        // The reference reports no hit for a box the ray starts in, so such rays have no expected
        // answer.
        if (startsInside)
            continue;
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape({origin.x(), origin.y(), origin.z()},
                                                  {direction.x(), direction.y(), direction.z()}, kAllShapes, hit, ~0u,
                                                  maxDistance, kRaycastAll);
        // Bullet takes two end points and answers with a fraction of the way between them. As the
        // direction has unit length, the fraction times maxDistance is the distance.
        btCollisionWorld::ClosestRayResultCallback rawHit(origin, origin + direction * maxDistance);
        raw.rayTest(origin, origin + direction * maxDistance, rawHit);
        // Hit or miss must agree even for the grazing rays set aside further down. The check is
        // fatal because the code below uses bestBox as an index whenever a shape was found.
        ASSERT_EQ(shape != nullptr, bestBox >= 0) << "ray " << ray;
        // Raw Bullet's convex cast converges to within its own tolerance: on a ray grazing an edge
        // it may take another box or none.
        const bool rawAgrees = rawHit.hasHit() == (shape != nullptr) &&
                               (shape == nullptr || (rawHit.m_collisionObject->getUserIndex() == bestBox &&
                                                     std::fabs(rawHit.m_closestHitFraction * maxDistance -
                                                               bestDistance) < 2e-2f));
        rawDisagreeing += rawAgrees ? 0 : 1;
        // On a miss bestBox is -1 and bestNormal was never set, so nothing below may use them.
        if (shape == nullptr)
            continue;
        // At grazing incidence the slab distances are ill-conditioned in single precision: a change
        // in the last bit of the origin moves the hit by more than the tolerance.
        if (std::fabs(bestNormal.dot(direction)) < 0.05f)
        {
            ++grazing;
            continue;
        }
        ++hits;
        EXPECT_EQ(shape, ours[size_t(bestBox)]) << "ray " << ray;
        const btVector3 point = origin + direction * btScalar(bestDistance);
        EXPECT_NEAR(hit.distance, bestDistance, 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldImpact.x, point.x(), 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldImpact.y, point.y(), 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldImpact.z, point.z(), 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldNormal.x, bestNormal.x(), 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldNormal.y, bestNormal.y(), 1e-4f) << "ray " << ray;
        EXPECT_NEAR(hit.worldNormal.z, bestNormal.z(), 1e-4f) << "ray " << ray;
        if (std::fabs(hit.distance - bestDistance) < 1e-4f)
            ++agreeing;
        // Stops at the first bad ray, since a real error would otherwise print thousands of lines.
        if (HasFailure())
            break;
    }
    // Guards against an empty success: if nearly all rays missed or were skipped, the comparisons
    // above would prove little.
    EXPECT_GT(hits, 5000) << "the rays should hit often enough to mean something";
    EXPECT_LT(grazing, 500);
    EXPECT_EQ(agreeing, hits);
    // Allows fewer than one raw disagreement for every 20 hits: with 8,000 hits, fewer than 400.
    EXPECT_LT(rawDisagreeing, hits / 20) << "raw Bullet gives the same hits but on a few rays near edges";
    // The objects are destroyed before the world, whose destructor visits those still registered,
    // so they are taken out first.
    for (auto& object : rawObjects)
        raw.removeCollisionObject(object.get());
}
} // namespace
