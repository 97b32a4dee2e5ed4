/*
 * Converts a rotation curve record to its packed form and back. Packing turns key times into
 * running differences and compares each key's two slopes on the way; expanding checks the three
 * packed vectors against one another before it sizes anything by their counts. Both directions
 * must agree on the slope layout: a block of in slopes for all keys, followed by a block of out
 * slopes only when some key's two slopes differ.
 */
#include "Runtime/Animation/Clips/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

namespace
{
// trunc(seconds × 100) as an unsigned 32-bit number; what cannot be one saturates.
uint32_t HundredthsOf(float seconds)
{
    const float hundredths = seconds * 100.0f;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the conversion below.
    if (!(hundredths > 0.0f))
        return 0;
    if (hundredths >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(hundredths);
}

bool SlopesAreEqual(const QuaternionCurve::Keyframe& key)
{
    return key.inSlope.x == key.outSlope.x && key.inSlope.y == key.outSlope.y && key.inSlope.z == key.outSlope.z &&
           key.inSlope.w == key.outSlope.w;
}

void AppendComponents(std::vector<float>& out, const Quaternionf& q)
{
    out.insert(out.end(), {q.x, q.y, q.z, q.w});
}
} // namespace

void CompressQuaternionCurve(CompressedAnimationCurve& compressed, const QuaternionCurveRecord& source)
{
    const QuaternionCurve& curve = source.curve;
    const uint32_t count = uint32_t(curve.GetKeyCount());
    compressed.m_Path = source.path;
    compressed.m_PreInfinity = curve.m_PreInfinity;
    compressed.m_PostInfinity = curve.m_PostInfinity;

    // Starts at 0, so only negative times shift the curve: keys at -0.5 and 0.25 are stored as 0
    // and 75 hundredths, while a first key at 0.5 keeps its 50. The shift itself is not stored.
    float earliest = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        earliest = std::min(earliest, curve.GetKey(int(i)).time);
    std::vector<uint32_t> steps(count);
    std::vector<Quaternionf> rotations(count);
    uint32_t previous = 0;
    bool equalSlopes = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const QuaternionCurve::Keyframe& key = curve.GetKey(int(i));
        const uint32_t hundredths = HundredthsOf(key.time - earliest);
        // Times 0, 0.5 and 1.25 give the steps 0, 50 and 75. A key earlier than its predecessor
        // makes the subtraction wrap, which the equally wrapping sum in DecompressQuaternionCurve
        // undoes.
        steps[i] = hundredths - previous;
        previous = hundredths;
        rotations[i] = key.value;
        equalSlopes = equalSlopes && SlopesAreEqual(key);
    }
    compressed.m_Times.Pack(steps.data(), count);
    compressed.m_Values.Pack(rotations.data(), count);

    std::vector<float> slopes;
    slopes.reserve(size_t(count) * (equalSlopes ? 4 : 8));
    for (uint32_t i = 0; i < count; ++i)
        AppendComponents(slopes, curve.GetKey(int(i)).inSlope);
    if (!equalSlopes)
        for (uint32_t i = 0; i < count; ++i)
            AppendComponents(slopes, curve.GetKey(int(i)).outSlope);
    compressed.m_Slopes.Pack(slopes.data(), uint32_t(slopes.size()), kCompressedSlopeBitSize);
}

bool DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurveRecord& destination)
{
    QuaternionCurve& curve = destination.curve;
    destination.path = compressed.m_Path;
    // Emptied before the checks, so that a refused record leaves no old keys behind; the path and
    // infinity modes are taken over even then.
    curve.m_Curve.Clear();
    curve.m_PreInfinity = compressed.m_PreInfinity;
    curve.m_PostInfinity = compressed.m_PostInfinity;
    curve.InvalidateCache();
    // Packing never makes vectors that disagree with the key count or hold fewer items than they
    // claim: such a record is refused as an empty curve rather than expanded to what it holds.
    const uint64_t keys = compressed.m_Times.m_NumItems;
    // Held in 64 bits so that eight times the key count cannot overflow.
    const uint64_t slopes = compressed.m_Slopes.m_NumItems;
    const bool hasOutSlopes = slopes == keys * 8;
    if (compressed.m_Times.m_BitSize > kMaxPackedBitSize || compressed.m_Slopes.m_BitSize > kMaxPackedBitSize ||
        compressed.m_Values.m_NumItems != keys || (slopes != keys * 4 && !hasOutSlopes) ||
        compressed.m_Times.GetReadableItemCount() != keys || compressed.m_Values.GetReadableItemCount() != keys ||
        compressed.m_Slopes.GetReadableItemCount() != slopes)
        return false;
    // Each key now has its 4 bytes in m_Values, so the stored data bounds the arrays below even
    // where times or slopes of 0 bits could claim any count.
    const uint32_t count = uint32_t(keys);

    std::vector<uint32_t> steps(count);
    std::vector<Quaternionf> rotations(count);
    std::vector<float> inSlopes(size_t(count) * 4);
    std::vector<float> outSlopes(hasOutSlopes ? size_t(count) * 4 : 0);
    compressed.m_Times.Unpack(steps.data(), count);
    compressed.m_Values.Unpack(rotations.data(), count);
    compressed.m_Slopes.Unpack(inSlopes.data(), count * 4);
    if (hasOutSlopes)
        compressed.m_Slopes.Unpack(outSlopes.data(), count * 4, keys * 4);

    curve.m_Curve.Resize(count);
    uint32_t elapsed = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        QuaternionCurve::Keyframe& key = curve.m_Curve[i];
        elapsed += steps[i];
        key.time = float(double(elapsed) * 0.01);
        key.value = rotations[i];
        const float* in = inSlopes.data() + size_t(i) * 4;
        const float* out = hasOutSlopes ? outSlopes.data() + size_t(i) * 4 : in;
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    return true;
}
