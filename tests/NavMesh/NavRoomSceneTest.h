#pragma once
// The fixture of the component tests: the crowd room level loaded into the global navigation
// manager, a scene for the components' game objects, and both gone afterwards (the scene first, so
// that its components leave the crowd while it exists).

#include <memory>

#include "Runtime/NavMesh/NavMeshManager.h"
#include "tests/NavMesh/CrowdTestLevels.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

namespace navtest
{
class NavRoomSceneTest : public ovrintest::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        GetNavMeshManager()->LoadNavMesh(m_Level.mesh, nullptr);
        ASSERT_TRUE(GetNavMeshManager()->HasNavMesh());
    }
    void TearDown() override
    {
        m_Scene.reset();
        GetNavMeshManager()->CleanupNavMesh();
        ManagerTest::TearDown();
    }
    // An inactive game object at position; the caller adds its component, then activates it.
    GameObject& MakeAt(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = m_Scene->MakeGameObject(name);
        gameObject.FindTransform()->SetPosition(position);
        return gameObject;
    }

    RoomLevel m_Level;
    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
};
} // namespace navtest
