#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <utility>

namespace bonewriter
{
using bonekit::BoneTrack;

BoneCharacterBuilder::BoneCharacterBuilder(std::string atlasTexture)
{
    m_Character.atlasTexture = std::move(atlasTexture);
}

int32_t BoneCharacterBuilder::AddImage(const std::string& name, float u0, float v0, float u1, float v1)
{
    m_Character.images.push_back({name, u0, v0, u1, v1});
    return static_cast<int32_t>(m_Character.images.size()) - 1;
}

BoneCharacterBuilder& BoneCharacterBuilder::AddBone(const std::string& name, const std::string& parent,
                                                    bonekit::BoneLocal rest, bonekit::Vector2 size,
                                                    bonekit::Vector2 pivot)
{
    bonekit::Bone bone;
    bone.name = name;
    // A parent not yet added is a later bone (or the bone itself): the fault check names it.
    bone.parent = parent.empty() ? -1 : m_Character.FindBone(parent);
    if (!parent.empty() && bone.parent < 0)
        bone.parent = static_cast<int32_t>(m_Character.bones.size());
    bone.rest = rest;
    bone.size = size;
    bone.pivot = pivot;
    m_Character.bones.push_back(std::move(bone));
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::AddClip(const std::string& name, float frameRate, int32_t frameCount,
                                                    bonekit::WrapMode wrapMode)
{
    bonekit::BoneClip clip;
    clip.name = name;
    clip.frameRate = frameRate;
    clip.frameCount = frameCount;
    clip.wrapMode = wrapMode;
    m_Character.clips.push_back(std::move(clip));
    return *this;
}

BoneTrack& BoneCharacterBuilder::Track(const std::string& bone)
{
    if (m_Character.clips.empty())
        AddClip("", 0, 0);
    bonekit::BoneClip& clip = m_Character.clips.back();
    int32_t index = m_Character.FindBone(bone);
    if (index < 0)
    {
        if (m_Fault.empty())
            m_Fault = "clips[" + std::to_string(m_Character.clips.size() - 1) + "]: a key for the missing bone \"" +
                      bone + "\"";
        m_Discarded = {};
        return m_Discarded;
    }
    for (BoneTrack& track : clip.tracks)
        if (track.bone == index)
            return track;
    clip.tracks.push_back({});
    clip.tracks.back().bone = index;
    return clip.tracks.back();
}

BoneCharacterBuilder& BoneCharacterBuilder::PositionKey(const std::string& bone, int32_t frame, bonekit::Vector2 position)
{
    Track(bone).position.push_back({frame, position});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::RotationKey(const std::string& bone, int32_t frame, float degrees)
{
    Track(bone).rotation.push_back({frame, degrees});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::ScaleKey(const std::string& bone, int32_t frame, bonekit::Vector2 scale)
{
    Track(bone).scale.push_back({frame, scale});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::ColorKey(const std::string& bone, int32_t frame, bonekit::Color color)
{
    Track(bone).color.push_back({frame, color});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::ImageKey(const std::string& bone, int32_t frame, int32_t image)
{
    Track(bone).image.push_back({frame, image});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::DepthKey(const std::string& bone, int32_t frame, int32_t depth)
{
    Track(bone).depth.push_back({frame, depth});
    return *this;
}

BoneCharacterBuilder& BoneCharacterBuilder::Trigger(int32_t frame, const std::string& tag, const std::string& bone)
{
    if (m_Character.clips.empty())
        AddClip("", 0, 0);
    m_Character.clips.back().triggers.push_back({frame, tag, bone});
    return *this;
}

std::vector<uint8_t> BoneCharacterBuilder::Write(const std::string& sourceFile, std::string& error) const
{
    const std::string fault = m_Fault.empty() ? bonekit::FindCharacterFault(m_Character) : m_Fault;
    if (!fault.empty())
    {
        error = sourceFile + ": " + fault;
        return {};
    }
    error.clear();
    return bonekit::EncodeCharacter(m_Character);
}

bonekit::BoneCharacter MakeChainCharacter(int32_t boneCount, const std::vector<std::string>& clipNames,
                                          float frameRate, int32_t frameCount)
{
    BoneCharacterBuilder builder("atlas");
    const int32_t image = builder.AddImage("part", 0, 0, 1, 1);
    for (int32_t i = 0; i < boneCount; ++i)
    {
        bonekit::BoneLocal rest;
        rest.position = {i == 0 ? 0.0f : 1.0f, 0};
        rest.image = image;
        rest.depth = i;
        builder.AddBone("bone" + std::to_string(i), i == 0 ? "" : "bone" + std::to_string(i - 1), rest);
    }
    for (const std::string& name : clipNames)
    {
        builder.AddClip(name, frameRate, frameCount);
        for (int32_t i = 0; i < boneCount; ++i)
            builder.RotationKey("bone" + std::to_string(i), 0, 0).RotationKey("bone" + std::to_string(i), frameCount - 1, 90);
    }
    return builder.Character();
}
}
