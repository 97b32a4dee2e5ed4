/*
 * Supplies the hand-written bodies for the classes declared in GeneratedForm.tav. They are kept
 * small and leave visible traces, such as sums, counters and copied fields, from which the tests
 * work out which overload, accessor, initialiser or constructor ran and in what order.
 */
#include "tests/Tavrec/GeneratedForm.h"

namespace zoo::form
{
void MarkAttribute::CtorBody(int32_t markOrder)
{
    order = markOrder;
}

// Records what the fields held when the base body ran: the derived initialisers come first.
void Base::CtorBody(int32_t start)
{
    trace = start;
    static_cast<Derived*>(this)->seenByBase = static_cast<Derived*>(this)->derivedSeen;
}

void Derived::CtorBody()
{
    Health = 1;
}
void Derived::CtorBody(int32_t, int32_t extra)
{
    Health = extra;
}
int32_t Derived::get_Armour()
{
    return Health * 2;
}
int32_t Derived::Add(int32_t a)
{
    return a + 1;
}
int32_t Derived::Add(int32_t a, int32_t b)
{
    return a + b;
}
StringRef Derived::Add(StringRef a)
{
    return String::New((String::ToUtf8(a) + "+").c_str());
}
int32_t Derived::Hidden()
{
    return secret;
}
void Derived::Raise(int32_t level)
{
    // The event field is null while nobody is subscribed, and again once the last handler is
    // removed.
    if (Raised != nullptr)
        Raised->Invoke(level);
}

void Listener::Count(int32_t amount)
{
    total += amount;
}
void Listener::Read(StringRef text)
{
    lastText = text;
}
int32_t Listener::Larger(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
int32_t Listener::SmallerBody(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
void Listener::RaiseCounted(int32_t amount)
{
    if (Counted != nullptr)
        Counted->Invoke(amount);
}

int32_t Square::CornersBody()
{
    return 4;
}

void Lazy::StaticCtorBody()
{
    ++Statics()->bodyRuns;
    // Adds to the initialiser's result instead of assigning: 41 becomes 42, so a missing
    // initialiser or a second run would show in the value.
    Statics()->value += 1; // after the initialiser
}
void EagerAtNew::StaticCtorBody()
{
    ++g_EagerAtNewConstructorRuns;
}

int32_t Lazy::ReadBody()
{
    return Statics()->value;
}

void Tally::Add(int32_t amount)
{
    Accumulate(amount);
}
}
