/*
 * Forwards the session-wide networking functions to static engine calls. Structures cross by
 * address, while a player crosses as its integer index and is wrapped again on return.
 */
#include "Managed/Engine/Networking/Network.tav.h"

namespace ovrinengine
{
bool Network::get_isServer() { return Calls::get_isServer::Call(); }
bool Network::get_isClient() { return Calls::get_isClient::Call(); }
NetworkPlayer Network::get_player()
{
    NetworkPlayer player{};
    player.index = Calls::get_player::Call();
    return player;
}
double Network::get_time() { return Calls::get_time::Call(); }
NetworkViewID Network::AllocateViewIDBody()
{
    // The engine fills this local through its address.
    NetworkViewID value{};
    Calls::Internal_AllocateViewID::Call(&value);
    return value;
}
Ref<Object> Network::InstantiateBody(Ref<Object> prefab, Vector3 position, Quaternion rotation, int32_t group)
{
    return Calls::Internal_Instantiate::Call(prefab.Get(), &position, &rotation, group);
}
void Network::DestroyBody(NetworkViewID viewID) { Calls::Internal_Destroy::Call(&viewID); }
void Network::RemoveRPCsBody(NetworkPlayer playerToRemove)
{
    // This overload selects by player, so the view ID is left at its zeroed default.
    NetworkViewID anyView{};
    Calls::Internal_RemoveRPCs::Call(playerToRemove.index, &anyView);
}
// Here the view ID selects, and -1 takes the place of the player index.
void Network::RemoveRPCsBody(NetworkViewID viewID) { Calls::Internal_RemoveRPCs::Call(-1, &viewID); }
}
