#pragma once
// Structs and enums (in the Zoo assembly, namespace Boxed) behind the boxed struct and enum
// tests: structs compared field by field in each way the runtime compares a field, and enums of
// each underlying width with their members.

#include "tests/Tavrec/ContractClasses.h"

namespace boxed
{
using namespace tavrec::vm;

// A string and an int, both compared natively; NamedTwin has the same layout in another class.
struct Named
{
    TAVREC_STRUCT_FIELDS(Named, (Ref<TavrecString>) name, (int32_t) count);
};
struct NamedTwin
{
    TAVREC_STRUCT_FIELDS(NamedTwin, (Ref<TavrecString>) name, (int32_t) count);
};
// A reference the managed caller compares with its Equals.
struct Tagged
{
    TAVREC_STRUCT_FIELDS(Tagged, (int32_t) id, (Ref<TavrecObjectHeader>) tag);
};
// A nested struct (compared by its own Equals) beside a double (compared natively).
struct Nested
{
    TAVREC_STRUCT_FIELDS(Nested, (Named) inner, (double) weight);
};
// A reference through an interface type, and an enum field.
struct Shaped
{
    TAVREC_STRUCT_FIELDS(Shaped, (Ref<contracts::IShape>) shape, (contracts::Suit) suit);
};

// No fields: all its values are one value.
struct Blank
{
    TAVREC_STRUCT_FIELDS(Blank);
};

// Enums of the widths the Contracts enums leave out.
enum class Tone : int8_t
{
    Low = -1,
    High = 1,
};
enum class Letter : char16_t
{
    A = u'a',
    C = u'c',
};
enum class Level : int16_t
{
    Bottom = -1,
    Top = 1,
};
// The same numbers as contracts::Suit in another class.
enum class Rank : int32_t
{
    Ace = 1,
    Two = 2,
};
enum class Span : int64_t
{
    Near = 1,
    Far = 0x100000002,
    Behind = -56,
};
}
