#pragma once
// A string field followed by padding to 4, as stored fields of text are. The type tree already marks
// the string's own character array as aligned, so the explicit Align is for the binary passes only.

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"

#include <cstdint>
#include <string>

template <class TransferFunction>
void TransferAlignedString(TransferFunction& transfer, std::string& text, const char* name,
                           uint32_t metaFlags = kMetaNone)
{
    transfer.Transfer(text, name, metaFlags);
    if constexpr (!TransferFunction::IsBuildingTypeTree())
        transfer.Align();
}
