#include "Runtime/Mono/NetworkRPCDelivery.h"

#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Networking/BitStream.tav.h"
#include "Managed/Engine/Networking/NetworkMessageInfo.h"
#include "Managed/Engine/Networking/NetworkPlayer.h"
#include "Managed/Engine/Networking/NetworkViewID.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/StateSynchronisation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Metadata.h"
#include "libtavrec/vm/Object.h"

#include <cstring>
#include <vector>

namespace
{
// A string parameter decodes into at most this many bytes of UTF-8.
constexpr uint32_t kRPCStringCapacity = 4096;

static_assert(sizeof(ovrinengine::NetworkPlayer) == 4);
static_assert(sizeof(ovrinengine::NetworkViewID) == 12);
static_assert(sizeof(ovrinengine::Vector3) == 12);
static_assert(sizeof(ovrinengine::Quaternion) == 16);

// The values the arguments point at, for the call's length: no heap memory per call.
union RPCArgumentValue
{
    ovrinengine::NetworkPlayer player;
    ovrinengine::NetworkViewID viewID;
    ovrinengine::Vector3 vector;
    ovrinengine::Quaternion rotation;
    ovrinengine::NetworkMessageInfo info;
};

// The string parameter, or null when the stream holds no whole string.
TavrecString* ReadRPCStringParameter(NetKitBitStream& stream)
{
    char text[kRPCStringCapacity];
    uint32_t length = 0;
    if (!stream.ReadString(text, kRPCStringCapacity, &length))
        return nullptr;
    return tavrec::api::StringNewUtf8Length(text, int32_t(length));
}

// Adds one parameter read from the packer; false when the declared type cannot be carried or the
// stream (or the invocation's argument block) ran out.
bool AddRPCArgument(ScriptingInvocation& invocation, const TavrecType* type, BitstreamPacker& packer,
                    RPCArgumentValue& value, const ovrinengine::NetworkMessageInfo& info)
{
    if (type == nullptr || type->byReference)
        return false;
    NetKitBitStream& stream = packer.GetStream();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    switch (type->kind)
    {
    case tavrec::vm::kTypeBoolean:
    {
        bool flag = false;
        packer.Serialize(flag);
        return invocation.AddBoolean(flag);
    }
    case tavrec::vm::kTypeI4:
    {
        int32_t number = 0;
        packer.Serialize(number);
        return invocation.AddInt(number);
    }
    case tavrec::vm::kTypeR4:
    {
        float number = 0.0f;
        packer.Serialize(number, 0.0f);
        return invocation.AddFloat(number);
    }
    case tavrec::vm::kTypeString:
        // A string that does not decode is passed as null; the call still runs.
        return invocation.AddObject(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(ReadRPCStringParameter(stream))));
    case tavrec::vm::kTypeSzArray:
    {
        TavrecClass* element = tavrec::api::TypeClassOrElementClass(type);
        const uint32_t elementSize = RPCArrayElementSize(element);
        int32_t count = 0;
        if (elementSize == 0 || !stream.Read(count))
            return false;
        // The count comes from the sender: refused before any allocation when negative or larger
        // than the bytes left.
        if (count < 0 || uint64_t(count) * elementSize * 8 > stream.GetNumberOfUnreadBits())
            return false;
        TavrecArray* array = ScriptingArrayNew(element, elementSize, uint32_t(count));
        if (array == nullptr)
            return false;
        auto* storage = static_cast<uint8_t*>(ScriptingArrayElementAddress(array, elementSize, 0));
        if (!stream.ReadBytes(storage, uint32_t(count) * elementSize))
            return false;
        return invocation.AddArray(array);
    }
    case tavrec::vm::kTypeValueType:
        break;
    default:
        return false;
    }
    TavrecClass* klass = tavrec::api::ClassFromTypeRecord(type);
    if (klass == nullptr)
        return false;
    if (klass == common.networkMessageInfo)
    {
        value.info = info;
        return invocation.AddValue(&value.info);
    }
    if (klass == common.networkPlayer)
    {
        packer.Serialize(value.player.index);
        return invocation.AddValue(&value.player);
    }
    if (klass == common.networkViewID)
    {
        NetworkViewID viewID;
        packer.Serialize(viewID);
        value.viewID = ovrinengine::ManagedNetworkViewID(viewID);
        return invocation.AddValue(&value.viewID);
    }
    if (klass == common.vector3)
    {
        packer.Serialize(value.vector.x, 0.0f);
        packer.Serialize(value.vector.y, 0.0f);
        packer.Serialize(value.vector.z, 0.0f);
        return invocation.AddValue(&value.vector);
    }
    if (klass == common.quaternion)
    {
        packer.Serialize(value.rotation.x, 0.0f);
        packer.Serialize(value.rotation.y, 0.0f);
        packer.Serialize(value.rotation.z, 0.0f);
        packer.Serialize(value.rotation.w, 0.0f);
        return invocation.AddValue(&value.rotation);
    }
    return false;
}

bool InvokeRPCOnViewScripts(NetworkView& view, const char* name, NetKitBitStream& stream,
                            const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp)
{
    GameObject* gameObject = view.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    return InvokeRPCOnScripts(*gameObject, name, stream, sender, viewID, timestamp, &view);
}

// A script's OnSerializeNetworkView (with one parameter or two) over a managed stream lent the
// packer for the call; nothing for a script that is inactive, has no instance or no such method.
void SerializeScriptNetworkState(Object& object, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&object);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    GameObject* gameObject = behaviour->GetGameObjectPtr();
    ScriptingMethod method = behaviour->GetMethod(kSlotOnSerializeNetworkView);
    TavrecClass* streamClass = GetCommonScriptingClasses().bitStream;
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || method == nullptr || streamClass == nullptr)
        return;
    // On the stack, which the collector scans, for the call's length.
    auto* stream = static_cast<ovrinengine::BitStream*>(tavrec::api::ObjectAllocate(streamClass));
    stream->m_Ptr = &packer;
    ovrinengine::NetworkMessageInfo managedInfo{};
    managedInfo.m_TimeStamp = info.timestamp;
    managedInfo.m_Sender.index = info.sender;
    managedInfo.m_ViewID = ovrinengine::ManagedNetworkViewID(info.viewID);
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContextInstanceID = behaviour->GetInstanceID();
    invocation.AddObject(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(stream)));
    if (tavrec::api::MethodParameterCount(method) == 2)
        invocation.AddValue(&managedInfo);
    // An exception is logged against the script; what was packed before it stays.
    invocation.Invoke();
    // A stream the script kept must not reach the packer after this.
    stream->m_Ptr = nullptr;
}

// The scripts' OnNetworkInstantiate over a new hierarchy, depth first, each with a message info of
// the sender and time; a behaviour without its script is reported. Scripts may destroy any of it:
// everything is looked up again before its turn.
void SendNetworkInstantiateMessage(Transform& transform, uint64_t timestamp, const NetKitSystemAddress& sender)
{
    const int32_t transformID = transform.GetInstanceID();
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        const int32_t gameObjectID = gameObject->GetInstanceID();
        std::vector<int32_t> behaviours;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (ObjectCast<MonoBehaviour>(gameObject->GetComponentAtIndex(i)) != nullptr)
                behaviours.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
        for (int32_t behaviourID : behaviours)
        {
            MonoBehaviour* behaviour = StillAlive<MonoBehaviour>(behaviourID);
            if (behaviour == nullptr)
                continue;
            if (behaviour->GetInstance() == nullptr)
            {
                GameObject* owner = StillAlive<GameObject>(gameObjectID);
                NetworkError(owner, "Network instantiated object, %s, has a missing script component attached",
                             owner != nullptr ? owner->GetName() : "");
                continue;
            }
            if (ScriptingMethod method = behaviour->GetMethod(kSlotOnNetworkInstantiate))
            {
                NetKitBitStream empty;
                InvokeRPCMethod(*behaviour, method, empty, sender, NetworkViewID(), timestamp, nullptr);
            }
        }
    }
    Transform* alive = StillAlive<Transform>(transformID);
    if (alive == nullptr)
        return;
    std::vector<int32_t> children;
    for (int i = 0; i < alive->GetChildrenCount(); ++i)
        if (Transform* child = alive->GetChild(i))
            children.push_back(child->GetInstanceID());
    for (int32_t childID : children)
        if (Transform* child = StillAlive<Transform>(childID))
            SendNetworkInstantiateMessage(*child, timestamp, sender);
}

void RegisterRPCMethodName(const char* name)
{
    NetworkView::RegisterRPCName(name);
}
} // namespace

// The raw element size of the arrays a call carries; 0 for an element class it cannot carry.
uint32_t RPCArrayElementSize(TavrecClass* element)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (element == nullptr)
        return 0;
    if (element == common.boolean || element == common.systemByte)
        return 1;
    if (element == common.int32 || element == common.single || element == common.networkPlayer)
        return 4;
    if (element == common.networkViewID || element == common.vector3)
        return 12;
    if (element == common.quaternion)
        return 16;
    return 0;
}

uint32_t RPCArrayClassElementSize(TavrecClass* arrayClass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    for (TavrecClass* element : {common.boolean, common.systemByte, common.int32, common.single, common.networkPlayer,
                                 common.networkViewID, common.vector3, common.quaternion})
        if (element != nullptr && arrayClass != nullptr && tavrec::api::ArrayClassOf(element, 1) == arrayClass)
            return RPCArrayElementSize(element);
    return 0;
}

RPCMethodLookup FindRPCMethod(MonoBehaviour* behaviour, const char* name, const NetworkView* view,
                              ScriptingMethod* method)
{
    const int32_t context = view != nullptr ? view->GetInstanceID() : 0;
    if (behaviour == nullptr)
    {
        ErrorStringObjectFormat(context, "RPC call failed because the observed object is not a script.");
        return RPCMethodLookup::kError;
    }
    *method = behaviour->FindScriptMethod(name);
    if (*method != nullptr)
    {
        TavrecClass* attribute = GetCommonScriptingClasses().rpcAttribute;
        if (attribute != nullptr && tavrec::api::MethodHasAttribute(*method, attribute))
            return RPCMethodLookup::kFound;
        ErrorStringObjectFormat(context,
                                "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                "You need to add the RPC attribute in front of the function declaration",
                                name, behaviour->GetScriptClassNameString().c_str());
        return RPCMethodLookup::kError;
    }
    if (behaviour->GetInstance() != nullptr)
        return RPCMethodLookup::kAbsent;
    ErrorStringObjectFormat(context, "RPC call failed because the script couldn't be loaded. The function was '%s'.",
                            name);
    return RPCMethodLookup::kError;
}

bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethod method, NetKitBitStream& stream,
                     const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                     const NetworkView* view)
{
    const int32_t behaviourID = behaviour.GetInstanceID();
    const int32_t context = view != nullptr ? view->GetInstanceID() : behaviourID;
    ovrinengine::NetworkMessageInfo info{};
    info.m_TimeStamp = double(timestamp) / 1000.0;
    const NetworkManager* manager = GetNetworkManagerPtr();
    // A call this peer made itself names this peer's player.
    info.m_Sender.index = manager == nullptr                     ? -1
                          : sender == manager->GetOwnAddress() ? manager->GetPlayerID()
                                                               : manager->GetPlayerIDFromAddress(sender);
    info.m_ViewID = ovrinengine::ManagedNetworkViewID(viewID);

    BitstreamPacker packer(stream, true);
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logContextInstanceID = behaviourID;
    RPCArgumentValue values[ScriptingInvocation::kMaxArguments];
    const int parameters = tavrec::api::MethodParameterCount(method);
    bool matched = parameters <= ScriptingInvocation::kMaxArguments;
    // Every parameter is read, also after a mismatch.
    for (int i = 0; i < parameters && i < ScriptingInvocation::kMaxArguments; ++i)
        if (!AddRPCArgument(invocation, tavrec::api::MethodParameterType(method, i), packer, values[i], info))
            matched = false;
    if (!matched || !packer.IsOk() || !invocation.IsValid())
    {
        const char* className = tavrec::api::ClassName(tavrec::api::MethodClass(method));
        ErrorStringObjectFormat(context,
                                "Failed to invoke arriving RPC method because the parameters didn't match the function "
                                "declaration. '%s' of '%s'.",
                                tavrec::api::MethodName(method), className != nullptr ? className : "");
        return false;
    }
    TavrecException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception != nullptr)
        return false;
    if (result != nullptr)
        if (MonoBehaviour* alive = StillAlive<MonoBehaviour>(behaviourID))
            alive->StartCoroutineIfEnumerator(method, ToManagedObject(result));
    return true;
}

bool InvokeRPCOnScripts(GameObject& gameObject, const char* name, NetKitBitStream& stream,
                        const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                        NetworkView* view)
{
    const int32_t viewInstanceID = view != nullptr ? view->GetInstanceID() : 0;
    const std::string gameObjectName = gameObject.GetName();
    const uint32_t start = stream.GetReadOffset();
    // A script may add, remove or destroy components: the behaviours are taken first and each is
    // looked up again before its turn.
    std::vector<int32_t> behaviours;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && component->GetClassID() == MonoBehaviour::kClassID)
            behaviours.push_back(component->GetInstanceID());
    }
    bool anyHadIt = false;
    for (int32_t behaviourID : behaviours)
    {
        MonoBehaviour* behaviour = StillAlive<MonoBehaviour>(behaviourID);
        if (behaviour == nullptr)
            continue;
        NetworkView* currentView = viewInstanceID != 0 ? StillAlive<NetworkView>(viewInstanceID) : nullptr;
        ScriptingMethod method = nullptr;
        const RPCMethodLookup found = FindRPCMethod(behaviour, name, currentView, &method);
        if (found == RPCMethodLookup::kError)
            return false;
        if (found == RPCMethodLookup::kAbsent)
            continue;
        anyHadIt = true;
        stream.SetReadOffset(start);
        if (InvokeRPCMethod(*behaviour, method, stream, sender, viewID, timestamp, currentView))
            return true;
    }
    if (anyHadIt)
        return false;
    ErrorStringObjectFormat(viewInstanceID != 0 && StillAlive<NetworkView>(viewInstanceID) != nullptr ? viewInstanceID : 0,
                            "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                            name, gameObjectName.c_str());
    return false;
}

void InstallNetworkRPCDelivery()
{
    SetNetworkRPCScriptInvoker(&InvokeRPCOnViewScripts);
    SetScriptingMessageCallback(&RegisterRPCMethodName);
    SetNetworkScriptStateSerializer(&SerializeScriptNetworkState);
    SetNetworkInstantiateScriptNotifier(&SendNetworkInstantiateMessage);
}
