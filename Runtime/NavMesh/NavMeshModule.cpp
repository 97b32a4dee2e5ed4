#include "Runtime/NavMesh/NavMeshModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"

static void RegisterNavMeshModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_NavMesh();
    RegisterClassCallbacks_NavMeshAgent();
    RegisterClassCallbacks_NavMeshLayers();
    RegisterClassCallbacks_NavMeshObstacle();
    RegisterClassCallbacks_NavMeshSettings();
    RegisterClassCallbacks_OffMeshLink();
}

void AddNavMeshModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterNavMeshModuleClasses, nullptr});
}
