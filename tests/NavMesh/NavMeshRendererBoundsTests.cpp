// Agents and obstacles added at run time take their size from the game object's renderer, and a
// carving obstacle with a renderer cuts the renderer's box rather than its cylinder.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/NavMesh/NavRoomSceneTest.h"

namespace
{
class NavRendererBoundsTest : public navtest::NavRoomSceneTest
{
protected:
    void TearDown() override
    {
        NavRoomSceneTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            Object::DeleteObject(mesh);
    }
    // The run-time add, which resets the component to its game object's renderer.
    template <class T>
    T& Add(GameObject& gameObject)
    {
        std::string error;
        Component* component = AddComponentByClassName(gameObject, T::GetClassStringStatic(), error);
        EXPECT_NE(component, nullptr) << error;
        m_Scene->Track(*component);
        return *static_cast<T*>(component);
    }
    // An active game object at position drawing a mesh whose box runs from low to high.
    GameObject& Drawn(const char* name, const Vector3f& position, const Vector3f& low, const Vector3f& high)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Meshes.push_back(mesh);
        const Vector3f corners[2] = {low, high};
        mesh->SetVertices(corners, 2);
        GameObject& gameObject = MakeAt(name, position);
        gameObject.Activate();
        Add<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
        Add<MeshRenderer>(gameObject);
        return gameObject;
    }
    GameObject& Plain(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeAt(name, position);
        gameObject.Activate();
        return gameObject;
    }
    static const dtAgentRecord* CrowdAgentNear(const Vector3f& near)
    {
        const dtAgentCrowd& crowd = *GetNavMeshManager()->GetCrowd();
        for (int32_t handle = 0; handle < crowd.getAgentCapacity(); ++handle)
            if (const dtAgentRecord* agent = crowd.getAgent(handle);
                agent != nullptr && agent->active && dtVdist2DSqr(agent->position, &near.x) < 0.01f)
                return agent;
        return nullptr;
    }

    std::vector<Mesh*> m_Meshes;
};

// Bounds about (0, 1.5, 0) with extents (1, 1.5, 0.5): their top corner is (1, 3, 0.5).
const Vector3f kLow(-1, 0, -0.5f), kHigh(1, 3, 0.5f);
const float kInf = std::numeric_limits<float>::infinity();

TEST_F(NavRendererBoundsTest, AnAgentTakesItsRendererBoundsAndTheCrowdFollows)
{
    struct Case
    {
        const char* name;
        bool drawn;
        Vector3f low, high;
        float radius, height, baseOffset;
    };
    const Case cases[] = {
        {"no renderer", false, {}, {}, 0.5f, 2, 0},
        {"a box whose top is (1, 3, 0.5)", true, kLow, kHigh, 1, 6, 3},
        {"the deeper side wins", true, {-0.25f, 0, -2}, {0.25f, 1, 2}, 2, 2, 1},
        {"bounds below the origin keep the least size", true, {-1, -3, -1}, {-0.5f, -2, -0.5f}, 1e-5f, 1e-5f, -2},
        {"bounds that are not finite count as none", true, kLow, {1, kInf, 0.5f}, 0.5f, 2, 0},
        {"so do bounds whose doubled top overflows", true, kLow, {1, 3e38f, 0.5f}, 0.5f, 2, 0},
    };
    float x = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f at(x += 2, 0, 5);
        GameObject& gameObject = c.drawn ? Drawn(c.name, at, c.low, c.high) : Plain(c.name, at);
        NavMeshAgent& agent = Add<NavMeshAgent>(gameObject);
        EXPECT_FLOAT_EQ(agent.m_Radius, c.radius);
        EXPECT_FLOAT_EQ(agent.m_Height, c.height);
        EXPECT_FLOAT_EQ(agent.m_BaseOffset, c.baseOffset);
        const dtAgentRecord* record = CrowdAgentNear(at);
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->params.radius, c.radius);
        EXPECT_FLOAT_EQ(record->params.height, c.height);
        // The transform stands the base offset above the crowd agent.
        EXPECT_NEAR(gameObject.FindTransform()->GetPosition().y, record->position[1] + c.baseOffset, 1e-4f);
    }
}

TEST_F(NavRendererBoundsTest, AnObstacleTakesItsRendererBoundsAndCarvesTheRenderersBox)
{
    // Without a renderer: the defaults, and the cylinder's box.
    NavMeshObstacle& plain = Add<NavMeshObstacle>(Plain("plain", Vector3f(5, 0, 5)));
    EXPECT_FLOAT_EQ(plain.m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(plain.m_Height, 2.0f);
    CarveShape shape;
    ASSERT_TRUE(plain.GetCarveData(shape));
    EXPECT_EQ(shape.extents, Vector3f(0.5f, 2, 0.5f));

    GameObject& drawn = Drawn("drawn", Vector3f(10, 0, 10), kLow, kHigh);
    drawn.FindTransform()->SetLocalScale(Vector3f(2, 1, 1));
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(drawn);
    EXPECT_FLOAT_EQ(obstacle.m_Radius, 1.0f);
    EXPECT_FLOAT_EQ(obstacle.m_Height, 6.0f);
    const dtCrowdObstacle* cylinder = GetNavMeshManager()->GetCrowd()->getObstacle(obstacle.GetCrowdHandle());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_FLOAT_EQ(cylinder->radius, 2.0f) << "scaled by the larger of |x| and |z|";
    EXPECT_FLOAT_EQ(cylinder->height, 6.0f);
    // The carved box is the renderer's, in local units, whatever the radius and height say.
    obstacle.SetRadius(0.25f);
    ASSERT_TRUE(obstacle.GetCarveData(shape));
    EXPECT_EQ(shape.extents, Vector3f(1, 1.5f, 0.5f));
    EXPECT_FLOAT_EQ(shape.localToWorld.Get(0, 0), 2.0f);

    // A disabled renderer draws nothing, but its mesh filter's mesh still gives the box; without
    // the mesh, the cylinder's box again, and a new agent the defaults.
    auto* renderer = static_cast<Renderer*>(drawn.FindComponentDerivedFrom(Renderer::kClassID));
    renderer->SetEnabled(false);
    ASSERT_TRUE(obstacle.GetCarveData(shape));
    EXPECT_EQ(shape.extents, Vector3f(1, 1.5f, 0.5f));
    static_cast<MeshFilter*>(drawn.FindComponentDerivedFrom(MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>());
    ASSERT_TRUE(obstacle.GetCarveData(shape));
    EXPECT_EQ(shape.extents, Vector3f(0.25f, 6, 0.25f));
    GameObject& hidden = Drawn("hidden", Vector3f(12, 0, 12), kLow, kHigh);
    static_cast<Renderer*>(hidden.FindComponentDerivedFrom(Renderer::kClassID))->SetEnabled(false);
    EXPECT_FLOAT_EQ(Add<NavMeshAgent>(hidden).m_Radius, 1.0f) << "from the mesh filter's mesh";
    GameObject& bare = Plain("bare", Vector3f(13, 0, 13));
    Add<LineRenderer>(bare).SetEnabled(false);
    EXPECT_FLOAT_EQ(Add<NavMeshAgent>(bare).m_Radius, 0.5f);

    // A switched-off renderer ahead of the one that draws does not hide it.
    GameObject& layered = Plain("layered", Vector3f(14, 0, 14));
    Add<LineRenderer>(layered).SetEnabled(false);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Meshes.push_back(mesh);
    const Vector3f corners[2] = {kLow, kHigh};
    mesh->SetVertices(corners, 2);
    Add<MeshFilter>(layered).SetSharedMesh(PPtr<Mesh>(mesh));
    Add<MeshRenderer>(layered);
    NavMeshObstacle& behind = Add<NavMeshObstacle>(layered);
    EXPECT_FLOAT_EQ(behind.m_Radius, 1.0f);
    EXPECT_FLOAT_EQ(behind.m_Height, 6.0f);
    ASSERT_TRUE(behind.GetCarveData(shape));
    EXPECT_EQ(shape.extents, Vector3f(1, 1.5f, 0.5f));
}
} // namespace
