#include "Runtime/Networking/NetworkManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NetworkManager)

void AddClassCallbacks_NetworkManager()
{
    RegisterClassCallbacks(NetworkManager::kClassID, &NetworkManager::RegisterClass, nullptr, nullptr, nullptr);
}
