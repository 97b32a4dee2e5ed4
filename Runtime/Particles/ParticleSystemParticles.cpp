/*
 * Keeps a particle set's parallel arrays in step. Resizing, copying, swapping and attaching all go
 * through one visitor over the arrays in use, so they treat the same arrays in the same order,
 * while AppendRange lists its arrays itself. The flags and the accumulator count decide which
 * optional arrays take part, so they have to be set before the set is resized or attached to a
 * buffer. Collision events live apart from this, in two lists that trade roles at each Swap.
 */
#include "Runtime/Particles/ParticleSystemParticles.h"

#include <algorithm>
#include <utility>

namespace
{
template <class T> bool ResizeExactly(DynamicArray<T>& array, uint32_t count)
{
    // Growth by resize reserves exactly what is asked; appends double.
    return array.Reserve(count) && array.Resize(count);
}

template <class T> void FillTo(DynamicArray<T>& array, uint32_t count, const T& value)
{
    // The fill runs from begin to end, so values the array held before are overwritten too, not
    // just the new elements.
    ResizeExactly(array, count);
    std::fill(array.begin(), array.end(), value);
}
} // namespace

void ParticleCollisionEvents::Swap()
{
    // Toggles between 0 and 1. The events gathered so far stay in the other list for GetToReport;
    // only the list about to be filled is emptied.
    current = (current + 1) % 2;
    lists[current].Clear();
}

void ParticleCollisionEvents::SortCurrent()
{
    // Events with equal IDs end up side by side, in no particular order among themselves.
    std::sort(lists[current].begin(), lists[current].end(),
              [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.hitID < b.hitID; });
}

void ParticleCollisionEvents::Clear()
{
    lists[0].Clear();
    lists[1].Clear();
}

// In the order of AttachToBuffer's layout.
template <class Visitor> void ParticleSystemParticles::ForEachArray(Visitor&& visit)
{
    visit(position);
    visit(velocity);
    visit(animatedVelocity);
    visit(rotation);
    if (usesRotationalSpeed)
        visit(rotationalSpeed);
    visit(size);
    visit(color);
    visit(randomSeed);
    visit(lifetime);
    visit(startLifetime);
    if (usesAxisOfRotation)
        visit(axisOfRotation);
    for (int i = 0; i < numEmitAccumulators; ++i)
        visit(emitAccumulator[i]);
}

bool ParticleSystemParticles::Resize(uint32_t count)
{
    // Reserve everything first, so that running out of memory leaves every array at the same count.
    bool reserved = true;
    // After the first failure the && skips the remaining reservations.
    ForEachArray([&](auto& array) { reserved = reserved && array.Reserve(count); });
    if (!reserved)
        return false;
    ForEachArray([&](auto& array) { array.Resize(count); });
    return true;
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    FillTo(axisOfRotation, Size(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    FillTo(rotationalSpeed, Size(), 0.0f);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (uses == usesCollisionEvents)
        return;
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}

void ParticleSystemParticles::SetNumEmitAccumulators(int count)
{
    count = std::clamp(count, 0, kMaxEmitAccumulators);
    // Going from 1 to 2 fills accumulator 1 alone; accumulator 0 keeps its values.
    for (int i = numEmitAccumulators; i < count; ++i)
        FillTo(emitAccumulator[i], Size(), 0.0f);
    numEmitAccumulators = count;
}

void ParticleSystemParticles::CopyParticle(uint32_t dst, uint32_t src)
{
    ForEachArray([&](auto& array) { array[dst] = array[src]; });
}

void ParticleSystemParticles::SwapParticles(uint32_t a, uint32_t b)
{
    ForEachArray([&](auto& array) { std::swap(array[a], array[b]); });
}

void ParticleSystemParticles::AppendRange(const ParticleSystemParticles& src, uint32_t pos, bool copyAxis,
                                          bool copyAccumulators)
{
    uint32_t count = src.Size();
    if (count == 0)
        return;
    auto copy = [&](auto& to, const auto& from) { std::copy(from.begin(), from.begin() + count, to.begin() + pos); };
    // An optional array the source set lacks gives the value a newly enabled array starts with.
    auto copyOr = [&](auto& to, const auto& from, const auto& fallback) {
        // An array the source does not use can be shorter than its particle count, and copying
        // count elements from it would read past its end.
        if (from.Size() >= count)
            copy(to, from);
        else
            std::fill(to.begin() + pos, to.begin() + pos + count, fallback);
    };
    copy(position, src.position);
    copy(velocity, src.velocity);
    copy(animatedVelocity, src.animatedVelocity);
    copy(rotation, src.rotation);
    if (usesRotationalSpeed)
        copyOr(rotationalSpeed, src.rotationalSpeed, 0.0f);
    copy(size, src.size);
    copy(color, src.color);
    copy(randomSeed, src.randomSeed);
    copy(lifetime, src.lifetime);
    copy(startLifetime, src.startLifetime);
    if (copyAxis && usesAxisOfRotation)
        copyOr(axisOfRotation, src.axisOfRotation, Vector3f(0.0f, 1.0f, 0.0f));
    if (copyAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            copyOr(emitAccumulator[i], src.emitAccumulator[i], 0.0f);
}

void ParticleSystemParticles::AttachToBuffer(void* buffer, uint32_t count)
{
    char* cursor = static_cast<char*>(buffer);
    ForEachArray([&](auto& array) {
        using Element = std::remove_reference_t<decltype(array[0])>;
        // With count 100, position takes bytes 0 to 1199 and velocity starts at 1200. An optional
        // array not in use takes no space, so the arrays after it move up.
        array.Borrow(reinterpret_cast<Element*>(cursor), count, count);
        cursor += size_t(count) * sizeof(Element);
    });
}
