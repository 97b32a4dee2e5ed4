// Persistent references to a mesh in a serialized file, read back through the persistent manager.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A mesh is written to a temporary file under local id 1, and a reference made from that path and
// id is resolved twice, with the object deleted from memory in between. The manager must exist
// before the instance ID is asked for and must outlive both resolutions.
class PersistentReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
};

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
        // With the source mesh gone, the name checked later can only have come from the file.
        Object::DeleteObject(mesh);
    }
    auto manager = std::make_unique<PersistentManager>(2);
    PPtr<Mesh> reference(manager->InstanceIDFromPathAndLocalID(path, 1));
    ASSERT_GT(reference.GetInstanceID(), 0);

    Mesh* first = reference.Resolve();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Boulder");
    // The same ID asked for as another type resolves to null rather than to a miscast mesh.
    EXPECT_EQ(PPtr<Transform>(reference.GetInstanceID()).Resolve(), nullptr);
    // Unloaded as unused assets are: gone from memory, identity kept.
    LockObjectMutex();
    Object::DeleteUnlocked(first);
    UnlockObjectMutex();
    // Without this check the second resolution could pass by finding the old object still in
    // memory.
    ASSERT_EQ(Object::FindByInstanceIDUnlocked(reference.GetInstanceID()), nullptr);

    Mesh* second = reference.Resolve();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Boulder");
    Object::DestroyByInstanceID(reference.GetInstanceID());
}
}
