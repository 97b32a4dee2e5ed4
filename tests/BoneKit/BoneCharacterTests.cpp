// The character asset: keys sampled at and between frames, the writer's refusals naming file and
// field, and bytes read back whole or, damaged, as a character without clips.

#include "Managed/BoneKit/Format/BoneCharacter.h"
#include "tests/Support/DamagedForms.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using bonekit::BoneLocal;
using bonewriter::BoneCharacterBuilder;

// A root and an arm with keys on every channel of the arm in one clip of 11 frames.
BoneCharacterBuilder KeyedArm()
{
    BoneCharacterBuilder builder("hero_atlas");
    builder.AddImage("body", 0, 0, 0.5f, 0.5f);
    // Images are referred to by the order they are added: body 0, arm 1, arm_raised 2. The image
    // keys below switch the arm from 1 to 2.
    builder.AddImage("arm", 0.5f, 0, 1, 0.5f);
    builder.AddImage("arm_raised", 0.5f, 0.5f, 1, 1);
    BoneLocal body;
    body.image = 0;
    BoneLocal arm;
    // Differs on purpose from the position key (0, 0) at frame 0: sampling the clip there gives 0,
    // 0, so a key replaces the rest position and is not added to it.
    arm.position = {1, 2};
    arm.image = 1;
    arm.depth = 3;
    // The parent has to come before its child. Root becomes bone 0 and arm bone 1, the indices the
    // sampling test uses.
    builder.AddBone("root", "", body, {2, 2}).AddBone("arm", "root", arm, {1, 0.5f}, {0, 0.5f});
    // Ten frames a second and 11 frames, so valid frames run from 0 to 10. The rotation keys start
    // late and end early, at 2 and 6, which leaves room on both sides to test holding.
    builder.AddClip("hero_attack", 10, 11)
        .PositionKey("arm", 0, {0, 0})
        .PositionKey("arm", 10, {10, -20})
        .RotationKey("arm", 2, 0)
        .RotationKey("arm", 6, 90)
        .ScaleKey("arm", 0, {1, 1})
        .ScaleKey("arm", 10, {3, 2})
        .ColorKey("arm", 0, {1, 1, 1, 1})
        .ColorKey("arm", 10, {0, 0.5f, 1, 0})
        .ImageKey("arm", 0, 1)
        .ImageKey("arm", 5, 2)
        .DepthKey("arm", 0, 3)
        .DepthKey("arm", 8, -1)
        .Trigger(4, "skill", "arm");
    return builder;
}

TEST(BoneCharacter, KeysSampleLinearlyAndStepAtAndBetweenFrames)
{
    // Kept in a local because the clip below is a reference into it.
    const bonekit::BoneCharacter character = KeyedArm().Character();
    const bonekit::BoneClip& clip = character.clips[0];
    struct Case
    {
        float frame;
        float x, y, rotation, scaleX, alpha;
        int32_t image, depth;
    };
    // Worked for frame 2.5: position is a quarter of the way to (10, -20), so 2.5 and -5. Rotation
    // is 0.5 of the 4 frames from key 2 to key 6, so 90 / 8 = 11.25. Scale x is 1 + 2 * 0.25 = 1.5
    // and alpha is 0.75. Image and depth do not blend: they keep the last key's value until the
    // next key's frame.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 1, 3},         // at the first keys
        {1, 1, -2, 0, 1.2f, 0.9f, 1, 3},  // before the rotation's first key it holds that key
        {2.5f, 2.5f, -5, 11.25f, 1.5f, 0.75f, 1, 3},
        {4.999f, 4.999f, -9.998f, 67.4775f, 1.9998f, 0.5001f, 1, 3}, // the image steps only at its key
        {5, 5, -10, 67.5f, 2, 0.5f, 2, 3},
        {7.5f, 7.5f, -15, 90, 2.5f, 0.25f, 2, 3}, // past the rotation's last key it holds it
        {8, 8, -16, 90, 2.6f, 0.2f, 2, -1},
        {10, 10, -20, 90, 3, 0, 2, -1},
        {14, 10, -20, 90, 3, 0, 2, -1},           // past the clip's end: the last keys
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        const BoneLocal pose = bonekit::SampleBone(character, clip, 1, c.frame);
        EXPECT_NEAR(pose.position.x, c.x, 1e-3f);
        EXPECT_NEAR(pose.position.y, c.y, 1e-3f);
        EXPECT_NEAR(pose.rotation, c.rotation, 1e-3f);
        EXPECT_NEAR(pose.scale.x, c.scaleX, 1e-3f);
        EXPECT_NEAR(pose.color.a, c.alpha, 1e-3f);
        EXPECT_EQ(pose.image, c.image);
        EXPECT_EQ(pose.depth, c.depth);
    }
    // A bone the clip has no keys for holds its rest pose.
    const BoneLocal root = bonekit::SampleBone(character, clip, 0, 3);
    EXPECT_EQ(root.image, 0);
    EXPECT_EQ(root.position.x, 0);
    EXPECT_EQ(root.scale.y, 1);
}

TEST(BoneCharacter, WriterRefusesFaultsNamingFileAndField)
{
    struct Case
    {
        const char* what;
        // Applied to a fresh KeyedArm, which is sound before the change, so the error can come
        // only from this row.
        std::function<void(BoneCharacterBuilder&)> damage;
        const char* error;
    };
    // The indices follow from KeyedArm, which has two bones, one clip with one track, one trigger,
    // and two keys each for rotation, image and depth. An added bone is therefore bones[2], an
    // added clip clips[1] and a third key index 2. Frame 11 is the first one outside the clip. The
    // missing-image key sits at frame 9, after the key at 5, so its order is valid and just the
    // image index is at fault.
    const Case cases[] = {
        {"a bone cycle", [](BoneCharacterBuilder& b) { b.AddBone("loop", "loop", {}); },
         "hero.json: bones[2].parent: \"loop\" is its own ancestor or names a later bone"},
        {"a parent named later", [](BoneCharacterBuilder& b) { b.AddBone("hand", "finger", {}).AddBone("finger", "hand", {}); },
         "hero.json: bones[2].parent: \"hand\" is its own ancestor or names a later bone"},
        {"a key for a missing bone", [](BoneCharacterBuilder& b) { b.PositionKey("tail", 0, {1, 1}); },
         "hero.json: clips[0]: a key for the missing bone \"tail\""},
        {"0 frames", [](BoneCharacterBuilder& b) { b.AddClip("hero_run", 30, 0); },
         "hero.json: clips[1].frameCount: must be at least 1"},
        {"frame rate 0", [](BoneCharacterBuilder& b) { b.AddClip("hero_run", 0, 10); },
         "hero.json: clips[1].frameRate: must be above 0"},
        {"a trigger past the end", [](BoneCharacterBuilder& b) { b.Trigger(11, "skill", "arm"); },
         "hero.json: clips[0].triggers[1].frame: outside the clip's 11 frames"},
        {"a key past the end", [](BoneCharacterBuilder& b) { b.RotationKey("arm", 11, 5); },
         "hero.json: clips[0].tracks[0].rotation[2].frame: outside the clip's 11 frames"},
        {"keys out of order", [](BoneCharacterBuilder& b) { b.DepthKey("arm", 2, 0); },
         "hero.json: clips[0].tracks[0].depth[2].frame: not after the key before it"},
        {"a missing image", [](BoneCharacterBuilder& b) { b.ImageKey("arm", 9, 7); },
         "hero.json: clips[0].tracks[0].image[2].value: no such atlas image"},
        {"a clip named twice", [](BoneCharacterBuilder& b) { b.AddClip("hero_attack", 30, 5); },
         "hero.json: clips[1].name: \"hero_attack\" named twice"},
        {"a bone named twice", [](BoneCharacterBuilder& b) { b.AddBone("arm", "root", {}); },
         "hero.json: bones[2].name: \"arm\" named twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoneCharacterBuilder builder = KeyedArm();
        c.damage(builder);
        std::string error;
        // A refused character gives no bytes at all, with the reason in error. The text is
        // compared whole, so rewording a message means changing this table too.
        EXPECT_TRUE(builder.Write("hero.json", error).empty());
        EXPECT_EQ(error, c.error);
    }
}

TEST(BoneCharacter, BytesReadBackWhole)
{
    std::string error;
    const std::vector<uint8_t> bytes = KeyedArm().Write("hero.json", error);
    ASSERT_EQ(error, "");
    const bonekit::BoneCharacter read = bonekit::DecodeCharacter(bytes.data(), bytes.size(), error);
    EXPECT_EQ(error, "");
    // Encoding the decoded character again must give the same bytes, which covers every encoded
    // field without listing them. The checks below pin a few values by name.
    EXPECT_EQ(bonekit::EncodeCharacter(read), bytes);
    EXPECT_EQ(read.atlasTexture, "hero_atlas");
    ASSERT_EQ(read.clips.size(), 1u);
    EXPECT_EQ(read.clips[0].triggers[0].tag, "skill");
    // Length counts frames and not the gaps between them: 11 frames at 10 a second give 1.1 s,
    // although the last key is at frame 10.
    EXPECT_FLOAT_EQ(read.clips[0].Length(), 1.1f);
}

TEST(BoneCharacter, DamagedBytesLoadWithoutClips)
{
    std::string error;
    const std::vector<uint8_t> good = KeyedArm().Write("hero.json", error);
    ovrintest::ForEachDamagedForm(good, [](const std::vector<uint8_t>& bytes, const std::string& what, bool truncated) {
        // New for each damaged form, so a fault from an earlier one cannot carry over.
        std::string fault;
        const bonekit::BoneCharacter read = bonekit::DecodeCharacter(bytes.data(), bytes.size(), fault);
        // Cut-off bytes must be reported. Other damage may still decode, such as a changed letter
        // in a name, so there a fault is allowed but not demanded.
        if (truncated)
        {
            ASSERT_NE(fault, "") << what;
        }
        if (!fault.empty())
        {
            // An ASSERT inside the lambda ends just this call; the remaining forms are still
            // tried.
            ASSERT_TRUE(read.clips.empty()) << what;
        }
        // Holds with or without a reported fault: whatever comes back, even the character without
        // clips, must pass the full check, so callers can use it without checking again.
        ASSERT_EQ(bonekit::FindCharacterFault(read), "") << what;
    });
    // No data at all is handled as damage too: the null pointer with length 0 gives no clips and
    // sets the error.
    EXPECT_TRUE(bonekit::DecodeCharacter(nullptr, 0, error).clips.empty());
    EXPECT_EQ(error, "not a bone character of this version");
}
}
