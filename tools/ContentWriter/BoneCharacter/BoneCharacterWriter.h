#pragma once
// Builds the bone kit's characters for tests, fuzz seeds and the content writer: bones by name,
// images of the atlas, clips with keys and triggers by bone name. Write refuses a character with
// a fault, naming the source file and the field.

#include "Managed/BoneKit/Format/BoneCharacter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bonewriter
{
class BoneCharacterBuilder
{
public:
    explicit BoneCharacterBuilder(std::string atlasTexture);

    // The atlas region of the image; images are numbered in the order added.
    int32_t AddImage(const std::string& name, float u0, float v0, float u1, float v1);
    // A bone under parent (empty for a root); its quad draws image at the size around the pivot.
    BoneCharacterBuilder& AddBone(const std::string& name, const std::string& parent, bonekit::BoneLocal rest,
                                  bonekit::Vector2 size = {1, 1}, bonekit::Vector2 pivot = {0.5f, 0.5f});
    // A clip the keys and triggers that follow go into.
    BoneCharacterBuilder& AddClip(const std::string& name, float frameRate, int32_t frameCount,
                                  bonekit::WrapMode wrapMode = bonekit::WrapMode::Once);
    BoneCharacterBuilder& PositionKey(const std::string& bone, int32_t frame, bonekit::Vector2 position);
    BoneCharacterBuilder& RotationKey(const std::string& bone, int32_t frame, float degrees);
    BoneCharacterBuilder& ScaleKey(const std::string& bone, int32_t frame, bonekit::Vector2 scale);
    BoneCharacterBuilder& ColorKey(const std::string& bone, int32_t frame, bonekit::Color color);
    BoneCharacterBuilder& ImageKey(const std::string& bone, int32_t frame, int32_t image);
    BoneCharacterBuilder& DepthKey(const std::string& bone, int32_t frame, int32_t depth);
    BoneCharacterBuilder& Trigger(int32_t frame, const std::string& tag, const std::string& bone);

    // The character as built, faults and all (for tests that damage it further).
    const bonekit::BoneCharacter& Character() const { return m_Character; }
    // The bytes form, or empty with error "sourceFile: field: what is wrong".
    std::vector<uint8_t> Write(const std::string& sourceFile, std::string& error) const;

private:
    bonekit::BoneTrack& Track(const std::string& bone);

    bonekit::BoneCharacter m_Character;
    // The first name that matched no bone or parent, kept until Write reports it.
    std::string m_Fault;
    // Where the keys of a missing bone go.
    bonekit::BoneTrack m_Discarded;
};

// A character of a root and a chain of bones ("bone0", "bone1", ...) on one image, with the clips
// named, each of frameCount frames at frameRate turning every bone by 90 degrees over the clip.
bonekit::BoneCharacter MakeChainCharacter(int32_t boneCount, const std::vector<std::string>& clipNames,
                                          float frameRate = 30, int32_t frameCount = 30);
}
