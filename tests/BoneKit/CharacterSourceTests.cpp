// Battle characters' sources read by the content writer: a sound one compiled and read back, every
// fault refused with its file and JSON path, and the game's own characters compiled.

#include "Managed/BoneKit/Format/BonePlayback.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "tools/ContentWriter/Game/CharacterSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A root, an arm and an anchor; one clip of 10 frames with a turning arm and a trigger.
std::string Source(const std::string& bones, const std::string& clip)
{
    // Both arguments are the insides of JSON arrays, objects parted by commas without the
    // brackets, so an empty clip text gives a character with no clips. The only image names a bone
    // can use are "body" and "arm".
    return R"({"atlas": "hero_atlas", "images": {"body": [0, 0, 0.5, 1], "arm": [0.5, 0, 1, 1]},
 "bones": [)" + bones + R"(], "clips": [)" + clip + "]}";
}
// Parents come before their children, as the compiler demands. The order also gives the indices
// used below: root 0, arm 1, pos_weapon 2.
const std::string kBones = R"({"name": "root", "image": "body", "size": [2, 2]},
 {"name": "arm", "parent": "root", "image": "arm", "position": [1, 0], "depth": 1},
 {"name": "pos_weapon", "parent": "arm", "position": [0, 1]})";
// Rotation is keyed at frames 0 and 9 but colour only at 9, which lets the test tell a blended
// channel from one with a single key.
const std::string kClip = R"({"name": "hero_attack", "frameRate": 10, "frames": 10, "wrapMode": "once",
 "keys": [{"bone": "arm", "frame": 0, "rotation": 0}, {"bone": "arm", "frame": 9, "rotation": 90, "color": [1, 1, 1, 0.5]}],
 "triggers": [{"frame": 5, "tag": "skill", "bone": "pos_weapon"}]})";

TEST(CharacterSource, ASoundSourceCompilesAndReadsBack)
{
    std::string error;
    const std::vector<uint8_t> bytes = gamecontent::CompileCharacterSource("hero.json", Source(kBones, kClip), error);
    ASSERT_FALSE(bytes.empty()) << error;
    // Success is judged by the error text staying empty, since the decoder returns a character by
    // value.
    const bonekit::BoneCharacter character = bonekit::DecodeCharacter(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(character.atlasTexture, "hero_atlas");
    ASSERT_EQ(character.bones.size(), 3u);
    EXPECT_EQ(character.bones[1].parent, 0);
    EXPECT_EQ(character.bones[2].rest.image, -1) << "an anchor draws nothing";
    ASSERT_EQ(character.clips.size(), 1u);
    const bonekit::BoneClip& clip = character.clips[0];
    EXPECT_EQ(clip.frameCount, 10);
    EXPECT_EQ(clip.wrapMode, bonekit::WrapMode::Once);
    ASSERT_EQ(clip.triggers.size(), 1u);
    EXPECT_EQ(clip.triggers[0].tag, "skill");
    // Frame 4.5 is halfway between the keys at 0 and 9, so the rotation is halfway from 0 to 90.
    // The colour has no second key to blend with and reads 0.5 even before its frame.
    const bonekit::BoneLocal half = bonekit::SampleBone(character, clip, 1, 4.5f);
    EXPECT_NEAR(half.rotation, 45.0f, 1e-4f);
    EXPECT_NEAR(half.color.a, 0.5f, 1e-6f) << "a channel keyed once holds that value";
}

TEST(CharacterSource, FaultsAreRefusedWithFileAndPath)
{
    struct Case
    {
        const char* what;
        std::string bones;
        std::string clip;
        // Only the start of the message is compared, so a row may stop early, as "0 is outside
        // 1.." does before the upper limit.
        const char* error;
    };
    // In the cycle row, "a" also names a parent listed after it, so the cycle has to be reported
    // ahead of the order fault. Clips of 10 frames accept frames 0 to 9, which is why a trigger at
    // 10 is already past the end.
    const Case cases[] = {
        {"a bone cycle", R"({"name": "a", "parent": "b"}, {"name": "b", "parent": "a"})", kClip,
         "hero.json: /bones/0/parent: the bones' parents form a cycle through \"a\""},
        {"a parent after its bone", R"({"name": "a", "parent": "b"}, {"name": "b"})", "",
         "hero.json: /bones/0/parent: \"b\" comes after the bone: a parent is listed first"},
        {"a key for a missing bone", kBones, R"({"name": "c", "frameRate": 10, "frames": 10, "keys": [{"bone": "leg", "frame": 0, "rotation": 1}]})",
         "hero.json: /clips/0/keys/0/bone: no bone named \"leg\""},
        {"0 frames", kBones, R"({"name": "c", "frameRate": 10, "frames": 0})", "hero.json: /clips/0/frames: 0 is outside 1.."},
        {"frame rate 0", kBones, R"({"name": "c", "frameRate": 0, "frames": 10})", "hero.json: /clips/0/frameRate: must be above 0"},
        {"a trigger past the end", kBones, R"({"name": "c", "frameRate": 10, "frames": 10, "triggers": [{"frame": 10, "tag": "hit"}]})",
         "hero.json: /clips/0/triggers/0/frame: past the clip's last frame 9"},
        {"a key past the end", kBones, R"({"name": "c", "frameRate": 10, "frames": 10, "keys": [{"bone": "arm", "frame": 12, "depth": 1}]})",
         "hero.json: /clips/0/keys/0/frame: 12 is outside 0..9"},
        {"an unknown image", R"({"name": "a", "image": "leg"})", "", "hero.json: /bones/0/image: no image named \"leg\""},
        {"an unknown field", R"({"name": "a", "colour": [1, 1, 1, 1]})", "", "hero.json: /bones/0/colour: unknown field"},
        {"a colour of three numbers", R"({"name": "a", "color": [1, 1, 1]})", "",
         "hero.json: /bones/0/color: an array of 4 numbers is expected"},
        {"a wrap mode of no name", kBones, R"({"name": "c", "frameRate": 10, "frames": 10, "wrapMode": "pingpong"})",
         "hero.json: /clips/0/wrapMode: \"once\" or \"loop\" is expected, not \"pingpong\""},
        {"keys out of frame order", kBones,
         R"({"name": "c", "frameRate": 10, "frames": 10, "keys": [{"bone": "arm", "frame": 5, "depth": 1}, {"bone": "arm", "frame": 2, "depth": 0}]})",
         "hero.json: clips[0]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_TRUE(gamecontent::CompileCharacterSource("hero.json", Source(c.bones, c.clip), error).empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    // For text that breaks off in mid-object there is no JSON path to expect, so only the file
    // name in front is fixed.
    EXPECT_TRUE(gamecontent::CompileCharacterSource("hero.json", "{\"atlas\": ", error).empty());
    EXPECT_EQ(error.rfind("hero.json: ", 0), 0u) << error;
}

TEST(CharacterSource, TheGamesCharactersCompile)
{
    struct Case
    {
        const char* name;
        // An exact count: adding or removing a clip in a character's source means changing its row
        // here.
        int clips;
    };
    for (const Case& c : {Case{"knight", 4}, Case{"archer", 6}, Case{"mage", 7}})
    {
        SCOPED_TRACE(c.name);
        // OVRIN_GAME_CHARACTERS must be defined at compile time as a string holding the folder of
        // the sources.
        const std::string file = std::string(OVRIN_GAME_CHARACTERS) + "/" + c.name + ".json";
        std::string text;
        // An ASSERT leaves the whole test, so one unreadable file also keeps the characters after
        // it from being checked.
        ASSERT_TRUE(ReadFileToString(&text, file));
        bonekit::BoneCharacter character;
        std::string error;
        // This call fills the character directly, with no encoding to bytes and decoding in
        // between.
        ASSERT_TRUE(gamecontent::ReadCharacterSource(file, text, character, error)) << error;
        EXPECT_EQ(int(character.clips.size()), c.clips);
        // Every character needs these three anchor bones, and a clip named after it with "_stand".
        for (const char* anchor : {"pos_center", "pos_target", "pos_weapon"})
            EXPECT_GE(character.FindBone(anchor), 0) << anchor;
        EXPECT_GE(character.FindClip(std::string(c.name) + "_stand"), 0);
    }
}
}
