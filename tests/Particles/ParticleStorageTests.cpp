// Particle sets as parallel arrays, their collision-event lists and the main settings' clamps.

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "tests/ObjectModel/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A set of count particles whose every array holds the particle's index.
void FillIndexed(ParticleSystemParticles& ps, uint32_t count)
{
    // An ASSERT in a void helper returns from the helper alone, so after a failed Resize the
    // calling test still runs on. The loop below writes by index and needs count elements in each
    // array first.
    ASSERT_TRUE(ps.Resize(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        float f = float(i);
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(f, f, f);
        ps.rotation[i] = ps.size[i] = ps.lifetime[i] = ps.startLifetime[i] = f;
        ps.color[i] = ColorRGBA32::FromPacked(i);
        ps.randomSeed[i] = i;
        // Optional arrays are written only when their flag or count is on, so a test that wants
        // them indexed must switch them on before calling FillIndexed.
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = f;
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[i] = Vector3f(f, f, f);
        for (int a = 0; a < ps.numEmitAccumulators; ++a)
            ps.emitAccumulator[a][i] = f;
    }
}

// Every array in use holds index `expected` at particle i.
void ExpectParticleIs(const ParticleSystemParticles& ps, uint32_t i, uint32_t expected)
{
    float f = float(expected);
    // FillIndexed stores the same number in x, y and z, so one component per vector is enough to
    // recognise the particle.
    EXPECT_EQ(f, ps.position[i].x) << i;
    EXPECT_EQ(f, ps.velocity[i].y) << i;
    EXPECT_EQ(f, ps.animatedVelocity[i].z) << i;
    EXPECT_EQ(f, ps.rotation[i]) << i;
    EXPECT_EQ(f, ps.size[i]) << i;
    EXPECT_EQ(f, ps.lifetime[i]) << i;
    EXPECT_EQ(f, ps.startLifetime[i]) << i;
    EXPECT_EQ(expected, ps.color[i].GetPacked()) << i;
    EXPECT_EQ(expected, ps.randomSeed[i]) << i;
    if (ps.usesRotationalSpeed)
    {
        EXPECT_EQ(f, ps.rotationalSpeed[i]) << i;
    }
    if (ps.usesAxisOfRotation)
    {
        EXPECT_EQ(f, ps.axisOfRotation[i].x) << i;
    }
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
    {
        EXPECT_EQ(f, ps.emitAccumulator[a][i]) << i;
    }
}
} // namespace

// The optional arrays are switched on after three particles exist, so switching them on must also
// size and fill them for those particles.
TEST(ParticleStorage, OptionalArraysStartFilledForLiveParticles)
{
    ParticleSystemParticles ps;
    FillIndexed(ps, 3);
    ps.SetUsesAxisOfRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetNumEmitAccumulators(2);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(1.0f, ps.axisOfRotation[i].y);
        EXPECT_EQ(0.0f, ps.rotationalSpeed[i]);
        EXPECT_EQ(0.0f, ps.emitAccumulator[1][i]);
    }
    // Once in use, the optional arrays must grow together with the others.
    ASSERT_TRUE(ps.Resize(5));
    EXPECT_EQ(5u, ps.axisOfRotation.Size());
    EXPECT_EQ(5u, ps.rotationalSpeed.Size());
    EXPECT_EQ(5u, ps.emitAccumulator[1].Size());
    // Lowering the count only changes the count.
    ps.SetNumEmitAccumulators(1);
    // With the count lowered from 2 to 1, Resize reaches accumulator 0 only. Accumulator 1 keeps
    // its stale 5 elements, so loops over accumulators must be bounded by numEmitAccumulators.
    ASSERT_TRUE(ps.Resize(6));
    EXPECT_EQ(5u, ps.emitAccumulator[1].Size());
    EXPECT_EQ(6u, ps.emitAccumulator[0].Size());
}

TEST(ParticleStorage, CopySwapAndAppendTouchEveryArrayInUse)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetNumEmitAccumulators(2);
    FillIndexed(ps, 4);
    // The destination comes first: particle 0 takes the values of particle 3.
    ps.CopyParticle(0, 3);
    ExpectParticleIs(ps, 0, 3);
    ps.SwapParticles(1, 2);
    ExpectParticleIs(ps, 1, 2);
    ExpectParticleIs(ps, 2, 1);

    ParticleSystemParticles staging;
    staging.SetUsesAxisOfRotation();
    staging.SetUsesRotationalSpeed();
    staging.SetNumEmitAccumulators(2);
    FillIndexed(staging, 2);
    // The set is grown before the append so that slots 4 and 5 exist; they then receive staging's
    // particles 0 and 1.
    ASSERT_TRUE(ps.Resize(6));
    ps.AppendRange(staging, 4, true, true);
    ExpectParticleIs(ps, 4, 0);
    ExpectParticleIs(ps, 5, 1);

    // A source without the optional arrays gives their starting values instead of reading past its arrays.
    ParticleSystemParticles plain;
    FillIndexed(plain, 2);
    ASSERT_TRUE(ps.Resize(8));
    ps.AppendRange(plain, 6, true, true);
    // Slot 7 corresponds to plain's particle 1, whose filled arrays hold 1, so the zeros expected
    // there for rotational speed and accumulator can only be starting values.
    EXPECT_EQ(0.0f, ps.rotation[6]);
    EXPECT_EQ(0.0f, ps.rotationalSpeed[7]);
    EXPECT_EQ(1.0f, ps.axisOfRotation[7].y);
    EXPECT_EQ(0.0f, ps.emitAccumulator[0][7]);

    ParticleSystemParticles empty;
    // Start index 8 is one past the last particle, which is accepted when the source has nothing
    // to copy.
    ps.AppendRange(empty, 8, true, true);
    EXPECT_EQ(8u, ps.Size());
}

TEST(ParticleStorage, AttachToBufferLaysArraysOutOneAfterAnother)
{
    ParticleSystemParticles ps;
    ps.SetUsesRotationalSpeed();
    ps.SetNumEmitAccumulators(1);
    FillIndexed(ps, 2);
    const uint32_t n = 3;
    // 84 bytes for each of 3 particles is 252 bytes, or 63 words; uint32_t elements also give the
    // buffer four-byte alignment.
    std::vector<uint32_t> buffer(ParticleSystemParticles::BytesPerParticle() * n / 4);
    ps.AttachToBuffer(buffer.data(), n);
    EXPECT_EQ(84u, ParticleSystemParticles::BytesPerParticle());
    char* base = reinterpret_cast<char*>(buffer.data());
    EXPECT_EQ(base, reinterpret_cast<char*>(ps.position.Data()));
    // Offsets are bytes per particle times n. Position, velocity and animated velocity take 12
    // bytes each, so rotation starts at 36 * 3 = 108 and rotational speed, 4 bytes per particle
    // later, at 120.
    EXPECT_EQ(base + 36 * n, reinterpret_cast<char*>(ps.rotation.Data()));
    EXPECT_EQ(base + 40 * n, reinterpret_cast<char*>(ps.rotationalSpeed.Data()));
    EXPECT_EQ(base + 44 * n, reinterpret_cast<char*>(ps.size.Data()));
    EXPECT_EQ(base + 64 * n, reinterpret_cast<char*>(ps.emitAccumulator[0].Data()));
    // Attaching also sets the particle count: the set held 2 before and now reports n.
    EXPECT_EQ(n, ps.Size());
    EXPECT_FALSE(ps.position.OwnsStorage());
    // Growing a view copies it out; the caller's buffer is never freed.
    ASSERT_TRUE(ps.Resize(2 * n));
    EXPECT_TRUE(ps.position.OwnsStorage());
}

TEST(ParticleStorage, KillingTheLastParticleLeavesTheSetEmpty)
{
    ParticleSystemParticles ps;
    FillIndexed(ps, 1);
    uint32_t count = ps.Size();
    // Killing copies the last particle over the dead one and then shrinks the set. With one
    // particle this is a copy of slot 0 onto itself. The copy has to precede the decrement, since
    // count - 1 on an unsigned 0 would wrap around.
    ps.CopyParticle(0, count - 1);
    --count;
    ASSERT_TRUE(ps.Resize(count));
    EXPECT_EQ(0u, ps.Size());
}

TEST(ParticleStorage, CollisionEventListsAlternate)
{
    ParticleSystemParticles ps;
    ps.SetUsesCollisionEvents(true);
    ParticleCollisionEvent event{};
    for (int id : {5, 1, 3})
    {
        event.hitID = id;
        ps.collisionEvents.Add(event);
    }
    // Sorting orders the current list by hitID, so 5, 1, 3 becomes 1, 3, 5.
    ps.collisionEvents.SortCurrent();
    EXPECT_EQ(1, ps.collisionEvents.GetCurrent()[0].hitID);
    EXPECT_EQ(5, ps.collisionEvents.GetCurrent()[2].hitID);
    // Swap turns the filled list into the one to report and leaves an empty one for new events.
    ps.collisionEvents.Swap();
    EXPECT_EQ(0u, ps.collisionEvents.GetCurrent().Size());
    EXPECT_EQ(3u, ps.collisionEvents.GetToReport().Size());
    // This puts one event in the current list while three wait in the other, so switching events
    // off and on has to empty both.
    ps.collisionEvents.Add(event);
    ps.SetUsesCollisionEvents(false);
    ps.SetUsesCollisionEvents(true);
    EXPECT_EQ(0u, ps.collisionEvents.lists[0].Size());
    EXPECT_EQ(0u, ps.collisionEvents.lists[1].Size());
}

TEST(ParticleStorage, ReadOnlyStateIsClampedAfterATransfer)
{
    struct Case
    {
        float length, delay, speed;
        float expectLength, expectDelay, expectSpeed;
    };
    // EXPECT_EQ never holds for NaN, so a NaN that slipped through the clamp would fail the test;
    // each field must fall back to its lower bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.1f, 0.0f, 1.0f},
        {1e9f, -3.0f, -1.0f, 100000.0f, 0.0f, 0.0f},
        {nan, nan, nan, 0.1f, 0.0f, 0.0f},
        {7.0f, 2.0f, 3.0f, 7.0f, 2.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState written;
        written.lengthInSec = c.length;
        written.startDelay = c.delay;
        written.speed = c.speed;
        written.randomSeed = 77;
        written.looping = false;
        // Writing runs the clamp too, so write the raw bytes of the fields.
        std::vector<uint8_t> bytes(16 + 4);
        // The stream is three floats at bytes 0, 4 and 8, the seed at 12 and four one-byte flags
        // from 16 to 19.
        std::memcpy(bytes.data(), &c.length, 4);
        std::memcpy(bytes.data() + 4, &c.delay, 4);
        std::memcpy(bytes.data() + 8, &c.speed, 4);
        std::memcpy(bytes.data() + 12, &written.randomSeed, 4);
        // Alternating flag values reveal two neighbouring flags read in the wrong order.
        bytes[16] = 0;
        bytes[17] = 1;
        bytes[18] = 0;
        bytes[19] = 1;
        // The fields sit inline after the component base, so they are read without a field of their own.
        ParticleSystemReadOnlyState read;
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        read.Transfer(transfer);
        // Ending at byte 20 shows that the transfer consumed the whole stream, with no field
        // skipped or added.
        EXPECT_EQ(20u, transfer.GetCachedReader().End());
        EXPECT_EQ(c.expectLength, read.lengthInSec) << c.length;
        EXPECT_EQ(c.expectDelay, read.startDelay) << c.delay;
        EXPECT_EQ(c.expectSpeed, read.speed) << c.speed;
        EXPECT_EQ(77u, read.randomSeed);
        EXPECT_FALSE(read.looping);
        EXPECT_TRUE(read.prewarm);
        EXPECT_FALSE(read.playOnAwake);
        EXPECT_TRUE(read.moveWithTransform);
    }
}

TEST(ParticleStorage, SeedCounterCountsUp)
{
    // The counter is shared, so the test takes whatever value comes first as its base and checks
    // only the step to the next.
    int32_t first = NextRandomSeed();
    EXPECT_EQ(first + 1, NextRandomSeed());
}
