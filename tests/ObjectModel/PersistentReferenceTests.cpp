#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshRenderer.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Renderer.h"
#include "tests/ObjectModel/EngineTestSupport.h"
#include "tests/ObjectModel/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// A managed wrapper as the scripting bridge lays it out.
struct TestWrapper
{
    explicit TestWrapper(Object* object)
        : layout{nullptr, nullptr, object != nullptr ? object->GetInstanceID() : 0, object}
    {
    }
    ScriptingObject* Get() { return reinterpret_cast<ScriptingObject*>(&layout); }
    ScriptingObjectWrapperLayout layout;
};

class PersistentReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    ovrintest::TestScene scene;
};

TEST_F(PersistentReferenceTest, PPtrResolvesLiveObjectsOfItsClassOnly)
{
    GameObject& gameObject = scene.MakeGameObject("target");
    Transform* transform = gameObject.FindTransform();

    EXPECT_EQ(PPtr<Transform>(transform).Resolve(), transform);
    EXPECT_EQ(PPtr<Component>(transform->GetInstanceID()).Resolve(), transform);
    EXPECT_EQ(PPtr<Transform>().Resolve(), nullptr);
    // A reference read from data that names an object of another class.
    EXPECT_EQ(PPtr<Transform>(gameObject.GetInstanceID()).Resolve(), nullptr);
    EXPECT_EQ(PPtr<Transform>::GetTypeString(), "PPtr<Transform>");
}

TEST_F(PersistentReferenceTest, PPtrToADestroyedRunTimeObjectResolvesToNull)
{
    Transform* transform = CreateObjectFromCode<Transform>();
    PPtr<Transform> reference(transform);
    ASSERT_LT(reference.GetInstanceID(), 0);
    Object::DeleteObject(transform);
    EXPECT_EQ(reference.Resolve(), nullptr);
}

TEST_F(PersistentReferenceTest, LazyRefKeepsTheIDUntilItResolvesAndThenThePointer)
{
    Transform& transform = scene.MakeDetached<Transform>();
    LazyRef<Transform> reference;
    EXPECT_TRUE(reference.IsNull());
    EXPECT_EQ(reference.Get(), nullptr);

    reference.SetInstanceID(transform.GetInstanceID());
    EXPECT_FALSE(reference.IsResolved());
    EXPECT_EQ(reference.GetInstanceID(), transform.GetInstanceID());
    EXPECT_EQ(reference.Get(), &transform);
    EXPECT_TRUE(reference.IsResolved());
    EXPECT_EQ(reference.GetInstanceID(), transform.GetInstanceID());

    for (int32_t id : {1, 7, -3, 2147483647, -2147483647 - 1})
    {
        LazyRef<Transform> unresolved;
        unresolved.SetInstanceID(id);
        EXPECT_EQ(unresolved.GetInstanceID(), id);
        EXPECT_EQ(unresolved.Get(), nullptr) << id;
        // Nothing could be resolved: the ID stays for a later try.
        EXPECT_EQ(unresolved.GetInstanceID(), id);
    }
    LazyRef<Transform> wrongClass;
    wrongClass.SetInstanceID(scene.MakeGameObject("other", false).GetInstanceID());
    EXPECT_EQ(wrongClass.Get(), nullptr);
}

TEST_F(PersistentReferenceTest, WrapperConvertersTestTheClassOfWhatTheyFind)
{
    MeshRenderer& renderer = scene.MakeDetached<MeshRenderer>();
    Transform& transform = scene.MakeDetached<Transform>();
    struct Row
    {
        Object* object;
        bool cachePointer;
        Renderer* expected;
    };
    const Row rows[] = {{&renderer, true, &renderer},
                        {&renderer, false, &renderer},
                        {&transform, false, nullptr},
                        {&transform, true, nullptr}};
    for (const Row& row : rows)
    {
        TestWrapper wrapper(row.object);
        if (!row.cachePointer)
            wrapper.layout.cachedPtr = nullptr;
        EXPECT_EQ(ScriptingWrapperToRenderer(wrapper.Get()), row.expected)
            << row.object->GetClassName() << " cached " << row.cachePointer;
    }
    EXPECT_EQ(ScriptingWrapperToTransform(TestWrapper(&transform).Get()), &transform);
    EXPECT_EQ(ScriptingWrapperToTransform(nullptr), nullptr);
    TestWrapper empty(nullptr);
    EXPECT_EQ(ScriptingWrapperToTransform(empty.Get()), nullptr);
}

TEST_F(PersistentReferenceTest, ThrowingConvertersRaiseForNullAndForTheWrongClass)
{
    Transform& transform = scene.MakeDetached<Transform>();
    EXPECT_THROW(ScriptingWrapperToMeshOrThrow(nullptr), ScriptingNullReference);
    EXPECT_THROW(ScriptingWrapperToRendererOrThrow(TestWrapper(&transform).Get()), ScriptingNullReference);
    EXPECT_EQ(ScriptingWrapperToTransformOrThrow(TestWrapper(&transform).Get()), &transform);
}

TEST_F(PersistentReferenceTest, WrapperToPPtrKeepsTheIDUnresolved)
{
    Transform& transform = scene.MakeDetached<Transform>();
    TestWrapper wrapper(&transform);
    EXPECT_EQ(ScriptingWrapperToPPtr<Transform>(wrapper.Get()).GetInstanceID(), transform.GetInstanceID());
    EXPECT_TRUE(ScriptingWrapperToPPtr<Transform>(nullptr).IsNull());
}

TEST_F(PersistentReferenceTest, ColorToRGBA32ClampsAndRounds)
{
    ColorRGBA32 out;
    Object::ColorToRGBA32(out, ColorRGBAf(1, 0.5f, -1, 2));
    EXPECT_EQ(out.r, 255);
    EXPECT_EQ(out.g, 128);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.a, 255);
    Object::ColorToRGBA32(out, ColorRGBAf(0.999f, 0.001f, 0, 1));
    EXPECT_EQ(out.r, 255);
    EXPECT_EQ(out.g, 0);
}

TEST_F(PersistentReferenceTest, AnUnloadedPersistentObjectIsReadBackOnTheNextResolution)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("rocks.assets");
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName("Boulder");
        SerializedFileWriter writer;
        writer.AddEngineObject(1, *mesh, kTransferFileReferences);
        ASSERT_TRUE(writer.WriteToFile(path));
        Object::DeleteObject(mesh);
    }
    auto manager = std::make_unique<PersistentManager>(2);
    PPtr<Mesh> reference(manager->InstanceIDFromPathAndLocalID(path, 1));
    ASSERT_GT(reference.GetInstanceID(), 0);

    Mesh* first = reference.Resolve();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Boulder");
    EXPECT_EQ(PPtr<Transform>(reference.GetInstanceID()).Resolve(), nullptr);
    // Unloaded as unused assets are: gone from memory, identity kept.
    LockObjectMutex();
    Object::DeleteUnlocked(first);
    UnlockObjectMutex();
    ASSERT_EQ(Object::FindByInstanceIDUnlocked(reference.GetInstanceID()), nullptr);

    Mesh* second = reference.Resolve();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Boulder");
    Object::DestroyByInstanceID(reference.GetInstanceID());
}
}
