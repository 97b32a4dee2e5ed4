/*
 * The bodies here give the tests something to observe: string comparisons on parameters, static
 * fields and array elements, exceptions thrown and caught by type, and recursions that throw at
 * depth 0. A method written with the Body suffix is called by its name without it, as CodeOfBody
 * calls Raise and DiveStaticBody calls DiveStatic. The Held methods read the static fields held
 * and other, so a caller sets those first.
 */
#include "tests/Tavrec/BodyRules.h"

#include "libtavrec/vm/InternalCalls.h"

namespace zoo::rules
{
// Returns the 1-based place of the word in the chain, so "heal" gives 3 and the empty string 20.
// Null equals none of the literals and falls through to 0, as does an unknown word.
int32_t Words::BranchBody(StringRef word)
{
    if (word == u"attack"_managed)
        return 1;
    if (word == u"defend"_managed)
        return 2;
    if (word == u"heal"_managed)
        return 3;
    if (word == u"flee"_managed)
        return 4;
    if (word == u"item"_managed)
        return 5;
    if (word == u"skill"_managed)
        return 6;
    if (word == u"summon"_managed)
        return 7;
    if (word == u"wait"_managed)
        return 8;
    if (word == u"auto"_managed)
        return 9;
    if (word == u"speed"_managed)
        return 10;
    if (word == u"chat"_managed)
        return 11;
    if (word == u"trade"_managed)
        return 12;
    if (word == u"guild"_managed)
        return 13;
    if (word == u"mail"_managed)
        return 14;
    if (word == u"shop"_managed)
        return 15;
    if (word == u"quest"_managed)
        return 16;
    if (word == u"map"_managed)
        return 17;
    if (word == u"bag"_managed)
        return 18;
    if (word == u"pet"_managed)
        return 19;
    if (word == u""_managed)
        return 20;
    return 0;
}
bool Words::SameBody(StringRef a, StringRef b)
{
    return a == b;
}
bool Words::DifferBody(StringRef a, StringRef b)
{
    return a != b;
}
bool Words::IsNullBody(StringRef a)
{
    return a == nullptr;
}
bool Words::PresentBody(StringRef a)
{
    // Tests the reference, not the text: an empty string counts as present.
    if (a)
        return true;
    return false;
}
StringRef Words::OrNoneBody(StringRef word)
{
    return word == nullptr ? u"none"_managed : word;
}
bool Words::HeldSameBody()
{
    return held == other;
}
bool Words::HeldDifferBody()
{
    return held != other;
}
bool Words::HeldSameAsBody(StringRef word)
{
    // Both operand orders are spelled out, so the static field is compared from the left and from
    // the right.
    return held == word && word == held;
}
bool Words::HeldIsNullBody()
{
    return held == nullptr;
}
bool Words::HeldPresentBody()
{
    if (held)
        return !!held;
    return false;
}
bool Words::ElementsSameBody(Ref<ArrayOf<StringRef>> words, int32_t a, int32_t b)
{
    // The second half makes != agree whenever == says the elements are equal.
    return words[a] == words[b] && !(words[a] != words[b]);
}
bool Words::ElementSameAsBody(Ref<ArrayOf<StringRef>> words, int32_t a, StringRef word)
{
    return words[a] == word && word == words[a];
}
bool Words::ElementIsNullBody(Ref<ArrayOf<StringRef>> words, int32_t a)
{
    return words[a] == nullptr;
}
bool Words::ElementPresentBody(Ref<ArrayOf<StringRef>> words, int32_t a)
{
    if (words[a])
        return !!words[a];
    return false;
}
// The string stays unnamed because this body stores only the code.
void GameError::CtorBody(int32_t givenCode, StringRef)
{
    code = givenCode;
}
void GameError::CtorBody(int32_t givenCode)
{
    code = givenCode;
}
// The slot's own signature, as an override of ToString has it: the string as a pointer.
TavrecString* GameError::get_MessageBody()
{
    // The limit is inclusive: 98 still gives the stored message, 99 the fixed text.
    if (code >= 99)
        return u"fatal game error"_managed;
    return message;
}
void FatalGameError::CtorBody()
{
}

// Every path throws. The code matters only for kind 0, and a kind other than 0 or 1 ends at the
// last throw.
void Raiser::RaiseBody(int32_t kind, int32_t code)
{
    if (kind == 0)
        Exception::Throw(New<GameError>(code, u"game"_managed));
    if (kind == 1)
        Exception::Throw(New<FatalGameError>());
    Exception::Throw(Exception::CreateInvalidOperation("not a game error"));
}
int32_t Raiser::CodeOfBody(int32_t kind, int32_t code)
{
    try
    {
        Raise(kind, code);
    }
    catch (const TavrecExceptionWrapper& thrown)
    {
        // As gives null for an unrelated class, which leads to -1. A FatalGameError passes as its
        // base class and gives its own code.
        if (Ref<GameError> error = As<GameError>(thrown.GetException()))
            return error->code;
        return -1;
    }
    return -2;
}

// Depth 2 runs levels 2, 1 and 0, so n gives n + 1 frames. Only 0 ends the recursion, so depth
// must not be negative.
void Diver::DiveStaticBody(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    DiveStatic(depth - 1);
}
void Diver::Dive(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    Dive(depth - 1);
}
void Diver::DiveVirtualBody(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    DiveVirtual(depth - 1);
}
void Diver::DiveByDelegate(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    // A new delegate is made at every level, so each step down passes through Invoke.
    Descent::New<&Diver::DiveByDelegate>(this)->Invoke(depth - 1);
}

namespace
{
constexpr const char* kDescendCall = "Zoo.Rules.Diver::Descend(System.Int32)";

// The internal call's native side: it calls the managed method back, as an engine binding that
// sends a message does.
void DescendNatively(Diver* diver, int32_t depth)
{
    Ref<Diver>(diver)->DiveByInternalCall(depth);
}
// Registration runs during static initialisation, ahead of the test bodies; the variable exists
// only to trigger it.
[[maybe_unused]] const bool s_DescendRegistered = InternalCalls::Add(kDescendCall, reinterpret_cast<const void*>(&DescendNatively));
}

void Diver::DiveByInternalCall(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    // Resolved once, on the first call with a depth other than 0. The cast must match the
    // signature of DescendNatively.
    static const auto descend = reinterpret_cast<void (*)(Diver*, int32_t)>(const_cast<void*>(InternalCalls::Resolve(kDescendCall)));
    descend(this, depth - 1);
}

void Sinker::CtorBody(int32_t depth)
{
    if (depth == 0)
        Exception::Throw(Exception::CreateInvalidOperation("bottom"));
    // The nested object is made inside the constructor and dropped, so constructor frames pile up
    // until depth 0 throws.
    New<Sinker>(depth - 1);
}
}
