#pragma once
// A message id's enumerator name, for the log lines.

#include "Game/Msg/MessageTypes.h"

#include <cstdint>
#include <string>

namespace gamenet
{
// "ID_Login" for 2; the number for an id the enumeration lacks.
inline std::string MessageIdName(int32_t id)
{
    for (const msg::MessageId& entry : msg::kAllMessageIds)
        if (int32_t(entry.id) == id)
            return entry.name;
    return std::to_string(id);
}
}
