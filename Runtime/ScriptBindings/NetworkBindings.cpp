// The native halves of OvrinEngine.BitStream: m_Ptr is the state packer a network view lends the
// stream for one OnSerializeNetworkView call, zero outside it, when every call does nothing.

#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Networking/BitStream.tav.h"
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
    NetworkViewID native(uint32_t(value->a), uint32_t(value->b), uint32_t(value->c));
    packer->Serialize(native);
    value->a = int32_t(native.m_LevelPrefix);
    value->b = int32_t(native.m_ID);
    value->c = int32_t(native.m_Type);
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
