#include "libtavrec/icalls/ArrayCalls.h"
#include "libtavrec/icalls/Base64.h"
#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/icalls/RandomCalls.h"
#include "libtavrec/icalls/StringCalls.h"
#include "libtavrec/icalls/TimeCalls.h"
#include "libtavrec/os/Random.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/NativeCallTests.tav.h"
#include "tests/Tavrec/TypeObjects.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::icalls;

namespace
{
struct Thrown
{
    std::string className;
    std::string message;
};

template <class Action>
Thrown ThrownBy(Action&& action)
{
    try
    {
        action();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        TavrecException* exception = wrapper.GetException();
        return {exception->klass->name, exception->message != nullptr ? String::ToUtf8(exception->message) : ""};
    }
    return {"nothing thrown", ""};
}

std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

std::vector<std::string> Texts(TavrecArray* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->maxLength; ++i)
        texts.push_back(Text(*static_cast<TavrecString**>(Array::GetElementAddress(array, sizeof(void*), size_t(i)))));
    return texts;
}

TavrecArray* Chars(const char16_t* units)
{
    const size_t count = std::char_traits<char16_t>::length(units);
    TavrecArray* array = Array::AllocateOfElementClass(g_CoreClasses.charClass, int32_t(count));
    std::memcpy(Array::GetElementAddress(array, 2, 0), units, count * 2);
    return array;
}

TavrecArray* Ints(std::initializer_list<int32_t> values)
{
    TavrecArray* array = Array::AllocateOfElementClass(g_CoreClasses.int32Class, int32_t(values.size()));
    std::memcpy(Array::GetElementAddress(array, 4, 0), values.begin(), values.size() * 4);
    return array;
}

int32_t IntAt(TavrecArray* array, int32_t position)
{
    return *static_cast<int32_t*>(Array::GetElementAddress(array, 4, size_t(position)));
}
}

TEST(StringCalls, SplitTable)
{
    struct Case
    {
        const char* text;
        int32_t count;
        int32_t options;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b,,c", 10, 0, {"a", "b", "", "c"}},
        {"a,b,,c", 10, 1, {"a", "b", "c"}},
        {"a,b,c", 2, 0, {"a", "b,c"}},
        {",,a,,b,,", 10, 1, {"a", "b"}},
        {",,a,,b,,", 2, 1, {"a", "b,,"}},
        {",,a,,", 5, 1, {"a"}},
        {",,a,,", 1, 1, {",,a,,"}},
        {",,,", 10, 1, {}},
        {",,,", 10, 0, {"", "", "", ""}},
        {"", 10, 0, {""}},
        {"", 2, 1, {}},
        {"abc", 10, 0, {"abc"}},
        {"a;b,c", 10, 0, {"a", "b", "c"}},
        {"a,b", 0, 0, {"a,b"}},
        {"a,", 10, 0, {"a", ""}},
        {"a,,", 2, 0, {"a", ","}},
    };
    TavrecArray* separators = Chars(u",;");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " count " + std::to_string(c.count) + " options " + std::to_string(c.options));
        TavrecString* text = String::New(c.text);
        TavrecArray* result = StringCalls::InternalSplit(text, separators, c.count, c.options);
        EXPECT_EQ(Texts(result), c.pieces);
        EXPECT_STREQ(result->klass->name, "String[]");
    }
    // The single-element result of a plain text is the text itself; a trimmed one is a copy.
    TavrecString* text = String::New("abc");
    EXPECT_EQ(*static_cast<TavrecString**>(Array::GetElementAddress(StringCalls::InternalSplit(text, separators, 10, 0), 8, 0)), text);
    TavrecString* padded = String::New(",,a,,");
    EXPECT_EQ(*static_cast<TavrecString**>(Array::GetElementAddress(StringCalls::InternalSplit(padded, separators, 1, 1), 8, 0)), padded);
    // An empty separator set matches nothing.
    EXPECT_EQ(Texts(StringCalls::InternalSplit(String::New("a,b"), Chars(u""), 10, 0)), std::vector<std::string>{"a,b"});
}

TEST(StringCalls, InterningAllocationAndConstructors)
{
    TavrecString* first = String::New("interned by the split tests");
    TavrecString* second = String::New("interned by the split tests");
    EXPECT_EQ(StringCalls::InternalIsInterned(first), nullptr);
    TavrecString* interned = StringCalls::InternalIntern(first);
    EXPECT_EQ(StringCalls::InternalIntern(second), interned);
    EXPECT_NE(interned, first);
    EXPECT_NE(interned, second);
    EXPECT_EQ(StringCalls::InternalIsInterned(second), interned);

    TavrecString* allocated = StringCalls::InternalAllocateStr(5);
    EXPECT_EQ(allocated->length, 5);
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_EQ(allocated->chars[i], 0);

    const Thrown thrown = ThrownBy([] { StringCalls::RedirectToCreateString(); });
    EXPECT_EQ(thrown.className, "NotSupportedException");
    EXPECT_NE(thrown.message.find(" : Unsupported internal call for TAVREC:String::RedirectToCreateString - "
                                  "\"All String constructors should be redirected to String.CreateString.\""),
              std::string::npos)
        << thrown.message;
}

TEST(ArrayCalls, CreateInstanceByElementTypeLengthsAndBounds)
{
    TavrecObjectHeader* ofInts = ovrintest::TypeOfClass(g_CoreClasses.int32Class);
    auto three = ArrayOf<int32_t>::New(1);
    three->Set(0, 3);
    TavrecArray* vector = ArrayCalls::CreateInstanceImpl(ofInts, three, nullptr);
    EXPECT_EQ(vector->klass, Array::GetArrayClass(g_CoreClasses.int32Class, 1, false));
    EXPECT_EQ(vector->bounds, nullptr);
    EXPECT_EQ(Array::GetLength(vector), 3);

    auto lengths = ArrayOf<int32_t>::New(2);
    lengths->Set(0, 2);
    lengths->Set(1, 5);
    auto bounds = ArrayOf<int32_t>::New(2);
    bounds->Set(0, -1);
    TavrecArray* grid = ArrayCalls::CreateInstanceImpl(ovrintest::TypeOfClass(g_CoreClasses.stringClass), lengths, bounds);
    EXPECT_EQ(grid->klass->rank, 2);
    EXPECT_EQ(Array::GetLength(grid), 10);
    EXPECT_EQ(ArrayCalls::GetLowerBound(grid, 0), -1);
    EXPECT_EQ(ArrayCalls::GetLength(grid, 1), 5);

    auto fromOne = ArrayOf<int32_t>::New(1);
    fromOne->Set(0, 1);
    EXPECT_EQ(ArrayCalls::GetLowerBound(ArrayCalls::CreateInstanceImpl(ofInts, three, fromOne), 0), 1) << "one dimension, not from 0";
    three->Set(0, -3);
    const Thrown negative = ThrownBy([&] { ArrayCalls::CreateInstanceImpl(ofInts, three, nullptr); });
    EXPECT_EQ(negative.className, "OverflowException");
    EXPECT_EQ(negative.message, "Arithmetic operation resulted in an overflow.");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::CreateInstanceImpl(ofInts, lengths, fromOne); }).className, "ArgumentException");
}

TEST(ArrayCalls, DimensionsAndIndexVectors)
{
    TavrecClass* ints2 = Array::GetArrayClass(g_CoreClasses.int32Class, 2, false);
    const int32_t lengths[] = {2, 3};
    const int32_t lowerBounds[] = {1, 5};
    TavrecArray* grid = Array::AllocateMultiDimensional(ints2, lengths, lowerBounds);
    for (int32_t i = 0; i < 6; ++i)
        *static_cast<int32_t*>(Array::GetElementAddress(grid, 4, size_t(i))) = i * 10;
    EXPECT_EQ(ArrayCalls::GetRank(grid), 2);
    EXPECT_EQ(ArrayCalls::GetLength(grid, 1), 3);
    EXPECT_EQ(ArrayCalls::GetLowerBound(grid, 1), 5);
    // (2, 7) is flat position 1 * 3 + 2.
    TavrecObjectHeader* value = ArrayCalls::GetValue(grid, Ints({2, 7}));
    EXPECT_EQ(value->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(value)), 50);
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetValue(grid, Ints({3, 5})); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetValue(grid, Ints({0, 5})); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetValue(grid, Ints({1})); }).className, "ArgumentException");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetValue(grid, nullptr); }).className, "ArgumentNullException");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetLength(grid, 2); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::GetLowerBound(grid, -1); }).className, "IndexOutOfRangeException");

    int32_t seven = 7;
    ArrayCalls::SetValue(grid, Object::BoxValue(g_CoreClasses.int32Class, &seven), Ints({1, 6}));
    EXPECT_EQ(IntAt(grid, 1), 7);
    TavrecArray* vector = Ints({4, 5, 6});
    EXPECT_EQ(ArrayCalls::GetLength(vector, 0), 3);
    EXPECT_EQ(ArrayCalls::GetLowerBound(vector, 0), 0);
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::SetValue(vector, nullptr, Ints({3})); }).className, "IndexOutOfRangeException");

    // A clone keeps lengths, bounds and contents, with its own bounds record.
    auto* copy = ArrayCalls::Clone(grid);
    EXPECT_NE(copy->bounds, grid->bounds);
    EXPECT_EQ(ArrayCalls::GetLowerBound(copy, 1), 5);
    EXPECT_EQ(IntAt(copy, 5), 50);
    EXPECT_EQ(static_cast<TavrecArray*>(ObjectCalls::MemberwiseClone(grid))->bounds[0].lowerBound, 1);
}

TEST(ArrayCalls, ElementStores)
{
    TavrecArray* ints = Ints({1, 2, 3});
    const Thrown thrown = ThrownBy([&] { ArrayCalls::SetValueImpl(ints, String::New("x"), 0); });
    EXPECT_EQ(thrown.className, "InvalidCastException");
    EXPECT_EQ(thrown.message, "Unable to cast object of type 'String' to type 'Int32'.");
    int64_t wide = 5;
    EXPECT_EQ(ThrownBy([&] { ArrayCalls::SetValueImpl(ints, Object::BoxValue(g_CoreClasses.int64Class, &wide), 0); }).className,
              "InvalidCastException");
    ArrayCalls::SetValueImpl(ints, nullptr, 1);
    EXPECT_EQ(IntAt(ints, 1), 0);
    EXPECT_EQ(IntAt(ints, 2), 3);

    TavrecArray* objects = Array::AllocateOfElementClass(g_CoreClasses.objectClass, 2);
    TavrecString* text = String::New("kept");
    ArrayCalls::SetValueImpl(objects, text, 1);
    EXPECT_EQ(ArrayCalls::GetValueImpl(objects, 1), text);
    ArrayCalls::ClearInternal(ints, 0, 3);
    EXPECT_EQ(IntAt(ints, 2), 0);
}

TEST(ArrayCalls, BlockCopies)
{
    TavrecArray* objects = Array::AllocateOfElementClass(g_CoreClasses.objectClass, 4);
    TavrecArray* ints = Ints({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(ArrayCalls::FastCopy(objects, 0, ints, 0, 2));
    EXPECT_FALSE(ArrayCalls::FastCopy(ints, 7, ints, 0, 2));
    EXPECT_FALSE(ArrayCalls::FastCopy(ints, 0, ints, 0x7FFFFFFF, 2)); // no wrap-around
    EXPECT_FALSE(ArrayCalls::FastCopy(ints, 0, Array::AllocateOfElementClass(g_CoreClasses.int64Class, 8), 0, 2));
    // Overlapping ranges of one array copy as through a temporary.
    EXPECT_TRUE(ArrayCalls::FastCopy(ints, 0, ints, 2, 5));
    const int32_t expected[] = {0, 1, 0, 1, 2, 3, 4, 7};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(IntAt(ints, i), expected[i]) << i;

    TavrecArray* four = Array::AllocateOfElementClass(g_CoreClasses.byteClass, 4);
    EXPECT_FALSE(BufferCalls::BlockCopyInternal(four, 2, four, 0, 4));
    EXPECT_FALSE(BufferCalls::BlockCopyInternal(four, 0, four, 0x7FFFFFFF, 4));
    EXPECT_TRUE(BufferCalls::BlockCopyInternal(ints, 4, four, 0, 4));
    EXPECT_EQ(BufferCalls::GetByteInternal(four, 0), 1);
    BufferCalls::SetByteInternal(four, 3, 0x1FF);
    EXPECT_EQ(BufferCalls::GetByteInternal(four, 3), 0xFF);
    EXPECT_EQ(ThrownBy([&] { BufferCalls::BlockCopyInternal(nullptr, 0, four, 0, 1); }).message, "");
    EXPECT_EQ(ThrownBy([&] { BufferCalls::BlockCopyInternal(four, 0, nullptr, 0, 1); }).className, "ArgumentNullException");
    EXPECT_EQ(BufferCalls::ByteLengthInternal(ints), 32);
    EXPECT_EQ(BufferCalls::ByteLengthInternal(Array::AllocateRank2(Array::GetArrayClass(g_CoreClasses.doubleClass, 2, false), 3, 5)), 120);
}

TEST(ArrayCalls, ByteLengthsBeyond32BitsAreRefused)
{
    // An array record as a 65536 x 65536 int array would have (never allocated): its byte length
    // is 2^34, which 32-bit arithmetic wraps to 0.
    TavrecClass* ints2 = Array::GetArrayClass(g_CoreClasses.int32Class, 2, false);
    TavrecArrayBounds bounds[2] = {{65536, 0}, {65536, 0}};
    TavrecArray record{};
    record.klass = ints2;
    record.bounds = bounds;
    record.maxLength = 0;
    EXPECT_EQ(Array::GetByteLength(&record), uint64_t(1) << 34);
    EXPECT_EQ(ThrownBy([&] { BufferCalls::ByteLengthInternal(&record); }).className, "OverflowException");
    // A copy into it is checked against the true length, not a wrapped one.
    TavrecArray* four = Array::AllocateOfElementClass(g_CoreClasses.byteClass, 4);
    EXPECT_FALSE(BufferCalls::BlockCopyInternal(&record, 0, four, 0, 8));
}

TEST(ObjectCalls, IdentityAndValueTypes)
{
    TavrecString* text = String::New("same");
    EXPECT_EQ(ObjectCalls::InternalGetHashCode(text), ObjectCalls::InternalGetHashCode(text));
    EXPECT_EQ(ObjectCalls::ObjectAddress(text), reinterpret_cast<intptr_t>(text));
    auto* copy = static_cast<TavrecString*>(ObjectCalls::MemberwiseClone(text));
    EXPECT_NE(copy, text);
    EXPECT_EQ(Text(copy), "same");

    zoo::Labelled a{7, String::New("label")};
    zoo::Labelled b{7, String::New("label")};
    TavrecObjectHeader* boxedA = Object::BoxValue(ClassOf<zoo::Labelled>(), &a);
    TavrecObjectHeader* boxedB = Object::BoxValue(ClassOf<zoo::Labelled>(), &b);
    TavrecArray* fields = Ints({1});
    EXPECT_TRUE(ValueTypeCalls::InternalEquals(boxedA, boxedB, &fields));
    EXPECT_EQ(fields, nullptr);
    zoo::Labelled c{8, String::New("label")};
    EXPECT_FALSE(ValueTypeCalls::InternalEquals(boxedA, Object::BoxValue(ClassOf<zoo::Labelled>(), &c), &fields));
    EXPECT_EQ(fields, nullptr);
    EXPECT_EQ(ValueTypeCalls::InternalGetHashCode(boxedA, &fields), 7 ^ String::GetHash(a.label));
    EXPECT_EQ(fields, nullptr);
    EXPECT_EQ(ThrownBy([&] { ValueTypeCalls::InternalEquals(boxedA, nullptr, &fields); }).className, "ArgumentNullException");
    zoo::Point point{1, 2};
    EXPECT_FALSE(ValueTypeCalls::InternalEquals(boxedA, Object::BoxValue(ClassOf<zoo::Point>(), &point), &fields));

    // NaN is never equal, +0 equals -0; a reference goes back to the managed caller as a pair.
    callstest::Measured nan{std::nan(""), 1, nullptr};
    TavrecObjectHeader* boxedNan = Object::BoxValue(ClassOf<callstest::Measured>(), &nan);
    EXPECT_FALSE(ValueTypeCalls::InternalEquals(boxedNan, boxedNan, &fields));
    EXPECT_EQ(fields, nullptr);
    callstest::Measured plus{0.0, 1, text}, minus{-0.0, 1, copy};
    TavrecObjectHeader* boxedPlus = Object::BoxValue(ClassOf<callstest::Measured>(), &plus);
    EXPECT_FALSE(ValueTypeCalls::InternalEquals(boxedPlus, Object::BoxValue(ClassOf<callstest::Measured>(), &minus), &fields));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->maxLength, 2);
    EXPECT_EQ(*static_cast<TavrecObjectHeader**>(Array::GetElementAddress(fields, 8, 0)), text);
    EXPECT_EQ(*static_cast<TavrecObjectHeader**>(Array::GetElementAddress(fields, 8, 1)), copy);
    EXPECT_EQ(ValueTypeCalls::InternalGetHashCode(boxedPlus, &fields), 1);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->maxLength, 2); // the double and the reference
}

TEST(ObjectCalls, Enums)
{
    zoo::Color red = zoo::Color::Red, green = zoo::Color::Green;
    TavrecObjectHeader* boxedRed = Object::BoxValue(ClassOf<zoo::Color>(), &red);
    TavrecObjectHeader* boxedGreen = Object::BoxValue(ClassOf<zoo::Color>(), &green);
    EXPECT_EQ(EnumCalls::CompareValueTo(boxedRed, boxedGreen), -1);
    EXPECT_EQ(EnumCalls::CompareValueTo(boxedGreen, boxedRed), 1);
    EXPECT_EQ(EnumCalls::CompareValueTo(boxedRed, boxedRed), 0);
    EXPECT_EQ(EnumCalls::GetHashCode(boxedGreen), 2);
    TavrecObjectHeader* value = EnumCalls::GetValue(boxedGreen);
    EXPECT_EQ(value->klass, g_CoreClasses.byteClass);
    EXPECT_EQ(*static_cast<uint8_t*>(Object::UnboxedData(value)), 2);
    EXPECT_EQ(EnumCalls::GetValue(nullptr), nullptr);
    EXPECT_EQ(RuntimeMethodHandleCalls::GetFunctionPointer(1234), 0);
}

TEST(Base64Calls, FormatErrorsAreExceptions)
{
    TavrecArray* bytes = ConvertFromBase64String(String::New("TWFu TQ=="), false);
    ASSERT_EQ(bytes->maxLength, 4);
    EXPECT_EQ(std::memcmp(Array::GetElementAddress(bytes, 1, 0), "ManM", 4), 0);
    EXPECT_EQ(ConvertFromBase64String(String::New("  "), true)->maxLength, 0);
    const Thrown length = ThrownBy([] { ConvertFromBase64String(String::New("  "), false); });
    EXPECT_EQ(length.className, "FormatException");
    EXPECT_EQ(length.message, "Invalid length.");
    EXPECT_EQ(ThrownBy([] { ConvertFromBase64String(String::New("T==="), false); }).message, "Invalid format.");
    EXPECT_EQ(ThrownBy([] { ConvertFromBase64String(String::New("T*=="), false); }).message, "Invalid character found.");
    TavrecArray* units = Chars(u"xxTWFuxx");
    TavrecArray* decoded = ConvertFromBase64CharArray(units, 2, 4);
    EXPECT_EQ(decoded->maxLength, 3);
    EXPECT_EQ(ThrownBy([&] { ConvertFromBase64CharArray(units, 6, 4); }).className, "ArgumentException");
}

TEST(TimeCalls, TimeZoneData)
{
    const ovrintest::TimeZoneScope zone("Europe/Berlin");
    TavrecArray* data = nullptr;
    TavrecArray* names = nullptr;
    EXPECT_TRUE(TimeCalls::GetTimeZoneData(2024, &data, &names));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->maxLength, 4);
    ASSERT_EQ(names->maxLength, 2);
    const auto* values = static_cast<int64_t*>(Array::GetElementAddress(data, 8, 0));
    // 2024-03-31 02:00 local, as ticks.
    EXPECT_EQ(values[0], 638474472000000000LL);
    EXPECT_EQ(values[3], 36000000000LL);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"CET", "CEST"}));
    EXPECT_TRUE(TimeCalls::GetTimeZoneData(2038, &data, &names));
    EXPECT_EQ(static_cast<int64_t*>(Array::GetElementAddress(data, 8, 0))[0], 0);
    EXPECT_EQ(ThrownBy([&] { TimeCalls::GetTimeZoneData(2024, nullptr, &names); }).className, "ArgumentNullException");
}

TEST(TimeCalls, Clocks)
{
    const int64_t now = TimeCalls::GetNow();
    EXPECT_GT(now, 638000000000000000LL); // after 2022
    const int64_t first = TimeCalls::GetTimeMonotonic();
    EXPECT_GE(TimeCalls::GetTimeMonotonic(), first);
}

TEST(RandomCalls, FillsOrRaises)
{
    ASSERT_TRUE(RandomCalls::RngOpen());
    const intptr_t handle = RandomCalls::RngInitialize(nullptr);
    ASSERT_NE(handle, 0);
    TavrecArray* bytes = Array::AllocateOfElementClass(g_CoreClasses.byteClass, 32);
    EXPECT_EQ(RandomCalls::RngGetBytes(handle, bytes), handle);
    TavrecArray* empty = Array::AllocateOfElementClass(g_CoreClasses.byteClass, 0);
    EXPECT_EQ(RandomCalls::RngGetBytes(12345, empty), 12345);

    tavrec::os::Cryptography::UseRandomSource("/nonexistent/random");
    EXPECT_EQ(ThrownBy([] { RandomCalls::RngOpen(); }).className, "CryptographicException");
    tavrec::os::Cryptography::UseRandomSource("/dev/null");
    ASSERT_TRUE(RandomCalls::RngOpen());
    const Thrown thrown = ThrownBy([&] { RandomCalls::RngGetBytes(RandomCalls::RngInitialize(nullptr), bytes); });
    EXPECT_EQ(thrown.className, "CryptographicException");
    tavrec::os::Cryptography::UseRandomSource(nullptr);
    // A stale handle is replaced by the source's current one.
    ASSERT_TRUE(RandomCalls::RngOpen());
    EXPECT_EQ(RandomCalls::RngGetBytes(handle + 99, bytes), RandomCalls::RngInitialize(nullptr));
}

TEST(ClassLibraryCalls, EveryKeyResolvesAndUnbuiltOnesNameThemselves)
{
    std::set<std::string> keys;
    for (const ClassLibraryCall& call : ClassLibraryCalls())
    {
        keys.insert(call.name);
        EXPECT_NE(InternalCalls::FindByName(call.name), nullptr) << call.name;
    }
    EXPECT_NE(InternalCalls::FindByName("System.Net.Sockets.Socket::Poll_internal(System.IntPtr,System.Int32)"), nullptr);
    // Every implementation registers under a key of the table.
    for (const ClassLibraryCall& call : AllImplementedCalls())
    {
        EXPECT_EQ(keys.count(call.name), 1u) << call.name;
        EXPECT_EQ(InternalCalls::FindByName(call.name), call.function) << call.name;
    }
    // A call nobody built raises the unsupported-call exception with its own name.
    int checked = 0;
    for (const ClassLibraryCall& call : ClassLibraryCalls())
    {
        if (call.function != nullptr || FindImplementedCall(call.name) != nullptr || checked == 3)
            continue;
        const std::string key = call.name;
        std::string className = key.substr(0, key.find("::"));
        className = className.substr(className.rfind('.') + 1);
        const std::string method = key.substr(key.find("::") + 2, key.find('(') - key.find("::") - 2);
        const auto function = reinterpret_cast<void (*)()>(reinterpret_cast<uintptr_t>(InternalCalls::FindByName(call.name)));
        const Thrown thrown = ThrownBy([&] { function(); });
        EXPECT_EQ(thrown.className, "NotSupportedException") << key;
        EXPECT_NE(thrown.message.find(" : Unsupported internal call for TAVREC:" + className + "::" + method + " - \""), std::string::npos)
            << thrown.message;
        EXPECT_EQ(thrown.message.rfind("libtavrec/icalls/", 0), 0u) << thrown.message;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// Refusals the class library knows by their own source and line carry them; the rest carry the
// not-built file's.
TEST(ClassLibraryCalls, RefusalsNameTheSourceAndLineTheyAreKnownBy)
{
    const std::pair<const char*, const char*> rows[] = {
        {"System.Reflection.Assembly::LoadFrom(System.String,System.Boolean)",
         "libtavrec/icalls/mscorlib/System.Reflection/Assembly(335) : Unsupported internal call for TAVREC:Assembly::LoadFrom - "
         "\"This icall is not supported by tavrec.\""},
        {"System.Reflection.Module::ResolveSignature(System.IntPtr,System.Int32,System.Reflection.ResolveTokenError&)",
         "libtavrec/icalls/mscorlib/System.Reflection/Module(94) : Unsupported internal call for TAVREC:Module::ResolveSignature - "
         "\"This icall is not supported by tavrec.\""},
        {"System.Reflection.Emit.ModuleBuilder::WriteToFile(System.IntPtr)",
         "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder(65) : Unsupported internal call for "
         "TAVREC:ModuleBuilder::WriteToFile - System.Reflection.Emit is not supported."},
        {"System.TypedReference::ToObject(System.TypedReference)",
         "libtavrec/icalls/mscorlib/System/TypedReference(20) : Unsupported internal call for TAVREC:TypedReference::ToObject - "
         "\"This icall is not supported by tavrec.\""},
        {"System.Security.Principal.WindowsImpersonationContext::RevertToSelf()",
         "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsImpersonationContext(45) : Unsupported internal call for "
         "TAVREC:WindowsImpersonationContext::RevertToSelf - \"This icall is not supported by tavrec.\""},
        {"System.IO.DriveInfo::GetDriveTypeInternal(System.String)",
         "libtavrec/icalls/mscorlib/System.IO/DriveInfo(29) : Unsupported internal call for TAVREC:DriveInfo::GetDriveTypeInternal - "
         "\"This icall is not supported by tavrec.\""},
    };
    for (const auto& row : rows)
    {
        const auto function = reinterpret_cast<void (*)()>(reinterpret_cast<uintptr_t>(InternalCalls::FindByName(row.first)));
        ASSERT_NE(function, nullptr) << row.first;
        EXPECT_EQ(ThrownBy([&] { function(); }).message, row.second);
    }
    const auto unknown =
        reinterpret_cast<void (*)()>(reinterpret_cast<uintptr_t>(InternalCalls::FindByName("System.AppDomain::GetData(System.String)")));
    EXPECT_EQ(ThrownBy([&] { unknown(); }).message.rfind("libtavrec/icalls/NotBuiltCalls.cpp(", 0), 0u);
}
