#pragma once
// The serialized form of a ConstantString name: a "string" field whose bytes are followed by
// padding to 4. The type tree carries that alignment on the string's own array node, so the
// explicit Align is for the binary passes only.

#include "Runtime/AssetFiles/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"

#include <string>

// A name read back is made under label.
template <class TransferFunction>
void TransferConstantString(TransferFunction& transfer, ConstantString& name, const char* fieldName,
                            uint32_t metaFlags, int32_t label)
{
    std::string text;
    if constexpr (!TransferFunction::IsReading())
        text = name.c_str();
    transfer.Transfer(text, fieldName, metaFlags);
    if constexpr (!TransferFunction::IsBuildingTypeTree())
        transfer.Align();
    if constexpr (TransferFunction::IsReading())
        name.Create(text.c_str(), label);
}
