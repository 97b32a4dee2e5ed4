/*
 * Stores keyframes sorted by time and samples the cubic Hermite curve through them, for float,
 * vector and quaternion values alike, by treating each value as an array of float components. A
 * sample first maps its time into the key range by the wrap modes, then finds the two surrounding
 * keys, then blends them. The caching evaluations also leave the segment's polynomial in a cache,
 * together with the time window it covers, so whatever changes keys or wrap modes has to
 * invalidate both caches. Those evaluations are const yet write the caches, so one curve must not
 * be sampled through them from two threads at once. An infinite slope on either side of a segment
 * makes it hold the left key's value.
 */
#include "Runtime/ObjectModel/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsStepSlope(float slope)
{
    // Only positive infinity marks a step; negative infinity does not.
    return slope == kInfinity;
}

// Which components of the segment from left to right are stepped; all of them when one is and the value type
// steps as a whole. Returns whether any is.
template <class T>
bool FindSteppedComponents(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, bool stepped[])
{
    using Components = CurveComponents<T>;
    const float* out = Components::Get(left.outSlope);
    const float* in = Components::Get(right.inSlope);
    bool any = false;
    for (int i = 0; i < Components::kCount; ++i)
    {
        stepped[i] = IsStepSlope(out[i]) || IsStepSlope(in[i]);
        any = any || stepped[i];
    }
    if (any && Components::kStepsAsWhole)
        std::fill(stepped, stepped + Components::kCount, true);
    return any;
}

// Every component is cleared, so for a quaternion this is (0, 0, 0, 0) and not the identity. An
// empty curve evaluates to it.
template <class T>
T Zero()
{
    T value;
    float* v = CurveComponents<T>::Get(value);
    std::fill(v, v + CurveComponents<T>::kCount, 0.0f);
    return value;
}
}

InternalWrapMode WrapModeToInternal(int wrapMode)
{
    switch (wrapMode)
    {
    case 2:
        return kInternalWrapModeRepeat;
    case 4:
        return kInternalWrapModePingPong;
    // Any number other than 2 and 4 ends up as clamp.
    default:
        return kInternalWrapModeClamp;
    }
}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Cache(), m_ClampCache(), m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp)
{
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    // The binary search relies on ascending times and keeps them so: adding time 1 to keys at 0
    // and 2 finds position 1. A key at exactly the same time is refused, and -1 stands for that as
    // well as for a failed insertion.
    auto position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                     [](const Keyframe& k, float time) { return k.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    const int index = int(position - m_Curve.begin());
    if (!m_Curve.Insert(uint32_t(index), key))
        return -1;
    return index;
}

template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    // Keys are taken in the order given, with no sorting here; the caller must pass them by
    // ascending time, since the lookups search by halves.
    m_Curve.Assign(begin, end);
    InvalidateCache();
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range of an empty curve leaves other ranges unchanged when merged by min and
    // max.
    if (m_Curve.Empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.Back().time};
}

template <class T>
int AnimationCurveTpl<T>::FindSegment(float time) const
{
    // Times on or outside the first and last keys belong to no segment here. This also covers a
    // single key, so the clamp below has at least two keys to work with.
    if (m_Curve.Empty() || time <= m_Curve[0].time || time >= m_Curve.Back().time)
        return -1;
    auto position = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    // A time exactly on an inner key yields the segment that ends there: with keys at 0, 1 and 2,
    // time 1 gives 0.
    int index = int(position - m_Curve.begin()) - 1;
    return std::clamp(index, 0, GetKeyCount() - 2);
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    // Slopes are value per time, so stretching time by 2 turns a slope of 3 into 1.5 and keeps the
    // shape. The factor must be positive: zero would divide by zero, and a negative one would
    // reverse the key order and the sign of the step marker.
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        float* in = CurveComponents<T>::Get(key.inSlope);
        float* out = CurveComponents<T>::Get(key.outSlope);
        for (int i = 0; i < CurveComponents<T>::kCount; ++i)
        {
            in[i] /= factor;
            out[i] /= factor;
        }
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToInternal(wrapMode);
    // The cache may hold a constant or a shifted segment chosen under the old mode.
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

// Overwrites the stepped components of an already blended value with the left key's. It has to run
// after the blend, because an infinite slope times a weight of zero gives NaN there.
template <class T>
void AnimationCurveTpl<T>::ApplySteppedValue(const Keyframe& left, const Keyframe& right, T& value)
{
    bool stepped[CurveComponents<T>::kCount];
    FindSteppedComponents(left, right, stepped);
    const float* l = CurveComponents<T>::Get(left.value);
    float* v = CurveComponents<T>::Get(value);
    for (int i = 0; i < CurveComponents<T>::kCount; ++i)
    {
        if (stepped[i])
            v[i] = l[i];
    }
}

template <class T>
void AnimationCurveTpl<T>::ApplySteppedCoefficient(const Keyframe& left, const Keyframe& right, T& out)
{
    // Per component even for quaternions: the clip code marks each stepped channel on its own.
    const float* l = CurveComponents<T>::Get(left.outSlope);
    const float* r = CurveComponents<T>::Get(right.inSlope);
    float* o = CurveComponents<T>::Get(out);
    for (int i = 0; i < CurveComponents<T>::kCount; ++i)
    {
        if (IsStepSlope(l[i]) || IsStepSlope(r[i]))
            o[i] = kInfinity;
    }
}

// Finds the keys around time, which the caller has already wrapped; the curve must not be empty.
// The cached index is only a hint, checked against the key times, so an old one costs a search and
// not a wrong segment.
template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& left, int& right) const
{
    const int count = GetKeyCount();
    const int last = count - 1;
    int i = cache.index;
    if (i != -1 && i >= 0 && i < count)
    {
        // Steadily moving times stay within a few keys of the cached segment.
        if (time > m_Curve[i].time)
        {
            // Looks at the hinted segment and the two after it. Each failed test shows that time
            // is at or past that key, so the first key beyond time closes the segment.
            for (int k = 0; k < 3; ++k)
            {
                int next = i + k + 1;
                if (next < count && time < m_Curve[next].time)
                {
                    left = i + k;
                    right = std::min(next, last);
                    return;
                }
            }
        }
        else
        {
            // Walks back from the hinted key, trying at most three; a time exactly on that key is
            // found at once.
            for (int k = 0; k < 3; ++k, --i)
            {
                if (i >= 0 && time >= m_Curve[i].time)
                {
                    left = i;
                    right = std::min(i + 1, last);
                    return;
                }
            }
        }
    }
    auto position = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    // p is the first key later than time: with keys at 0, 1 and 2, time 1.5 gives p = 2 and the
    // pair 1, 2. On the last key p is 3, and both ends become key 2.
    int p = int(position - m_Curve.begin());
    // A wrapped time that rounding puts just before the first key still samples the first segment.
    left = std::max(p - 1, 0);
    right = std::min(p, last);
}

// Turns one segment into a * t^3 + b * t^2 + c * t + d, where t counts from the left key.
// timeOffset moves only the covered window, which lets a repeated pass use the same polynomial at
// unwrapped times.
template <class T>
void AnimationCurveTpl<T>::CalculateCacheCoefficients(Cache& cache, int left, int right, float timeOffset) const
{
    using Components = CurveComponents<T>;
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[right];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // The lower limit keeps the divisions finite when both keys share a time or are the same key.
    float dx = std::max(r.time - l.time, 0.0001f);
    float k = 1.0f / (dx * dx);
    bool stepped[Components::kCount];
    FindSteppedComponents(l, r, stepped);
    const float* lValue = Components::Get(l.value);
    const float* rValue = Components::Get(r.value);
    const float* lOut = Components::Get(l.outSlope);
    const float* rIn = Components::Get(r.inSlope);
    float* a = Components::Get(cache.coefficients[0]);
    float* b = Components::Get(cache.coefficients[1]);
    float* c = Components::Get(cache.coefficients[2]);
    float* d = Components::Get(cache.coefficients[3]);
    for (int i = 0; i < Components::kCount; ++i)
    {
        d[i] = lValue[i];
        if (stepped[i])
        {
            // With a, b and c at zero only the left value remains, and the infinite slope never
            // enters the arithmetic.
            a[i] = b[i] = c[i] = 0.0f;
            continue;
        }
        float dy = rValue[i] - lValue[i];
        float m1 = lOut[i] * dx;
        float m2 = rIn[i] * dx;
        // Keys (0, 0) and (2, 4) with flat slopes give dx = 2, k = 0.25, a = -1 and b = 3; t = 1
        // then yields 2 and t = 2 yields 4.
        a[i] = (m1 + m2 - dy - dy) * k / dx;
        b[i] = (3.0f * dy - 2.0f * m1 - m2) * k;
        c[i] = lOut[i];
    }
}

// Makes the cache return value throughout the window. The index is left alone and goes on serving
// as a search hint.
template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coefficients[0] = cache.coefficients[1] = cache.coefficients[2] = Zero<T>();
    cache.coefficients[3] = value;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateAndCache(float time) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return Zero<T>();
    if (count == 1)
        return m_Curve[0].value;

    float first = m_Curve[0].time, last = m_Curve.Back().time;
    float sampleTime = time, offset = 0.0f;
    // A time exactly on the last key already counts as after the range, so under repeat it samples
    // the first key.
    if (time >= last || time < first)
    {
        bool after = time >= last;
        switch (after ? m_PostInfinity : m_PreInfinity)
        {
        case kInternalWrapModeRepeat:
        {
            float range = last - first;
            if (range > 0.0f)
            {
                float repetitions = std::floor((time - first) / range);
                // For keys from 0 to 3, time 7 has 2 repetitions and samples 1, with offset 6.
                // Rounding down also suits times before the range: -1 gives -1 repetitions and
                // samples 2.
                sampleTime = first + (time - first) - range * repetitions;
            }
            else
                sampleTime = first;
            // The cached segment is shifted by the repetition, so later times of it hit the cache.
            offset = time - sampleTime;
            break;
        }
        case kInternalWrapModePingPong:
            // Every second pass runs backwards, which a window that is merely shifted cannot
            // express, so nothing is cached here.
            return EvaluateWithoutCache(time);
        default:
            if (after)
                SetConstantCache(m_Cache, last, kInfinity, m_Curve.Back().value);
            else
                SetConstantCache(m_Cache, time - 1000.0f, first, m_Curve[0].value);
            // Both constant windows contain time: one runs from the last key without end, the
            // other from 1000 before time up to the first key.
            return EvaluateCache(m_Cache, time);
        }
    }
    int left, right;
    FindIndexForSampling(m_Cache, sampleTime, left, right);
    CalculateCacheCoefficients(m_Cache, left, right, offset);
    // Takes the original time, since the window was shifted by offset to match it.
    return EvaluateCache(m_Cache, time);
}

// Ignores the wrap modes and holds the end values outside the keys. It has a cache of its own,
// because the windows in m_Cache depend on those modes.
template <class T>
T AnimationCurveTpl<T>::EvaluateClampedAndCache(float time) const
{
    if (m_Curve.Empty())
        return Zero<T>();
    if (time > m_Curve.Back().time)
    {
        SetConstantCache(m_ClampCache, m_Curve.Back().time, kInfinity, m_Curve.Back().value);
        return m_Curve.Back().value;
    }
    if (time < m_Curve[0].time)
    {
        SetConstantCache(m_ClampCache, time - 1000.0f, m_Curve[0].time, m_Curve[0].value);
        return m_Curve[0].value;
    }
    int left, right;
    FindIndexForSampling(m_ClampCache, time, left, right);
    CalculateCacheCoefficients(m_ClampCache, left, right, 0.0f);
    return EvaluateCache(m_ClampCache, time);
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float time) const
{
    if (m_Curve.Empty())
        return time;
    float first = m_Curve[0].time, last = m_Curve.Back().time;
    int mode;
    if (time < first)
        mode = m_PreInfinity;
    else if (time > last)
        mode = m_PostInfinity;
    else
        return time;

    float x = time - first, range = last - first;
    if (!(range > 0.0f))
        return first; // keys sharing one time leave nothing to repeat
    switch (mode)
    {
    case kInternalWrapModeRepeat:
        return first + (x - range * std::floor(x / range));
    case kInternalWrapModePingPong:
        // A triangle wave with a period of twice the range. For keys from 1 to 3, time 4 gives x =
        // 3, and 1 + 2 - |3 - 0 - 2| = 2, one unit back from the last key.
        return first + range - std::fabs(x - 2.0f * range * std::floor(x / (2.0f * range)) - range);
    default:
        return time < first ? first : last;
    }
}

// Samples with Hermite weights directly and leaves the cache as it was, reading m_Cache only for
// its index hint.
template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    using Components = CurveComponents<T>;
    const int count = GetKeyCount();
    if (count < 2)
        return count == 0 ? Zero<T>() : m_Curve[0].value;

    float wrapped = WrapTime(time);
    int left, right;
    FindIndexForSampling(m_Cache, wrapped, left, right);
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[right];
    float dx = r.time - l.time;
    // s runs from 0 at the left key to 1 at the right one. On the last key both ends are the same
    // key, so s is 0 and the weights return its value unchanged.
    float s = dx != 0.0f ? (wrapped - l.time) / dx : 0.0f;
    float s2 = s * s, s3 = s2 * s;
    float weightLeft = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float weightOutSlope = s3 - 2.0f * s2 + s;
    float weightInSlope = s3 - s2;
    float weightRight = 3.0f * s2 - 2.0f * s3;
    T result;
    float* out = Components::Get(result);
    const float* lValue = Components::Get(l.value);
    const float* rValue = Components::Get(r.value);
    const float* lOut = Components::Get(l.outSlope);
    const float* rIn = Components::Get(r.inSlope);
    for (int i = 0; i < Components::kCount; ++i)
    {
        // Keys at one time have no span to carry a slope.
        float m0 = dx != 0.0f ? lOut[i] * dx : 0.0f;
        float m1 = dx != 0.0f ? rIn[i] * dx : 0.0f;
        out[i] = weightLeft * lValue[i] + weightOutSlope * m0 + weightInSlope * m1 + weightRight * rValue[i];
    }
    ApplySteppedValue(l, r, result);
    return result;
}

// Fixes the layout at a time and three values without padding: 1 + 3 * 1, 1 + 3 * 3 and 1 + 3 * 4
// floats. Adding a field stops the build here.
static_assert(sizeof(KeyframeTpl<float>) == 16 && sizeof(KeyframeTpl<Vector3f>) == 40 &&
              sizeof(KeyframeTpl<Quaternionf>) == 52);
// The member templates are defined in this source file, so only the value types instantiated here
// link elsewhere; a further type needs its own pair of lines.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
