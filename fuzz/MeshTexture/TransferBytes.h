#pragma once
// What the transfer-level fuzz targets share: a value read from bytes as a stored file holds it,
// and written back to bytes.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"

#include <cstdint>
#include <vector>

template <class T> void ReadFromBytes(T& value, const uint8_t* bytes, size_t size)
{
    MemoryCacheReader cacher(bytes, size);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, size);
    value.Transfer(transfer);
    transfer.GetCachedReader().End();
}

template <class T> std::vector<uint8_t> WriteToBytes(T& value)
{
    std::vector<uint8_t> written;
    MemoryCacheWriter cacher(written);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    value.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return written;
}
