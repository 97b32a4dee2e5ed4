#pragma once
// A bone character: a tree of bones, each carrying one quad cut from the character's single atlas
// texture, and clips of keys per bone at a frame rate. Position, rotation, scale and colour keys
// blend linearly between frames; the image and depth keys step. The bytes form is what the kit
// reads from a bundle (a text asset's bytes) and what the content writer writes.

#include <cstdint>
#include <string>
#include <vector>

namespace bonekit
{
struct Vector2
{
    float x = 0;
    float y = 0;
};

struct Color
{
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
};

// A region of the atlas in texture coordinates.
struct AtlasImage
{
    std::string name;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A bone's local values: what its rest pose holds and what a clip's keys set.
struct BoneLocal
{
    Vector2 position;
    // Degrees, counter-clockwise.
    float rotation = 0;
    Vector2 scale{1, 1};
    Color color;
    // An index into the atlas images; -1 draws nothing.
    int32_t image = -1;
    // Quads draw from the lowest depth up.
    int32_t depth = 0;
};

struct Bone
{
    std::string name;
    // Lower in the list than the bone itself; -1 for a root.
    int32_t parent = -1;
    BoneLocal rest;
    // The quad's size and the point of it (0..1 of its size) the bone holds.
    Vector2 size;
    Vector2 pivot{0.5f, 0.5f};
};

template <class Value> struct Key
{
    int32_t frame = 0;
    Value value{};
};

// One bone's keys in a clip, each list in rising frame order; an empty list holds the rest value.
struct BoneTrack
{
    int32_t bone = 0;
    std::vector<Key<Vector2>> position;
    std::vector<Key<float>> rotation;
    std::vector<Key<Vector2>> scale;
    std::vector<Key<Color>> color;
    std::vector<Key<int32_t>> image;
    std::vector<Key<int32_t>> depth;
};

// A frame of a clip that tells the animation's handlers a tag and a bone name.
struct ClipTrigger
{
    int32_t frame = 0;
    std::string tag;
    std::string bone;
};

// The engine's wrap modes a clip state takes.
enum class WrapMode : int32_t
{
    Once = 1,
    Loop = 2,
};

struct BoneClip
{
    std::string name;
    float frameRate = 30;
    // Frames 0 to frameCount - 1; the clip lasts frameCount / frameRate seconds.
    int32_t frameCount = 1;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<BoneTrack> tracks;
    std::vector<ClipTrigger> triggers;

    float Length() const { return static_cast<float>(frameCount) / frameRate; }
};

struct BoneCharacter
{
    std::string atlasTexture;
    std::vector<AtlasImage> images;
    std::vector<Bone> bones;
    std::vector<BoneClip> clips;

    // The index of the bone or clip of that name, or -1.
    int32_t FindBone(const std::string& name) const;
    int32_t FindClip(const std::string& name) const;
};

// The first fault of a character as "field: what is wrong" (such as "clips[1].frameRate: must be
// above 0"), or empty when it is sound. Every reader and writer of characters holds to it.
std::string FindCharacterFault(const BoneCharacter& character);

// The bytes form of a sound character.
std::vector<uint8_t> EncodeCharacter(const BoneCharacter& character);

// Reads the bytes form. Damaged bytes (cut short, a wrong header, counts past the end, a fault
// FindCharacterFault names) give a character without clips, its bones kept only when they are
// sound, and the fault in error; sound bytes leave error empty.
BoneCharacter DecodeCharacter(const uint8_t* bytes, size_t size, std::string& error);

// The bone's local values at a frame of the clip (between frames too), its rest values where the
// clip has no keys for it.
BoneLocal SampleBone(const BoneCharacter& character, const BoneClip& clip, int32_t bone, float frame);
}
