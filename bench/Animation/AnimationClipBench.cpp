// Clips read from memory against a plain reader of the same bytes into standard vectors, and a
// compressed rotation curve expanded against a plain bit-unpacking loop over the same vectors.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "tools/ContentWriter/SampleAnimationClips.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kClipCount = 1000;

// What a user would write: a cursor over the bytes, bounds checked per read.
struct PlainCursor
{
    const uint8_t* position;
    const uint8_t* begin;
    const uint8_t* end;
    // Stays false once a read has failed, since nothing sets it again. ReadPlainClip can therefore
    // run through all its fields and test it once at the end.
    bool ok = true;

    // Input that is too short gives zeros and leaves the position where it was: with 3 bytes left,
    // U32 returns 0 and those 3 bytes stay unread. Callers thus never see uninitialized values,
    // only a cleared ok.
    void Read(void* out, size_t size)
    {
        // Compares the size with the bytes left instead of forming position + size, which could
        // point beyond the buffer.
        if (size_t(end - position) < size)
        {
            ok = false;
            std::memset(out, 0, size);
            return;
        }
        std::memcpy(out, position, size);
        position += size;
    }
    uint32_t U32()
    {
        uint32_t v;
        Read(&v, 4);
        return v;
    }
    float F32()
    {
        float v;
        Read(&v, 4);
        return v;
    }
    uint8_t U8()
    {
        uint8_t v;
        Read(&v, 1);
        return v;
    }
    // Rounds the offset from begin, not the address, up to a multiple of 4: offset 5 becomes 8,
    // and 8 stays 8. The result is held at the end of the buffer, so final padding that is cut
    // short cannot carry the cursor past it.
    void Align()
    {
        const size_t offset = size_t(position - begin);
        position = begin + std::min(size_t(end - begin), (offset + 3) & ~size_t(3));
    }
    // A string is a 32-bit length, its bytes and padding to 4. "Run Forward" starting at offset 0
    // takes 4 + 11 bytes and ends at 16 after alignment. The length is checked before the text is
    // allocated, and one that does not fit gives an empty string.
    std::string String()
    {
        const uint32_t length = U32();
        std::string text;
        if (length > size_t(end - position))
        {
            ok = false;
            return text;
        }
        text.assign(reinterpret_cast<const char*>(position), length);
        position += length;
        Align();
        return text;
    }
    // A count whose elements of elementSize bytes fit the bytes left.
    uint32_t Count(size_t elementSize)
    {
        const uint32_t count = U32();
        // The product is taken in 64 bits so that a huge count cannot wrap round to a small size.
        // Returning 0 on failure keeps the caller's resize from allocating for elements that are
        // not there.
        if (uint64_t(count) * elementSize > uint64_t(end - position))
        {
            ok = false;
            return 0;
        }
        return count;
    }
    // Copies all keys as one block, so a Key must have the stream's field order and no padding.
    // The key types here consist of 4-byte members alone for that reason.
    template <class Key>
    void Keys(std::vector<Key>& keys)
    {
        keys.resize(Count(sizeof(Key)));
        Read(keys.data(), keys.size() * sizeof(Key));
    }
    // T must be 4 bytes wide, as both the count check and the copy assume; it is used for floats
    // and for raw 32-bit words.
    template <class T>
    void Floats(std::vector<T>& values)
    {
        values.resize(Count(4));
        Read(values.data(), values.size() * 4);
    }
};

// Thirteen floats, 52 bytes per key in the stream; Keys copies straight over this layout, so
// reordering the members would scramble the values.
struct PlainQuatKey
{
    float time, value[4], in[4], out[4];
};
struct PlainVec3Key
{
    float time, value[3], in[3], out[3];
};
struct PlainFloatKey
{
    float time, value, in, out;
};
template <class Key>
struct PlainCurve
{
    std::vector<Key> keys;
    int32_t pre = 2, post = 2;
};
template <class Key>
struct PlainTransformRecord
{
    PlainCurve<Key> curve;
    std::string path;
};
struct PlainFloatRecord
{
    PlainCurve<PlainFloatKey> curve;
    std::string attribute, path;
    int32_t classID = 0, scriptFile = 0, scriptPath = 0;
};
struct PlainPPtrKey
{
    float time;
    int32_t file, path;
};
struct PlainPPtrRecord
{
    std::vector<PlainPPtrKey> keys;
    std::string attribute, path;
    int32_t classID = 0, scriptFile = 0, scriptPath = 0;
};
struct PlainEvent
{
    float time = 0;
    std::string function, data;
    int32_t objectFile = 0, objectPath = 0;
    float floatParameter = 0;
    int32_t intParameter = 0, options = 0;
};
// Holds the stored values without decoding them. Arrays of small records are kept flat: values has
// four words per record, deltas two floats per record.
struct PlainMuscleClip
{
    float pose[204]; // root, look-at, goals, hands and the body's values, as stored
    float transforms[64];
    std::vector<uint32_t> streamed;
    uint32_t curveCount = 0;
    int32_t frameCount = 0;
    uint32_t denseCurves = 0;
    float rate = 0, begin = 0;
    std::vector<float> samples, constants;
    std::vector<uint32_t> values;
    float times[6];
    int32_t indices[134];
    std::vector<float> deltas;
    uint8_t flags[10];
};
struct PlainClip
{
    std::string name;
    int32_t type = 1;
    bool compressed = false, highQuality = true;
    std::vector<PlainTransformRecord<PlainQuatKey>> rotations;
    std::vector<PlainTransformRecord<PlainVec3Key>> positions, scales;
    std::vector<PlainFloatRecord> floats;
    std::vector<PlainPPtrRecord> references;
    float rate = 0;
    int32_t wrap = 0;
    float bounds[6];
    uint32_t muscleSize = 0;
    PlainMuscleClip muscle;
    std::vector<uint8_t> bindings;
    std::vector<int32_t> mapping;
    std::vector<PlainEvent> events;
};

template <class Key>
void ReadPlainCurve(PlainCursor& in, PlainCurve<Key>& curve)
{
    in.Keys(curve.keys);
    curve.pre = int32_t(in.U32());
    curve.post = int32_t(in.U32());
}

// The size of 4 passed to Count is a lower bound, as each record begins with a 32-bit count of its
// own or a float. Resizing in place lets records that are already there keep their key buffers
// when the same clip is read again.
template <class Record, class Each>
void ReadPlainList(PlainCursor& in, std::vector<Record>& list, Each each)
{
    list.resize(in.Count(4));
    for (Record& record : list)
        each(record);
}

// A fixed-capacity array: its count, then the values (at most capacity kept).
void ReadPlainFixed(PlainCursor& in, float* out, uint32_t capacity)
{
    const uint32_t count = in.Count(4);
    in.Read(out, std::min(count, capacity) * 4);
}

// The order of the reads is the format: nothing in the stream names a field, so one read too many
// or too few shifts everything after it. The function stays out of line, as ReadEngineClip does,
// so both sides of the comparison pay for a real call.
__attribute__((noinline)) bool ReadPlainClip(const uint8_t* data, size_t size, PlainClip& clip)
{
    PlainCursor in{data, data, data + size};
    clip.name = in.String();
    clip.type = int32_t(in.U32());
    clip.compressed = in.U8() != 0;
    clip.highQuality = in.U8() != 0;
    // The two flags take one byte each, so the cursor has to skip 2 bytes to reach the next 4-byte
    // field.
    in.Align();
    ReadPlainList(in, clip.rotations, [&](auto& record) {
        ReadPlainCurve(in, record.curve);
        record.path = in.String();
    });
    if (in.U32() != 0)
        return false; // no compressed curves in these clips
    for (auto* list : {&clip.positions, &clip.scales})
        ReadPlainList(in, *list, [&](auto& record) {
            ReadPlainCurve(in, record.curve);
            record.path = in.String();
        });
    ReadPlainList(in, clip.floats, [&](PlainFloatRecord& record) {
        ReadPlainCurve(in, record.curve);
        record.attribute = in.String();
        record.path = in.String();
        record.classID = int32_t(in.U32());
        record.scriptFile = int32_t(in.U32());
        record.scriptPath = int32_t(in.U32());
    });
    ReadPlainList(in, clip.references, [&](PlainPPtrRecord& record) {
        in.Keys(record.keys);
        record.attribute = in.String();
        record.path = in.String();
        record.classID = int32_t(in.U32());
        record.scriptFile = int32_t(in.U32());
        record.scriptPath = int32_t(in.U32());
    });
    clip.rate = in.F32();
    clip.wrap = int32_t(in.U32());
    in.Read(clip.bounds, sizeof clip.bounds);
    clip.muscleSize = in.U32();
    PlainMuscleClip& m = clip.muscle;
    float* pose = m.pose;
    in.Read(pose, 20 * 4);
    pose += 20;
    // A goal is 56 bytes, or 14 floats, and at most four are kept. The pointer then advances by 4
    // * 14 = 56 floats whatever the count was, so the hands start at index 76 in every clip.
    const uint32_t goals = std::min(in.Count(56), 4u);
    in.Read(pose, goals * 56);
    pose += 56;
    // Each hand fills 36 floats: 12 plain ones, up to 20 from a counted array, then 4 more at
    // offset 32. The two hands take indices 76 to 147, and the body's values follow at 148.
    for (int hand = 0; hand < 2; ++hand)
    {
        in.Read(pose, 48);
        ReadPlainFixed(in, pose + 12, 20);
        in.Read(pose + 32, 16);
        pose += 36;
    }
    ReadPlainFixed(in, pose, 52);
    in.Read(m.transforms, 64 * 4);
    in.Floats(m.streamed);
    m.curveCount = in.U32();
    m.frameCount = int32_t(in.U32());
    m.denseCurves = in.U32();
    m.rate = in.F32();
    m.begin = in.F32();
    in.Floats(m.samples);
    in.Floats(m.constants);
    m.values.resize(size_t(in.Count(16)) * 4);
    in.Read(m.values.data(), m.values.size() * 4);
    in.Read(m.times, sizeof m.times);
    const uint32_t indices = in.Count(4);
    in.Read(m.indices, std::min(indices, 134u) * 4);
    m.deltas.resize(size_t(in.Count(8)) * 2);
    in.Read(m.deltas.data(), m.deltas.size() * 4);
    in.Read(m.flags, sizeof m.flags);
    in.Align();
    clip.bindings.resize(size_t(in.Count(20)) * 20);
    in.Read(clip.bindings.data(), clip.bindings.size());
    clip.mapping.resize(size_t(in.Count(8)) * 2);
    in.Read(clip.mapping.data(), clip.mapping.size() * 4);
    ReadPlainList(in, clip.events, [&](PlainEvent& event) {
        event.time = in.F32();
        event.function = in.String();
        event.data = in.String();
        event.objectFile = int32_t(in.U32());
        event.objectPath = int32_t(in.U32());
        event.floatParameter = in.F32();
        event.intParameter = int32_t(in.U32());
        event.options = int32_t(in.U32());
    });
    // Requiring the cursor to stand exactly at the end also catches a layout mismatch in which no
    // single read ran out of bytes.
    return in.ok && in.position == in.end;
}

__attribute__((noinline)) void ReadEngineClip(const std::vector<uint8_t>& bytes, AnimationClip& clip)
{
    ReadObjectFromBuffer(clip, bytes, kTransferObjectCopy);
}

void StartAnimation()
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
}

// Clips of 50 curves: 12 of each transform kind and 13 float curves' worth (the object-reference
// curve is the fiftieth), 10 keys each, two events, no muscle clip in use.
void BM_ReadClips_VsPlainReader(benchmark::State& state)
{
    StartAnimation();
    AnimationClip* source = CreateObjectFromCode<AnimationClip>();
    source->SetName("Run Forward");
    SampleClipShape shape;
    shape.curvesPerKind = 12;
    shape.keysPerCurve = 10;
    shape.muscleClip = false;
    FillSampleAnimationClip(*source, shape);
    // Repeats the last float curve to reach the fifty: 3 * 12 transform curves, 13 float curves
    // and one object-reference curve.
    source->m_FloatCurves.push_back(source->m_FloatCurves.back());
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, kTransferObjectCopy);
    std::vector<AnimationClip*> ours(kClipCount);
    for (AnimationClip*& clip : ours)
        clip = CreateObjectFromCode<AnimationClip>();
    std::vector<PlainClip> peer(kClipCount);
    // Run once before the timing, so that a plain reader out of step with the written format is
    // reported instead of being measured.
    if (!ReadPlainClip(bytes.data(), bytes.size(), peer[0]))
        state.SkipWithError("the plain reader does not take the clip's bytes");
    const uint8_t* data = OpaqueValue(bytes.data());
    PairedSideBySide(
        state, 5, kClipCount, 1.5,
        [&] {
            for (AnimationClip* clip : ours)
                ReadEngineClip(bytes, *clip);
            KeepValue(ours.back()->m_FloatCurves.size());
        },
        [&] {
            bool ok = true;
            // The call stands left of && so that it runs for every clip; the other way round, one
            // failure would skip the remaining reads and shorten the measured work.
            for (PlainClip& clip : peer)
                ok = ReadPlainClip(data, bytes.size(), clip) && ok;
            KeepValue(ok);
        });
    if (ours.back()->m_FloatCurves.size() != peer.back().floats.size())
        state.SkipWithError("the two readers read different clips");
}
BENCHMARK(BM_ReadClips_VsPlainReader)->Unit(benchmark::kMillisecond);

struct PlainRotationKey
{
    float time;
    float value[4], in[4], out[4];
};

// Takes count bits, 32 at most, starting at a bit position, lowest bit first within each byte.
// Only the bytes that hold the field are touched: bit 13 with count 10 gives shift 5 and reads (5
// + 10 + 7) / 8 = 2 bytes, 1 and 2. A 32-bit field at shift 7 spans 5 bytes, hence the 64-bit
// word.
uint32_t PlainBits(const uint8_t* data, uint64_t bit, uint32_t count)
{
    uint64_t word = 0;
    const size_t first = size_t(bit >> 3);
    const uint32_t shift = uint32_t(bit & 7);
    for (size_t i = 0; i < (shift + count + 7) / 8; ++i)
        word |= uint64_t(data[first + i]) << (8 * i);
    return uint32_t((word >> shift) & ((uint64_t(1) << count) - 1));
}

// The same vectors unpacked by a loop a user would write (counts trusted, as their writer made them).
__attribute__((noinline)) void PlainExpand(const CompressedAnimationCurve& c, std::vector<PlainRotationKey>& keys)
{
    const uint32_t n = c.m_Times.m_NumItems;
    keys.resize(n);
    // The slopes are stored as four in slopes per key for all keys, then optionally as many out
    // slopes. With just the first half present, each key's out slope equals its in slope.
    const bool both = c.m_Slopes.m_NumItems == n * 8;
    // Dividing by scale maps the largest stored integer to the range: 8 bits over a range of 2
    // give 127.5, and 255 / 127.5 = 2. A range of 0 makes scale infinite or not a number, and
    // slope then returns the start value.
    const float scale = (1.0f / c.m_Slopes.m_Range) * float((1u << c.m_Slopes.m_BitSize) - 1);
    auto slope = [&](uint64_t i) {
        const uint32_t q = PlainBits(c.m_Slopes.m_Data.data(), i * c.m_Slopes.m_BitSize, c.m_Slopes.m_BitSize);
        return scale != 0 && std::isfinite(scale) ? float(q) / scale + c.m_Slopes.m_Start : c.m_Slopes.m_Start;
    };
    // Times are stored as steps from the previous key in hundredths of a second, so they must be
    // summed in key order. Keys 0.02 s apart store steps of 2, which puts the third key at 4
    // ticks, or 0.04 s.
    uint32_t elapsed = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        PlainRotationKey& key = keys[i];
        elapsed += PlainBits(c.m_Times.m_Data.data(), uint64_t(i) * c.m_Times.m_BitSize, c.m_Times.m_BitSize);
        key.time = float(double(elapsed) * 0.01);
        // A rotation is packed in 32 bits: two for the index of the omitted component, one for its
        // sign, and 9 + 10 + 10 for the other three.
        const uint32_t group = PlainBits(c.m_Values.m_Data.data(), uint64_t(i) * 32, 32);
        const uint32_t omitted = group & 3;
        float sum = 0;
        uint32_t position = 3;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == omitted)
                continue;
            // The component after the omitted one, wrapping from w to x, has 9 bits and the others
            // 10. With w omitted, x is read from bit 3, y from bit 12 and z from bit 22.
            const uint32_t bits = k == ((omitted + 1) & 3) ? 9 : 10;
            const uint32_t maximum = (1u << bits) - 1;
            key.value[k] = float(double((group >> position) & maximum) / (double(maximum) * 0.5) - 1.0);
            position += bits;
            sum += key.value[k] * key.value[k];
        }
        // The omitted component follows from the quaternion's unit length: three values of 0.5
        // leave sqrt(1 - 0.75) = 0.5. Rounding can push the sum just above 1, and the clamp keeps
        // the root from becoming not a number.
        const float largest = std::sqrt(std::max(0.0f, 1.0f - sum));
        key.value[omitted] = (group & 4) != 0 ? -largest : largest;
        for (uint32_t k = 0; k < 4; ++k)
        {
            key.in[k] = slope(uint64_t(i) * 4 + k);
            key.out[k] = both ? slope(uint64_t(n) * 4 + uint64_t(i) * 4 + k) : key.in[k];
        }
    }
}

void BM_ExpandRotationCurve_VsPlainUnpacking(benchmark::State& state)
{
    QuaternionCurveRecord record;
    record.path = "Hips/Spine";
    for (int i = 0; i < 1000; ++i)
    {
        QuaternionCurve::Keyframe key(float(i) * 0.02f, SampleRotation(float(i) * 0.05f));
        key.inSlope = Quaternionf(0, 0.5f * std::cos(float(i)), 0, -0.5f);
        // Every seventh key leaves with another slope than it arrives with, so the in slopes alone
        // cannot describe this curve.
        key.outSlope = i % 7 == 0 ? Quaternionf(0, 1, 0, 0) : key.inSlope;
        record.curve.m_Curve.PushBack(key);
    }
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, record);
    QuaternionCurveRecord ours;
    std::vector<PlainRotationKey> peer;
    PairedSideBySide(
        state, 20, 1000, 1.3,
        [&] {
            DecompressQuaternionCurve(compressed, ours);
            KeepValue(ours.curve.GetKey(999).value.w);
        },
        [&] {
            PlainExpand(compressed, peer);
            KeepValue(peer[999].value[3]);
        });
    // Compared without a tolerance: the plain loop has to reproduce the engine's floats exactly,
    // at the last key's w and at an out slope in the middle.
    if (std::fabs(peer[999].value[3] - ours.curve.GetKey(999).value.w) > 0 ||
        peer[500].out[1] != ours.curve.GetKey(500).outSlope.y)
        state.SkipWithError("the two expansions differ");
}
BENCHMARK(BM_ExpandRotationCurve_VsPlainUnpacking)->Unit(benchmark::kMicrosecond);
} // namespace
