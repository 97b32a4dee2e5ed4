#include "Runtime/NavMesh/NavMeshAgent.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshAgent)

void RegisterClassCallbacks_NavMeshAgent()
{
    RegisterClassCallbacks(NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass, nullptr, nullptr, nullptr);
}
