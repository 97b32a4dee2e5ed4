#pragma once
// Keyframed curves with cubic Hermite segments over float, Vector3f and Quaternionf values. Each curve keeps its
// keys sorted by time, caches the cubic of the segment it last evaluated, and extends itself beyond its end keys
// by a wrap mode. A slope of +infinity makes its segment stepped (constant at the left key's value).
// Evaluation writes the caches: one thread at a time per curve.

#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <type_traits>
#include <utility>

// Wrap modes as stored in curves and their files.
enum InternalWrapMode
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
};

// Public wrap modes as the scripting layer passes them (loop 2, ping-pong 4); any other value clamps.
InternalWrapMode WrapModeToInternal(int wrapMode);

// Curve values as arrays of float components.
template <class T>
struct CurveComponents
{
    static constexpr int kCount = int(sizeof(T) / sizeof(float));
    // Quaternions step as a whole: one stepped component holds all four.
    static constexpr bool kStepsAsWhole = std::is_same_v<T, Quaternionf>;
    static float* Get(T& v)
    {
        if constexpr (std::is_same_v<T, float>)
            return &v;
        else
            return v.GetPtr();
    }
    static const float* Get(const T& v) { return Get(const_cast<T&>(v)); }
};

template <class T>
struct KeyframeTpl
{
    KeyframeTpl() = default;
    // A key with both slopes 0.
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    // Time, value and slopes lie in memory as in the stream: a binary read copies a key whole.
    static constexpr bool kTransfersItsBytes = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }

    float time;
    T value;
    T inSlope;
    T outSlope;
};

// The cubic d + u (c + u (b + u a)), u = t - time, valid for time <= t < timeEnd. index is the segment's left key.
// Invalid while time is +infinity.
template <class T>
struct AnimationCurveCacheTpl
{
    void Invalidate()
    {
        index = 0;
        time = kInfinity;
    }

    int index;
    float time;
    float timeEnd;
    T coefficients[4]; // a, b, c, d
};

template <class T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using Cache = AnimationCurveCacheTpl<T>;
    using KeyframeContainer = DynamicArray<Keyframe>;

    AnimationCurveTpl();

    // Keys.
    // Inserts in time order and returns the new index, or -1 (nothing inserted) when a key has exactly that time.
    int AddKey(const Keyframe& key);
    int GetKeyCount() const { return int(m_Curve.Size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Replaces every key; the caller keeps them sorted by time.
    void Assign(const Keyframe* begin, const Keyframe* end);
    // (first key time, last key time); (+infinity, -infinity) for an empty curve.
    std::pair<float, float> GetRange() const;
    // Left key of the segment holding time (a time equal to an inner key's time gives the segment ending there),
    // clamped to [0, size - 2]; -1 when time is at or beyond either end key, or the curve is empty.
    int FindSegment(float time) const;
    // Key times multiplied by factor and slopes divided by it.
    void ScaleTime(float factor);

    // Wrap modes take the public values and store the internal ones.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    InternalWrapMode GetPreInfinity() const { return InternalWrapMode(m_PreInfinity); }
    InternalWrapMode GetPostInfinity() const { return InternalWrapMode(m_PostInfinity); }
    void InvalidateCache();

    // Evaluation. An empty curve gives the zero value, a one-key curve that key's value.
    T Evaluate(float time) const
    {
        if (m_Cache.time <= time && time < m_Cache.timeEnd)
            return EvaluateCache(m_Cache, time);
        return EvaluateAndCache(time);
    }
    // Holds the end keys' values beyond the range; the quaternion result is not normalised.
    T EvaluateClamped(float time) const
    {
        if (m_ClampCache.time <= time && time < m_ClampCache.timeEnd)
            return EvaluateCache(m_ClampCache, time);
        return EvaluateClampedAndCache(time);
    }

    // Stepped segments, for the clip sampling that builds its own segments.
    // value = left.value when the segment is stepped (per component for Vector3f, as a whole for quaternions).
    static void ApplySteppedValue(const Keyframe& left, const Keyframe& right, T& value);
    // out = +infinity in each component whose segment is stepped.
    static void ApplySteppedCoefficient(const Keyframe& left, const Keyframe& right, T& out);

    // Steps of the evaluation, public for the clip code and tests.
    void FindIndexForSampling(const Cache& cache, float time, int& left, int& right) const;
    void CalculateCacheCoefficients(Cache& cache, int left, int right, float timeOffset) const;
    T EvaluateWithoutCache(float time) const;
    float WrapTime(float time) const;
    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    // The wrap modes are stored as internal modes; data read from a file invalidates the caches.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        if (transfer.IsReading())
            InvalidateCache();
    }

    mutable Cache m_Cache;      // used by Evaluate
    mutable Cache m_ClampCache; // used by EvaluateClamped
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;

private:
    static T EvaluateCache(const Cache& cache, float time)
    {
        using Components = CurveComponents<T>;
        const float* a = Components::Get(cache.coefficients[0]);
        const float* b = Components::Get(cache.coefficients[1]);
        const float* c = Components::Get(cache.coefficients[2]);
        const float* d = Components::Get(cache.coefficients[3]);
        float u = time - cache.time;
        T result;
        float* r = Components::Get(result);
        for (int i = 0; i < Components::kCount; ++i)
            r[i] = d[i] + u * (c[i] + u * (b[i] + u * a[i]));
        return result;
    }
    T EvaluateAndCache(float time) const;
    T EvaluateClampedAndCache(float time) const;
    // Makes cache the constant segment [time, timeEnd) of value.
    static void SetConstantCache(Cache& cache, float time, float timeEnd, const T& value);
};

using Keyframe = KeyframeTpl<float>;
using AnimationCurve = AnimationCurveTpl<float>;
using Vector3Curve = AnimationCurveTpl<Vector3f>;
using QuaternionCurve = AnimationCurveTpl<Quaternionf>;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
