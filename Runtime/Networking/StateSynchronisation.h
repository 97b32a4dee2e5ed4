#pragma once
// The packed state of each kind of component a network view observes; every routine answers the
// packer's changed flag. Unpacking applies whatever the stream held (the packer keeps the rest at
// its baseline).

class BitstreamPacker;
class Object;
class Transform;
struct NetworkMessageInfo;

// Local position (threshold 0.00001), rotation (0.0001) and scale (0.00001).
bool PackTransformState(Transform& transform, BitstreamPacker& packer);
// Sets the three at once with one change notification; the rotation is normalised, and one of
// length below 0.00001 (all zeros) becomes the identity.
bool UnpackTransformState(Transform& transform, BitstreamPacker& packer);
// Position, rotation, velocity and angular velocity through the physics module.
bool SerializeRigidbodyState(Object& body, BitstreamPacker& packer);
// Per animation state, in the component's order: enabled, weight (0.01) and time (0.01). Without a
// registered provider nothing is packed and no change reported.
bool SerializeAnimationState(Object& animation, BitstreamPacker& packer);

// A script's own state: its OnSerializeNetworkView with a stream over the packer, through the
// serializer the scripting layer installs. Without one (or without the method) nothing is packed.
using NetworkScriptStateSerializer = void (*)(Object& script, BitstreamPacker& packer, const NetworkMessageInfo& info);
void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer);
bool SerializeScriptState(Object& script, BitstreamPacker& packer, const NetworkMessageInfo& info);
