// The compiler-services and marshalling calls: arrays from constant data, native texts and
// memory, structure sizes and offsets, and the refusals.

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/MarshalCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/InteropMemory.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;
using corlib::SystemType;

namespace
{
SystemType* TypeOfClass(TavrecClass* klass)
{
    return Reflection::TypeObjectForType(Class::GetType(klass));
}
}

TEST(MarshalCalls, StringDataOffsetIsWhereTheUnitsAre)
{
    TavrecString* text = String::New("ab");
    EXPECT_EQ(reinterpret_cast<char*>(text) + MarshalCalls::GetOffsetToStringData(), reinterpret_cast<char*>(text->chars));
}

TEST(MarshalCalls, InitializeArrayRefusesReferencesAndFieldsWithoutData)
{
    auto* strings = ArrayOf<TavrecString*>::New(2);
    const std::string references = ovrintest::ManagedExceptionOf([&] { MarshalCalls::InitializeArray(strings, nullptr); });
    EXPECT_EQ(references, "ArgumentException: Cannot initialize array containing references");
    auto* ints = ArrayOf<int32_t>::New(4);
    const TavrecField* plain = ClassOf<zoo::Animal>()->fields[0];
    const std::string noData = ovrintest::ManagedExceptionOf([&] { MarshalCalls::InitializeArray(ints, plain); });
    EXPECT_EQ(noData, "ArgumentException: Field doesn't have an RVA");
}

TEST(MarshalCalls, NativeTexts)
{
    EXPECT_EQ(MarshalCalls::PtrToStringAnsi(nullptr), nullptr);
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringAnsi("h\xC3\xA9llo")), "h\xC3\xA9llo");
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringAnsiLength("hello", 2)), "he");
    const std::string nullPointer = ovrintest::ManagedExceptionOf([] { MarshalCalls::PtrToStringAnsiLength(nullptr, 3); });
    EXPECT_EQ(nullPointer.rfind("ArgumentNullException", 0), 0u) << nullPointer;
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringUni(u"wide")), "wide");
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringUniLength(u"wide", 2)), "wi");

    auto* units = static_cast<char16_t*>(MarshalCalls::StringToHGlobalUni(String::New("abc")));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::u16string(units, 4), std::u16string(u"abc\0", 4));
    MarshalAlloc::FreeHGlobal(units);
    auto* bytes = static_cast<char*>(MarshalCalls::StringToHGlobalAnsi(String::New("xyz")));
    EXPECT_STREQ(bytes, "xyz");
    MarshalAlloc::FreeHGlobal(bytes);
    EXPECT_EQ(MarshalCalls::StringToHGlobalAnsi(nullptr), nullptr);
}

TEST(MarshalCalls, MemoryAndArrayCopies)
{
    const std::string reallocNull = ovrintest::ManagedExceptionOf([] { MarshalCalls::ReAllocHGlobal(nullptr, 8); });
    EXPECT_EQ(reallocNull.rfind("OutOfMemoryException", 0), 0u) << reallocNull;
    auto* ints = ArrayOf<int32_t>::New(4);
    const int32_t source[] = {7, 8, 9};
    MarshalCalls::CopyFromUnmanaged(source, 1, ints, 3);
    EXPECT_EQ(ints->Get(0), 0);
    EXPECT_EQ(ints->Get(3), 9);
    int32_t out[2] = {};
    MarshalCalls::CopyToUnmanaged(ints, 2, out, 2);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(MarshalCalls::UnsafeAddrOfPinnedArrayElement(ints, 2), &ints->Data()[2]);
}

TEST(MarshalCalls, SizesAndOffsets)
{
    const std::string ofString = ovrintest::ManagedExceptionOf([] { MarshalCalls::SizeOf(TypeOfClass(g_CoreClasses.stringClass)); });
    EXPECT_NE(ofString.find("Type 'System.String' cannot be marshaled as an unmanaged structure"), std::string::npos) << ofString;
    const std::string nullType = ovrintest::ManagedExceptionOf([] { MarshalCalls::SizeOf(nullptr); });
    EXPECT_EQ(nullType.rfind("ArgumentNullException", 0), 0u) << nullType;
    TavrecClass* point = ClassOf<zoo::Point>();
    if (point->nativeSize != -1)
    {
        EXPECT_EQ(MarshalCalls::SizeOf(TypeOfClass(point)), 8);
        EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(point), String::New("y")), 4);
    }
    EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(point), String::New("x")), 0);
    const std::string missing = ovrintest::ManagedExceptionOf([&] { MarshalCalls::OffsetOf(TypeOfClass(point), String::New("z")); });
    EXPECT_EQ(missing, "ArgumentException: Field 'z' is not a marshaled member of the type 'Point'");
}

TEST(MarshalCalls, DelegatesWithoutANativeEntryAreRefused)
{
    EXPECT_EQ(MarshalCalls::GetFunctionPointerForDelegate(nullptr), nullptr);
    auto* animal = New<zoo::Animal>();
    auto* callback = zoo::Callback::New<&zoo::Animal::AddLegs>(animal);
    const std::string thrown = ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetFunctionPointerForDelegate(callback); });
    EXPECT_NE(thrown.find("please add an attribute named 'MonoPInvokeCallback'"), std::string::npos) << thrown;
}

TEST(MarshalCalls, ComAndBstrAreRefusedByName)
{
    auto* call = reinterpret_cast<void (*)()>(
        const_cast<void*>(FindImplementedCall("System.Runtime.InteropServices.Marshal::StringToBSTR(System.String)")));
    ASSERT_NE(call, nullptr);
    const std::string thrown = ovrintest::ManagedExceptionOf([&] { call(); });
    EXPECT_NE(thrown.find("Marshal::StringToBSTR - \"BSTR icalls are not supported.\""), std::string::npos) << thrown;
}
