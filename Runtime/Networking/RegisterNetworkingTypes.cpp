/*
 * Calls the registration functions of the network view, the network manager and the master server
 * interface, in that order.
 */
#include "Runtime/Networking/RegisterNetworkingTypes.h"

#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"

void RegisterNetworkingTypes()
{
    AddClassCallbacks_NetworkView();
    AddClassCallbacks_NetworkManager();
    AddClassCallbacks_MasterServerInterface();
}
