// The Tree component: "_Wind" alone in the mesh renderer's property block, in the object's axes,
// zero without wind; nothing without a MeshRenderer of exactly that class; the stored form of a
// Component; the factory's alignment and its clean-up when construction throws.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeWind.h"
#include "tests/Support/CountingLabelAllocator.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// Sends Tree components the render message, reads the wind vector they leave in the MeshRenderer's
// property block, and checks the class record, the stored form and the factory. The wind query is
// installed as a plain function, so it takes its input from variables at file level, which a test
// sets before it delivers the message. TearDown uninstalls the query so that it does not carry
// over into the next test.
Vector4f gTreeTestWind(0.0f, 0.0f, 0.0f, 0.0f);

// Ignores the box it is asked about, so the wind is the same wherever the tree stands.
Vector4f TreeTestWindQuery(const AABB&)
{
    return gTreeTestWind;
}

// A query that destroys an object while the tree asks it, as a script under the wind zones could.
int32_t gTreeTestDestroyedInQuery = 0;

Vector4f TreeTestDestroyingWindQuery(const AABB&)
{
    // Runs inside the tree's own message handling, so pointers the tree took before asking may be
    // dead when the query returns.
    DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(gTreeTestDestroyedInQuery));
    return Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
}

class TreeComponentTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        scene = std::make_unique<ovrintest::TestScene>();
    }
    void TearDown() override
    {
        // The query outlives the fixture unless it is cleared here.
        SetWindForceQuery(nullptr);
        scene.reset();
        FakeDeviceTest::TearDown();
    }
    static void Deliver(Component& component)
    {
        // Goes through the game object, not straight to the handler, so the tree's registration
        // for the message is tested too.
        MessageData data = {};
        component.SendMessageToGameObject(kMsgOnWillRenderObject, data);
    }
    static int32_t ID(const char* name) { return Fragmora::PropertyID(name); }

    std::unique_ptr<ovrintest::TestScene> scene;
};

const int32_t kTreeFactoryLabel = 96;

class ThrowingTree : public Tree
{
public:
    // The Tree base is complete when the body throws, so the language runs its destructor; giving
    // the memory back is left to the factory.
    ThrowingTree(MemoryLabel label, ObjectCreationMode mode) : Tree(label, mode)
    {
        throw std::runtime_error("refused");
    }
};
} // namespace

TEST_F(TreeComponentTest, TheBlockHoldsTheWindAloneInTheObjectsAxes)
{
    const float quarter = 1.5707963f;
    struct Case
    {
        const char* what;
        bool installQuery;
        Vector4f wind;
        Quaternionf rotation;
        Vector4f expected;
    };
    const Case cases[] = {
        {"no wind zones", false, {9, 9, 9, 9}, Quaternionf::identity, {0, 0, 0, 0}},
        {"unrotated", true, {1, 2, 3, 0.5f}, Quaternionf::identity, {1, 2, 3, 0.5f}},
        // Local +z points along world +x after a quarter turn about y.
        {"a quarter turn about y",
         true,
         {1, 0, 0, 0.25f},
         AxisAngleToQuaternion(Vector3f(0, 1, 0), quarter),
         {0, 0, 1, 0.25f}},
        {"y stays under a turn about y",
         true,
         {0, 4, 0, 2},
         AxisAngleToQuaternion(Vector3f(0, 1, 0), quarter),
         {0, 4, 0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // In the first case the wind variable holds nines but no query is installed, so the
        // expected zeros cannot come from the query.
        SetWindForceQuery(c.installQuery ? &TreeTestWindQuery : nullptr);
        gTreeTestWind = c.wind;
        GameObject& object = scene->MakeActive("tree");
        object.FindTransform()->SetRotation(c.rotation);
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(object);
        Tree& tree = scene->AddComponent<Tree>(object);
        PropertyOverrideBlock& block = renderer.GetPropertyBlockForEdit();
        // Two unrelated entries are put in first. The single record expected after the delivery
        // shows that the tree clears the block before it writes the wind.
        block.AddFloat(ID("_Cutoff"), 0.3f);
        const float color[4] = {1, 0, 0, 1};
        block.AddVector(ID("_Color"), color);
        // The second delivery must replace the wind, not append another record.
        for (int delivery = 0; delivery < 2; ++delivery)
        {
            Deliver(tree);
            ASSERT_EQ(block.GetRecords().Size(), 1u);
            const float* wind = block.FindVector(ID("_Wind"));
            ASSERT_NE(wind, nullptr);
            EXPECT_NEAR(wind[0], c.expected.x, 1e-5f);
            EXPECT_NEAR(wind[1], c.expected.y, 1e-5f);
            EXPECT_NEAR(wind[2], c.expected.z, 1e-5f);
            // Compared exactly, as w is carried over unrotated; x, y and z pass through the
            // rotation and get a tolerance.
            EXPECT_EQ(wind[3], c.expected.w);
        }
    }
}

TEST_F(TreeComponentTest, WithoutAMeshRendererNothingChanges)
{
    // A query with wind that is not zero is installed, so a missing "_Wind" is due to the renderer
    // and not to calm air.
    SetWindForceQuery(&TreeTestWindQuery);
    gTreeTestWind = Vector4f(1, 1, 1, 1);
    struct Case
    {
        const char* what;
        bool skinned;
    };
    const Case cases[] = {{"no renderer at all", false}, {"a skinned mesh renderer does not count", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& object = scene->MakeActive("tree");
        Tree& tree = scene->AddComponent<Tree>(object);
        if (!c.skinned)
        {
            Deliver(tree);
            // Called directly as well, so the handler meets the missing renderer even without the
            // message.
            tree.OnWillRenderObject();
            // The tree does not add a renderer of its own.
            EXPECT_EQ(object.FindComponentOfClassID(MeshRenderer::kClassID), nullptr);
            continue;
        }
        SkinnedMeshRenderer& skinned = scene->AddComponent<SkinnedMeshRenderer>(object);
        skinned.GetPropertyBlockForEdit().AddFloat(ID("_Cutoff"), 0.3f);
        Deliver(tree);
        const PropertyOverrideBlock& block = skinned.GetPropertyBlockForEdit();
        // The one entry is still there, so the block was not even cleared.
        EXPECT_EQ(block.GetRecords().Size(), 1u);
        EXPECT_EQ(block.FindVector(ID("_Wind")), nullptr);
        ASSERT_NE(block.FindFloat(ID("_Cutoff")), nullptr);
    }
    // A detached tree has no game object to look at.
    scene->MakeDetached<Tree>().OnWillRenderObject();
}

TEST_F(TreeComponentTest, TheRecordAndStoredFormAreAComponents)
{
    const ClassRecord* record = Object::FindClassRecord(Tree::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Tree");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, Component::kClassID);
    // Equal sizes mean that Tree adds no fields to Component.
    EXPECT_EQ(size_t(record->instanceSize), sizeof(Component));
    EXPECT_FALSE(record->isAbstract);

    GameObject& object = scene->MakeActive("tree");
    Tree& tree = scene->AddComponent<Tree>(object);
    Component& plain = scene->AddComponent<Component>(object);
    EXPECT_EQ(tree.GetSupportedMessages(), 16u);
    TypeTreeNode treeForm, componentForm;
    GenerateObjectTypeTree(tree, treeForm, 0);
    GenerateObjectTypeTree(plain, componentForm, 0);
    EXPECT_EQ(treeForm.m_Name, "Base");
    EXPECT_EQ(treeForm.m_Type, "Tree");
    // The root's type name is the one difference allowed between the two forms, so it is evened
    // out before the dumps are compared.
    componentForm.m_Type = "Tree";
    EXPECT_EQ(treeForm.Dump(), componentForm.Dump());
    // Both components sit on the same game object, so the stored link to it is equal too.
    EXPECT_EQ(ovrintest::WriteObject(tree), ovrintest::WriteObject(plain));

    // Starts without a game object, so the id checked below can only come from the data read.
    Tree& copy = scene->MakeDetached<Tree>();
    ovrintest::ReadObject(copy, ovrintest::WriteObject(tree));
    EXPECT_EQ(copy.GetGameObjectInstanceID(), object.GetInstanceID());
}

TEST_F(TreeComponentTest, TheFactoryAlignsAndFreesWhenConstructionThrows)
{
    ovrintest::CountingAllocator& allocator = ovrintest::CountingLabelAllocator<kTreeFactoryLabel>();
    const ClassRecord* record = Object::FindClassRecord(Tree::kClassID);
    ASSERT_NE(record, nullptr);
    // The record holds this very template, which is why the throwing class can be tested below by
    // calling ProduceObject directly.
    EXPECT_EQ(record->factory, &ProduceObject<Tree>);

    Object* made = record->factory(MemoryLabel(kTreeFactoryLabel), kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(allocator.lastAlignment, 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u);
    EXPECT_EQ(made->GetClassID(), Tree::kClassID);
    EXPECT_EQ(static_cast<Tree*>(made)->GetGameObjectPtr(), nullptr);
    // The object was made outside any scene, so the test destroys it by hand and then frees the
    // block under the label it was allocated with.
    made->~Object();
    FreeLabelled(made, kTreeFactoryLabel);

    // Read after the first tree was freed, so the difference below belongs to the failed
    // construction alone.
    const int deallocations = allocator.deallocations;
    // The exception must reach the caller, and the block must have been given back exactly once on
    // the way.
    EXPECT_THROW(ProduceObject<ThrowingTree>(MemoryLabel(kTreeFactoryLabel), kCreateObjectDefault),
                 std::runtime_error);
    EXPECT_EQ(allocator.deallocations, deallocations + 1);
    EXPECT_TRUE(allocator.served.empty());
}

TEST_F(TreeComponentTest, AQueryThatDestroysTheRendererOrTheTreeLeavesNothingBehind)
{
    SetWindForceQuery(&TreeTestDestroyingWindQuery);
    for (const bool destroyTree : {false, true})
    {
        SCOPED_TRACE(destroyTree ? "the tree" : "the renderer");
        GameObject& object = scene->MakeActive("tree");
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(object);
        Tree& tree = scene->AddComponent<Tree>(object);
        // Taken before the delivery, because the renderer may be gone afterwards and its reference
        // must not be used then.
        const int32_t rendererID = renderer.GetInstanceID();
        gTreeTestDestroyedInQuery = destroyTree ? tree.GetInstanceID() : rendererID;
        // The query destroys one of the two in the middle of this call; in the renderer's round
        // there is then no block left to write to.
        Deliver(tree);
        // In the other round the tree is destroyed, and a renderer that is still there must have
        // received the wind. It is looked up again by its id, not reached through the old
        // reference.
        if (!destroyTree)
            EXPECT_EQ(Object::FindByInstanceIDUnlocked(rendererID), nullptr);
        else if (auto* kept = static_cast<MeshRenderer*>(Object::FindByInstanceIDUnlocked(rendererID)))
            EXPECT_NE(kept->GetPropertyBlockForEdit().FindVector(ID("_Wind")), nullptr);
    }
}
