// Skinned cloth: the stored form, the coefficients sized to the simulated vertices and faded in
// after enabling, the root bone's motion as acceleration against it, the skinned vertices driving a
// kit cloth in a cloth scene and the results written back in the root bone's frame, the renderer's
// reference and the streams it lends, and how cloths spread over the cloth scenes.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "tests/Physics/ClothTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
using physicstest::SkinnedClothTest;

TEST_F(SkinnedClothTest, TheStoredFormFollowsTheClothFieldsAndRoundTrips)
{
    SkinnedCloth& stored = Scene().MakeDetached<SkinnedCloth>();
    EXPECT_EQ(stored.GetWorldVelocityScale(), 0.5f);
    EXPECT_EQ(stored.GetWorldAccelerationScale(), 1.0f);
    TypeTreeNode tree;
    GenerateObjectTypeTree(stored, tree, 0);
    EXPECT_EQ(tree.m_Type, "SkinnedCloth");
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The order is checked along with the names, because fields are stored one after another in
    // this order and moving one would misread existing data.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_BendingStiffness",
                                                "m_StretchingStiffness", "m_Damping", "m_Thickness", "m_UseGravity",
                                                "m_SelfCollision", "m_ExternalAcceleration", "m_RandomAcceleration",
                                                "m_WorldVelocityScale", "m_WorldAccelerationScale",
                                                "m_Coefficients"}));
    const TypeTreeNode& coefficients = tree.m_Children.back();
    EXPECT_EQ(coefficients.m_Type, "vector");
    EXPECT_EQ(coefficients.m_MetaFlags, 1u);
    ASSERT_EQ(coefficients.m_Children.size(), 1u);
    const TypeTreeNode& array = coefficients.m_Children[0];
    // An array node has two children: the element count, then a description of one element.
    ASSERT_EQ(array.m_Children.size(), 2u);
    EXPECT_EQ(array.m_Children[0].m_Type, "int");
    const TypeTreeNode& element = array.m_Children[1];
    EXPECT_EQ(element.m_Type, "ClothConstrainCoefficients");
    std::vector<std::string> fields;
    for (const TypeTreeNode& field : element.m_Children)
    {
        fields.push_back(field.m_Name);
        EXPECT_EQ(field.m_Type, "float") << field.m_Name;
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"maxDistance", "maxDistanceBias", "collisionSphereRadius",
                                                 "collisionSphereDistance"}));
    const ClothConstrainCoefficients sample;
    EXPECT_EQ(sample.maxDistance, 0.05f);
    EXPECT_EQ(sample.collisionSphereRadius, 0.5f);

    // Measured while the list is empty, so the difference later comes from the elements alone: 2
    // elements of 4 floats at 4 bytes each make 32. The scales take the same room whatever their
    // value.
    const size_t empty = ovrintest::WriteObject(stored).size();
    // Neither scale is at its default, so reading 2 and 3 back shows they came from the bytes and
    // not from the new object's constructor.
    stored.SetWorldVelocityScale(2.0f);
    stored.SetWorldAccelerationScale(3.0f);
    stored.GetCoefficients() = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(stored);
    EXPECT_EQ(bytes.size(), empty + 32) << "16 bytes an element after the count, with no alignment";
    SkinnedCloth& read = Scene().MakeDetached<SkinnedCloth>();
    ovrintest::ReadObject(read, bytes);
    EXPECT_EQ(read.GetWorldVelocityScale(), 2.0f);
    EXPECT_EQ(read.GetWorldAccelerationScale(), 3.0f);
    ASSERT_EQ(read.GetCoefficients().size(), 2u);
    EXPECT_EQ(read.GetCoefficients()[1].maxDistance, 5.0f);
    EXPECT_EQ(read.GetCoefficients()[1].collisionSphereDistance, 8.0f);
    read.Reset();
    EXPECT_EQ(read.GetWorldVelocityScale(), 0.5f);
    EXPECT_EQ(read.GetWorldAccelerationScale(), 1.0f);
}

TEST_F(SkinnedClothTest, CoefficientsArePaddedOrCutToTheSimulatedVertices)
{
    struct Row
    {
        const char* what;
        size_t stored;
    };
    // Covers a list that is empty, too short, exact and too long against the 9 simulated vertices.
    const Row rows[] = {{"none", 0}, {"fewer", 3}, {"as many", 9}, {"more", 20}};
    Mesh& sheet = MakeSheet(true, true); // 12 mesh vertices welded into 9
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SkinnedCloth& cloth = AddSkinnedCloth(&sheet);
        // Adding the component may already have sized the list, so the stored values are put in
        // afterwards and the cloth is created again to take them up.
        cloth.GetCoefficients().assign(row.stored, ClothConstrainCoefficients{0.3f, 0.1f, 0.2f, 0.4f});
        cloth.Create();
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        ASSERT_EQ(cloth.GetVertexCount(), 9u);
        ASSERT_EQ(cloth.GetCoefficients().size(), 9u);
        for (size_t i = 0; i < 9; ++i)
        {
            const ClothConstrainCoefficients& c = cloth.GetCoefficients()[i];
            // Stored entries keep their place and gaps are filled with defaults. With 3 stored,
            // vertices 0 to 2 have a distance of 0.3 and 3 to 8 have 0.05; with 20 stored, the
            // first 9 stay and the rest are cut.
            const bool kept = i < row.stored;
            EXPECT_EQ(c.maxDistance, kept ? 0.3f : 0.05f) << i;
            EXPECT_EQ(c.maxDistanceBias, kept ? 0.1f : 0.0f) << i;
            EXPECT_EQ(c.collisionSphereRadius, kept ? 0.2f : 0.5f) << i;
            EXPECT_EQ(c.collisionSphereDistance, kept ? 0.4f : 0.0f) << i;
        }
        // Not yet faded in: the kit takes every distance as 0 and the rest as they are.
        const auto& passed = cloth.GetKitCloth()->GetConstrainCoefficients();
        ASSERT_EQ(passed.size(), 9u);
        // The fade scales just what is passed to the kit; the component's own list keeps the full
        // distance, as checked above.
        EXPECT_EQ(passed[0].maxDistance, 0.0f);
        EXPECT_EQ(passed[0].collisionSphereRadius, cloth.GetCoefficients()[0].collisionSphereRadius);
    }
}

TEST_F(SkinnedClothTest, WithoutAKitClothTheStoredCoefficientsStay)
{
    SkinnedCloth& cloth = AddSkinnedCloth(nullptr);
    ovrintest::LogCapture log;
    cloth.GetCoefficients().assign(4, ClothConstrainCoefficients{});
    cloth.Create();
    EXPECT_EQ(cloth.GetKitCloth(), nullptr) << "no renderer mesh, no kit cloth";
    // Gives the late update a real time step, so the calls below run as they would in a frame, but
    // with no kit cloth to act on.
    Clock(0.05f);
    cloth.LateUpdate();
    cloth.ApplyCoefficients();
    EXPECT_EQ(cloth.GetCoefficients().size(), 4u) << "a stored form is not emptied for want of a mesh";
    // A missing mesh is an allowed state, so none of these calls may log anything.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SkinnedClothTest, EnablingFadesTheDistancesInOverATenthOfASecond)
{
    // A quarter of the fade time, so the weight grows by 0.25 a frame.
    Clock(0.025f);
    SkinnedCloth& cloth = AddSkinnedCloth(&MakeSheet());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.GetCoefficients().assign(9, ClothConstrainCoefficients{0.4f, 0, 0, 0});
    // Switching off and on starts the fade again from 0, whatever weight the cloth had reached
    // before.
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetFadeWeight(), 0.0f);
    // The distance of 0.4 times the weights 0.25, 0.5, 0.75 and 1. The fifth frame would reach
    // 1.25 and checks that the weight stops at 1.
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.4f};
    for (float distance : expected)
    {
        cloth.LateUpdate();
        EXPECT_NEAR(cloth.GetKitCloth()->GetConstrainCoefficients()[4].maxDistance, distance, 1e-6f);
    }
    EXPECT_EQ(cloth.GetFadeWeight(), 1.0f);
}

TEST_F(SkinnedClothTest, TheRootBonesMotionComesBackAsAccelerationAgainstIt)
{
    struct Row
    {
        const char* what;
        Vector3f velocity; // of the root, units a second
        float velocityScale;
        float accelerationScale;
        // The velocity term grows with the square of the speed and points against the motion: -v *
        // |v| * scale. For 2 at scale 0.5 that is -2 * 2 * 0.5 = -2; for -3 at scale 2 it is 3 * 3
        // * 2 = 18.
        Vector3f expected; // on the third frame, the external acceleration (0, 1, 0) included
    };
    const Row rows[] = {
        {"standing still", {0, 0, 0}, 0.5f, 1.0f, {0, 1, 0}},
        {"constant velocity", {2, 0, 0}, 0.5f, 1.0f, {-2.0f, 1, 0}},
        {"constant velocity, scale 2", {0, 0, -3}, 2.0f, 1.0f, {0, 1, 18.0f}},
        {"constant velocity, scale 0", {2, 0, 0}, 0.0f, 1.0f, {0, 1, 0}},
    };
    TimeManager& time = Clock(0.05f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new cloth for each row, so no earlier motion is left in its history.
        SkinnedCloth& cloth = AddSkinnedCloth(&MakeSheet());
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        cloth.SetExternalAcceleration(Vector3f(0, 1, 0));
        cloth.SetWorldVelocityScale(row.velocityScale);
        cloth.SetWorldAccelerationScale(row.accelerationScale);
        Transform& root = *cloth.QueryComponent<Transform>();
        // Three frames, so that the start from rest has passed: the last two velocities are equal,
        // the acceleration term is zero, and what remains is the velocity term and the external
        // acceleration.
        for (int frame = 0; frame < 3; ++frame)
        {
            // The root moves before the late update, which compares its position with that of the
            // previous frame.
            root.SetPosition(root.GetPosition() + row.velocity * time.GetDeltaTime());
            cloth.LateUpdate();
        }
        const PhysicsKit::Vec3 a = cloth.GetKitCloth()->GetExternalAcceleration();
        EXPECT_NEAR(a.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(a.y, row.expected.y, 1e-3f);
        EXPECT_NEAR(a.z, row.expected.z, 1e-3f);
    }
    // A sudden start: the acceleration term pushes against it.
    SkinnedCloth& cloth = AddSkinnedCloth(&MakeSheet());
    // Switches the velocity term off, so the result below comes from the acceleration term alone.
    cloth.SetWorldVelocityScale(0.0f);
    Transform& root = *cloth.QueryComponent<Transform>();
    // Records the root at rest, so the next frame sees a jump in velocity from 0.
    cloth.LateUpdate();
    root.SetPosition(root.GetPosition() + Vector3f(0.1f, 0, 0)); // 2 units a second from rest
    cloth.LateUpdate();
    // The velocity goes from 0 to 0.1 / 0.05 = 2 within one frame of 0.05, an acceleration of 40,
    // and the cloth feels it reversed.
    EXPECT_NEAR(cloth.GetKitCloth()->GetExternalAcceleration().x, -40.0f, 1e-2f);
}

TEST_F(SkinnedClothTest, SkinnedVerticesDriveTheClothAndComeBackInTheRootFrame)
{
    Mesh& sheet = MakeSheet(true, true);
    SkinnedCloth& cloth = AddSkinnedCloth(&sheet, Vector3f(5, 0, 0));
    Transform& root = *cloth.QueryComponent<Transform>();
    // A quarter turn about Y swaps the horizontal axes, so results that were left unrotated would
    // not match below.
    root.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(RendererOf(cloth).GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetMesh(), &sheet);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothDisableCollision, 0u);

    const Vector3f offset(0, 2, 0);
    std::vector<uint8_t> buffer = SkinnedBuffer(sheet, offset);
    // The cloth writes its results over the buffer it is lent, so the skinned input is kept apart
    // for comparison.
    const std::vector<uint8_t> skinned = buffer;
    HandOver(cloth, buffer);
    EXPECT_TRUE(cloth.HoldsSkinnedStreams());
    // The first skinned frame puts the cloth on the skinned pose.
    for (uint32_t i = 0; i < 12; ++i)
    {
        // The kit cloth has 9 particles for 12 mesh vertices. The loop compares the first nine one
        // to one and uses vertex 0 again for the rest, which have no particle index of their own.
        const PhysicsKit::Vec3 p = cloth.GetKitCloth()->GetPosition(i < 9 ? i : 0);
        const Vector3f expected = At(skinned, i < 9 ? i : 0);
        EXPECT_NEAR(p.y, expected.y, 1e-6f) << i;
    }
    // Not faded in yet: every vertex stays on its target, and comes back turned into the root's frame.
    StepClothScenes();
    EXPECT_FALSE(cloth.HoldsSkinnedStreams()) << "the streams are lent for one frame";
    // The conjugate of a unit quaternion is its inverse, so this matrix turns world directions
    // back into the root's frame.
    const Matrix3x3f undo = [&] {
        Matrix3x3f m;
        QuaternionToMatrix3x3(Conjugate(root.GetRotation()), m);
        return m;
    }();
    for (uint32_t i = 0; i < 12; ++i)
    {
        // Just the rotation is undone; the root's position of (5, 0, 0) is not subtracted from the
        // expected value. All 12 mesh vertices are checked, so the welded copies must be written
        // as well as the 9 particles.
        const Vector3f expected = undo.MultiplyVector3(At(skinned, i));
        const Vector3f got = At(buffer, i);
        EXPECT_NEAR(got.x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(got.y, expected.y, 1e-4f) << i;
        EXPECT_NEAR(got.z, expected.z, 1e-4f) << i;
        const Vector3f normal = At(buffer, i, 12);
        // An upward normal is unchanged by a turn about Y, so it should still point up after the
        // write-back.
        EXPECT_NEAR(normal.y, 1.0f, 1e-3f) << i;
    }

    // Faded in, gravity pulls each vertex at most its distance (0.05) below its target (with no
    // sphere behind the surface: the default one would hold it there).
    Clock(0.02f);
    cloth.GetCoefficients().assign(9, ClothConstrainCoefficients{0.05f, 0, 0, 0});
    // 30 frames of 0.02 are 0.6 seconds. The first five cover the fade of a tenth of a second, and
    // the rest let the cloth sink to its limit.
    for (int frame = 0; frame < 30; ++frame)
    {
        cloth.LateUpdate();
        // Refilled each frame, as a renderer would skin anew. Otherwise the last results, already
        // in the root's frame, would come back as the next targets.
        buffer = skinned;
        HandOver(cloth, buffer);
        StepClothScenes();
    }
    float lowest = 0.0f;
    for (uint32_t i = 0; i < 12; ++i)
    {
        // Target minus result, so a vertex that hangs below its target has a positive y. The
        // magnitude is tested too, because the limit holds in every direction and not just
        // downwards.
        const Vector3f drop = undo.MultiplyVector3(At(skinned, i)) - At(buffer, i);
        EXPECT_LE(Magnitude(drop), 0.05f + 1e-4f) << i;
        // Despite the name this keeps the largest drop. It proves that the cloth really moved,
        // since one that was never simulated would also pass the limit check.
        lowest = std::max(lowest, drop.y);
    }
    EXPECT_GT(lowest, 0.04f) << "the cloth hangs at its limit";
}

TEST_F(SkinnedClothTest, ADisabledClothLetsGoOfTheRendererAndWritesNothingBack)
{
    Mesh& sheet = MakeSheet();
    SkinnedCloth& cloth = AddSkinnedCloth(&sheet);
    std::vector<uint8_t> buffer = SkinnedBuffer(sheet, Vector3f(0, 1, 0));
    // Streams are handed over first, so disabling has to give them up in the middle of a frame.
    HandOver(cloth, buffer);
    cloth.SetEnabled(false);
    EXPECT_EQ(RendererOf(cloth).GetCloth(), nullptr);
    EXPECT_FALSE(cloth.HoldsSkinnedStreams());
    // A fill the cloth would not produce, so that even one vertex written by the step below shows
    // up in the comparison.
    std::fill(buffer.begin(), buffer.end(), uint8_t(0xAB));
    const std::vector<uint8_t> before = buffer;
    StepClothScenes();
    EXPECT_EQ(buffer, before) << "the renderer's buffer is not the cloth's any more";
    cloth.SetEnabled(true);
    EXPECT_EQ(RendererOf(cloth).GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetFadeWeight(), 0.0f);
    // A frame in which the renderer hands nothing over is written nothing either.
    StepClothScenes();
    // Enabling reconnects the cloth to its renderer but does not bring back the old streams, so
    // the buffer must still hold the fill.
    EXPECT_EQ(buffer, before);
}

TEST_F(SkinnedClothTest, AMeshOfAnotherSizeRemakesTheClothAtTheNextSkinnedFrame)
{
    Mesh& small = MakeSheet();
    Mesh& seamed = MakeSheet(true, true);
    SkinnedCloth& cloth = AddSkinnedCloth(&small);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    RendererOf(cloth).SetSharedMesh(&seamed);
    EXPECT_EQ(cloth.GetMesh(), &small) << "nothing changes before the renderer skins";
    // Laid out for the new mesh of 12 vertices, as the renderer would supply it after the swap.
    std::vector<uint8_t> buffer = SkinnedBuffer(seamed, Vector3f(0, 0, 0));
    // The handover is where the cloth notices that its mesh no longer fits. It is remade before
    // the streams are accepted, so it holds them for this same frame.
    HandOver(cloth, buffer);
    EXPECT_EQ(cloth.GetMesh(), &seamed);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetNbParticles(), 9u);
    EXPECT_TRUE(cloth.HoldsSkinnedStreams());
    // Without a mesh the renderer's next frame leaves the cloth without a kit cloth.
    RendererOf(cloth).SetSharedMesh(nullptr);
    // With no mesh there is nothing to simulate: the kit cloth goes, and the streams offered in
    // this call must not be kept.
    HandOver(cloth, buffer);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth.HoldsSkinnedStreams());
}

TEST_F(SkinnedClothTest, ClothsSpreadOverTheClothScenesAndEmptyScenesGo)
{
    // Three cloths can be given three different scenes only if there are at least that many slots.
    ASSERT_GE(GetClothSceneSlotCount(), 3u);
    PhysicsKit::Sdk& sdk = *GetPhysicsSDK();
    StepClothScenes(); // empty scenes earlier tests left go first
    // Scenes are counted across the SDK, the main one included, so the checks below use
    // differences from this number.
    const uint32_t scenesBefore = sdk.GetNbScenes();
    // A set keeps one entry per scene, so its size is the number of different scenes the cloths
    // went to.
    std::set<PhysicsKit::Scene*> scenes;
    std::vector<SkinnedCloth*> cloths;
    for (int i = 0; i < 3; ++i)
    {
        cloths.push_back(&AddSkinnedCloth(&MakeSheet()));
        ASSERT_NE(cloths.back()->GetKitCloth(), nullptr);
        scenes.insert(&cloths.back()->GetKitCloth()->GetScene());
    }
    EXPECT_EQ(scenes.size(), 3u) << "each new cloth to a scene with no particles yet";
    // Skinned cloths are stepped apart from the rigid bodies, so the main scene must not be among
    // theirs.
    EXPECT_EQ(scenes.count(GetPhysicsScene()), 0u);
    EXPECT_EQ(sdk.GetNbScenes(), scenesBefore + 3);
    // With two scenes emptied, the next cloth goes to one of them, not to the one still holding a cloth.
    cloths[1]->Cleanup();
    cloths[2]->Cleanup();
    EXPECT_NE(GetClothScene(), &cloths[0]->GetKitCloth()->GetScene());
    // Emptied scenes are released by the step and not by the cleanup, which is why a step comes
    // before the count.
    StepClothScenes();
    EXPECT_EQ(sdk.GetNbScenes(), scenesBefore + 1) << "scenes left without cloths are released";
    // Removes the last cloth too, so the following step brings the count back to where it started.
    ClearScene();
    StepClothScenes();
    EXPECT_EQ(sdk.GetNbScenes(), scenesBefore);
}

// A level load that empties the main scene makes it anew; the cloth scenes that hold a skinned
// cloth kept across the load stay with it, and go on stepping.
TEST_F(SkinnedClothTest, ASkinnedClothKeepsItsClothSceneWhenTheMainSceneIsMadeAnew)
{
    Mesh& sheet = MakeSheet();
    SkinnedCloth& cloth = AddSkinnedCloth(&sheet);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The address is kept to show below that the cloth is still in the same scene and was not
    // moved to a new one.
    PhysicsKit::Scene* clothScene = &cloth.GetKitCloth()->GetScene();
    RecreatePhysicsSceneIfEmpty();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(&cloth.GetKitCloth()->GetScene(), clothScene);
    // The cloth must still be registered there exactly once, neither dropped nor added a second
    // time.
    EXPECT_EQ(clothScene->GetNbCloths(), 1u);
    std::vector<uint8_t> buffer = SkinnedBuffer(sheet, Vector3f(0, 1, 0));
    HandOver(cloth, buffer);
    StepClothScenes();
    EXPECT_FALSE(cloth.HoldsSkinnedStreams()) << "its scene was stepped and wrote back";
    cloth.Cleanup();
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
}
} // namespace
