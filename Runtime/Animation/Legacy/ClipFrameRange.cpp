/*
 * Cuts a time window out of a clip's rotation, position, scale and float curves and appends the
 * results to another clip. ExtractCurvesRange takes one list at a time and hands its curves to
 * ExtractCurveRange, which looks up the nearest keys with NearestKeyIndex and builds missing end
 * keys with InterpolateKey. A curve that cannot be cut is left out of the result. The loop key
 * comes after the cut because its time counts from the new zero, and the hemisphere check on
 * rotations comes last because it works on that key.
 */
#include "Runtime/Animation/Legacy/ClipFrameRange.h"

#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds within which two times count as the same. An end this close to a key takes that key with
// its own tangents, and a window shorter than this yields nothing.
constexpr float kSameKeyTime = 0.001f;

template <class T>
T ZeroValue()
{
    T value;
    float* v = CurveComponents<T>::Get(value);
    for (int i = 0; i < CurveComponents<T>::kCount; ++i)
        v[i] = 0;
    return value;
}

// The segment holding t, clamped to the curve's segments.
template <class T>
int SegmentOf(const AnimationCurveTpl<T>& curve, float t)
{
    const int segment = curve.FindSegment(t);
    if (segment >= 0)
        return segment;
    // Outside the curve the first or last segment stands in; with 4 keys the last is segment 2,
    // between keys 2 and 3. Needs at least 2 keys.
    return t <= curve.GetKey(0).time ? 0 : curve.GetKeyCount() - 2;
}

template <class Record>
void CopyRecordFields(const Record& source, Record& destination)
{
    destination.path = source.path;
    destination.bindingHash = source.bindingHash;
    // Compiled for FloatCurve alone, so the other record types need not have these fields.
    if constexpr (std::is_same_v<Record, FloatCurve>)
    {
        destination.attribute = source.attribute;
        destination.classID = source.classID;
        destination.script = source.script;
    }
}

template <class Record>
void ExtractCurvesRange(const AnimationList<Record>& source, float start, float end, float sampleRate,
                        bool addLoopFrame, AnimationList<Record>& destination)
{
    for (const Record& record : source)
    {
        Record extracted;
        if (!ExtractCurveRange(record.curve, extracted.curve, start, end))
            continue;
        CopyRecordFields(record, extracted);
        extracted.curve.SetPostInfinity(1);
        extracted.curve.SetPreInfinity(1);
        if (addLoopFrame)
        {
            // Measured from the requested window, not from the curve's own keys, so all curves
            // close at the same time: 1 to 2 at 30 samples per second puts the loop key at about
            // 1.033.
            AddLoopFrame(extracted.curve, (end - start) + 1.0f / sampleRate);
            if constexpr (std::is_same_v<Record, QuaternionCurveRecord>)
                AlignLastKeyHemisphere(extracted.curve);
        }
        destination.push_back(std::move(extracted));
    }
}
} // namespace

// Keys must be sorted by time for the binary search. With keys at 0, 1 and 2, t = 1.4 finds key 2
// first, then picks key 1 as closer. An empty curve gives -1.
template <class T>
int NearestKeyIndex(const AnimationCurveTpl<T>& curve, float t)
{
    const auto& keys = curve.GetKeys();
    const auto position =
        std::lower_bound(keys.begin(), keys.end(), t, [](const KeyframeTpl<T>& k, float time) { return k.time < time; });
    if (position == keys.end())
        return curve.GetKeyCount() - 1;
    const int i = int(position - keys.begin());
    const int previous = std::max(i - 1, 0);
    return std::fabs(keys[uint32_t(i)].time - t) < std::fabs(keys[uint32_t(previous)].time - t) ? i : previous;
}

template <class T>
KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
{
    using Components = CurveComponents<T>;
    const float dt = k1.time - k0.time;
    const float u = (t - k0.time) / dt;
    KeyframeTpl<T> key;
    key.time = t;
    key.inSlope = key.outSlope = ZeroValue<T>();
    // The small tolerance lets a time that rounding pushed just past an end still be interpolated.
    // Further out, the end value is held with zero slopes.
    if (u < -0.00001f || u > 1.00001f)
    {
        key.value = u < 0 ? k0.value : k1.value;
        return key;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float* v0 = Components::Get(k0.value);
    const float* v1 = Components::Get(k1.value);
    const float* out0 = Components::Get(k0.outSlope);
    const float* in1 = Components::Get(k1.inSlope);
    float* value = Components::Get(key.value);
    float* slope = Components::Get(key.inSlope);
    bool stepped[Components::kCount];
    bool anyStepped = false;
    for (int i = 0; i < Components::kCount; ++i)
    {
        // An infinite slope on either side marks a step. This needs a pass of its own because, for
        // types that step as a whole, one stepped component decides the result of those before it
        // too.
        stepped[i] = out0[i] == INFINITY || in1[i] == INFINITY;
        anyStepped = anyStepped || stepped[i];
    }
    for (int i = 0; i < Components::kCount; ++i)
    {
        value[i] = (2 * u3 - 3 * u2 + 1) * v0[i] + (u3 - 2 * u2 + u) * dt * out0[i] + (u3 - u2) * dt * in1[i] +
                   (3 * u2 - 2 * u3) * v1[i];
        // Derivative with respect to u, so it is divided by dt below to become a slope per second.
        // From value 0 at time 0 to 4 at time 2, with both slopes 2, t = 1 gives value 2,
        // derivative 4 and slope 2.
        const float derivative = (6 * u2 - 6 * u) * v0[i] + (3 * u2 - 4 * u + 1) * dt * out0[i] +
                                 (3 * u2 - 2 * u) * dt * in1[i] + (6 * u - 6 * u2) * v1[i];
        slope[i] = dt > 1.7453293e-7f ? derivative / dt : 5729578.0f;
        // Overwrites the sums above, which infinite slopes have made infinite or NaN.
        if (stepped[i] || (Components::kStepsAsWhole && anyStepped))
        {
            value[i] = v0[i];
            slope[i] = INFINITY;
        }
    }
    key.outSlope = key.inSlope;
    return key;
}

template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end)
{
    if (source.GetKeyCount() < 2)
        return false;
    const auto [first, last] = source.GetRange();
    const auto clampToKeys = [first = first, last = last](float t) { return t < first ? first : std::min(t, last); };
    const float s = clampToKeys(start);
    const float e = clampToKeys(end);
    // Also catches a window wholly before or after the keys, since both ends then clamp to the
    // same time.
    if (std::fabs(s - e) < kSameKeyTime)
        return false;
    int i = NearestKeyIndex(source, s);
    int j = NearestKeyIndex(source, e);
    DynamicArray<KeyframeTpl<T>> keys(kMemAnimation);
    keys.Reserve(uint32_t(j >= i ? j - i + 3 : 3));

    // The increment keeps the copy loop below from adding this key a second time.
    if (std::fabs(s - source.GetKey(i).time) < kSameKeyTime)
        keys.PushBack(source.GetKey(i++));
    else
    {
        const int k = SegmentOf(source, s);
        keys.PushBack(InterpolateKey(source.GetKey(k), source.GetKey(k + 1), s));
        // The nearest key may lie before the start, and then it must be skipped. With keys at 0,
        // 1, 2 and 3 and a window of 0.4 to 2.3, i moves from 0 to 1.
        if (s > source.GetKey(i).time)
            ++i;
    }
    KeyframeTpl<T> endKey;
    if (std::fabs(e - source.GetKey(j).time) < kSameKeyTime)
        endKey = source.GetKey(j);
    else
    {
        const int k = SegmentOf(source, e);
        endKey = InterpolateKey(source.GetKey(k), source.GetKey(k + 1), e);
        // j is the exclusive bound of the copy loop, so a nearest key before the end is let in by
        // raising it: in the same example j goes from 2 to 3, and keys 1 and 2 are copied between
        // the two built ends.
        if (e > source.GetKey(j).time)
            ++j;
    }
    for (int k = i; k < j; ++k)
        keys.PushBack(source.GetKey(k));
    keys.PushBack(endKey);
    // Shifts by the requested start, not the clamped one, so curves stay aligned with each other:
    // a curve whose first key is at 1.5 begins at 0.5 when the window starts at 1.
    for (KeyframeTpl<T>& key : keys)
        key.time -= start;
    destination.Assign(keys.begin(), keys.end());
    destination.InvalidateCache();
    return true;
}

// Sets both tangents of a key to a blend of the slopes to its neighbours. Bias 0 averages them, 1
// takes the slope from the previous key alone and -1 the slope to the next.
template <class T>
void SmoothLoopTangent(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    using Components = CurveComponents<T>;
    const int last = count - 1;
    // The last key is taken to repeat the first, so neighbours wrap past the duplicate: of 5 keys,
    // key 4 is followed by key 1 and key 0 preceded by key 3. With 2 keys one neighbour is the key
    // itself, and its zero spacing counts as slope 0 below.
    const int next = index == last ? 1 : index + 1;
    const int previous = index == 0 ? count - 2 : index - 1;
    KeyframeTpl<T>& key = curve.m_Curve[uint32_t(index)];
    const KeyframeTpl<T>& after = curve.GetKey(next);
    const KeyframeTpl<T>& before = curve.GetKey(previous);
    const float dn = after.time - key.time;
    const float dp = key.time - before.time;
    const float* v = Components::Get(key.value);
    const float* vn = Components::Get(after.value);
    const float* vp = Components::Get(before.value);
    float* in = Components::Get(key.inSlope);
    float* out = Components::Get(key.outSlope);
    for (int c = 0; c < Components::kCount; ++c)
    {
        const float sn = std::fabs(dn) > 0.00001f ? (vn[c] - v[c]) / dn : 0.0f;
        const float sp = std::fabs(dp) > 0.00001f ? (v[c] - vp[c]) / dp : 0.0f;
        in[c] = out[c] = (1 - bias) * 0.5f * sn + (1 + bias) * 0.5f * sp;
    }
    curve.InvalidateCache();
}

// The time must lie past the last key, because the smoothing takes the last index to be the loop
// key.
template <class T>
void AddLoopFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    KeyframeTpl<T> loop = curve.GetKey(0);
    loop.time = time;
    loop.inSlope = loop.outSlope;
    curve.AddKey(loop);
    SmoothLoopTangent(curve, 0, 0);
    SmoothLoopTangent(curve, curve.GetKeyCount() - 1, 0);
}

void AlignLastKeyHemisphere(QuaternionCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count <= 1)
        return;
    Quaternionf& lastValue = curve.m_Curve[uint32_t(count - 1)].value;
    const Quaternionf& before = curve.GetKey(count - 2).value;
    const float dot = lastValue.x * before.x + lastValue.y * before.y + lastValue.z * before.z + lastValue.w * before.w;
    // A quaternion and its negation are the same rotation, but interpolating components between
    // opposite signs would swing the long way round.
    if (dot < 0)
        lastValue = Quaternionf(-lastValue.x, -lastValue.y, -lastValue.z, -lastValue.w);
    // The tangents were computed from the old sign, so they are redone. This call also invalidates
    // the cache after the direct write to the value.
    SmoothLoopTangent(curve, count - 1, 0);
}

void ExtractClipFrameRange(const AnimationClip& source, AnimationClip& destination, float time0, float time1,
                           bool addLoopFrame)
{
    // The two times may come in either order.
    const float start = std::min(time0, time1);
    const float end = std::max(time0, time1);
    const float rate = source.m_SampleRate;
    ExtractCurvesRange(source.m_RotationCurves, start, end, rate, addLoopFrame, destination.m_RotationCurves);
    ExtractCurvesRange(source.m_PositionCurves, start, end, rate, addLoopFrame, destination.m_PositionCurves);
    ExtractCurvesRange(source.m_ScaleCurves, start, end, rate, addLoopFrame, destination.m_ScaleCurves);
    ExtractCurvesRange(source.m_FloatCurves, start, end, rate, addLoopFrame, destination.m_FloatCurves);
}

// The template bodies are visible in this source file alone, so a further key type needs its own
// line below before other files can link against it.
#define OVRIN_INSTANTIATE_CLIP_RANGE(T)                                                                       \
    template bool ExtractCurveRange(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);         \
    template int NearestKeyIndex(const AnimationCurveTpl<T>&, float);                                          \
    template KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);               \
    template void AddLoopFrame(AnimationCurveTpl<T>&, float);                                                  \
    template void SmoothLoopTangent(AnimationCurveTpl<T>&, int, float);
OVRIN_INSTANTIATE_CLIP_RANGE(float)
OVRIN_INSTANTIATE_CLIP_RANGE(Vector3f)
OVRIN_INSTANTIATE_CLIP_RANGE(Quaternionf)
