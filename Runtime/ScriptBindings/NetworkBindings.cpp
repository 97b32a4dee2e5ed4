// The native halves of the legacy multiplayer classes. BitStream: m_Ptr is the state packer a
// network view lends the stream for one OnSerializeNetworkView call, zero outside it, when every
// call does nothing. Network and NetworkView: the network manager's connection, which every call
// finds in its slot (none: the resting answers, and sends log their error); a call's arguments
// are written in the layout its receiver reads them by.

#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Networking/BitStream.tav.h"
#include "Managed/Engine/Networking/Network.tav.h"
#include "Managed/Engine/Networking/NetworkViewID.h"
#include "Managed/Engine/Networking/NetworkView.tav.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/NetworkRPCDelivery.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Object.h"

#include <cstring>
#include <string>
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace BitStreamBindings
{
using Managed = ovrinengine::BitStream;
using Calls = Managed::Calls;

BitstreamPacker* Packer(Managed* self)
{
    return self != nullptr ? static_cast<BitstreamPacker*>(self->m_Ptr.Get()) : nullptr;
}

void Serializeb(Managed* self, bool* value)
{
    if (BitstreamPacker* packer = Packer(self); packer != nullptr && value != nullptr)
        packer->Serialize(*value);
}

void Serializec(Managed* self, char16_t* value)
{
    BitstreamPacker* packer = Packer(self);
    if (packer == nullptr || value == nullptr)
        return;
    char byte = char(*value);
    packer->Serialize(byte);
    *value = char16_t(uint8_t(byte));
}

void Serializes(Managed* self, int16_t* value)
{
    BitstreamPacker* packer = Packer(self);
    if (packer == nullptr || value == nullptr)
        return;
    int32_t wide = *value;
    packer->Serialize(wide);
    *value = int16_t(wide);
}

void Serializei(Managed* self, int32_t* value)
{
    if (BitstreamPacker* packer = Packer(self); packer != nullptr && value != nullptr)
        packer->Serialize(*value);
}

void Serializef(Managed* self, float* value, float maxDelta)
{
    if (BitstreamPacker* packer = Packer(self); packer != nullptr && value != nullptr)
        packer->Serialize(*value, maxDelta);
}

void Serializev(Managed* self, ovrinengine::Vector3* value, float maxDelta)
{
    BitstreamPacker* packer = Packer(self);
    if (packer == nullptr || value == nullptr)
        return;
    Vector3f native(value->x, value->y, value->z);
    packer->Serialize(native, maxDelta);
    value->x = native.x;
    value->y = native.y;
    value->z = native.z;
}

void Serializeq(Managed* self, ovrinengine::Quaternion* value, float maxDelta)
{
    BitstreamPacker* packer = Packer(self);
    if (packer == nullptr || value == nullptr)
        return;
    Quaternionf native(value->x, value->y, value->z, value->w);
    packer->Serialize(native, maxDelta);
    value->x = native.x;
    value->y = native.y;
    value->z = native.z;
    value->w = native.w;
}

void Serializen(Managed* self, ovrinengine::NetworkViewID* value)
{
    BitstreamPacker* packer = Packer(self);
    if (packer == nullptr || value == nullptr)
        return;
    NetworkViewID native = ovrinengine::NativeNetworkViewID(*value);
    packer->Serialize(native);
    *value = ovrinengine::ManagedNetworkViewID(native);
}

bool get_isReading(Managed* self)
{
    const BitstreamPacker* packer = Packer(self);
    return packer != nullptr && packer->IsReading();
}

bool get_isWriting(Managed* self)
{
    const BitstreamPacker* packer = Packer(self);
    return packer != nullptr && !packer->IsReading();
}

const ScriptBindingList s_Bindings{
    Bind<Calls::Serializeb>(&Serializeb),       Bind<Calls::Serializec>(&Serializec),
    Bind<Calls::Serializes>(&Serializes),       Bind<Calls::Serializei>(&Serializei),
    Bind<Calls::Serializef>(&Serializef),       Bind<Calls::Serializev>(&Serializev),
    Bind<Calls::Serializeq>(&Serializeq),       Bind<Calls::Serializen>(&Serializen),
    Bind<Calls::get_isReading>(&get_isReading), Bind<Calls::get_isWriting>(&get_isWriting),
};
}

namespace NetworkViewBindings
{
using Managed = ovrinengine::NetworkView;
using Calls = Managed::Calls;

using ovrinengine::ManagedNetworkViewID;
using ovrinengine::NativeNetworkViewID;

void get_viewID(Managed* self, ovrinengine::NetworkViewID* value)
{
    Value(value) = ManagedNetworkViewID(Self<::NetworkView>(self).GetViewID());
}

void set_viewID(Managed* self, ovrinengine::NetworkViewID* value)
{
    ::NetworkView& view = Self<::NetworkView>(self);
    if (GetNetworkManagerPtr() == nullptr)
        ScriptingThrowOvrinException("Network view IDs can only be set while the network manager exists");
    view.SetViewID(NativeNetworkViewID(Value(value)));
}

int32_t get_group(Managed* self)
{
    return Self<::NetworkView>(self).GetGroup();
}

void set_group(Managed* self, int32_t group)
{
    Self<::NetworkView>(self).SetGroup(group);
}

bool get_isMine(Managed* self)
{
    ::NetworkView& view = Self<::NetworkView>(self);
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->WasViewIDAllocatedByMe(view.GetViewID());
}

// One argument in the receiver's form; false for a kind no call carries.
bool WriteArgument(NetKitBitStream& stream, TavrecObjectHeader* argument)
{
    if (argument == nullptr)
        return false;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    TavrecClass* klass = tavrec::api::ObjectClass(argument);
    if (klass == common.systemString)
    {
        const std::string text = Text(reinterpret_cast<TavrecString*>(argument));
        stream.WriteString(text.data(), uint32_t(text.size()));
        return true;
    }
    if (const uint32_t elementSize = RPCArrayClassElementSize(klass))
    {
        auto* array = reinterpret_cast<TavrecArray*>(argument);
        const uint32_t count = tavrec::api::ArrayLength(array);
        stream.Write(int32_t(count));
        stream.WriteBytes(reinterpret_cast<const uint8_t*>(array) + tavrec::vm::kArrayDataOffset, count * elementSize);
        return true;
    }
    void* value = tavrec::api::ObjectUnbox(argument);
    if (klass == common.boolean)
        stream.WriteBit(*static_cast<const uint8_t*>(value) != 0);
    else if (klass == common.int32 || klass == common.networkPlayer)
    {
        int32_t number = 0;
        std::memcpy(&number, value, sizeof(number));
        stream.Write(number);
    }
    else if (klass == common.single)
    {
        float number = 0;
        std::memcpy(&number, value, sizeof(number));
        stream.Write(number);
    }
    else if (klass == common.networkViewID)
    {
        ovrinengine::NetworkViewID id{};
        std::memcpy(&id, value, sizeof(id));
        if (!NativeNetworkViewID(id).Write(stream))
            return false;
    }
    else if (klass == common.vector3 || klass == common.quaternion)
    {
        float components[4] = {};
        const size_t count = klass == common.vector3 ? 3 : 4;
        std::memcpy(components, value, count * sizeof(float));
        for (size_t i = 0; i < count; ++i)
            stream.Write(components[i]);
    }
    else
        return false;
    return true;
}

void Internal_RPC(Managed* self, TavrecString* name, int32_t mode, int32_t targetPlayer, TavrecArray* arguments)
{
    ::NetworkView& view = Self<::NetworkView>(self);
    if (name == nullptr)
        ScriptingThrowNullReference(nullptr);
    const std::string method = ScriptingNameToUtf8(name);
    NetKitBitStream parameters;
    const uint32_t count = arguments != nullptr ? tavrec::api::ArrayLength(arguments) : 0;
    auto** items = arguments != nullptr ? reinterpret_cast<TavrecObjectHeader**>(reinterpret_cast<uint8_t*>(arguments) +
                                                                                   tavrec::vm::kArrayDataOffset)
                                        : nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (!WriteArgument(parameters, items[i]))
            ScriptingThrowArgumentFormat("Unsupported RPC argument %u of '%s': only bool, int, float, string, "
                                         "NetworkPlayer, NetworkViewID, Vector3, Quaternion and their arrays travel",
                                         i, method.c_str());
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        ErrorStringObjectFormat(view.GetInstanceID(), "Can't send RPC function '%s' without a network manager",
                                method.c_str());
        return;
    }
    manager->SendRPC(view, method, mode, targetPlayer, parameters.GetData(), parameters.GetNumberOfBitsUsed());
}

const ScriptBindingList s_Bindings{
    Bind<Calls::get_viewID>(&get_viewID), Bind<Calls::set_viewID>(&set_viewID),   Bind<Calls::get_group>(&get_group),
    Bind<Calls::set_group>(&set_group),   Bind<Calls::get_isMine>(&get_isMine), Bind<Calls::Internal_RPC>(&Internal_RPC),
};
}

namespace NetworkBindings
{
using Calls = ovrinengine::Network::Calls;

bool get_isServer()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsServer();
}

bool get_isClient()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsClient();
}

int32_t get_player()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

double get_time()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? double(manager->GetTimestamp()) / 1000.0 : 0.0;
}

void AllocateViewID(ovrinengine::NetworkViewID* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    Value(value) = ovrinengine::ManagedNetworkViewID(manager != nullptr ? manager->AllocateViewID() : NetworkViewID());
}

ovrinengine::Object* Instantiate(ovrinengine::Object* prefab, ovrinengine::Vector3* position,
                                 ovrinengine::Quaternion* rotation, int32_t group)
{
    auto* prefabObject = ScriptingWrapperToOrThrow<GameObject>(Wrapper(reinterpret_cast<TavrecObjectHeader*>(prefab)));
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const ovrinengine::Vector3& at = Value(position);
    const ovrinengine::Quaternion& turn = Value(rotation);
    GameObject* clone = manager->Instantiate(*prefabObject, Vector3f(at.x, at.y, at.z),
                                             Quaternionf(turn.x, turn.y, turn.z, turn.w), group);
    return clone != nullptr ? WrapperOf<ovrinengine::Object>(clone) : nullptr;
}

void Destroy(ovrinengine::NetworkViewID* viewID)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->Destroy(ovrinengine::NativeNetworkViewID(Value(viewID)));
}

void RemoveRPCs(int32_t playerID, ovrinengine::NetworkViewID* viewID)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveRPCs(playerID, ovrinengine::NativeNetworkViewID(Value(viewID)), ~0u);
}

const ScriptBindingList s_Bindings{
    Bind<Calls::get_isServer>(&get_isServer), Bind<Calls::get_isClient>(&get_isClient),
    Bind<Calls::get_player>(&get_player),     Bind<Calls::get_time>(&get_time),
    Bind<Calls::Internal_AllocateViewID>(&AllocateViewID), Bind<Calls::Internal_Instantiate>(&Instantiate),
    Bind<Calls::Internal_Destroy>(&Destroy),           Bind<Calls::Internal_RemoveRPCs>(&RemoveRPCs),
};
}
