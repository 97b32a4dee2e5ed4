/*
 * Passes values between script and a network stream, with one Serialize overload per type. The
 * value goes by address, so the same call can serve both directions, and get_isReading and
 * get_isWriting tell the script which one applies. Floats, vectors and quaternions also carry a
 * change threshold, either the caller's or the default.
 */
#include "Managed/Engine/Networking/BitStream.tav.h"

namespace ovrinengine
{
namespace
{
// A float without a threshold of its own skips changes below the transforms' position threshold
// (a threshold of 0 would count an unchanged value as changed).
constexpr float kBitStreamDefaultDelta = 0.00001f;
}

void BitStream::Serialize(bool& value) { Calls::Serializeb::Call(this, &value); }
void BitStream::Serialize(char16_t& value) { Calls::Serializec::Call(this, &value); }
void BitStream::Serialize(int16_t& value) { Calls::Serializes::Call(this, &value); }
void BitStream::Serialize(int32_t& value) { Calls::Serializei::Call(this, &value); }
// Without an explicit maxDelta the default goes along, so a change of 0.000001 lies below the
// threshold.
void BitStream::Serialize(float& value) { Calls::Serializef::Call(this, &value, kBitStreamDefaultDelta); }
void BitStream::Serialize(float& value, float maxDelta) { Calls::Serializef::Call(this, &value, maxDelta); }
void BitStream::Serialize(Vector3& value) { Calls::Serializev::Call(this, &value, kBitStreamDefaultDelta); }
void BitStream::Serialize(Vector3& value, float maxDelta) { Calls::Serializev::Call(this, &value, maxDelta); }
void BitStream::Serialize(Quaternion& value) { Calls::Serializeq::Call(this, &value, kBitStreamDefaultDelta); }
void BitStream::Serialize(Quaternion& value, float maxDelta) { Calls::Serializeq::Call(this, &value, maxDelta); }
// A player travels as its bare index, through the same engine call as an int.
void BitStream::Serialize(NetworkPlayer& value) { Calls::Serializei::Call(this, &value.index); }
void BitStream::Serialize(NetworkViewID& value) { Calls::Serializen::Call(this, &value); }
bool BitStream::get_isReading() { return Calls::get_isReading::Call(this); }
bool BitStream::get_isWriting() { return Calls::get_isWriting::Call(this); }
}
