// A NavMeshAgent's stored fields from arbitrary bytes, then a destination and a few frames on a
// room: whatever the fields (NaN, infinities, huge or negative values), the clamps keep the crowd
// agent valid, and every position written back to the transform is finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/NavMesh/CrowdTestLevels.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
struct AgentFieldsWorld
{
    AgentFieldsWorld()
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddNavMeshModule});
        GetNavMeshManager()->LoadNavMesh(level.mesh, nullptr);
        gameObject = CreateObjectFromCode<GameObject>();
        gameObject->AddComponentInternal(*CreateObjectFromCode<Transform>());
        agent = CreateObjectFromCode<NavMeshAgent>();
        gameObject->AddComponentInternal(*agent);
        stored = CreateObjectFromCode<NavMeshAgent>();
    }
    navtest::RoomLevel level;
    GameObject* gameObject = nullptr;
    NavMeshAgent* agent = nullptr;
    NavMeshAgent* stored = nullptr; // read into, detached: the input never names a game object
};

AgentFieldsWorld& World()
{
    static AgentFieldsWorld* world = new AgentFieldsWorld();
    return *world;
}

void CopyAgentFields(const NavMeshAgent& from, NavMeshAgent& to)
{
    to.m_Radius = from.m_Radius;
    to.m_Speed = from.m_Speed;
    to.m_Acceleration = from.m_Acceleration;
    to.avoidancePriority = from.avoidancePriority;
    to.m_AngularSpeed = from.m_AngularSpeed;
    to.m_StoppingDistance = from.m_StoppingDistance;
    to.m_AutoTraverseOffMeshLink = from.m_AutoTraverseOffMeshLink;
    to.m_AutoBraking = from.m_AutoBraking;
    to.m_AutoRepath = from.m_AutoRepath;
    to.m_Height = from.m_Height;
    to.m_BaseOffset = from.m_BaseOffset;
    to.m_WalkableMask = from.m_WalkableMask;
    to.m_ObstacleAvoidanceType = from.m_ObstacleAvoidanceType;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    AgentFieldsWorld& world = World();
    // The last 12 bytes, when there are enough, are the destination; the rest the stored fields.
    float destination[3] = {7, 0, 3};
    size_t fieldBytes = size;
    if (size >= 12)
    {
        fieldBytes = size - 12;
        std::memcpy(destination, data + fieldBytes, sizeof(destination));
    }
    world.stored->Reset();
    ReadObjectFromBuffer(*world.stored, data, fieldBytes, 0);
    world.stored->CheckConsistency();

    Transform& transform = *world.gameObject->FindTransform();
    world.gameObject->Deactivate(0);
    transform.SetLocalScale(Vector3f(1, 1, 1));
    transform.SetPosition(Vector3f(3, 0, 3));
    CopyAgentFields(*world.stored, *world.agent);
    world.agent->UpdateActiveAgentParameters();
    world.gameObject->Activate();
    world.agent->SetDestination(Vector3f(destination[0], destination[1], destination[2]));
    for (int frame = 0; frame < 4; ++frame)
        GetNavMeshManager()->Step(0.1f);
    const Vector3f at = transform.GetPosition();
    if (world.agent->IsInCrowd() && !(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)))
        std::abort();
    return 0;
}
