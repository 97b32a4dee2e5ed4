// The skinned mesh renderer on the recording device: bones from transforms or from an Animator's
// skeleton skinned by the frame's jobs into its own buffer, the cloth pass, the bone-index check,
// root-bone bounds, blend-shape weights and the "blendShape." curve binding.

#include "Runtime/Animation/Animator.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshRenderers/BlendShapeBinding.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/RendererScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The recording device is current from before the scene's objects exist until after they are gone.
struct CurrentDeviceScope
{
    // Remembers the device that was current and puts it back on destruction, so scopes have to end
    // in the reverse of the order they began.
    explicit CurrentDeviceScope(GfxDevice& device) : previous(CurrentGfxDevice()) { SetCurrentGfxDevice(&device); }
    ~CurrentDeviceScope() { SetCurrentGfxDevice(previous); }
    GfxDevice* previous;
};

// One renderer with two bones below it and a four-vertex mesh. The expected numbers in the tests
// follow from identity bind poses: a vertex moves exactly as its bone does.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        mesh = CreateObjectFromCode<Mesh>();
        // Four vertices along x; vertices 0, 1 follow bone 0, vertices 2, 3 bone 1.
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        mesh->SetVertices(positions, 4);
        const uint32_t triangles[6] = {0, 1, 2, 1, 2, 3};
        mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        mesh->SetBindposes(poses, 2);
        // Each vertex has its full weight on the first influence. The unused influences carry a
        // weight of 0 but still name an existing bone.
        BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                 {{1, 0, 0, 0}, {1, 1, 1, 1}}, {{1, 0, 0, 0}, {1, 1, 1, 1}}};
        mesh->SetBoneWeights(skin, 4);
        // The ID is kept beside the pointer so that TearDown can find out whether the mesh still
        // exists without touching freed memory.
        m_MeshID = mesh->GetInstanceID();

        GameObject& object = scene.MakeActive("Skinned");
        bones[0] = &scene.MakeActive("Bone0", &object);
        bones[1] = &scene.MakeActive("Bone1", &object);
        renderer = &scene.AddComponent<SkinnedMeshRenderer>(object);
        renderer->SetQuality(1);
        renderer->SetBones({PPtr<Transform>(BoneTransform(0)), PPtr<Transform>(BoneTransform(1))});
        renderer->SetSharedMesh(mesh);
    }
    // Runs before the members are destroyed, so the scene and its renderer still exist here. A
    // mesh that a test has already destroyed no longer resolves and is not deleted twice.
    void TearDown() override
    {
        if (Mesh* alive = ResolveInstanceIDAs<Mesh>(m_MeshID))
            Object::DeleteObject(alive);
    }
    Transform* BoneTransform(int bone) { return bones[bone]->QueryComponent<Transform>(); }
    // The positions the frame's skinning wrote into the renderer's buffer.
    std::vector<Vector3f> Skinned()
    {
        // Before the first skinning there is no buffer, and the result is an empty vector; callers
        // that index into it have to be sure that skinning has happened.
        auto* buffer = static_cast<ovrintest::FakeVBO*>(renderer->GetSkinnedBuffer());
        std::vector<Vector3f> positions;
        if (buffer == nullptr)
            return positions;
        // The position stands at the start of each vertex in stream 0, so stepping by the stride
        // finds it whatever other channels the stream holds.
        const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
        for (uint32_t v = 0; v < 4; ++v)
        {
            Vector3f p;
            std::memcpy(&p, buffer->stream0.data() + v * stride, sizeof p);
            positions.push_back(p);
        }
        return positions;
    }

    // The order of these members matters. They are destroyed in reverse: the scene with its
    // objects first, then the scope that restores the previous device, and the recording device
    // last.
    ovrintest::FakeGfxDevice device;
    CurrentDeviceScope current{device};
    ovrintest::TestScene scene;
    ovrintest::LogCapture log;
    // Not owned through this pointer: TearDown deletes the mesh by its ID. The bones and the
    // renderer below belong to the scene.
    Mesh* mesh = nullptr;
    GameObject* bones[2] = {};
    SkinnedMeshRenderer* renderer = nullptr;

private:
    int32_t m_MeshID = 0;
};

TEST_F(SkinnedMeshRendererTest, VisibleRenderersAreSkinnedByTheirBoneTransformsEachFrame)
{
    // Bone 1 is moved before the first update, so the later check can tell a skinned vertex from
    // one copied over unchanged.
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 5, 0));
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(renderer->GetSkinnedBuffer(), nullptr) << "invisible: not skinned";

    renderer->BecameVisible();
    ASSERT_TRUE(renderer->IsInVisibleList());
    SkinnedMeshRenderer::UpdateAllSkinning();
    const std::vector<Vector3f> moved = Skinned();
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[0], Vector3f(0, 0, 0));
    EXPECT_EQ(moved[1], Vector3f(1, 0, 0));
    // Vertex 2 rests at (2, 0, 0) and follows bone 1 alone, which was moved by (0, 5, 0). Vertices
    // 0 and 1 follow bone 0 and stay where they were.
    EXPECT_EQ(moved[2], Vector3f(2, 5, 0));
    EXPECT_EQ(moved[3], Vector3f(3, 5, 0));

    renderer->BecameInvisible();
    EXPECT_FALSE(renderer->IsInVisibleList());
    // A second move that must not reach the buffer: were the invisible renderer still skinned,
    // vertex 2 would stand at y 9 instead of 5.
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 9, 0));
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(Skinned()[2], Vector3f(2, 5, 0)) << "left alone while invisible";
}

TEST_F(SkinnedMeshRendererTest, ANegativeBoneIndexFailsThePreparationWithTheMessage)
{
    // Only the second influence of the last vertex is bad, so the check has to look past the first
    // influence and go through to the end of the mesh.
    BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}},
                             {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {1, -1, 0, 0}}};
    mesh->SetBoneWeights(skin, 4);
    renderer->BecameVisible();
    // Cleared so that the search below sees only what this update did to the device.
    device.log.clear();
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(log.CountMessagesContaining("Bone influences do not match bones."), 1u);
    // rfind with position 0 matches at the start of the string alone, so a result of 0 means the
    // entry begins with that name. No entry may, since mapping the stream would mean that skinning
    // had gone ahead.
    for (const std::string& entry : device.log)
        EXPECT_NE(entry.rfind("VBO::MapVertexStream", 0), 0u) << "no job queued: " << entry;
    const std::vector<ovrintest::CapturedLogEntry> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    // The message carries the renderer as its context, not the mesh, although the bad index is in
    // the mesh's data.
    EXPECT_EQ(entries.back().instanceID, renderer->GetInstanceID());
}

TEST_F(SkinnedMeshRendererTest, BoundsComeFromTheBonesInTheRootBonesSpace)
{
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 5, 0));
    renderer->SetRootBone(PPtr<Transform>(BoneTransform(0)));
    BoneTransform(0)->SetLocalPosition(Vector3f(10, 0, 0));
    renderer->UpdateTransformInfo();
    EXPECT_FALSE(renderer->IsAABBDirty());
    // In bone 0's space: bone 0's vertices at x 0..1, bone 1's at (2..3, 5) moved by (-10, 0, 0).
    const AABB& box = renderer->GetLocalAABB();
    // Bone 1's vertices run from x 2 to 3 at y 5, and less the root's 10 that is -8 to -7.
    // Together with bone 0's 0 to 1 the box spans x -8 to 1 and y 0 to 5.
    EXPECT_EQ(box.GetMin(), Vector3f(-8, 0, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(1, 5, 0));
    // The world box is the local one moved by the root bone's (10, 0, 0): x -8 becomes 2 and x 1
    // becomes 11.
    EXPECT_EQ(renderer->GetTransformInfo().worldAABB.GetMin(), Vector3f(2, 0, 0));
    EXPECT_EQ(renderer->GetTransformInfo().worldAABB.GetMax(), Vector3f(11, 5, 0));

    // Bounds from bones that do not resolve fall back to a zero box and stay dirty.
    renderer->SetBones({});
    renderer->MarkAABBDirty();
    renderer->UpdateTransformInfo();
    EXPECT_TRUE(renderer->IsAABBDirty());
    EXPECT_EQ(renderer->GetLocalAABB().GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseIndicesPastThem)
{
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    shapes.channels = {{"smile", Animator::StringToHash("smile"), 0, 0}, {"frown", Animator::StringToHash("frown"), 0, 0}};
    renderer->SetSharedMesh(mesh);
    // The count comes from the mesh's channels while the weights are the renderer's own list,
    // which stays empty until a weight is set.
    EXPECT_EQ(renderer->GetBlendShapeCount(), 2);
    EXPECT_TRUE(renderer->GetBlendShapeWeights().empty());
    // Index 3 is refused because the mesh has two channels. The size in the message is that of the
    // weight list, still 0 at this point, and not the channel count.
    renderer->SetBlendShapeWeight(3, 1.0f);
    EXPECT_EQ(log.CountMessagesContaining("Array index (3) is out of bounds (size=0)"), 1u);
    // Setting index 1 on an empty list first grows it to the two channels, so channel 0 appears
    // with a weight of 0.
    renderer->SetBlendShapeWeight(1, 250.0f); // not clamped
    EXPECT_EQ(renderer->GetBlendShapeWeights(), (std::vector<float>{0.0f, 250.0f}));
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 250.0f);
    // Reading is more lenient than writing: an index below 0 or past the list gives 0.
    EXPECT_EQ(renderer->GetBlendShapeWeight(-1), 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindByNameHashAndDriveTheWeights)
{
    // The player runs the classes' post-initialisation after start-up; the test engine does not,
    // nor their clean-up, so what rendering's set-up made with the test's device is freed here.
    RunClassPostInitializeCallbacks();
    // A local object does the freeing so that it also happens when an ASSERT below returns early,
    // and while the fixture's device is still current.
    struct FreeBuiltinTextures
    {
        ~FreeBuiltinTextures() { DestroyBuiltinTextures(); }
    } freeBuiltinTextures;
    IAnimationBinding* binding = FindIAnimationBinding(kBlendShapeBindingType);
    ASSERT_NE(binding, nullptr) << "registered with the renderer's class";
    EXPECT_EQ(GetIAnimationBindingClassID(kBlendShapeBindingType), SkinnedMeshRenderer::kClassID);
    EXPECT_EQ(Animator::StringToHash("123456789"), 0xCBF43926u) << "the standard CRC-32 check value";

    BlendShapeData& shapes = mesh->GetBlendShapeData();
    // The first channel has a stored hash of 0 and the other two share a name, which covers
    // binding by attribute 0 and the choice between duplicates.
    shapes.channels = {{"", 0, 0, 0},
                       {"smile", Animator::StringToHash("smile"), 0, 0},
                       {"smile", Animator::StringToHash("smile"), 0, 0}};
    renderer->SetSharedMesh(mesh);

    GenericBinding generic;
    // The second argument marks an object-reference curve. Weights are floats, so the binding
    // turns it down even though the name has the right prefix.
    EXPECT_FALSE(binding->GenerateBinding("blendShape.smile", true, generic)) << "object-reference curve";
    EXPECT_FALSE(binding->GenerateBinding("material._Color", false, generic));
    ASSERT_TRUE(binding->GenerateBinding("blendShape.", false, generic));
    EXPECT_EQ(generic.attribute, 0u);
    int32_t index = -1;
    // BindValue has two results: the kind of value it returns and the channel index it writes.
    // Attribute 0 finds channel 0, whose stored hash is 0.
    EXPECT_EQ(binding->BindValue(*renderer, generic, index), kBindFloatValue);
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(binding->GenerateBinding("blendShape.smile", false, generic));
    EXPECT_EQ(binding->BindValue(*renderer, generic, index), kBindFloatValue);
    EXPECT_EQ(index, 1) << "the first of two channels of that name";
    ASSERT_TRUE(binding->GenerateBinding("blendShape.nobody", false, generic));
    // No channel has this hash, and the return value of -1 reports it in place of a value kind.
    EXPECT_EQ(binding->BindValue(*renderer, generic, index), -1);

    // Filled in by hand in place of a lookup: the renderer as target and the channel index that
    // BindValue found for "blendShape.smile".
    BoundCurve bound;
    bound.targetObject = renderer;
    bound.index = 1;
    binding->SetFloatValue(bound, 40.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    EXPECT_EQ(binding->GetFloatValue(bound), 40.0f);
    EXPECT_EQ(binding->CurveAttributeToSerializedPath(bound), "m_BlendShapeWeights.Array.data[1]");

    // The way back goes by the channel's name, so the index is not kept for duplicates: element 2
    // gives "blendShape.smile", which binds to channel 1.
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[2]"),
              "blendShape.smile");
    // With three channels the last valid element is 2. An index past it, a negative one, another
    // property's path and a null object each give an empty string.
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[3]"), "");
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[-1]"), "");
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(renderer, "m_Materials.Array.data[0]"), "");
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(nullptr, "m_BlendShapeWeights.Array.data[0]"), "");
    renderer->SetSharedMesh(nullptr);
    EXPECT_EQ(binding->BindValue(*renderer, generic, index), -1);
}

// Bounds that follow the bones are made again when the renderer becomes visible, through the
// scene's mark: a camera's kept cull sees the change.
TEST_F(SkinnedMeshRendererTest, BecomingVisibleWithARootBoneMarksItsBoundsInTheScene)
{
    renderer->SetRootBone(PPtr<Transform>(BoneTransform(0)));
    // Puts the renderer into the scene; before that it has no scene handle to look its node up by.
    RendererUpdateList::UpdateAll();
    ASSERT_TRUE(renderer->IsInScene());
    // Settles the marks left by set-up, so that the dirty flag checked at the end can only come
    // from BecameVisible.
    GetRendererScene().UpdateDirtyBounds();
    // Only growth of this counter is tested, as its starting value depends on what ran before.
    const uint64_t edits = RendererScene::GetEdits();
    renderer->BecameVisible();
    EXPECT_GT(RendererScene::GetEdits(), edits);
    EXPECT_TRUE(GetRendererScene().GetNode(renderer->GetSceneHandle()).dirtyBounds);
}

TEST_F(SkinnedMeshRendererTest, TheFirstDrawAfterBecomingVisibleSkinsAtOnce)
{
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 2, 0));
    renderer->BecameVisible();
    VertexChannelAssigns channels;
    channels.sourceMask = 1;
    device.log.clear();
    // UpdateAllSkinning has not run since the renderer became visible, so the draw itself has to
    // skin; without that there would be no buffer to draw from.
    renderer->Render(0, channels);
    EXPECT_EQ(Skinned()[3], Vector3f(3, 2, 0));
    bool drawn = false;
    for (const std::string& entry : device.log)
        drawn |= entry.rfind("VBO::DrawVBO", 0) == 0;
    EXPECT_TRUE(drawn);

    // This mesh has neither bone weights nor blend shapes, so drawing it logs the error instead of
    // skinning.
    Mesh* plain = CreateObjectFromCode<Mesh>();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plain->SetVertices(positions, 3);
    renderer->SetSharedMesh(plain);
    renderer->Render(0, channels);
    EXPECT_EQ(log.CountMessagesContaining("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."),
              1u);
    // The renderer lets go of the mesh before it is deleted, since the fixture's renderer lives on
    // until the scene goes.
    renderer->SetSharedMesh(nullptr);
    Object::DeleteObject(plain);
}

// The bones named by path below the Animator's game object instead of listed as transforms.
class AnimatorBonesTest : public SkinnedMeshRendererTest
{
protected:
    // The transforms are cleared so that the bones can come from the skeleton alone. The hashes
    // may be set before the Animator exists, because binding happens later, when skinning or
    // bounds first need the bones.
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        renderer->SetBones({});
        SetBoneNames({"Bone0", "Bone1"});
        animator = &scene.AddComponent<Animator>(*renderer->GetGameObjectPtr());
        m_AnimatorID = animator->GetInstanceID();
    }
    // The position in the list is the bone index that the mesh's weights refer to, and each path
    // is relative to the Animator's object. An empty list is allowed and stores no hashes.
    void SetBoneNames(std::initializer_list<const char*> paths)
    {
        std::vector<uint32_t> hashes;
        for (const char* path : paths)
            hashes.push_back(Animator::StringToHash(path));
        mesh->SetBoneNameHashes(hashes.data(), uint32_t(hashes.size()));
        renderer->SetSharedMesh(mesh); // a new mesh binds anew
    }
    // Asks by ID, because the animator pointer dangles once a test has destroyed the Animator.
    bool AnimatorAlive() const { return ResolveInstanceIDAs<Animator>(m_AnimatorID) != nullptr; }

    Animator* animator = nullptr;

private:
    int32_t m_AnimatorID = 0;
};

TEST_F(AnimatorBonesTest, TheSkeletonMovesTheBonesAsTheirTransformsWould)
{
    ASSERT_NE(GetIAnimation(), nullptr) << "the Animator class installs the skeleton services";
    EXPECT_EQ(Animator::StringToHash("123456789"), 0xCBF43926u) << "the standard CRC-32 check value";
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 5, 0));
    renderer->BecameVisible();
    // Through the frame's skin-matrix jobs.
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    EXPECT_EQ(renderer->GetSkeletonIndices(), (std::vector<uint16_t>{1, 2})) << "node 0 is the Animator's own";
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {2, 5, 0}, {3, 5, 0}}));
    // At draw time, straight from the skeleton's nodes.
    BoneTransform(0)->SetLocalPosition(Vector3f(0, 0, 7));
    ASSERT_TRUE(renderer->SkinNow());
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{{0, 0, 7}, {1, 0, 7}, {2, 5, 0}, {3, 5, 0}}));
    // Bounds in the root's space come from the same bones.
    renderer->MarkAABBDirty();
    renderer->UpdateTransformInfo();
    EXPECT_FALSE(renderer->IsAABBDirty());
    // Vertices 0 and 1 stand at z 7 with y 0, vertices 2 and 3 at y 5 with z 0, so the largest x,
    // y and z come from different vertices.
    EXPECT_EQ(renderer->GetLocalAABB().GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(renderer->GetLocalAABB().GetMax(), Vector3f(3, 5, 7));

    // An Animator on a parent names the bones by their paths below it.
    GameObject& character = scene.MakeActive("Character");
    // With the new parent the bones lie one level deeper below the next Animator, whose paths
    // therefore start with "Skinned/".
    renderer->GetGameObjectPtr()->QueryComponent<Transform>()->SetParent(character.QueryComponent<Transform>());
    DestroyObjectImmediate(animator);
    log.Clear(); // a first destruction builds the requirement tables, which note classes not linked here
    ASSERT_FALSE(AnimatorAlive());
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr) << "let go of before the Animator is freed";
    Animator& above = scene.AddComponent<Animator>(character);
    // The old hashes named the bones relative to the Skinned object and would not be found below
    // Character. Storing new ones and setting the mesh makes the renderer bind anew.
    SetBoneNames({"Skinned/Bone0", "Skinned/Bone1"});
    BoneTransform(1)->SetLocalPosition(Vector3f(0, -1, 0));
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(renderer->GetBoundAnimator(), &above);
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{{0, 0, 7}, {1, 0, 7}, {2, -1, 0}, {3, -1, 0}}));
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(AnimatorBonesTest, ClearedBindingsAreDroppedAndBoundAgainAtTheNextSkinning)
{
    renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinning();
    ASSERT_EQ(renderer->GetBoundAnimator(), animator);
    // A new bone under the Animator shifts the nodes: the next binding finds the bones again.
    GameObject& extra = scene.MakeActive("Extra", renderer->GetGameObjectPtr());
    // As first sibling, Extra becomes node 1 and pushes Bone0 to node 2 and Bone1 to node 3, so
    // indices kept from before would point at the wrong nodes.
    extra.QueryComponent<Transform>()->SetAsFirstSibling();
    animator->ClearBindings();
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    // A fresh position for bone 1 shows that the update after clearing really skins again and does
    // not just keep the old buffer.
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 3, 0));
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    EXPECT_EQ(renderer->GetSkeletonIndices(), (std::vector<uint16_t>{2, 3}));
    EXPECT_EQ(Skinned()[3], Vector3f(3, 3, 0));

    // Without the Animator the bones are gone: not skinned, bounds fall back.
    DestroyObjectImmediate(animator);
    log.Clear(); // a first destruction builds the requirement tables, which note classes not linked here
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 9, 0));
    SkinnedMeshRenderer::UpdateAllSkinning();
    EXPECT_EQ(Skinned()[3], Vector3f(3, 3, 0)) << "left as last skinned";
    // Without bones SkinNow reports failure and, as the empty log below shows, adds no message of
    // its own.
    EXPECT_FALSE(renderer->SkinNow());
    renderer->MarkAABBDirty();
    renderer->UpdateTransformInfo();
    EXPECT_TRUE(renderer->IsAABBDirty());
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(AnimatorBonesTest, BindingFailsOnHashesThatDoNotMatchTheBindPosesOrTheSkeleton)
{
    struct Case
    {
        std::initializer_list<const char*> paths;
        size_t messages; // "Bones do not match bindpose."
    };
    // The mesh has two bind poses. One, three or no hashes differ from that count and give the
    // message; two hashes of which one names no node fail as well, but silently.
    const Case cases[] = {{{"Bone0"}, 1}, {{"Bone0", "Bone1", "Bone1"}, 1}, {{"Bone0", "Nobody"}, 0}, {{}, 1}};
    renderer->BecameVisible();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.paths.size() << " hashes");
        SetBoneNames(c.paths);
        // Cleared after the new names are set, so the counts cover this case's update alone.
        log.Clear();
        device.log.clear();
        SkinnedMeshRenderer::UpdateAllSkinning();
        EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
        EXPECT_EQ(log.CountMessagesContaining("Bones do not match bindpose."), c.messages);
        if (c.messages != 0)
            EXPECT_EQ(log.Entries().back().instanceID, mesh->GetInstanceID()) << "the mesh as context";
        for (const std::string& entry : device.log)
            EXPECT_NE(entry.rfind("VBO::MapVertexStream", 0), 0u) << "no job queued: " << entry;
    }
}

// A script's log callback that destroys the renderer the binding failed for, at once.
SkinnedMeshRenderer* g_DestroyedByLog = nullptr;
// The callback receives no context, so the renderer to destroy is passed in a global. A null
// pointer means that it is not armed and messages pass through unnoticed.
void DestroyRendererOnBindingError(const char* message, const char*, LogType)
{
    if (g_DestroyedByLog != nullptr && std::string(message).find("Bones do not match bindpose.") != std::string::npos)
    {
        SkinnedMeshRenderer* renderer = g_DestroyedByLog;
        // Disarmed before the destruction, so that a message logged while the renderer is being
        // destroyed cannot start a second one.
        g_DestroyedByLog = nullptr;
        DestroyObjectImmediate(renderer);
    }
}

TEST_F(AnimatorBonesTest, ALogCallbackMayDestroyTheRendererWhoseBindingFails)
{
    // One hash for two bind poses, the mismatch that is reported through the log and so reaches
    // the callback.
    SetBoneNames({"Bone0"});
    renderer->BecameVisible();
    const ScriptLogCallback previous = GetScriptLogCallback();
    SetScriptLogCallback(&DestroyRendererOnBindingError, 0);
    // Each place that binds: the frame's skinning, skinning at draw time, bounds.
    for (int place = 0; place < 3; ++place)
    {
        SCOPED_TRACE(place);
        // A new renderer for each round, as the last one is gone by the end of it. It stands below
        // bone 0 and so below the Animator's object, and it has no transforms listed.
        SkinnedMeshRenderer& doomed = scene.AddComponent<SkinnedMeshRenderer>(scene.MakeActive("doomed", bones[0]));
        doomed.SetSharedMesh(mesh);
        doomed.BecameVisible();
        // Turned on for the bounds round only, where UpdateTransformInfo is the call that has to
        // reach the binding.
        doomed.SetUpdateWhenOffscreen(place == 2);
        // Armed only after the set-up, so that the destruction falls within the call under test.
        g_DestroyedByLog = &doomed;
        // Read in advance, because the reference dangles once the callback has run.
        const int32_t id = doomed.GetInstanceID();
        if (place == 0)
            SkinnedMeshRenderer::UpdateAllSkinning();
        else if (place == 1)
            EXPECT_FALSE(doomed.SkinNow());
        else
            doomed.UpdateTransformInfo();
        EXPECT_EQ(ResolveInstanceIDAs<SkinnedMeshRenderer>(id), nullptr);
        g_DestroyedByLog = nullptr;
    }
    SetScriptLogCallback(previous, 0);
}

// What the physics layer's cloth receives.
struct ClothRecorder : IPhysics
{
    void UpdateClothSource(Object& cloth, const uint8_t* vertices, const uint8_t* normals, const uint8_t* tangents,
                           int stride) override
    {
        clothIDs.push_back(cloth.GetInstanceID());
        Vector3f last;
        // The fourth vertex is read because bone 1 moves it, so the record depends on the
        // skinning. A mesh with fewer than four vertices would be read past its end.
        std::memcpy(&last, vertices + 3 * stride, sizeof last);
        lastPositions.push_back(last);
        withNormals.push_back(normals != nullptr);
        withTangents.push_back(tangents != nullptr);
    }
    std::vector<int32_t> clothIDs;
    std::vector<Vector3f> lastPositions;
    std::vector<bool> withNormals, withTangents;
};

TEST_F(SkinnedMeshRendererTest, ARendererWithAClothSkinsOnlyInTheClothPassAndHandsItsVerticesOver)
{
    ClothRecorder physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    Object& cloth = scene.MakeDetached<SkinnedMeshRenderer>(); // any object stands for the cloth
    renderer->SetCloth(&cloth);
    GameObject& skinned = *renderer->GetGameObjectPtr();
    // Moves the whole renderer away from the origin, so that world positions and positions
    // relative to the root differ.
    skinned.QueryComponent<Transform>()->SetLocalPosition(Vector3f(10, 0, 0));
    BoneTransform(1)->SetLocalPosition(Vector3f(0, 5, 0));
    renderer->BecameVisible();

    std::vector<int32_t> prepared;
    // The first argument chooses the pass: 1 is the frame's step and 0 the cloth pass. The list
    // receives the instance IDs of the renderers that the pass prepared.
    SkinnedMeshRenderer::UpdateAllSkinning(1, &prepared);
    EXPECT_TRUE(prepared.empty()) << "the frame's step leaves cloth renderers to the cloth pass";
    EXPECT_TRUE(physics.clothIDs.empty());

    SkinnedMeshRenderer::UpdateAllSkinning(0, &prepared);
    ASSERT_EQ(prepared, (std::vector<int32_t>{renderer->GetInstanceID()}));
    // Into the CPU buffer, moved back by the root's position only: bone 1 sits at (10, 5, 0).
    ASSERT_EQ(physics.clothIDs, (std::vector<int32_t>{cloth.GetInstanceID()}));
    // Bone 1 at (10, 5, 0) takes vertex 3 from (3, 0, 0) to (13, 5, 0), and less the root's (10,
    // 0, 0) that is (3, 5, 0).
    EXPECT_EQ(physics.lastPositions[0], Vector3f(3, 5, 0));
    EXPECT_FALSE(physics.withNormals[0]) << "the mesh has no normals";
    const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
    ASSERT_EQ(renderer->GetCPUSkinBuffer().size(), size_t(stride) * 4);
    EXPECT_NE(Skinned()[3], Vector3f(3, 5, 0)) << "the device buffer waits for the copy";
    // A separate step takes the prepared IDs and brings the vertices from the CPU buffer into the
    // device buffer, which the cloth pass leaves alone.
    SkinnedMeshRenderer::CopySkinnedVerticesToVBOs(prepared);
    EXPECT_EQ(Skinned()[3], Vector3f(3, 5, 0));

    // Without its cloth it is the frame's again.
    Object::DeleteObject(&cloth);
    SkinnedMeshRenderer::UpdateAllSkinning(0, &prepared);
    // The list still held one ID from the earlier cloth pass, so its being empty shows that the
    // call clears it before filling it.
    EXPECT_TRUE(prepared.empty());
    SkinnedMeshRenderer::UpdateAllSkinning(1, &prepared);
    EXPECT_EQ(prepared.size(), 1u);
    // Still the single hand-over from the cloth pass: the frame's step skins the renderer without
    // calling the physics layer.
    EXPECT_EQ(physics.clothIDs.size(), 1u);
    // The recorder is a local, so the previous interface has to be back in place before the test
    // returns.
    SetIPhysics(previous);
}
}
