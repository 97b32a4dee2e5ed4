/*
 * Checks the get/set slots that hold the module interfaces, and two box helpers for batched
 * raycasts: one bounds the end points of a list of segments, the other tests one segment's box
 * against a list of boxes. The slots are shared state behind free functions, so the round trip
 * leaves each one empty again, while the box tests work on local values.
 */
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each slot starts empty, answers what was stored and can be cleared, independently of the others.
template <class Interface> void ExpectSlotRoundTrip(Interface* (*get)(), void (*set)(Interface*))
{
    EXPECT_EQ(get(), nullptr);
    // Compiles only while Interface has no pure virtual functions. The object dies with this call,
    // so the slot must be cleared before returning; the EXPECT checks don't return early, so that
    // step is reached even after a mismatch.
    struct Implementation : Interface
    {
    } implementation;
    set(&implementation);
    EXPECT_EQ(get(), &implementation);
    set(nullptr);
    EXPECT_EQ(get(), nullptr);
}

BatchedRaycast Segment(const Vector3f& from, const Vector3f& to)
{
    return BatchedRaycast{0, from, to};
}
}

TEST(ModuleInterfacesTests, SlotsStartEmptyAndHoldWhatTheModuleStores)
{
    ExpectSlotRoundTrip(GetIPhysics, SetIPhysics);
    ExpectSlotRoundTrip(GetIRaycast, SetIRaycast);
    ExpectSlotRoundTrip(GetIPhysics2D, SetIPhysics2D);
    ExpectSlotRoundTrip(GetIAnimation, SetIAnimation);
    ExpectSlotRoundTrip(GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider);
    ExpectSlotRoundTrip(GetIAudio, SetIAudio);
    ExpectSlotRoundTrip(GetITerrainManager, SetITerrainManager);
}

TEST(ModuleInterfacesTests, BoxOfSegmentEndPoints)
{
    DynamicArray<BatchedRaycast> segments;
    MinMaxAABB box(Vector3f(5, 5, 5), Vector3f(6, 6, 6)); // overwritten, not grown
    ComputeAABBOfPoints(box, segments);
    // Without points the box is inverted, so any point would replace both limits. This call is
    // also the one that proves overwriting, as a grown box would have kept the old limits of 5 and
    // 6.
    EXPECT_EQ(box.GetMin(), Vector3f(kInfinity, kInfinity, kInfinity));
    EXPECT_EQ(box.GetMax(), Vector3f(-kInfinity, -kInfinity, -kInfinity));

    segments.PushBack(Segment(Vector3f(0, 0, 0), Vector3f(1, -1, 2)));
    ComputeAABBOfPoints(box, segments);
    EXPECT_EQ(box.GetMin(), Vector3f(0, -1, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(1, 0, 2));

    segments.PushBack(Segment(Vector3f(-3, 4, 1), Vector3f(0.5f, 0.5f, 9)));
    ComputeAABBOfPoints(box, segments);
    // Limits are taken per axis across both segments: min y stays -1 from the first, while max y 4
    // and max z 9 come from the second.
    EXPECT_EQ(box.GetMin(), Vector3f(-3, -1, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(1, 4, 9));
}

TEST(ModuleInterfacesTests, SegmentBoxAgainstBoxList)
{
    // The segment's box spans x 0..2, y -1..1, z 0..0.
    const BatchedRaycast segment = Segment(Vector3f(2, -1, 0), Vector3f(0, 1, 0));
    // AABB takes a center and half sizes, so this box spans x 9..11, the touching one 2..4 and the
    // overlapping one 0.5..1.5.
    const AABB disjoint(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(3, 0, 0), Vector3f(1, 1, 1)); // its min x is the segment's max x
    const AABB overlapping(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const struct
    {
        std::vector<AABB> boxes;
        bool overlaps;
    } cases[] = {
        {{}, false},
        {{disjoint}, false},
        {{touching}, true},
        {{disjoint, overlapping}, true},
        {{disjoint, disjoint}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(AABBOverlapsAnyInList(segment, c.boxes.data(), static_cast<int>(c.boxes.size())), c.overlaps)
            << c.boxes.size();
    }
    // This box does overlap the segment's, so a true answer would reveal that it had been read.
    EXPECT_FALSE(AABBOverlapsAnyInList(segment, &overlapping, 0)); // a count of 0 reads nothing
}
