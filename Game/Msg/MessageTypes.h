#pragma once
// The message classes by name and by message id (the generated tables of Messages.cpp).

#include "Game/Msg/Wire/MessageLayout.h"

#include <cstdint>
#include <span>

namespace msg
{
struct MessageType
{
    const char* name;  // "Msg.Login"
    const wire::MessageLayout* layout;
};
struct MessageId
{
    uint32_t id;
    const char* name;                   // "ID_Login"
    const wire::MessageLayout* layout;  // the class of the id's name, or null where none exists
};
// Every class in schema order, and every id in value order.
extern const std::span<const MessageType> kAllMessageTypes;
extern const std::span<const MessageId> kAllMessageIds;
}
