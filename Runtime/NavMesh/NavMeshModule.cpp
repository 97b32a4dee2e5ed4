/*
 * Hands the engine a module entry whose first callback registers the navigation classes, layers
 * first and obstacles last.
 */
#include "Runtime/NavMesh/NavMeshModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"

// The navigation classes in the module's own order (not by name or ID).
static void RegisterNavMeshClasses(void* /*context*/)
{
    // Each call passes on one class's ID and callbacks, so a new navigation class needs its own
    // line here.
    RegisterClassCallbacks_NavMeshLayers();
    RegisterClassCallbacks_NavMesh();
    RegisterClassCallbacks_NavMeshAgent();
    RegisterClassCallbacks_NavMeshSettings();
    RegisterClassCallbacks_OffMeshLink();
    RegisterClassCallbacks_NavMeshObstacle();
}

void AddNavMeshModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterNavMeshClasses, nullptr});
}
