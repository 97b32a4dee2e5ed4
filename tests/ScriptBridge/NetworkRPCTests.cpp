// Remote procedure calls reaching scripts: each parameter kind read from the call, the message info
// made from the call itself, arrays of every element kind, the mismatches that refuse a call, and
// which of a game object's scripts runs it.

#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Mono/NetworkRPCDelivery.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/NetworkRPCScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "Managed/Engine/Networking/Network.tav.h"
#include "Managed/Engine/Networking/NetworkView.tav.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/String.h"

#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using RPCWriter = std::function<void(NetKitBitStream&)>;

// A call's name, the writer of its parameters and what the script records of it.
struct RPCRecordedCase
{
    const char* name;
    RPCWriter write;
    const char* recorded;
};

void WriteRPCFloats(NetKitBitStream& stream, std::initializer_list<float> values)
{
    for (float value : values)
        stream.Write(value);
}

// Little-endian raw element bytes, as arrays travel.
template <class T>
void WriteRPCRaw(NetKitBitStream& stream, std::initializer_list<T> values)
{
    stream.Write(int32_t(values.size()));
    for (const T& value : values)
        stream.WriteBytes(&value, sizeof(T));
}

struct RPCRawViewID
{
    uint32_t levelPrefix, id, type;
};
struct RPCRawVector
{
    float x, y, z;
};
struct RPCRawRotation
{
    float x, y, z, w;
};

class NetworkRPCDeliveryTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Before the scripts: their RPC methods' names are registered with it as their classes are read.
        manager = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, manager);
        target = &MakeGameObject("target");
        AddScript(*target, Script("RPCReceiver"), true, false);
        AddScript(*target, Script("RPCSecondReceiver"));
        std::string error;
        view = static_cast<NetworkView*>(AddComponentByClassName(*target, "NetworkView", error));
        ASSERT_NE(view, nullptr) << error;
        TakeEvents();
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        Object::DeleteObject(manager);
    }
    // Offers the scripts the call whose parameters the writer puts in the stream; answers whether it ran.
    bool Deliver(const char* name, const RPCWriter& write, uint64_t timestamp = 0)
    {
        NetKitBitStream stream;
        write(stream);
        return InvokeRPCOnScripts(*target, name, stream, NetKitSystemAddress::Unassigned(), NetworkViewID::Scene(7),
                                  timestamp, view);
    }
    NetworkManager* manager = nullptr;
    GameObject* target = nullptr;
    NetworkView* view = nullptr;

    // Each call, sent at 1.5 s, runs with nothing logged and records what it says.
    template <size_t N>
    void ExpectEachRuns(const RPCRecordedCase (&cases)[N])
    {
        for (const RPCRecordedCase& c : cases)
        {
            LogCapture log;
            EXPECT_TRUE(Deliver(c.name, c.write, 1500)) << c.recorded;
            EXPECT_EQ(TakeEvents(), Events{c.recorded});
            EXPECT_EQ(log.EntryCount(), 0u) << c.recorded;
        }
    }
};

TEST_F(NetworkRPCDeliveryTest, EachParameterKindIsReadInDeclarationOrder)
{
    using Case = RPCRecordedCase;
    const Case cases[] = {
        {"Say",
         [](NetKitBitStream& s) {
             s.WriteString("hello", 5);
             s.Write(int32_t(3));
         },
         "target.first:Say:hello:3"},
        {"TakeValues",
         [](NetKitBitStream& s) {
             s.WriteBit(true);
             s.Write(int32_t(-9));
             s.Write(2.5f);
             s.Write(int32_t(4));
             NetworkViewID::Allocated(120).Write(s);
             WriteRPCFloats(s, {1.0f, 2.0f, 3.0f});
             WriteRPCFloats(s, {0.0f, 0.5f, 0.0f, 0.75f});
         },
         "target.first:TakeValues:1:-9:2.5:4:0/120/0:1,2,3:0,0.5,0,0.75"},
        // The message info reads nothing: made from the call, its time in seconds.
        {"TakeInfo", [](NetKitBitStream& s) { s.Write(int32_t(8)); }, "target.first:TakeInfo:8:1.500:-1:0/7/1"},
        // Bits after the last parameter are ignored.
        {"TakeInfo",
         [](NetKitBitStream& s) {
             s.Write(int32_t(8));
             s.Write(int32_t(99));
         },
         "target.first:TakeInfo:8:1.500:-1:0/7/1"},
        // A string that does not decode (its count runs past the call) is null; the next int reads on.
        {"Say", [](NetKitBitStream& s) { s.Write(uint32_t(100)); }, "target.first:Say:null:100"},
    };
    ExpectEachRuns(cases);
}

TEST_F(NetworkRPCDeliveryTest, ArraysOfEverySupportedElementCarryTheirRawBytes)
{
    using Case = RPCRecordedCase;
    const Case cases[] = {
        {"TakeBools", [](NetKitBitStream& s) { WriteRPCRaw<uint8_t>(s, {1, 0, 1}); }, "target.first:TakeBools:3 1 0 1"},
        {"TakeBytes", [](NetKitBitStream& s) { WriteRPCRaw<uint8_t>(s, {7, 255}); }, "target.first:TakeBytes:2 7 255"},
        {"TakeInts", [](NetKitBitStream& s) { WriteRPCRaw<int32_t>(s, {-1, 65536}); }, "target.first:TakeInts:2 -1 65536"},
        {"TakeFloats", [](NetKitBitStream& s) { WriteRPCRaw<float>(s, {0.25f}); }, "target.first:TakeFloats:1 0.25"},
        {"TakePlayers", [](NetKitBitStream& s) { WriteRPCRaw<int32_t>(s, {0, 3}); }, "target.first:TakePlayers:2 0 3"},
        {"TakeViewIDs", [](NetKitBitStream& s) { WriteRPCRaw<RPCRawViewID>(s, {{2, 40, 1}}); },
         "target.first:TakeViewIDs:1 2/40/1"},
        {"TakeVectors", [](NetKitBitStream& s) { WriteRPCRaw<RPCRawVector>(s, {{1, 2, 3}, {4, 5, 6}}); },
         "target.first:TakeVectors:2 1,2,3 4,5,6"},
        {"TakeRotations", [](NetKitBitStream& s) { WriteRPCRaw<RPCRawRotation>(s, {{0.5f, 0, 0, 1}}); },
         "target.first:TakeRotations:1 0.5,1"},
        {"TakeInts", [](NetKitBitStream& s) { WriteRPCRaw<int32_t>(s, {}); }, "target.first:TakeInts:0"},
        // Whole bytes from the current bit position, with no padding.
        {"TakeBytes",
         [](NetKitBitStream& s) {
             s.Write(int32_t(1));
             s.WriteBits(reinterpret_cast<const uint8_t*>("\x81"), 8);
         },
         "target.first:TakeBytes:1 129"},
    };
    ExpectEachRuns(cases);
}

TEST_F(NetworkRPCDeliveryTest, ParametersTheCallCannotCarryRefuseTheWholeCall)
{
    struct Case
    {
        const char* name;
        RPCWriter write;
    };
    const Case cases[] = {
        // A double mismatches even when the stream holds enough bits.
        {"TakeDouble",
         [](NetKitBitStream& s) {
             s.Write(1.0);
             s.Write(int32_t(1));
         }},
        // Single bytes travel only in arrays; arrays of strings not at all.
        {"TakeByte", [](NetKitBitStream& s) { s.Write(int32_t(1)); }},
        {"TakeStrings", [](NetKitBitStream& s) { s.Write(int32_t(0)); }},
        // Too short for the int after the string.
        {"Say", [](NetKitBitStream& s) { s.WriteString("hi", 2); }},
        // Counts from the sender are checked before any allocation: negative, or beyond the call.
        {"TakeInts", [](NetKitBitStream& s) { s.Write(int32_t(-1)); }},
        {"TakeInts",
         [](NetKitBitStream& s) {
             s.Write(int32_t(0x40000000));
             s.Write(int32_t(5));
         }},
        {"TakeVectors", [](NetKitBitStream& s) { WriteRPCRaw<float>(s, {1, 2}); }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(Deliver(c.name, c.write)) << c.name;
        EXPECT_TRUE(TakeEvents().empty()) << c.name;
        // The second script has Say too: its call is tried, and refused, after the first's.
        const std::vector<std::string> classes = std::string(c.name) == "Say"
                                                     ? std::vector<std::string>{"RPCReceiver", "RPCSecondReceiver"}
                                                     : std::vector<std::string>{"RPCReceiver"};
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), classes.size()) << c.name;
        for (size_t i = 0; i < classes.size(); ++i)
        {
            EXPECT_EQ(entries[i].message, "Failed to invoke arriving RPC method because the parameters didn't match "
                                          "the function declaration. '" +
                                              std::string(c.name) + "' of '" + classes[i] + "'.")
                << c.name;
            EXPECT_EQ(entries[i].instanceID, view->GetInstanceID());
        }
    }
}

TEST_F(NetworkRPCDeliveryTest, OnlyTheFirstScriptInComponentOrderRunsUnlessItsCallFails)
{
    {
        // The second script's Say would match too: it is not called.
        EXPECT_TRUE(Deliver("Say", [](NetKitBitStream& s) {
            s.WriteString("x", 1);
            s.Write(int32_t(1));
        }));
        EXPECT_EQ(TakeEvents(), Events{"target.first:Say:x:1"});
    }
    {
        // The first raises: logged, and the second gets the call.
        LogCapture log;
        EXPECT_TRUE(Deliver("Fail", [](NetKitBitStream&) {}));
        EXPECT_EQ(TakeEvents(), (Events{"target.first:Fail", "target.second:Fail"}));
        EXPECT_TRUE(log.HasMessageContaining("the call failed"));
    }
    {
        // A script without the method is passed over.
        EXPECT_TRUE(Deliver("OnlySecond", [](NetKitBitStream&) {}));
        EXPECT_EQ(TakeEvents(), Events{"target.second:OnlySecond"});
    }
}

TEST_F(NetworkRPCDeliveryTest, AMethodWithoutTheAttributeStopsTheCallAndAnUnknownNameIsLogged)
{
    {
        LogCapture log;
        EXPECT_FALSE(Deliver("Plain", [](NetKitBitStream&) {}));
        EXPECT_TRUE(TakeEvents().empty()) << "the second script, which has the attribute, is not tried";
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "RPC call failed because the function 'Plain' in 'RPCReceiver' does not have the "
                                      "RPC attribute. You need to add the RPC attribute in front of the function "
                                      "declaration");
        EXPECT_EQ(entries[0].instanceID, view->GetInstanceID());
    }
    {
        LogCapture log;
        EXPECT_FALSE(Deliver("Nobody", [](NetKitBitStream&) {}));
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message,
                  "RPC call failed because the function 'Nobody' does not exist in any script attached to'target'");
    }
}
// The whole road: the RPC method's name was registered with the manager's peer when the script's
// class was read, and a call message from a connected player runs the script of the view it names.
TEST_F(NetworkRPCDeliveryTest, ACallMessageFromAPlayerReachesTheScriptOfItsView)
{
    ASSERT_TRUE(manager->StartServer(4, 0, "", "127.0.0.1"));
    NetKitSystemAddress player;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", 40001, player));
    NetKitBitStream request;
    request.Write(uint8_t(kNetMsgRequestClientInit));
    request.Write(int32_t(NetworkManager::kNetworkProtocolVersion));
    NetKitPacket packet;
    packet.systemAddress = player;
    packet.guid.g = 42;
    packet.storage.assign(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed());
    packet.data = packet.storage.data();
    packet.length = uint32_t(packet.storage.size());
    packet.bitSize = packet.length * 8;
    {
        LogCapture quiet; // the reply to the made-up address may not go out
        manager->ProcessReceivedPacket(packet);
    }
    ASSERT_EQ(manager->GetPlayerIDFromAddress(player), 1);

    view->SetViewID(NetworkViewID::Scene(7));
    NetKitBitStream payload;
    NetworkViewID::Scene(7).Write(payload);
    const uint8_t mode = 0;
    payload.WriteBits(&mode, 3);
    payload.Write(int32_t(5));
    NetKitBitStream message;
    const uint64_t timestamp = 2500;
    NetKitPeer::WriteRPCMessage(message, "TakeInfo", payload.GetData(), payload.GetNumberOfBitsUsed(), &timestamp);
    LogCapture log;
    EXPECT_EQ(manager->GetPeer().HandleRPCPacket(message.GetData(), message.GetNumberOfBytesUsed(), player), nullptr);
    EXPECT_EQ(TakeEvents(), Events{"target.first:TakeInfo:5:2.500:1:0/7/1"});
    EXPECT_EQ(log.EntryCount(), 0u);
    manager->Disconnect(0);
}
}
}

namespace ovrintest
{
namespace
{
// A view observing a script: what its OnSerializeNetworkView writes is the state sent, and what
// arrives is read back into another peer's script, with the delta rules of the packer.
class NetworkScriptStateTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        manager = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, manager);
        for (int i = 0; i < 2; ++i)
        {
            GameObject& peer = MakeGameObject(i == 0 ? "sender" : "receiver");
            scripts[i] = &AddScript(peer, Script("NetworkStateScript"));
            std::string error;
            views[i] = static_cast<NetworkView*>(AddComponentByClassName(peer, "NetworkView", error));
            ASSERT_NE(views[i], nullptr) << error;
            views[i]->SetObserved(scripts[i]);
            views[i]->SetViewID(NetworkViewID::Scene(3));
        }
        TakeEvents();
    }
    void TearDown() override
    {
        bridgetest::NetworkStateScript::kept = nullptr;
        BridgeTest::TearDown();
        Object::DeleteObject(manager);
    }
    static bridgetest::NetworkStateScript& Fields(MonoBehaviour* behaviour)
    {
        return *reinterpret_cast<bridgetest::NetworkStateScript*>(ToManagedObject(behaviour->GetInstance()));
    }
    // The receiver's view applies the message the sender packed.
    void Deliver(NetKitBitStream& message, uint8_t id)
    {
        message.SetReadOffset(0);
        uint8_t byte = 0;
        uint64_t time = 0;
        NetworkViewID viewID;
        ASSERT_TRUE(message.Read(byte) && message.Read(time) && message.Read(byte) && viewID.Read(message));
        NetworkMessageInfo info;
        info.timestamp = 1.0;
        info.sender = 4;
        info.viewID = viewID;
        views[1]->Unpack(message, info, id);
    }
    NetworkManager* manager = nullptr;
    MonoBehaviour* scripts[2] = {};
    NetworkView* views[2] = {};
};

TEST_F(NetworkScriptStateTest, TheScriptsFieldsTravelAsInitialStateAndDeltas)
{
    bridgetest::NetworkStateScript& sent = Fields(scripts[0]);
    sent.flag = true;
    sent.letter = u'Z';
    sent.small = -300;
    sent.health = 77;
    sent.speed = 2.0f;
    sent.spot = ovrinengine::Vector3{1.0f, 2.0f, 3.0f};
    sent.turn = ovrinengine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    sent.owner.index = 2;
    sent.target.b = 40;
    NetKitBitStream message;
    std::vector<uint8_t> baseline;
    EXPECT_TRUE(views[0]->Pack(message, &baseline, nullptr, 0, kNetMsgInitialState));
    EXPECT_EQ(TakeEvents(), Events{"sender.state:writing:-1"}) << "packing its own state, the view names no sender";
    Deliver(message, kNetMsgInitialState);
    EXPECT_EQ(TakeEvents(), Events{"receiver.state:reading:4"});
    const bridgetest::NetworkStateScript& received = Fields(scripts[1]);
    EXPECT_TRUE(received.flag);
    EXPECT_EQ(received.letter, u'Z');
    EXPECT_EQ(received.small, -300);
    EXPECT_EQ(received.health, 77);
    EXPECT_EQ(received.speed, 2.0f);
    EXPECT_EQ(received.spot.z, 3.0f);
    EXPECT_EQ(received.turn.w, 1.0f);
    EXPECT_EQ(received.owner.index, 2);
    EXPECT_EQ(received.target.b, 40);

    // Against the baseline: a speed change below its 0.5 threshold is no change, and the receiver
    // keeps the old value; a changed int is.
    sent.speed = 2.25f;
    NetKitBitStream unchanged;
    std::vector<uint8_t> next;
    EXPECT_FALSE(views[0]->Pack(unchanged, &next, baseline.data(), uint32_t(baseline.size()), kNetMsgStateUpdate));
    sent.health = 70;
    NetKitBitStream update;
    EXPECT_TRUE(views[0]->Pack(update, &next, baseline.data(), uint32_t(baseline.size()), kNetMsgStateUpdate));
    TakeEvents();
    Deliver(update, kNetMsgStateUpdate);
    EXPECT_EQ(received.health, 70);
    EXPECT_EQ(received.speed, 2.0f);
}

// A script may destroy its own view while the view applies its state: the view is not touched
// again (its kept state was freed with it; writing the new one there freed that twice).
TEST_F(NetworkScriptStateTest, AViewItsScriptDestroysWhileApplyingAStateIsNotTouchedAgain)
{
    Fields(scripts[0]).health = 5;
    NetKitBitStream initial;
    std::vector<uint8_t> baseline;
    ASSERT_TRUE(views[0]->Pack(initial, &baseline, nullptr, 0, kNetMsgInitialState));
    Deliver(initial, kNetMsgInitialState);
    ASSERT_FALSE(views[1]->GetLastReceivedState().empty());
    MonoBehaviour& destroyer = AddScript(scripts[1]->GetGameObject(), Script("NetworkViewDestroyer"));
    views[1]->SetObserved(&destroyer);
    const int32_t receiver = views[1]->GetInstanceID();
    Fields(scripts[0]).health = 12;
    NetKitBitStream update;
    std::vector<uint8_t> next;
    ASSERT_TRUE(views[0]->Pack(update, &next, baseline.data(), uint32_t(baseline.size()), kNetMsgStateUpdate));
    TakeEvents();
    Deliver(update, kNetMsgStateUpdate);
    EXPECT_EQ(TakeEvents(), Events{"receiver.destroying"});
    EXPECT_EQ(StillAlive<NetworkView>(receiver), nullptr);
}

TEST_F(NetworkScriptStateTest, AStreamKeptAfterTheCallDoesNothing)
{
    NetKitBitStream message;
    views[0]->Pack(message, nullptr, nullptr, 0, kNetMsgInitialState);
    ASSERT_NE(bridgetest::NetworkStateScript::kept.Get(), nullptr);
    auto kept = bridgetest::NetworkStateScript::kept.Get();
    int32_t value = 5;
    kept->Serialize(value);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(kept->get_isReading());
    EXPECT_FALSE(kept->get_isWriting());
}
}
}

namespace ovrintest
{
namespace
{
// A network instantiation wakes the clone, then tells its scripts with the call's time and sender,
// depth first.
TEST_F(NetworkScriptStateTest, InstantiatedScriptsHearOfIt)
{
    GameObject& prefab = MakeGameObject("spawned");
    AddScript(prefab, Script("NetworkInstantiateListener"), true, false);
    std::string error;
    ASSERT_NE(AddComponentByClassName(prefab, "NetworkView", error), nullptr) << error;
    GameObject& child = MakeGameObject("part");
    AddScript(child, Script("NetworkInstantiateListener"), true, false);
    child.FindTransform()->SetParent(prefab.FindTransform());
    prefab.Activate();
    child.Activate();
    const AssetGUID guid{{1, 2, 3, 4}};
    manager->AddAssetPrefab(guid, &prefab);
    NetKitBitStream record;
    record.Write(int32_t(0));
    for (uint32_t word : guid.data)
        record.Write(word);
    record.Write(uint8_t(255));
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        record.Write(value);
    record.Write(int32_t(1));
    NetworkViewID::Allocated(300).Write(record);
    TakeEvents();
    manager->NetworkInstantiate(record, NetKitSystemAddress::Unassigned(), 2000);
    const Events events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(".instantiated:2.000:-1"), std::string::npos) << events[0];
    EXPECT_EQ(events[0].rfind("spawned", 0), 0u) << "the root first: " << events[0];
    EXPECT_EQ(events[1].rfind("part", 0), 0u) << events[1];
    NetworkView* clone = manager->ViewIDToNetworkView(NetworkViewID::Allocated(300));
    ASSERT_NE(clone, nullptr);
    DestroyObjectImmediate(clone->GetGameObjectPtr());
}
}
}

namespace ovrintest
{
namespace
{
template <class T>
TavrecObjectHeader* BoxedRPCArgument(T value)
{
    return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value);
}

// The managed API's side: a server's call for everyone runs here too, its arguments written as
// they are read; arguments no call carries raise and send nothing; the server's own IDs are its.
TEST_F(NetworkRPCDeliveryTest, AScriptCallForEveryoneRunsHereWithItsArguments)
{
    ASSERT_TRUE(manager->StartServer(4, 0, "", "127.0.0.1"));
    view->SetViewID(manager->AllocateViewID());
    auto* managed = static_cast<ovrinengine::NetworkView*>(ToManagedObject(ObjectToScriptingWrapper(view)));
    ASSERT_NE(managed, nullptr);
    EXPECT_TRUE(managed->get_isMine());
    EXPECT_TRUE(ovrinengine::Network::get_isServer());
    EXPECT_EQ(ovrinengine::Network::get_player().index, 0);

    auto args = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(2);
    args->Set(0, tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(tavrec::api::StringNewUtf8("hi"))));
    args->Set(1, tavrec::vm::ObjectRef(BoxedRPCArgument<int32_t>(3)));
    managed->RPC(tavrec::vm::StringRef(tavrec::api::StringNewUtf8("Say")), ovrinengine::RPCMode::AllBuffered, args);
    EXPECT_EQ(TakeEvents(), Events{"target.first:Say:hi:3"});
    ASSERT_EQ(manager->GetRPCBuffer().size(), 1u);

    auto ints = tavrec::vm::ArrayOf<int32_t>::New(2);
    ints->Set(0, 5);
    ints->Set(1, -6);
    auto arrayArgs = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(1);
    arrayArgs->Set(0, tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(ints.Get())));
    managed->RPC(tavrec::vm::StringRef(tavrec::api::StringNewUtf8("TakeInts")), ovrinengine::RPCMode::All, arrayArgs);
    EXPECT_EQ(TakeEvents(), Events{"target.first:TakeInts:2 5 -6"});

    auto bad = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(1);
    bad->Set(0, tavrec::vm::ObjectRef(BoxedRPCArgument<double>(1.0)));
    std::string message;
    EXPECT_EQ(ThrownBy(
                  [&] {
                      managed->RPC(tavrec::vm::StringRef(tavrec::api::StringNewUtf8("TakeDouble")),
                                   ovrinengine::RPCMode::All, bad);
                  },
                  &message),
              "ArgumentException");
    EXPECT_EQ(message.rfind("Unsupported RPC argument 0 of 'TakeDouble'", 0), 0u) << message;
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(manager->GetRPCBuffer().size(), 1u) << "nothing sent or buffered";
    manager->Disconnect(0);
}

// A function name holding a NUL names no RPC function, not the one its text before the NUL spells.
TEST_F(NetworkRPCDeliveryTest, AScriptCallOfANameHoldingANulRunsNothing)
{
    ASSERT_TRUE(manager->StartServer(4, 0, "", "127.0.0.1"));
    view->SetViewID(manager->AllocateViewID());
    auto* managed = static_cast<ovrinengine::NetworkView*>(ToManagedObject(ObjectToScriptingWrapper(view)));
    ASSERT_NE(managed, nullptr);
    auto args = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(2);
    args->Set(0, tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(tavrec::api::StringNewUtf8("hi"))));
    args->Set(1, tavrec::vm::ObjectRef(BoxedRPCArgument<int32_t>(3)));
    static const std::u16string kSayWithNul = std::u16string(u"Say") + u'\0' + u"Evil";
    LogCapture log;
    managed->RPC(tavrec::vm::StringRef(tavrec::vm::String::NewFromUtf16(kSayWithNul.data(), int32_t(kSayWithNul.size()))),
                 ovrinengine::RPCMode::All, args);
    EXPECT_TRUE(TakeEvents().empty());
    managed->RPC(tavrec::vm::StringRef(tavrec::api::StringNewUtf8("Say")), ovrinengine::RPCMode::All, args);
    EXPECT_EQ(TakeEvents(), Events{"target.first:Say:hi:3"});
    manager->Disconnect(0);
}
}
}
