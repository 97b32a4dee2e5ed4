#pragma once
// Message handlers that call a member of the receiving renderer: with nothing, or with the
// message's integer (a change mask).

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

class Object;

template <class Receiver, void (Receiver::*Member)()>
void ForwardMessage(Object* receiver, int, MessageData&)
{
    (static_cast<Receiver*>(receiver)->*Member)();
}

template <class Receiver, void (Receiver::*Member)(int)>
void ForwardIntegerMessage(Object* receiver, int, MessageData& data)
{
    (static_cast<Receiver*>(receiver)->*Member)(int(data.data));
}
