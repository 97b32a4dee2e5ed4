#pragma once
// The serialized form of a ConstantString name: an aligned "string" field.

#include "Runtime/AssetFiles/Serialize/AlignedString.h"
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
    TransferAlignedString(transfer, text, fieldName, metaFlags);
    if constexpr (TransferFunction::IsReading())
        name.Create(text.c_str(), label);
}
