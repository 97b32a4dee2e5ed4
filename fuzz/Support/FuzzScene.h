#pragma once
// What the fuzz targets over scene components share: active game objects made from code, and an
// object read from the next length-prefixed piece of the input as loading reads it.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "fuzz/Support/FuzzInput.h"

namespace fuzzscene
{
template <class T>
T& AddTo(GameObject& gameObject)
{
    T* component = CreateObjectFromCode<T>();
    gameObject.AddComponentInternal(*component);
    return *component;
}

inline GameObject& MakeActive(const char* name)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    AddTo<Transform>(*gameObject);
    gameObject->Activate();
    return *gameObject;
}

// The component stays on its game object; the read is repaired and woken as after a load. With
// options 0 it is read as from a file (a downloaded bundle's), references as stored.
inline void ReadPiece(Object& object, const uint8_t*& data, size_t& size, uint32_t options = kTransferObjectCopy)
{
    size_t length = fuzzinput::Take<uint16_t>(data, size);
    length = length < size ? length : size;
    ReadObjectFromBuffer(object, data, length, options);
    data += length;
    size -= length;
    object.CheckConsistency();
    object.AfterLoad(0);
}
}
