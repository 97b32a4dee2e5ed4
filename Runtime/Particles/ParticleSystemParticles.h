#pragma once
// A particle set as parallel arrays, one element per particle in each, so that every module touches only the
// arrays it needs; optional arrays cost nothing until a module asks for them. Removal is swap-with-last.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t hitID; // the rigidbody's instance ID, or the collider's when it has none; the grouping key
};

// Two lists: the one being filled (current) and the one left by the last Swap, which holds the events to report.
struct ParticleCollisionEvents
{
    void Add(const ParticleCollisionEvent& event) { lists[current].PushBack(event); }
    // Makes the other list current and empties it.
    void Swap();
    // By hitID, ascending.
    void SortCurrent();
    void Clear();
    const DynamicArray<ParticleCollisionEvent>& GetCurrent() const { return lists[current]; }
    const DynamicArray<ParticleCollisionEvent>& GetToReport() const { return lists[1 - current]; }

    DynamicArray<ParticleCollisionEvent> lists[2];
    int32_t current = 0;
};

// No operation checks its indices: callers keep them below Size().
struct ParticleSystemParticles
{
    static constexpr int kMaxEmitAccumulators = 2;

    uint32_t Size() const { return position.Size(); }
    // Sets the count of every array in use; new elements are for the caller to fill. False when memory ran out
    // (the arrays then keep their old count).
    bool Resize(uint32_t count);

    // Gives every live particle the axis (0, 1, 0).
    void SetUsesAxisOfRotation();
    // Gives every live particle the rotational speed 0.
    void SetUsesRotationalSpeed();
    // Turning the events off empties both lists.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    // n in 0..2; accumulators newly in use start at 0 for every live particle.
    void SetNumEmitAccumulators(int count);

    void CopyParticle(uint32_t dst, uint32_t src);
    void SwapParticles(uint32_t a, uint32_t b);
    // Copies every particle of src to this set from index pos on; the caller has resized this set.
    void AppendRange(const ParticleSystemParticles& src, uint32_t pos, bool copyAxis, bool copyAccumulators);

    // The bytes one particle takes in AttachToBuffer's layout with every optional array present.
    static constexpr uint32_t BytesPerParticle() { return 3 * 12 + 7 * 4 + 12 + kMaxEmitAccumulators * 4; }
    // Makes every array in use a view of count particles onto buffer, array after array (see the layout in the
    // source); buffer holds at least BytesPerParticle() * count bytes, 4-byte aligned, and outlives the views.
    void AttachToBuffer(void* buffer, uint32_t count);

    DynamicArray<Vector3f> position;
    DynamicArray<Vector3f> velocity;
    DynamicArray<Vector3f> animatedVelocity;
    DynamicArray<Vector3f> axisOfRotation;
    DynamicArray<float> rotation;
    DynamicArray<float> rotationalSpeed;
    DynamicArray<float> size;
    DynamicArray<ColorRGBA32> color;
    DynamicArray<uint32_t> randomSeed;
    DynamicArray<float> lifetime;
    DynamicArray<float> startLifetime;
    DynamicArray<float> emitAccumulator[kMaxEmitAccumulators];
    ParticleCollisionEvents collisionEvents;
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int32_t numEmitAccumulators = 0;

private:
    // Calls visit(array) for every array in use.
    template <class Visitor> void ForEachArray(Visitor&& visit);
};
