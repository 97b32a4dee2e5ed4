// The stored fields of a NavMeshAgent, a NavMeshObstacle or an OffMeshLink (the first byte picks
// which) from arbitrary bytes, a point from the last 12 (the agent's destination, the obstacle's
// position, the link's end), then a few frames of the navigation manager on two tiles joined by a
// jump. The agent and the obstacle draw a mesh from the origin to that point, and are sized to it as
// a run-time add does. Whatever the values (NaN, infinities, huge or negative), nothing crashes, the
// crowd keeps finite positions and sizes, and every connection a link makes is one the mesh holds.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "tests/NavMesh/NavTestTiles.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
// Every object here needs its Transform from the start, since callers use the result of
// FindTransform without a null check.
GameObject& MakeFuzzGameObject()
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->AddComponentInternal(*CreateObjectFromCode<Transform>());
    return *gameObject;
}

// Each component on its own game object, and a detached twin the input is read into: the bytes
// never name game objects or transforms of the world.
template <class T>
struct FuzzComponent
{
    FuzzComponent() : gameObject(MakeFuzzGameObject())
    {
        live = CreateObjectFromCode<T>();
        gameObject.AddComponentInternal(*live);
        // The twin is not added to gameObject, so the Deactivate and Activate calls made for the
        // live component do not involve it, and it can be reset and read into at any time.
        stored = CreateObjectFromCode<T>();
    }
    GameObject& gameObject;
    T* live;
    T* stored;
};

// Agent, obstacle and link share one navigation mesh, so an input that changes one of them is
// stepped with the other two present as well.
struct ComponentFieldsWorld
{
    ComponentFieldsWorld()
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterMeshRenderersTypes, &AddAnimationModule, &AddNavMeshModule});
        const navtest::JumpTiles tiles = navtest::jumpTiles();
        const std::vector<unsigned char> blob =
            navtest::buildSet(navtest::gridParams(4, 64), {{1u << 8, navtest::tileBytes(navtest::buildTile(tiles.west))},
                                                           {1u << 8 | 1u << 6, navtest::tileBytes(navtest::buildTile(tiles.east))}});
        asset = CreateObjectFromCode<NavMesh>();
        asset->SetMeshData(blob.data(), blob.size());
        settings = CreateObjectFromCode<NavMeshSettings>();
        SetGameManagerSlot(kNavMeshSettingsSlot, settings);
        settings->SetNavMesh(asset);
        settings->AfterLoad(0);
        start = MakeFuzzGameObject().FindTransform();
        end = MakeFuzzGameObject().FindTransform();
        drawn = CreateObjectFromCode<Mesh>();
        // The agent and the obstacle share the one Mesh, so a single SetVertices per input changes
        // what both draw. The link gets no filter or renderer, as nothing sizes it from bounds.
        for (GameObject* gameObject : {&agent.gameObject, &obstacle.gameObject})
        {
            MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
            gameObject->AddComponentInternal(*filter);
            filter->SetSharedMesh(PPtr<Mesh>(drawn));
            gameObject->AddComponentInternal(*CreateObjectFromCode<MeshRenderer>());
        }
    }
    Mesh* drawn = nullptr;
    NavMesh* asset = nullptr;
    NavMeshSettings* settings = nullptr;
    FuzzComponent<NavMeshAgent> agent;
    FuzzComponent<NavMeshObstacle> obstacle;
    FuzzComponent<OffMeshLink> link;
    // The link's two ends. They belong to the world, and the input can only move the second one,
    // through the point.
    Transform* start = nullptr;
    Transform* end = nullptr;
};

// Built by the first input that passes the size check, then kept for the process and never
// deleted. What one input leaves in the world is there for the next unless the target sets it
// again.
ComponentFieldsWorld& World()
{
    static ComponentFieldsWorld* world = new ComponentFieldsWorld();
    return *world;
}

bool IsFiniteFuzzPoint(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Copies field by field, so the live agent keeps its own game object. A field not listed here does
// not get from the input to the live agent.
void CopyStoredAgent(const NavMeshAgent& from, NavMeshAgent& to)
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

void CopyStoredObstacle(const NavMeshObstacle& from, NavMeshObstacle& to)
{
    to.m_Radius = from.m_Radius;
    to.m_Height = from.m_Height;
    to.m_MoveThreshold = from.m_MoveThreshold;
    to.m_Carve = from.m_Carve;
}

// m_Start and m_End are left out on purpose: the target points them at the world's own transforms.
// m_DtPolyRef does come across, so the link can be enabled holding any reference value the bytes
// gave.
void CopyStoredLink(const OffMeshLink& from, OffMeshLink& to)
{
    to.m_NavMeshLayer = from.m_NavMeshLayer;
    to.m_DtPolyRef = from.m_DtPolyRef;
    to.m_CostOverride = from.m_CostOverride;
    to.m_BiDirectional = from.m_BiDirectional;
    to.m_Activated = from.m_Activated;
    to.m_AutoUpdatePositions = from.m_AutoUpdatePositions;
}

// Read into the detached twin, checked, copied onto the live one between a disable and an enable.
template <class T, class Copy>
T& ReadFuzzComponent(FuzzComponent<T>& component, const uint8_t* data, size_t size, Copy copy)
{
    // The twin outlives each input, so it goes back to its defaults first; otherwise a field that
    // a read leaves alone would keep the previous input's value.
    component.stored->Reset();
    ReadObjectFromBuffer(*component.stored, data, size, 0);
    component.stored->CheckConsistency();
    // The live component is disabled while its fields are written directly, so it takes them up
    // together at the next Activate instead of having them change while enabled.
    component.gameObject.Deactivate(0);
    copy(*component.stored, *component.live);
    component.live->CheckConsistency();
    // The game object is still inactive here. The caller has to run AfterLoad, and give a link its
    // ends, before it calls Activate.
    return *component.live;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    ComponentFieldsWorld& world = World();
    // The remainder picks the case: 0 agent, 1 obstacle, 2 link. A first byte of 7 gives 1, the
    // obstacle.
    const int which = data[0] % 3;
    ++data, --size;
    // Used as it stands when fewer than 12 bytes follow the first. A 30-byte input leaves 29: the
    // last 12 become the point and the 17 before them the fields. A 12-byte input leaves 11, all
    // of them fields, and the point stays (15, 0, 5).
    float point[3] = {15, 0, 5};
    if (size >= sizeof(point))
    {
        size -= sizeof(point);
        std::memcpy(point, data + size, sizeof(point));
    }
    // Earlier inputs moved these transforms, directly or by stepping, so each run puts them back
    // before it uses them.
    world.start->SetPosition(Vector3f(2, 5, 2));
    world.end->SetPosition(Vector3f(15, 0, 2));
    world.agent.gameObject.FindTransform()->SetPosition(Vector3f(2, 5, 6));
    world.obstacle.gameObject.FindTransform()->SetPosition(Vector3f(4, 5, 6));
    world.agent.gameObject.Activate();
    world.obstacle.gameObject.Activate();
    world.link.gameObject.Activate();
    // The corners are not sorted: a negative coordinate puts the second below the first, and NaN
    // or infinity goes in unchanged. They must be set before ResetToRendererBounds below, which
    // sizes the component from this mesh.
    const Vector3f corners[2] = {Vector3f(0, 0, 0), Vector3f(point[0], point[1], point[2])};
    world.drawn->SetVertices(corners, 2);
    if (which == 0)
    {
        NavMeshAgent& agent = ReadFuzzComponent(world.agent, data, size, &CopyStoredAgent);
        agent.AfterLoad(0);
        world.agent.gameObject.Activate();
        // Called after Activate, so the resize acts on an enabled agent that already holds the
        // input's fields.
        agent.ResetToRendererBounds();
        agent.SetDestination(Vector3f(point[0], point[1], point[2]));
    }
    else if (which == 1)
    {
        NavMeshObstacle& obstacle = ReadFuzzComponent(world.obstacle, data, size, &CopyStoredObstacle);
        obstacle.AfterLoad(0);
        world.obstacle.gameObject.Activate();
        obstacle.ResetToRendererBounds();
        // The obstacle is enabled at (4, 5, 6) and only then moved, so the point reaches it as a
        // move of an active obstacle.
        world.obstacle.gameObject.FindTransform()->SetPosition(Vector3f(point[0], point[1], point[2]));
        // The shape itself is not used; the call is there to run the carve calculation on these
        // values.
        CarveShape shape;
        if (obstacle.NeedsCarveUpdate())
            obstacle.GetCarveData(shape);
    }
    else
    {
        OffMeshLink& link = ReadFuzzComponent(world.link, data, size, &CopyStoredLink);
        link.m_Start = PPtr<Transform>(world.start);
        link.m_End = PPtr<Transform>(world.end);
        // The end is moved while the link is still disabled, so enabling it starts from the final
        // positions.
        world.end->SetPosition(Vector3f(point[0], point[1], point[2]));
        link.AfterLoad(0);
        world.link.gameObject.Activate();
    }
    // Runs in all three cases, so obstacle and link inputs also have an agent with somewhere to
    // go. An agent input makes two requests with no step between them.
    world.agent.live->SetDestination(Vector3f(15, 0, 6));
    // The second of the four steps has zero length, so a division by the frame time would show up
    // between ordinary steps.
    for (int frame = 0; frame < 4; ++frame)
        GetNavMeshManager()->Step(frame == 1 ? 0.0f : 0.1f);

    const dtAgentCrowd* crowd = GetNavMeshManager()->GetCrowd();
    // Looks at every slot up to the capacity and skips empty or inactive ones. Without a crowd the
    // loop does not run, and the check passes.
    for (int32_t handle = 0; crowd != nullptr && handle < crowd->getAgentCapacity(); ++handle)
        if (const dtAgentRecord* agent = crowd->getAgent(handle); agent != nullptr && agent->active &&
                                                                  (!IsFiniteFuzzPoint(agent->position) ||
                                                                   !std::isfinite(agent->params.radius) ||
                                                                   !std::isfinite(agent->params.height)))
            std::abort();
    // Zero means the link made no connection, which is allowed. Any other value must be found in
    // the mesh, whichever component the input picked.
    const uint32_t ref = world.link.live->GetConnectionRef();
    if (ref != 0 && world.settings->GetInternalNavMesh()->getDynamicOffMeshConnection(ref) == nullptr)
        std::abort();
    return 0;
}
