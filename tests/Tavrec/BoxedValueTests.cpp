// Boxed values through System.Object's slots: each primitive's text as the class library gives it,
// equality only with a box of the same type and value (hash codes agreeing), structs compared and
// hashed field by field, enum values as their members' names ([Flags] enums as the names of their
// bits), and the enum calls (order, hash, value, description, conversion) agreeing with the members.

#include "tests/Tavrec/BoxedStructClasses.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"

#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace tavrec::vm;
using namespace contracts;

namespace
{
// The C++ type alone picks the managed class, so int32_t(1) and int64_t(1) become boxes of
// different classes. Taking the value as a parameter gives literals and temporaries an address to
// pass to BoxValue.
template <class V>
ManagedObject* Box(V value)
{
    return static_cast<ManagedObject*>(Object::BoxValue(ClassOf<V>(), &value));
}

// Goes through the object's own ToString, so the text comes from whatever the boxed class
// supplies, and converts it to UTF-8 to compare with plain literals.
std::string TextOf(ManagedObject* boxed)
{
    return String::ToUtf8(boxed->ToString());
}
}

// Covers the primitives at the ends of their ranges, where a wrong width or sign would show:
// 4294967295 read as signed would print -1, and a byte of 255 likewise.
TEST(BoxedValues, ToStringGivesTheValuesText)
{
    struct Case
    {
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* text;
    };
    // These boxes are held only by this table, so it has to remain a local array that the
    // collector's stack scan can see.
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

// Equality needs the same class as well as the same value. Pairs that hold one number in two
// types, such as 1 as Int32 and as Int64, must differ.
TEST(BoxedValues, EqualsComparesValuesOfTheSameType)
{
    struct Case
    {
        ManagedObject* a; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* b; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        bool equal;
    };
    // A boxed NaN equals another boxed NaN, although nan == nan is false in C++. The struct test
    // below expects the opposite for a NaN held in a field.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The character a and the UInt16 97 have the same 16 bits and still differ by class. The zeros
    // 0.0 and -0.0 have different bits and are equal, so comparing raw memory would fail on both
    // rows.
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
        // Run in both directions, since a type check made on one side only could pass one way and
        // fail the other.
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << "case " << i;
        EXPECT_EQ(c.b->Equals(c.a), c.equal) << "case " << i;
        // Hashes are compared only for equal pairs; unequal values are free to share one. The rule
        // bites for 0.0 and -0.0, whose differing bits must still hash alike.
        if (c.equal)
        {
            EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode()) << "case " << i;
        }
    }
    // A null argument is an ordinary unequal case, not an error.
    EXPECT_FALSE(Box(int32_t(1))->Equals(nullptr));
}

// A value with an exact member prints that name. Otherwise a flags enum is split into named bits,
// and a plain enum prints its number.
TEST(BoxedValues, EnumsPrintTheirMembersNames)
{
    struct Case
    {
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* text;
    };
    // Access 7 shows the split: ReadWrite takes 3, Execute takes the remaining 4, and the names
    // are then joined in ascending order. Access 12 is 8 + 4; since no member names 8, the whole
    // value is printed as a number instead of a partial list.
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

namespace
{
using tavrec::icalls::EnumCalls::MonoEnumInfo;

// Folds both outcomes into one string, so a test can check for an exception class or for no
// exception with the same comparison.
std::string ExceptionClassOf(TavrecException* exception)
{
    return exception != nullptr ? exception->klass->name : "nothing thrown";
}

// Enum.CompareTo as managed code calls it (with the box as receiver).
int32_t CompareTo(ManagedObject* self, TavrecObjectHeader* other, std::string* thrown = nullptr)
{
    // Looked up by name and parameter count, so the call takes the path of a managed caller and
    // not a direct C++ call to the icall.
    const TavrecMethod* compareTo = Class::GetMethodFromName(g_CoreClasses.enumClass, "CompareTo", 1);
    EXPECT_NE(compareTo, nullptr);
    // The argument is passed as the address of the local reference. A null other therefore arrives
    // as a slot holding null, not as a missing argument.
    void* arguments[] = {&other};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = Runtime::Invoke(compareTo, self, arguments, &exception);
    if (thrown != nullptr)
        *thrown = ExceptionClassOf(exception);
    // The result is a boxed Int32. With no result the function returns 0, the same number as for
    // equal values, so a caller that expects an exception must look at thrown.
    return result != nullptr ? *static_cast<int32_t*>(Object::UnboxedData(result)) : 0;
}
}

// Two boxed structs are equal when their class is the same and every field is equal, with
// reference fields asked through their own Equals.
TEST(BoxedValues, StructsEqualFieldByField)
{
    struct Case
    {
        const char* what;
        ManagedObject* a; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* b; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        bool equal;
    };
    // Two separate strings with one text: a comparison by reference would call them different and
    // fail the rows that expect equal content.
    TavrecString* tile = String::New("tile");
    TavrecString* tileAgain = String::New("tile");
    TavrecString* tale = String::New("tale");
    ManagedObject* five = Box(int32_t(5));
    ManagedObject* fiveAgain = Box(int32_t(5));
    // A class whose Equals goes by identity, so two instances differ while one instance equals
    // itself.
    Stranger* stranger = New<Stranger>();
    // One shared instance for the interface rows; the row with another implementor makes a second
    // Tile from the same arguments and must still differ.
    Tile* square = New<Tile>(2, tile);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The same box is used on both sides and must not equal itself, because its NaN field does
    // not. A shortcut that returns true for identical references would break this row.
    ManagedObject* withNan = Box(boxed::Nested{{tile, 3}, nan});
    // The rows usually change one thing at a time, so a failure points to one kind of field. Named
    // and NamedTwin get the same field values, which leaves the class as the only difference.
    const Case cases[] = {
        {"strings by content", Box(boxed::Named{tile, 3}), Box(boxed::Named{tileAgain, 3}), true},
        {"another string", Box(boxed::Named{tile, 3}), Box(boxed::Named{tale, 3}), false},
        {"another int", Box(boxed::Named{tile, 3}), Box(boxed::Named{tile, 4}), false},
        {"null strings", Box(boxed::Named{nullptr, 3}), Box(boxed::Named{nullptr, 3}), true},
        {"a null string", Box(boxed::Named{nullptr, 3}), Box(boxed::Named{tile, 3}), false},
        {"another struct class", Box(boxed::Named{tile, 3}), Box(boxed::NamedTwin{tile, 3}), false},
        {"a struct and an int", Box(boxed::Named{nullptr, 3}), Box(int32_t(3)), false},
        {"references by their Equals", Box(boxed::Tagged{1, five}), Box(boxed::Tagged{1, fiveAgain}), true},
        {"strings through Equals", Box(boxed::Tagged{1, tile}), Box(boxed::Tagged{1, tileAgain}), true},
        {"one reference", Box(boxed::Tagged{1, stranger}), Box(boxed::Tagged{1, stranger}), true},
        {"identity Equals", Box(boxed::Tagged{1, stranger}), Box(boxed::Tagged{1, New<Stranger>()}), false},
        {"null references", Box(boxed::Tagged{1, nullptr}), Box(boxed::Tagged{1, nullptr}), true},
        {"a null reference", Box(boxed::Tagged{1, nullptr}), Box(boxed::Tagged{1, stranger}), false},
        {"references equal, ints not", Box(boxed::Tagged{1, five}), Box(boxed::Tagged{2, five}), false},
        {"nested structs", Box(boxed::Nested{{tile, 3}, 0.5}), Box(boxed::Nested{{tileAgain, 3}, 0.5}), true},
        {"nested field differs", Box(boxed::Nested{{tile, 3}, 0.5}), Box(boxed::Nested{{tale, 3}, 0.5}), false},
        {"doubles differ", Box(boxed::Nested{{tile, 3}, 0.5}), Box(boxed::Nested{{tile, 3}, 0.25}), false},
        {"+0 and -0", Box(boxed::Nested{{tile, 3}, 0.0}), Box(boxed::Nested{{tile, 3}, -0.0}), true},
        {"NaN field, one box", withNan, withNan, false},
        {"interface reference", Box(boxed::Shaped{square, Suit::Hearts}), Box(boxed::Shaped{square, Suit::Hearts}), true},
        {"enum field", Box(boxed::Shaped{square, Suit::Hearts}), Box(boxed::Shaped{square, Suit::Spades}), false},
        {"other implementor", Box(boxed::Shaped{square, Suit::Hearts}), Box(boxed::Shaped{New<Tile>(2, tile), Suit::Hearts}), false},
        {"no fields", Box(boxed::Blank{}), Box(boxed::Blank{}), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b->Equals(c.a), c.equal) << c.what;
        if (c.equal)
        {
            // Equal structs may hold different string or box objects, so this holds only if the
            // hash is built from field contents and not from addresses.
            EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode()) << c.what;
        }
    }
    EXPECT_FALSE(Box(boxed::Named{tile, 3})->Equals(nullptr));
}

// The expected hash is the exclusive or of the field hashes, with a nested struct contributing its
// own folded value.
TEST(BoxedValues, StructHashesFoldTheirFields)
{
    TavrecString* tile = String::New("tile");
    ManagedObject* five = Box(int32_t(5));
    Tile* square = New<Tile>(2, tile);
    struct Case
    {
        const char* what;
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        int32_t hash;
    };
    // Reused for the nested row, where the inner struct holds the same two fields.
    const int32_t named = String::GetHash(tile) ^ 3;
    // A null field contributes 0, so a null string with 3 gives 0 ^ 3 = 3. A struct without fields
    // gives 0, the starting value of the fold. The enum field adds its number, 2 for Spades.
    const Case cases[] = {
        {"string and int", Box(boxed::Named{tile, 3}), named},
        {"null string", Box(boxed::Named{nullptr, 3}), 3},
        {"int and a reference's hash", Box(boxed::Tagged{7, five}), 7 ^ five->GetHashCode()},
        {"null reference", Box(boxed::Tagged{7, nullptr}), 7},
        {"nested struct and double", Box(boxed::Nested{{tile, 3}, 0.5}), named ^ Box(0.5)->GetHashCode()},
        {"interface reference and enum", Box(boxed::Shaped{square, Suit::Spades}), square->GetHashCode() ^ 2},
        {"no fields", Box(boxed::Blank{}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.boxed->GetHashCode(), c.hash) << c.what;
}

// An enum box equals only a box of the same enum with the same value; a box of the underlying
// integer does not count.
TEST(BoxedValues, EnumsEqualTheSameClassAndValueOnly)
{
    struct Case
    {
        const char* what;
        ManagedObject* a; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* b; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        bool equal;
    };
    // Far is 0x100000002, so its low 32 bits are 2. Setting it against a Span of 2 fails any
    // comparison that looks at only half of the value. Hearts and Ace are both 1 and differ by
    // class alone.
    const Case cases[] = {
        {"same member", Box(Suit::Hearts), Box(Suit::Hearts), true},
        {"another member", Box(Suit::Hearts), Box(Suit::Spades), false},
        {"another enum, same number", Box(Suit::Hearts), Box(boxed::Rank::Ace), false},
        {"the underlying integer", Box(Suit::Hearts), Box(int32_t(1)), false},
        {"byte-wide", Box(Access::ReadWrite), Box(Access::ReadWrite), true},
        {"byte enum and byte", Box(Access::Read), Box(uint8_t(1)), false},
        {"signed byte", Box(boxed::Tone::Low), Box(boxed::Tone::Low), true},
        {"char-wide", Box(boxed::Letter::A), Box(boxed::Letter::C), false},
        {"char enum and char", Box(boxed::Letter::A), Box(u'a'), false},
        {"high half", Box(boxed::Span::Far), Box(static_cast<boxed::Span>(2)), false},
        {"64-bit", Box(boxed::Span::Far), Box(boxed::Span::Far), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b->Equals(c.a), c.equal) << c.what;
        if (c.equal)
        {
            // The byte-wide, signed byte and 64-bit rows check here that the hash reads the width
            // of the underlying type.
            EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode()) << c.what;
        }
    }
    EXPECT_FALSE(Box(Suit::Hearts)->Equals(nullptr));
}

// The hash depends on the width and sign of the underlying type, so the same number can hash
// differently in two enums.
TEST(BoxedValues, EnumHashesFollowTheUnderlyingType)
{
    struct Case
    {
        const char* what;
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        int32_t hash;
    };
    // A value of -1 gives -1 for SByte but 0xFFFF for Int16. For Int64 the halves are combined:
    // Far gives 2 ^ 1 = 3, and -1 gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    const Case cases[] = {
        {"SByte sign-extended", Box(boxed::Tone::Low), -1},
        {"Byte", Box(static_cast<Access>(200)), 200},
        {"Char", Box(static_cast<boxed::Letter>(0xFFFF)), 0xFFFF},
        {"UInt16", Box(static_cast<Bits>(0xFFFF)), 0xFFFF},
        {"Int16 zero-extended", Box(boxed::Level::Bottom), 0xFFFF},
        {"Int32", Box(Suit::Low), -1},
        {"Int64 low xor high", Box(boxed::Span::Far), 3},
        {"Int64 -1", Box(static_cast<boxed::Span>(-1)), 0},
    };
    for (const Case& c : cases)
    {
        // The box's own slot and the direct enum call are checked against the same number, so the
        // two routes cannot drift apart.
        EXPECT_EQ(c.boxed->GetHashCode(), c.hash) << c.what;
        EXPECT_EQ(tavrec::icalls::EnumCalls::GetHashCode(c.boxed), c.hash) << c.what;
    }
}

// Ordering follows the signed or unsigned underlying value. A null sorts before any member, and a
// box of another class is refused.
TEST(BoxedValues, EnumCompareToOrdersByTheUnderlyingValue)
{
    struct Case
    {
        const char* what;
        ManagedObject* self; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        TavrecObjectHeader* other; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        int32_t order;
    };
    // Char is the one type here whose result is a difference, 97 - 99 = -2; the other rows give
    // -1, 0 or 1. Low is -1 and still comes after null.
    const Case cases[] = {
        {"less", Box(Suit::Hearts), Box(Suit::Spades), -1},
        {"greater", Box(Suit::Spades), Box(Suit::Hearts), 1},
        {"same", Box(Suit::Spades), Box(Suit::Spades), 0},
        {"signed", Box(Suit::Low), Box(Suit::Hearts), -1},
        {"signed byte", Box(boxed::Tone::Low), Box(boxed::Tone::High), -1},
        {"Char: the difference", Box(boxed::Letter::A), Box(boxed::Letter::C), -2},
        {"64-bit by the high half", Box(boxed::Span::Far), Box(boxed::Span::Near), 1},
        {"after null", Box(Suit::Low), nullptr, 1},
    };
    for (const Case& c : cases)
    {
        std::string thrown;
        EXPECT_EQ(CompareTo(c.self, c.other, &thrown), c.order) << c.what;
        // Needed because the helper also returns 0 after an exception, which would pass for the
        // row that expects 0.
        EXPECT_EQ(thrown, "nothing thrown") << c.what;
    }
    // Both strangers hold 1, the same number as Hearts, so only their class can cause the
    // ArgumentException. The returned order is ignored here.
    for (TavrecObjectHeader* stranger : {Box(boxed::Rank::Ace), Box(int32_t(1))})
    {
        std::string thrown;
        CompareTo(Box(Suit::Hearts), stranger, &thrown);
        EXPECT_EQ(thrown, "ArgumentException") << stranger->klass->name;
    }
    // CompareValueTo rejects the null that CompareTo accepts. The rfind from position 0 is a
    // prefix test: only the class name at the start is checked, not the message.
    EXPECT_EQ(ovrintest::ManagedExceptionOf([] { tavrec::icalls::EnumCalls::CompareValueTo(Box(Suit::Hearts), nullptr); })
                  .rfind("ArgumentNullException", 0),
              0u);
}

// get_enum_info, ToObject, get_value and ToString tell the same members.
TEST(BoxedValues, EnumCallsAgreeWithTheMembers)
{
    // One member in three forms: its name, a box of the enum and a box of the underlying type. The
    // last two hold the same number but are never equal to each other.
    struct Member
    {
        const char* name;
        ManagedObject* boxed; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* underlying; // managed-pointer-lint: allowed (a table of cases on the test's stack)
    };
    // The members sit in the case itself, on the scanned stack (a vector's block is not scanned).
    struct Case
    {
        TavrecClass* klass;
        TavrecClass* underlying;
        // Says how many entries of members are in use. Enums with two members leave the third
        // entry null, so loops must stop at count.
        int32_t count;
        Member members[3];
    };
    // The enums cover underlying types of one, two, four and eight bytes, with negative members
    // where the type is signed.
    const Case cases[] = {
        {ClassOf<Suit>(),
         g_CoreClasses.int32Class,
         3,
         {{"Hearts", Box(Suit::Hearts), Box(int32_t(1))}, {"Spades", Box(Suit::Spades), Box(int32_t(2))}, {"Low", Box(Suit::Low), Box(int32_t(-1))}}},
        {ClassOf<boxed::Rank>(), g_CoreClasses.int32Class, 2, {{"Ace", Box(boxed::Rank::Ace), Box(int32_t(1))}, {"Two", Box(boxed::Rank::Two), Box(int32_t(2))}}},
        {ClassOf<boxed::Letter>(), g_CoreClasses.charClass, 2, {{"A", Box(boxed::Letter::A), Box(u'a')}, {"C", Box(boxed::Letter::C), Box(u'c')}}},
        {ClassOf<boxed::Tone>(), g_CoreClasses.sbyteClass, 2, {{"Low", Box(boxed::Tone::Low), Box(int8_t(-1))}, {"High", Box(boxed::Tone::High), Box(int8_t(1))}}},
        {ClassOf<boxed::Level>(),
         g_CoreClasses.int16Class,
         2,
         {{"Bottom", Box(boxed::Level::Bottom), Box(int16_t(-1))}, {"Top", Box(boxed::Level::Top), Box(int16_t(1))}}},
        {ClassOf<boxed::Span>(),
         g_CoreClasses.int64Class,
         3,
         {{"Near", Box(boxed::Span::Near), Box(int64_t(1))},
          {"Far", Box(boxed::Span::Far), Box(int64_t(0x100000002))},
          {"Behind", Box(boxed::Span::Behind), Box(int64_t(-56))}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass->name);
        TavrecObjectHeader* type = ovrintest::TypeOfClass(c.klass);
        // Compared as pointers, so this relies on one type object for each class.
        EXPECT_EQ(tavrec::icalls::EnumCalls::GetUnderlyingType(type), ovrintest::TypeOfClass(c.underlying));
        MonoEnumInfo info{};
        tavrec::icalls::EnumCalls::GetEnumInfo(type, &info);
        EXPECT_EQ(info.utype, ovrintest::TypeOfClass(c.underlying));
        // Asserted, not just expected, because the loop below indexes both arrays up to count and
        // would read past a shorter one.
        ASSERT_EQ(info.names->maxLength, c.count);
        ASSERT_EQ(info.values->maxLength, c.count);
        for (int32_t i = 0; i < c.count; ++i)
        {
            const Member& member = c.members[i];
            SCOPED_TRACE(member.name);
            // The elements are references, so the element address points to a string pointer and
            // has to be dereferenced once.
            auto* name = *static_cast<TavrecString**>(Array::GetElementAddress(info.names, sizeof(TavrecString*), size_t(i)));
            EXPECT_EQ(String::ToUtf8(name), member.name) << "declaration order";
            // The step comes from the array's own element size because the width varies: one byte
            // for Tone, eight for Span. A fixed size would land on the wrong element from index 1
            // on. The raw value is boxed as the enum so that Equals and ToString can be used on
            // it.
            auto* value = static_cast<ManagedObject*>(
                Object::BoxValue(c.klass, Array::GetElementAddress(info.values, info.values->klass->elementSize, size_t(i))));
            EXPECT_TRUE(value->Equals(member.boxed));
            EXPECT_EQ(TextOf(value), member.name);
            // GetValue has to return a box of the underlying class; a box of the enum would fail
            // this Equals even with the right number.
            auto* underlying = static_cast<ManagedObject*>(tavrec::icalls::EnumCalls::GetValue(member.boxed));
            EXPECT_TRUE(underlying->Equals(member.underlying));
            // The way back: the underlying number and the enum's type must produce a box equal to
            // the member.
            auto* made = static_cast<ManagedObject*>(tavrec::icalls::EnumCalls::ToObject(type, member.underlying));
            EXPECT_TRUE(made->Equals(member.boxed));
            EXPECT_EQ(TextOf(made), member.name);
        }
    }
}

// The source's own type decides how it is widened, and the target enum's width then decides what
// is kept.
TEST(BoxedValues, EnumToObjectWidensEachSourceBySign)
{
    struct Case
    {
        const char* what;
        TavrecClass* klass;
        ManagedObject* source; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        ManagedObject* expected; // managed-pointer-lint: allowed (a table of cases on the test's stack)
    };
    // Byte 200 and sbyte -56 share the bits 0xC8 but become 200 and -56 in a 64-bit enum.
    // Narrowing keeps the low bits: 0x10061 cut to 16 bits is 0x61, the letter a, and 255 cut to a
    // signed byte is -1. Another enum is accepted as a source, and true counts as 1.
    const Case cases[] = {
        {"byte 200", ClassOf<boxed::Span>(), Box(uint8_t(200)), Box(static_cast<boxed::Span>(200))},
        {"sbyte -56", ClassOf<boxed::Span>(), Box(int8_t(-56)), Box(boxed::Span::Behind)},
        {"ushort", ClassOf<boxed::Span>(), Box(uint16_t(0xFFFF)), Box(static_cast<boxed::Span>(0xFFFF))},
        {"short", ClassOf<boxed::Span>(), Box(int16_t(-1)), Box(static_cast<boxed::Span>(-1))},
        {"uint", ClassOf<boxed::Span>(), Box(uint32_t(0xFFFFFFFF)), Box(static_cast<boxed::Span>(0xFFFFFFFF))},
        {"another enum", ClassOf<boxed::Span>(), Box(Suit::Low), Box(static_cast<boxed::Span>(-1))},
        {"cut to Char", ClassOf<boxed::Letter>(), Box(int32_t(0x10061)), Box(boxed::Letter::A)},
        {"Char", ClassOf<boxed::Letter>(), Box(u'c'), Box(boxed::Letter::C)},
        {"Boolean", ClassOf<boxed::Rank>(), Box(true), Box(boxed::Rank::Ace)},
        {"cut to SByte", ClassOf<boxed::Tone>(), Box(uint8_t(255)), Box(boxed::Tone::Low)},
    };
    for (const Case& c : cases)
    {
        auto* made = static_cast<ManagedObject*>(tavrec::icalls::EnumCalls::ToObject(ovrintest::TypeOfClass(c.klass), c.source));
        // Checked first so that a box of the wrong class is reported as such, and not as an
        // unequal value by the Equals below.
        ASSERT_EQ(made->klass, c.klass) << c.what;
        EXPECT_TRUE(made->Equals(c.expected)) << c.what << ": " << TextOf(made);
    }
}
