#pragma once
// The serialized form of a ConstantString name: an aligned "string" field.

#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"

#include <string>
#include <string_view>

// A name read back is made under label.
template <class TransferFunction>
void TransferConstantString(TransferFunction& transfer, ConstantString& name, const char* fieldName,
                            uint32_t metaFlags, int32_t label)
{
    // A binary read takes a name lying in one piece from there, without a copy in between.
    if constexpr (requires(std::string_view view) { transfer.ReadStringInPlace(view); })
    {
        std::string_view view;
        if (transfer.ReadStringInPlace(view))
        {
            transfer.Align();
            ConstantStringPool* pool = nullptr;
            if constexpr (requires { transfer.GetNamePool(); })
                pool = transfer.GetNamePool();
            name.Create(view.data(), view.size(), label, pool);
            return;
        }
    }
    std::string text;
    if constexpr (!TransferFunction::IsReading())
        text = name.c_str();
    TransferAlignedString(transfer, text, fieldName, metaFlags);
    if constexpr (TransferFunction::IsReading())
        name.Create(text.c_str(), label);
}
