/*
 * Defines the binary form of a bone character and works out a bone's pose at a point in a clip.
 * EncodeCharacter and DecodeCharacter go through the same fields in the same order, one with
 * ByteWriter, the other with ByteReader. Decoding ends with FindCharacterFault, whose rules on
 * indices, key order and finite numbers are what later code, SampleBone included, relies on.
 * SampleBone starts from a bone's rest pose and replaces the channels that the clip has keys for.
 */
#include "Managed/BoneKit/Format/BoneCharacter.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace bonekit
{
namespace
{
// "OBCH" and the form's version; all numbers little-endian, strings as a length and their bytes.
constexpr uint32_t kMagic = 0x4843424Fu;
// Decoding accepts exactly this number. A change to the order or type of the fields, or to a
// struct written whole such as BoneLocal, needs a new one, or older data would be misread.
constexpr uint32_t kVersion = 1;

// Builds the path that starts a fault message, such as bones[3].name.
std::string Field(const char* list, size_t index, const char* member)
{
    return std::string(list) + "[" + std::to_string(index) + "]." + member;
}

// Requires frames from 0 to frameCount - 1 in strictly rising order: a clip of 30 frames allows 0
// to 29. Two keys on one frame would make SampleLinear divide by zero. An empty list is valid.
template <class Value> std::string FindKeyFault(const std::vector<Key<Value>>& keys, const BoneClip& clip,
                                                const std::string& field)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i].frame < 0 || keys[i].frame >= clip.frameCount)
            return field + "[" + std::to_string(i) + "].frame: outside the clip's " +
                   std::to_string(clip.frameCount) + " frames";
        if (i > 0 && keys[i].frame <= keys[i - 1].frame)
            return field + "[" + std::to_string(i) + "].frame: not after the key before it";
    }
    return {};
}

// A NaN or an infinity would spread through each blend it takes part in.
bool Finite(Vector2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Values are copied as they lie in memory, so the little-endian form comes from running on a
// little-endian machine.
class ByteWriter
{
public:
    template <class T> void Put(T value)
    {
        // Keeps out types such as strings and vectors, whose own bytes are pointers and sizes
        // rather than content.
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + sizeof(T));
        std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
    }
    // No terminator is written: "ab" takes 6 bytes, 4 for the length and 2 for the text.
    void PutString(const std::string& text)
    {
        Put(static_cast<uint32_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    }
    // Frame and value go out separately, so padding inside Key never enters the data and each key
    // takes the size GetKeys counts on.
    template <class Value> void PutKeys(const std::vector<Key<Value>>& keys)
    {
        Put(static_cast<uint32_t>(keys.size()));
        for (const Key<Value>& key : keys)
        {
            Put(key.frame);
            Put(key.value);
        }
    }
    // Moves the bytes out, so it must be the last call on the writer.
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads fail once and stay failed; a count is trusted only as far as the bytes left could hold it.
class ByteReader
{
public:
    // Borrows the bytes, which have to outlive the reader.
    ByteReader(const uint8_t* bytes, size_t size) : m_At(bytes), m_Left(size) {}

    bool Failed() const { return m_Failed; }
    // After a failure each read returns a zero value and moves nothing, so callers can read a run
    // of fields and test Failed once at the end.
    template <class T> T Get()
    {
        T value{};
        if (m_Failed || m_Left < sizeof(T))
        {
            m_Failed = true;
            return value;
        }
        // Strings of any length come before the numbers, so these may be unaligned; memcpy allows
        // for that.
        std::memcpy(&value, m_At, sizeof(T));
        m_At += sizeof(T);
        m_Left -= sizeof(T);
        return value;
    }
    std::string GetString()
    {
        const uint32_t length = Get<uint32_t>();
        // Tested before the string is made, so a damaged length cannot cause a huge allocation or
        // a read past the end.
        if (m_Failed || length > m_Left)
        {
            m_Failed = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_At), length);
        m_At += length;
        m_Left -= length;
        return text;
    }
    // A count of items of at least smallest bytes each.
    uint32_t GetCount(size_t smallest)
    {
        const uint32_t count = Get<uint32_t>();
        // Dividing avoids the overflow that count * smallest could have. With 100 bytes left and
        // items of at least 12, a count above 8 fails. Callers resize vectors by the result, so
        // this also bounds their memory; smallest must not be 0.
        if (m_Failed || count > m_Left / smallest)
        {
            m_Failed = true;
            return 0;
        }
        return count;
    }
    template <class Value> void GetKeys(std::vector<Key<Value>>& keys)
    {
        // A key has a fixed size, 8 bytes for an int32_t value, so the count check is exact here.
        keys.resize(GetCount(sizeof(int32_t) + sizeof(Value)));
        for (Key<Value>& key : keys)
        {
            key.frame = Get<int32_t>();
            key.value = Get<Value>();
        }
    }
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_At;
    size_t m_Left;
    bool m_Failed = false;
};

// The keys' value at a frame: linear between the two keys around it, held before the first and
// after the last.
template <class Value, class Blend>
Value SampleLinear(const std::vector<Key<Value>>& keys, float frame, Value rest, Blend blend)
{
    // A channel without keys keeps the rest value.
    if (keys.empty())
        return rest;
    if (frame <= static_cast<float>(keys.front().frame))
        return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
    {
        const float next = static_cast<float>(keys[i].frame);
        if (frame < next)
        {
            const float previous = static_cast<float>(keys[i - 1].frame);
            // Keys at 10 and 20 with frame 12.5 give a weight of 0.25. The divisor is above 0
            // because the frames strictly rise.
            return blend(keys[i - 1].value, keys[i].value, (frame - previous) / (next - previous));
        }
    }
    return keys.back().value;
}

// The value of the last key at or before the frame (the first key's before it).
int32_t SampleStepped(const std::vector<Key<int32_t>>& keys, float frame, int32_t rest)
{
    if (keys.empty())
        return rest;
    // Starting with the first key's value covers frames before that key. With keys 0 = 3 and 10 =
    // 5, frame 9.9 gives 3 and frame 10 gives 5.
    int32_t value = keys.front().value;
    for (const Key<int32_t>& key : keys)
    {
        // Stopping here is right only because the keys are sorted by frame.
        if (static_cast<float>(key.frame) > frame)
            break;
        value = key.value;
    }
    return value;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
}

// Returns the index, which is also what parents and tracks store, or -1 for an unknown name.
int32_t BoneCharacter::FindBone(const std::string& name) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t BoneCharacter::FindClip(const std::string& name) const
{
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns the first fault as a field path with its reason, or an empty string. The order matters:
// bones come before the tracks that refer to them, and a clip's frameCount before the keys
// measured against it.
std::string FindCharacterFault(const BoneCharacter& character)
{
    const int32_t boneCount = static_cast<int32_t>(character.bones.size());
    const int32_t imageCount = static_cast<int32_t>(character.images.size());
    for (size_t i = 0; i < character.bones.size(); ++i)
    {
        const Bone& bone = character.bones[i];
        if (bone.name.empty())
            return Field("bones", i, "name") + ": empty";
        // FindBone stops at the first match, so a second bone of the same name could never be
        // found.
        for (size_t j = 0; j < i; ++j)
            if (character.bones[j].name == bone.name)
                return Field("bones", i, "name") + ": \"" + bone.name + "\" named twice";
        // A parent listed before its child is what makes the tree free of cycles.
        if (bone.parent >= static_cast<int32_t>(i))
            return Field("bones", i, "parent") + ": \"" + bone.name + "\" is its own ancestor or names a later bone";
        // -1 marks a root.
        if (bone.parent < -1)
            return Field("bones", i, "parent") + ": no such bone";
        // -1 stands for no image and is allowed.
        if (bone.rest.image < -1 || bone.rest.image >= imageCount)
            return Field("bones", i, "image") + ": no such atlas image";
        if (!Finite(bone.rest.position) || !Finite(bone.rest.scale) || !std::isfinite(bone.rest.rotation) ||
            !Finite(bone.size) || !Finite(bone.pivot))
            return Field("bones", i, "rest") + ": not a finite number";
    }
    for (size_t i = 0; i < character.clips.size(); ++i)
    {
        const BoneClip& clip = character.clips[i];
        const std::string clipField = "clips[" + std::to_string(i) + "]";
        if (clip.name.empty())
            return clipField + ".name: empty";
        for (size_t j = 0; j < i; ++j)
            if (character.clips[j].name == clip.name)
                return clipField + ".name: \"" + clip.name + "\" named twice";
        // Written as a negation so that NaN fails as well.
        if (!(clip.frameRate > 0) || !std::isfinite(clip.frameRate))
            return clipField + ".frameRate: must be above 0";
        if (clip.frameCount < 1)
            return clipField + ".frameCount: must be at least 1";
        // A rate can be finite and above 0 and still be so extreme that the length comes out as 0
        // or infinite.
        if (!(clip.Length() > 0) || !std::isfinite(clip.Length()))
            return clipField + ".frameRate: gives the clip no length";
        // The mode was cast from a plain integer in the data, so it can hold any number.
        if (clip.wrapMode != WrapMode::Once && clip.wrapMode != WrapMode::Loop)
            return clipField + ".wrapMode: neither Once (1) nor Loop (2)";
        for (size_t t = 0; t < clip.tracks.size(); ++t)
        {
            const BoneTrack& track = clip.tracks[t];
            const std::string trackField = clipField + ".tracks[" + std::to_string(t) + "]";
            if (track.bone < 0 || track.bone >= boneCount)
                return trackField + ".bone: no such bone";
            // SampleBone uses a single track for a bone, so a second one would be ignored.
            for (size_t u = 0; u < t; ++u)
                if (clip.tracks[u].bone == track.bone)
                    return trackField + ".bone: keyed twice";
            // All six channels are checked, and the first fault in this order is reported.
            for (std::string fault : {FindKeyFault(track.position, clip, trackField + ".position"),
                                      FindKeyFault(track.rotation, clip, trackField + ".rotation"),
                                      FindKeyFault(track.scale, clip, trackField + ".scale"),
                                      FindKeyFault(track.color, clip, trackField + ".color"),
                                      FindKeyFault(track.image, clip, trackField + ".image"),
                                      FindKeyFault(track.depth, clip, trackField + ".depth")})
                if (!fault.empty())
                    return fault;
            for (size_t k = 0; k < track.image.size(); ++k)
                if (track.image[k].value < -1 || track.image[k].value >= imageCount)
                    return trackField + ".image[" + std::to_string(k) + "].value: no such atlas image";
            for (const auto& key : track.position)
                if (!Finite(key.value))
                    return trackField + ".position: not a finite number";
            for (const auto& key : track.scale)
                if (!Finite(key.value))
                    return trackField + ".scale: not a finite number";
            for (const auto& key : track.rotation)
                if (!std::isfinite(key.value))
                    return trackField + ".rotation: not a finite number";
        }
        for (size_t k = 0; k < clip.triggers.size(); ++k)
            if (clip.triggers[k].frame < 0 || clip.triggers[k].frame >= clip.frameCount)
                return clipField + ".triggers[" + std::to_string(k) + "].frame: outside the clip's " +
                       std::to_string(clip.frameCount) + " frames";
    }
    return {};
}

// Writes what it is given without checking it; the rules are applied on decoding. Each change here
// needs its counterpart in DecodeCharacter.
std::vector<uint8_t> EncodeCharacter(const BoneCharacter& character)
{
    ByteWriter out;
    out.Put(kMagic);
    out.Put(kVersion);
    out.PutString(character.atlasTexture);
    out.Put(static_cast<uint32_t>(character.images.size()));
    for (const AtlasImage& image : character.images)
    {
        out.PutString(image.name);
        out.Put(image.u0);
        out.Put(image.v0);
        out.Put(image.u1);
        out.Put(image.v1);
    }
    out.Put(static_cast<uint32_t>(character.bones.size()));
    for (const Bone& bone : character.bones)
    {
        out.PutString(bone.name);
        out.Put(bone.parent);
        // Written as one block, which makes the memory layout of BoneLocal part of the form.
        out.Put(bone.rest);
        out.Put(bone.size);
        out.Put(bone.pivot);
    }
    out.Put(static_cast<uint32_t>(character.clips.size()));
    for (const BoneClip& clip : character.clips)
    {
        out.PutString(clip.name);
        out.Put(clip.frameRate);
        out.Put(clip.frameCount);
        // The cast fixes the width at 4 bytes, whatever type the enum is based on.
        out.Put(static_cast<int32_t>(clip.wrapMode));
        out.Put(static_cast<uint32_t>(clip.tracks.size()));
        for (const BoneTrack& track : clip.tracks)
        {
            out.Put(track.bone);
            out.PutKeys(track.position);
            out.PutKeys(track.rotation);
            out.PutKeys(track.scale);
            out.PutKeys(track.color);
            out.PutKeys(track.image);
            out.PutKeys(track.depth);
        }
        out.Put(static_cast<uint32_t>(clip.triggers.size()));
        for (const ClipTrigger& trigger : clip.triggers)
        {
            out.Put(trigger.frame);
            out.PutString(trigger.tag);
            out.PutString(trigger.bone);
        }
    }
    return out.Take();
}

// The error is empty only for a fully valid character. A wrong header or damaged bones give an
// empty character, while damage limited to the clips keeps bones and images and drops the clips.
BoneCharacter DecodeCharacter(const uint8_t* bytes, size_t size, std::string& error)
{
    error.clear();
    BoneCharacter character;
    ByteReader in(bytes, size);
    // Input too short for the header reads as 0 and fails the comparison, so it needs no test of
    // its own.
    if (in.Get<uint32_t>() != kMagic || in.Get<uint32_t>() != kVersion)
    {
        error = "not a bone character of this version";
        return character;
    }
    character.atlasTexture = in.GetString();
    // An image takes at least 20 bytes: 4 for the length of its name and 16 for four floats.
    character.images.resize(in.GetCount(sizeof(uint32_t) + 4 * sizeof(float)));
    for (AtlasImage& image : character.images)
    {
        image.name = in.GetString();
        image.u0 = in.Get<float>();
        image.v0 = in.Get<float>();
        image.u1 = in.Get<float>();
        image.v1 = in.Get<float>();
    }
    character.bones.resize(in.GetCount(sizeof(uint32_t) + sizeof(int32_t) + sizeof(BoneLocal) + 2 * sizeof(Vector2)));
    for (Bone& bone : character.bones)
    {
        bone.name = in.GetString();
        bone.parent = in.Get<int32_t>();
        bone.rest = in.Get<BoneLocal>();
        bone.size = in.Get<Vector2>();
        bone.pivot = in.Get<Vector2>();
    }
    // Nothing after the bones can be used without them, so a partly read character is thrown away.
    if (in.Failed())
    {
        error = "cut short in its bones";
        return BoneCharacter{};
    }
    // The smallest clip is 24 bytes: 4 for the name's length, 12 for rate, frame count and wrap
    // mode, and 8 for the two counts.
    character.clips.resize(in.GetCount(sizeof(uint32_t) + 3 * sizeof(int32_t) + 2 * sizeof(uint32_t)));
    for (BoneClip& clip : character.clips)
    {
        clip.name = in.GetString();
        clip.frameRate = in.Get<float>();
        clip.frameCount = in.Get<int32_t>();
        clip.wrapMode = static_cast<WrapMode>(in.Get<int32_t>());
        // A track without any keys still takes 28 bytes, its bone and six counts.
        clip.tracks.resize(in.GetCount(sizeof(int32_t) + 6 * sizeof(uint32_t)));
        for (BoneTrack& track : clip.tracks)
        {
            track.bone = in.Get<int32_t>();
            in.GetKeys(track.position);
            in.GetKeys(track.rotation);
            in.GetKeys(track.scale);
            in.GetKeys(track.color);
            in.GetKeys(track.image);
            in.GetKeys(track.depth);
        }
        clip.triggers.resize(in.GetCount(sizeof(int32_t) + 2 * sizeof(uint32_t)));
        for (ClipTrigger& trigger : clip.triggers)
        {
            trigger.frame = in.Get<int32_t>();
            trigger.tag = in.GetString();
            trigger.bone = in.GetString();
        }
        // Further clips would only read as zeros, and the clips are cleared below in any case.
        if (in.Failed())
            break;
    }
    // The content is checked only once the bytes have come out even, as missing or left-over bytes
    // mean the fields were not read as they were written.
    if (in.Failed())
        error = "cut short in its clips";
    else if (in.Left() != 0)
        error = std::to_string(in.Left()) + " bytes past its end";
    else
        error = FindCharacterFault(character);
    if (!error.empty())
    {
        // With the clips gone, the second check can find faults in the bones alone.
        character.clips.clear();
        // Bones a fault names are dropped with the clips; a character without bones draws nothing.
        if (!FindCharacterFault(character).empty())
            character = BoneCharacter{};
    }
    return character;
}

// The bone must be a valid index, while the frame may fall between two whole frames.
BoneLocal SampleBone(const BoneCharacter& character, const BoneClip& clip, int32_t bone, float frame)
{
    BoneLocal local = character.bones[static_cast<size_t>(bone)].rest;
    // Writers list a clip's tracks in bone order with every bone keyed: look there first.
    const BoneTrack* found = nullptr;
    if (static_cast<size_t>(bone) < clip.tracks.size() && clip.tracks[static_cast<size_t>(bone)].bone == bone)
        found = &clip.tracks[static_cast<size_t>(bone)];
    // Finds tracks that are not at their bone's index: with tracks for bones 0 and 2 only, bone 2
    // is at position 1. A bone without a track keeps its whole rest pose.
    for (size_t i = 0; found == nullptr && i < clip.tracks.size(); ++i)
        if (clip.tracks[i].bone == bone)
            found = &clip.tracks[i];
    if (found != nullptr)
    {
        const BoneTrack& track = *found;
        const auto blend2 = [](Vector2 a, Vector2 b, float t) { return Vector2{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; };
        local.position = SampleLinear(track.position, frame, local.position, blend2);
        // Rotation is blended as a plain number, so going from 350 to 10 passes through 180.
        local.rotation = SampleLinear(track.rotation, frame, local.rotation, Lerp);
        local.scale = SampleLinear(track.scale, frame, local.scale, blend2);
        local.color = SampleLinear(track.color, frame, local.color, [](Color a, Color b, float t) {
            return Color{Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
        });
        // Image and depth change in steps, as a value between two image indices would name an
        // unrelated image.
        local.image = SampleStepped(track.image, frame, local.image);
        local.depth = SampleStepped(track.depth, frame, local.depth);
    }
    return local;
}
}
