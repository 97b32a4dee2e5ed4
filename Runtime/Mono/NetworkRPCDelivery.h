#pragma once
// Remote procedure calls reaching scripts: an arriving call is offered to the script behaviours of
// its view's game object in component order, and the first whose method of the call's name has
// the RPC attribute runs it with its parameters read from the call. Installed as the networking
// layer's script invoker, and the RPC methods' names registered with the network manager, by
// InstallScriptingHooks, with the serializer of scripts' own state (OnSerializeNetworkView).

#include "Platform/NetKit/NetKitAddress.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Networking/NetworkViewID.h"

#include <cstdint>

class GameObject;
class MonoBehaviour;
class NetKitBitStream;
class NetworkView;

// What FindRPCMethod answers.
enum class RPCMethodLookup
{
    kError = -1, // logged; no later script is tried
    kAbsent = 0,
    kFound = 1,
};

// Offers the call to the game object's scripts, the stream standing at its parameters. Answers
// whether one of them ran it; when none had the method the error names the game object.
bool InvokeRPCOnScripts(GameObject& gameObject, const char* name, NetKitBitStream& stream,
                        const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                        NetworkView* view);
RPCMethodLookup FindRPCMethod(MonoBehaviour* behaviour, const char* name, const NetworkView* view,
                              ScriptingMethod* method);
// Reads the method's parameters from the stream and calls it on the behaviour's instance. False on
// a parameter the call cannot carry, a stream too short for them (both logged, the view as
// context) and a managed exception (logged by the bridge). The timestamp is the sender's, in this
// peer's milliseconds.
bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethod method, NetKitBitStream& stream,
                     const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                     const NetworkView* view);

// The raw bytes of one element of the arrays a call carries (bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3, Quaternion), by element class or by array class; 0 for any other.
uint32_t RPCArrayElementSize(TavrecClass* elementClass);
uint32_t RPCArrayClassElementSize(TavrecClass* arrayClass);

void InstallNetworkRPCDelivery();
