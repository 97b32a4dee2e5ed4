#include "Runtime/Networking/MasterServerInterface.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)

void AddClassCallbacks_MasterServerInterface()
{
    RegisterClassCallbacks(MasterServerInterface::kClassID, &MasterServerInterface::RegisterClass, nullptr, nullptr, nullptr);
}
