#pragma once
// An object's serialized fields through the binary write transfer, as a file stores them.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"

#include <cstdint>
#include <vector>

namespace ovrintest
{
inline std::vector<uint8_t> WriteObjectBytes(Object& object)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    object.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}
}
