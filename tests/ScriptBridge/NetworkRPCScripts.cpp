/*
 * Turns what arriving remote calls and view states carry into text events that tests compare. The
 * RPC receivers format their arguments with the small text helpers and hand the result to
 * RecordRPC, whose "first" or "second" prefix tells which of two scripts on one game object ran.
 * The state script passes its fields through a stream in a fixed order for both sending and
 * receiving. The remaining scripts destroy their own object during such a call, or note the time
 * and sender of a network instantiation.
 */
#include "tests/ScriptBridge/NetworkRPCScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

#include "libtavrec/vm/String.h"

#include <cstdio>
#include <string>

namespace bridgetest
{
namespace
{
// Puts the script's label before the text; with the game object's name in front, a call of Say
// reads "target.first:Say:hello:3".
void RecordRPC(MonoBehaviour* self, const char* script, const std::string& what)
{
    Record(self, (std::string(script) + ":" + what).c_str());
}

std::string RPCNumberText(float value)
{
    char text[32];
    // %g drops trailing zeros, so 2.5 gives "2.5" and 1.0 gives "1", and the expected texts stay
    // short.
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string RPCViewIDText(const ovrinengine::NetworkViewID& id)
{
    return std::to_string(id.a) + "/" + std::to_string(id.b) + "/" + std::to_string(id.c);
}

template <class E, class Show>
std::string RPCArrayText(Ref<ArrayOf<E>> values, Show show)
{
    // A missing array reads "null" and an empty one "0", so the two can be told apart.
    if (values.Get() == nullptr)
        return "null";
    // The length comes first, then each element after a space: the bytes 7 and 255 give "2 7 255".
    std::string text = std::to_string(values->Length());
    for (E& value : *values)
        text += " " + show(value);
    return text;
}
}

void RPCReceiver::Say(StringRef text, int32_t count)
{
    // A string that could not be decoded arrives as null, so it is tested before the conversion to
    // UTF-8.
    RecordRPC(this, "first", "Say:" + (text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null")) +
                                 ":" + std::to_string(count));
}
void RPCReceiver::TakeValues(bool flag, int32_t number, float value, ovrinengine::NetworkPlayer player,
                             ovrinengine::NetworkViewID viewID, ovrinengine::Vector3 position,
                             ovrinengine::Quaternion rotation)
{
    RecordRPC(this, "first",
              "TakeValues:" + std::to_string(int(flag)) + ":" + std::to_string(number) + ":" + RPCNumberText(value) + ":" +
                  std::to_string(player.index) + ":" + RPCViewIDText(viewID) + ":" + RPCNumberText(position.x) + "," +
                  RPCNumberText(position.y) + "," + RPCNumberText(position.z) + ":" + RPCNumberText(rotation.x) + "," +
                  RPCNumberText(rotation.y) + "," + RPCNumberText(rotation.z) + "," + RPCNumberText(rotation.w));
}
void RPCReceiver::TakeInfo(int32_t number, ovrinengine::NetworkMessageInfo info)
{
    char timestamp[32];
    // Seconds with three decimals keep whole milliseconds: a call sent at 1500 ms reads "1.500".
    std::snprintf(timestamp, sizeof(timestamp), "%.3f", info.get_timestamp());
    RecordRPC(this, "first", "TakeInfo:" + std::to_string(number) + ":" + timestamp + ":" +
                                 std::to_string(info.get_sender().index) + ":" + RPCViewIDText(info.get_viewID()));
}
// The arguments are left out because the tests expect the call to be refused; the bare name would
// show that it ran after all.
void RPCReceiver::TakeDouble(double, int32_t) { RecordRPC(this, "first", "TakeDouble"); }
void RPCReceiver::TakeByte(uint8_t) { RecordRPC(this, "first", "TakeByte"); }
void RPCReceiver::TakeBools(Ref<ArrayOf<bool>> values)
{
    RecordRPC(this, "first", "TakeBools:" + RPCArrayText(values, [](bool v) { return std::to_string(int(v)); }));
}
void RPCReceiver::TakeBytes(Ref<ArrayOf<uint8_t>> values)
{
    RecordRPC(this, "first", "TakeBytes:" + RPCArrayText(values, [](uint8_t v) { return std::to_string(int(v)); }));
}
void RPCReceiver::TakeInts(Ref<ArrayOf<int32_t>> values)
{
    RecordRPC(this, "first", "TakeInts:" + RPCArrayText(values, [](int32_t v) { return std::to_string(v); }));
}
void RPCReceiver::TakeFloats(Ref<ArrayOf<float>> values)
{
    RecordRPC(this, "first", "TakeFloats:" + RPCArrayText(values, [](float v) { return RPCNumberText(v); }));
}
void RPCReceiver::TakePlayers(Ref<ArrayOf<ovrinengine::NetworkPlayer>> values)
{
    RecordRPC(this, "first", "TakePlayers:" + RPCArrayText(values, [](ovrinengine::NetworkPlayer v) {
                                 return std::to_string(v.index);
                             }));
}
void RPCReceiver::TakeViewIDs(Ref<ArrayOf<ovrinengine::NetworkViewID>> values)
{
    RecordRPC(this, "first", "TakeViewIDs:" + RPCArrayText(values, [](ovrinengine::NetworkViewID v) {
                                 return RPCViewIDText(v);
                             }));
}
void RPCReceiver::TakeVectors(Ref<ArrayOf<ovrinengine::Vector3>> values)
{
    RecordRPC(this, "first", "TakeVectors:" + RPCArrayText(values, [](ovrinengine::Vector3 v) {
                                 return RPCNumberText(v.x) + "," + RPCNumberText(v.y) + "," + RPCNumberText(v.z);
                             }));
}
void RPCReceiver::TakeRotations(Ref<ArrayOf<ovrinengine::Quaternion>> values)
{
    // Only x and w are shown, so (0.5, 0, 0, 1) reads "0.5,1".
    RecordRPC(this, "first", "TakeRotations:" + RPCArrayText(values, [](ovrinengine::Quaternion v) {
                                 return RPCNumberText(v.x) + "," + RPCNumberText(v.w);
                             }));
}
void RPCReceiver::TakeStrings(Ref<ArrayOf<StringRef>>) { RecordRPC(this, "first", "TakeStrings"); }
void RPCReceiver::Fail()
{
    // Recorded before the throw, so the event shows that this script was tried before the call
    // went on to the second one.
    RecordRPC(this, "first", "Fail");
    Exception::Throw(Exception::CreateInvalidOperation("the call failed"));
}
void RPCReceiver::Plain() { RecordRPC(this, "first", "Plain"); }

// Takes the same parameters as the first receiver's Say, so only the order of the scripts decides
// which of them runs.
void RPCSecondReceiver::Say(StringRef text, int32_t count)
{
    RecordRPC(this, "second", "Say:" + (text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null")) +
                                  ":" + std::to_string(count));
}
void RPCSecondReceiver::Fail() { RecordRPC(this, "second", "Fail"); }
void RPCSecondReceiver::Plain() { RecordRPC(this, "second", "Plain"); }
void RPCSecondReceiver::OnlySecond() { RecordRPC(this, "second", "OnlySecond"); }
}

namespace bridgetest
{
void NetworkStateScript::OnSerializeNetworkView(Ref<ovrinengine::BitStream> stream, ovrinengine::NetworkMessageInfo info)
{
    // Keeps the stream beyond the call, so a test can use it afterwards and see that it does
    // nothing.
    kept = stream;
    // The same calls write the fields when sending and overwrite them when receiving, so their
    // order and types are the message layout. Moving one line changes what both sides exchange.
    stream->Serialize(flag);
    stream->Serialize(letter);
    stream->Serialize(small);
    stream->Serialize(health);
    // A change smaller than 0.5 is not sent: against a baseline of 2.0, a speed of 2.25 counts as
    // unchanged and the receiver keeps 2.0.
    stream->Serialize(speed, 0.5f);
    stream->Serialize(spot);
    stream->Serialize(turn);
    stream->Serialize(owner);
    stream->Serialize(target);
    // Asked during the call, since a stream kept longer answers false to both. The sender records
    // "state:writing:-1", the receiver "state:reading:4".
    Record(this, (std::string("state:") + (stream->get_isReading() ? "reading" : "") +
                  (stream->get_isWriting() ? "writing" : "") + ":" + std::to_string(info.get_sender().index))
                     .c_str());
}

void NetworkViewDestroyer::OnSerializeNetworkView(Ref<ovrinengine::BitStream> stream, ovrinengine::NetworkMessageInfo)
{
    Record(this, "destroying");
    // Takes the view away while it is still applying the state, and the stream is read once more
    // after that.
    ovrinengine::Object::DestroyImmediate(get_gameObject());
    stream->Serialize(health);
}
}

namespace bridgetest
{
void NetworkInstantiateListener::OnNetworkInstantiate(ovrinengine::NetworkMessageInfo info)
{
    char text[64];
    // A time of 2000 ms without a known sender gives "instantiated:2.000:-1".
    std::snprintf(text, sizeof(text), "instantiated:%.3f:%d", info.get_timestamp(), int(info.get_sender().index));
    Record(this, text);
}
}
