// Received packets through the network manager's dispatch, as a server with two players and three
// views (delta, unreliable, and one observing nothing): each input is a run of packets, each a
// sender byte (the two players or a stranger), a 16-bit length and its bytes. No crash, no read
// past a packet, whatever the message id, with or without the timestamp prefix; calls named "Say"
// reach the views' delivery, and the built-in calls instantiate, destroy and hand out view-ID
// batches (a view a call destroyed is made again for the next input).
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/RegisterNetworkingTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Networking/FuzzPackets.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{
NetKitSystemAddress FuzzSender(uint8_t which)
{
    NetKitSystemAddress address;
    NetKitSystemAddress::FromHost("10.0.0.1", uint16_t(4000 + which % 3), address);
    return address;
}

NetworkView& AddView(const char* name, NetworkViewID id, int synchronization, bool observesTransform)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    Transform* transform = CreateObjectFromCode<Transform>();
    gameObject->AddComponentInternal(*transform);
    auto* view = CreateObjectFromCode<NetworkView>();
    gameObject->AddComponentInternal(*view);
    gameObject->Activate();
    view->SetObserved(observesTransform ? transform : nullptr);
    view->SetStateSynchronization(synchronization);
    view->SetViewID(id);
    view->SetOwnerAddress(FuzzSender(1));
    return *view;
}

NetworkManager& StartOnce()
{
    static NetworkManager* manager = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterNetworkingTypes});
        auto* made = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, made);
        made->SetDebugLevel(2);
        NetworkView::RegisterRPCName("Say");
        return made;
    }();
    return *manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetworkManager& manager = StartOnce();
    if (!manager.StartServer(8, 0, "", "127.0.0.1"))
        return 0;
    struct FuzzView
    {
        const char* name;
        NetworkViewID id;
        int synchronization;
        bool observesTransform;
        int32_t instanceID;
    };
    static FuzzView views[] = {
        {"Delta", NetworkViewID::Allocated(60), NetworkView::kReliableDeltaCompressed, true, 0},
        {"Unreliable", NetworkViewID::Scene(1), NetworkView::kUnreliable, true, 0},
        {"Unobserved", NetworkViewID::Allocated(61), NetworkView::kUnreliable, false, 0},
    };
    for (FuzzView& made : views)
    {
        NetworkView* view = ObjectCast<NetworkView>(Object::FindByInstanceIDUnlocked(made.instanceID));
        if (view == nullptr)
        {
            view = &AddView(made.name, made.id, made.synchronization, made.observesTransform);
            made.instanceID = view->GetInstanceID();
        }
        // The server's start forgot the owners: player 1 owns every view again.
        view->SetOwnerAddress(FuzzSender(1));
    }
    // Two players, so that state and calls from them pass the group tests.
    for (uint8_t player = 1; player <= 2; ++player)
    {
        const uint8_t request[] = {131, 0, 0, 0, 1};
        FeedNetworkFuzzPacket(manager, FuzzSender(player), request, sizeof request);
    }
    while (size >= 3)
    {
        const uint8_t sender = fuzzinput::Take<uint8_t>(data, size);
        size_t length = fuzzinput::Take<uint16_t>(data, size);
        length = length < size ? length : size;
        if (length > 0)
            FeedNetworkFuzzPacket(manager, FuzzSender(sender), data, length);
        data += length;
        size -= length;
    }
    return 0;
}
