// Boxed values through System.Object's slots: each primitive's text as the class library gives it,
// equality only with a box of the same type and value (hash codes agreeing), and enum values as
// their members' names, [Flags] enums as the names of their bits.

#include "tests/Tavrec/ContractClasses.h"

#include "libtavrec/vm/corlib/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace tavrec::vm;
using namespace contracts;

namespace
{
template <class V>
ManagedObject* Box(V value)
{
    return static_cast<ManagedObject*>(Object::BoxValue(ClassOf<V>(), &value));
}

std::string TextOf(ManagedObject* boxed)
{
    return String::ToUtf8(boxed->ToString());
}
}

TEST(BoxedValues, ToStringGivesTheValuesText)
{
    struct Case
    {
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* text;
    };
    const Case cases[] = {
        {Box(true), "True"},
        {Box(false), "False"},
        {Box(char16_t(u'x')), "x"},
        {Box(int8_t(-128)), "-128"},
        {Box(uint8_t(255)), "255"},
        {Box(int16_t(-32768)), "-32768"},
        {Box(uint16_t(65535)), "65535"},
        {Box(int32_t(-7)), "-7"},
        {Box(uint32_t(4294967295u)), "4294967295"},
        {Box(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Box(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Box(1.5f), "1.5"},
        {Box(0.1f), "0.1"},
        {Box(2.25), "2.25"},
        {Box(IntPtr{reinterpret_cast<void*>(intptr_t{-3})}), "-3"},
        {Box(UIntPtr{reinterpret_cast<void*>(uintptr_t{42})}), "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.boxed), c.text);
    // The float's text is the one float.ToString() gives.
    EXPECT_EQ(TextOf(Box(1.0f / 3.0f)), String::ToUtf8(corlib::FormatSingle(1.0f / 3.0f)));
}

TEST(BoxedValues, EqualsComparesValuesOfTheSameType)
{
    struct Case
    {
        ManagedObject* a; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* b; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        bool equal;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Box(int32_t(1)), Box(int32_t(1)), true},
        {Box(int32_t(1)), Box(int32_t(2)), false},
        {Box(int32_t(1)), Box(int64_t(1)), false},
        {Box(int32_t(1)), Box(1.0f), false},
        {Box(uint32_t(4294967295u)), Box(uint32_t(4294967295u)), true},
        {Box(true), Box(true), true},
        {Box(true), Box(false), false},
        {Box(0.0f), Box(-0.0f), true},
        {Box(nan), Box(nan), true},
        {Box(2.5), Box(2.5), true},
        {Box(char16_t(u'a')), Box(uint16_t(97)), false},
        {Box(IntPtr{nullptr}), Box(IntPtr{nullptr}), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << "case " << i;
        EXPECT_EQ(c.b->Equals(c.a), c.equal) << "case " << i;
        if (c.equal)
            EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode()) << "case " << i;
    }
    EXPECT_FALSE(Box(int32_t(1))->Equals(nullptr));
}

TEST(BoxedValues, EnumsPrintTheirMembersNames)
{
    struct Case
    {
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* text;
    };
    const Case cases[] = {
        {Box(Suit::Hearts), "Hearts"},
        {Box(Suit::Spades), "Spades"},
        {Box(Suit::Low), "Low"},
        {Box(static_cast<Suit>(3)), "3"}, // not flags: an undefined value is its number
        {Box(static_cast<Suit>(0)), "0"},
        {Box(Access::None), "None"},
        {Box(Access::ReadWrite), "ReadWrite"},            // an exact member wins
        {Box(static_cast<Access>(5)), "Read, Execute"},   // ascending order
        {Box(static_cast<Access>(7)), "ReadWrite, Execute"}, // highest values matched first
        {Box(static_cast<Access>(8)), "8"},               // bits no member names
        {Box(static_cast<Access>(12)), "12"},
        {Box(static_cast<Bits>(0)), "0"}, // 0 is named only by a member of value 0
        {Box(static_cast<Bits>(3)), "One, Two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.boxed), c.text);
}
