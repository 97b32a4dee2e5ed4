// The pose as one mesh: world transforms down the tree, quads in depth order, the tint, and a
// mesh rewritten only when the pose or the tint changed.

#include "Managed/BoneKit/Format/BoneMesh.h"
#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <gtest/gtest.h>

namespace
{
using bonekit::BoneLocal;
using bonekit::BoneMesh;
using bonekit::BoneMeshBuilder;
using bonekit::BonePlayback;

// A root and an arm one unit to its right; the root turns 0 to 90 degrees over "hero_attack"
// (11 frames at 10 fps) and the arm's depth goes from above the root to below it at frame 5.
bonekit::BoneCharacter TurningArm()
{
    bonewriter::BoneCharacterBuilder builder("atlas");
    builder.AddImage("body", 0, 0, 0.5f, 1);
    builder.AddImage("arm", 0.5f, 0, 1, 1);
    BoneLocal body;
    body.image = 0;
    body.color = {1, 1, 1, 0.8f};
    BoneLocal arm;
    arm.position = {1, 0};
    arm.image = 1;
    arm.depth = 1;
    builder.AddBone("root", "", body, {2, 2}).AddBone("arm", "root", arm, {1, 1}, {0, 0});
    builder.AddClip("hero_attack", 10, 11).RotationKey("root", 0, 0).RotationKey("root", 10, 90).DepthKey("arm", 0, 1).DepthKey("arm", 5, -1);
    return builder.Character();
}

TEST(BoneMesh, PoseTable)
{
    struct Case
    {
        float seconds;
        float armX, armY, armDegrees;
        int32_t firstQuadU0Half; // 1 when the arm's quad draws first
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0},
        {0.5f, 0.70711f, 0.70711f, 45, 1},
        {1.0f, 0, 1, 90, 1},
        {5.0f, 0, 1, 90, 1}, // a Once clip ended holds its last frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const bonekit::BoneCharacter character = TurningArm();
        BonePlayback playback(character);
        playback.Play("hero_attack");
        playback.Advance(c.seconds, nullptr);
        BoneMeshBuilder builder;
        BoneMesh mesh;
        ASSERT_TRUE(builder.Update(character, playback, {}, false, mesh));
        EXPECT_NEAR(mesh.boneWorld[1].tx, c.armX, 1e-4f);
        EXPECT_NEAR(mesh.boneWorld[1].ty, c.armY, 1e-4f);
        EXPECT_NEAR(mesh.boneWorld[1].RotationDegrees(), c.armDegrees, 1e-3f);
        ASSERT_EQ(mesh.positions.size(), 8u);
        ASSERT_EQ(mesh.indices.size(), 12u);
        EXPECT_EQ(mesh.uvs[0].x == 0.5f, c.firstQuadU0Half == 1);
        // The arm's quad has its corner (pivot 0, 0) at the bone.
        const size_t armFirst = c.firstQuadU0Half == 1 ? 0 : 4;
        EXPECT_NEAR(mesh.positions[armFirst].x, c.armX, 1e-4f);
        EXPECT_NEAR(mesh.positions[armFirst].y, c.armY, 1e-4f);
    }
}

TEST(BoneMesh, TintMultipliesVertexColoursOnlyWhenSet)
{
    const bonekit::BoneCharacter character = TurningArm();
    BonePlayback playback(character);
    BoneMeshBuilder builder;
    BoneMesh mesh;
    const bonekit::Color halfAlpha{1, 1, 1, 0.5f};
    ASSERT_TRUE(builder.Update(character, playback, halfAlpha, false, mesh));
    EXPECT_FLOAT_EQ(mesh.colors[0].a, 0.8f);
    EXPECT_FLOAT_EQ(mesh.colors[4].a, 1.0f);
    ASSERT_TRUE(builder.Update(character, playback, halfAlpha, true, mesh));
    for (size_t i = 0; i < mesh.colors.size(); ++i)
    {
        EXPECT_FLOAT_EQ(mesh.colors[i].a, i < 4 ? 0.4f : 0.5f);
        EXPECT_FLOAT_EQ(mesh.colors[i].r, 1.0f);
    }
}

TEST(BoneMesh, RewrittenOnlyWhenThePoseOrTintChanged)
{
    const bonekit::BoneCharacter character = TurningArm();
    BonePlayback playback(character);
    BoneMeshBuilder builder;
    BoneMesh mesh;
    struct Step
    {
        const char* what;
        void (*act)(BonePlayback&);
        float alpha;
        bool rewritten;
    };
    const Step steps[] = {
        {"the first pose", [](BonePlayback&) {}, 1, true},
        {"nothing changed", [](BonePlayback&) {}, 1, false},
        {"a step while stopped", [](BonePlayback& p) { p.Advance(0.1f, nullptr); }, 1, false},
        {"a clip started", [](BonePlayback& p) { p.Play("hero_attack"); }, 1, true},
        {"a step", [](BonePlayback& p) { p.Advance(0.1f, nullptr); }, 1, true},
        {"a new tint", [](BonePlayback&) {}, 0.5f, true},
        {"stopped", [](BonePlayback& p) { p.Stop(); }, 0.5f, false},
        {"a time set while stopped", [](BonePlayback& p) { p.SetNormalizedTime(0, 0.5f); }, 0.5f, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(playback);
        EXPECT_EQ(builder.Update(character, playback, {1, 1, 1, step.alpha}, true, mesh), step.rewritten);
    }
}
}
