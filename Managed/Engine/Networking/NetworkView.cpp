/*
 * Connects a network view to the engine: its ID, group, ownership and remote calls. Both RPC
 * overloads end in one engine call that takes a target kind and a player index.
 */
#include "Managed/Engine/Networking/NetworkView.tav.h"

namespace ovrinengine
{
namespace
{
// The target kind of a call for one player.
constexpr int32_t kNetworkViewRPCToPlayer = 3;
}

NetworkViewID NetworkView::get_viewID()
{
    NetworkViewID value{};
    Calls::get_viewID::Call(this, &value);
    return value;
}
void NetworkView::set_viewID(NetworkViewID value) { Calls::set_viewID::Call(this, &value); }
int32_t NetworkView::get_group() { return Calls::get_group::Call(this); }
void NetworkView::set_group(int32_t value) { Calls::set_group::Call(this, value); }
bool NetworkView::get_isMine() { return Calls::get_isMine::Call(this); }
void NetworkView::RPC(StringRef name, RPCMode mode, Ref<ArrayOf<ObjectRef>> args)
{
    // The mode itself is the target kind, and -1 fills the unused player index.
    Calls::Internal_RPC::Call(this, name.Get(), int32_t(mode), -1, args.Get());
}
void NetworkView::RPC(StringRef name, NetworkPlayer target, Ref<ArrayOf<ObjectRef>> args)
{
    // The fixed kind marks the call as meant for the player in target.index.
    Calls::Internal_RPC::Call(this, name.Get(), kNetworkViewRPCToPlayer, target.index, args.Get());
}
}
