// The compiler-services and marshalling calls: arrays from constant data, native texts and
// memory, structure sizes and offsets, and the refusals.

#include "libtavrec/icalls/GCHandleCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/MarshalCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/InteropMemory.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/PlatformInvoke.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"
#include "tests/Tavrec/MarshalCallTests.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;
using corlib::SystemType;

namespace
{
using ovrintest::TypeOfClass;
}

TEST(MarshalCalls, StringDataOffsetIsWhereTheUnitsAre)
{
    TavrecString* text = String::New("ab");
    // Managed code that takes a pointer into a string adds this one offset to the object's
    // address, so the sum must land exactly on chars; a change in the header's size has to move
    // both together.
    EXPECT_EQ(reinterpret_cast<char*>(text) + MarshalCalls::GetOffsetToStringData(), reinterpret_cast<char*>(text->chars));
}

TEST(MarshalCalls, InitializeArrayRefusesReferencesAndFieldsWithoutData)
{
    auto strings = ArrayOf<TavrecString*>::New(2);
    // The field is null on purpose: the message speaks of the element type, so an array of
    // references is refused before the field is looked at. Copying raw bytes into such an array
    // would make object pointers out of data.
    const std::string references = ovrintest::ManagedExceptionOf([&] { MarshalCalls::InitializeArray(strings, nullptr); });
    EXPECT_EQ(references, "ArgumentException: Cannot initialize array containing references");
    auto ints = ArrayOf<int32_t>::New(4);
    const TavrecField* plain = ClassOf<zoo::Animal>()->fields[0];
    const std::string noData = ovrintest::ManagedExceptionOf([&] { MarshalCalls::InitializeArray(ints, plain); });
    EXPECT_EQ(noData, "ArgumentException: Field doesn't have an RVA");
}

TEST(MarshalCalls, NativeTexts)
{
    // A null pointer becomes a null string here, while the form with a length throws
    // ArgumentNullException for it further down; the two must not be made alike.
    EXPECT_EQ(MarshalCalls::PtrToStringAnsi(nullptr), nullptr);
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringAnsi("h\xC3\xA9llo")), "h\xC3\xA9llo");
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringAnsiLength("hello", 2)), "he");
    const std::string nullPointer = ovrintest::ManagedExceptionOf([] { MarshalCalls::PtrToStringAnsiLength(nullptr, 3); });
    EXPECT_EQ(nullPointer.rfind("ArgumentNullException", 0), 0u) << nullPointer;
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringUni(u"wide")), "wide");
    EXPECT_EQ(String::ToUtf8(MarshalCalls::PtrToStringUniLength(u"wide", 2)), "wi");

    auto* units = static_cast<char16_t*>(MarshalCalls::StringToHGlobalUni(String::New("abc")));
    ASSERT_NE(units, nullptr);
    // Four units are compared for a text of three, so the terminating zero is checked as well.
    // Both strings are built with an explicit length because a constructor reading up to the zero
    // would drop it.
    EXPECT_EQ(std::u16string(units, 4), std::u16string(u"abc\0", 4));
    // The copy belongs to the caller and goes back through FreeHGlobal, not through delete or
    // free.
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
    auto ints = ArrayOf<int32_t>::New(4);
    const int32_t source[] = {7, 8, 9};
    // The index and the length count elements, not bytes: 7, 8 and 9 go to indexes 1 to 3, leaving
    // {0, 7, 8, 9}. Index 0 keeps its zero and index 3 gets the last value.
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
    // Point is two 32-bit integers, x at 0 and y at 4, which makes 8 bytes. OffsetOf counts from
    // the first field and not from the start of a boxed object, whose header comes before it.
    EXPECT_EQ(MarshalCalls::SizeOf(TypeOfClass(point)), 8);
    EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(point), String::New("y")), 4);
    EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(point), String::New("x")), 0);
    const std::string missing = ovrintest::ManagedExceptionOf([&] { MarshalCalls::OffsetOf(TypeOfClass(point), String::New("z")); });
    EXPECT_EQ(missing, "ArgumentException: Field 'z' is not a marshaled member of the type 'Point'");
}

// Value types whose native bytes are their own have a native size: their C++ size, padding
// included. Others (a bool or reference inside, enums, generic instances) are refused by name.
TEST(MarshalCalls, BlittableStructsHaveTheirOwnSizeAsNativeSize)
{
    const std::pair<TavrecClass*, int32_t> sized[] = {
        {g_CoreClasses.int32Class, 4},
        {g_CoreClasses.doubleClass, 8},
        {ClassOf<IntPtr>(), int32_t(sizeof(void*))},
        {ClassOf<marshaltest::Plain>(), int32_t(sizeof(marshaltest::Plain))},
        {ClassOf<marshaltest::Nested>(), int32_t(sizeof(marshaltest::Nested))},
    };
    for (const auto& [klass, size] : sized)
        EXPECT_EQ(MarshalCalls::SizeOf(TypeOfClass(klass)), size) << klass->name;
    // The sum reads as tag with its padding (8), wide (8), mode (2), padding (6) and address; with
    // 8-byte pointers that is 32. It ties the C++ layout to the offsets 0, 8, 16 and 24 below, so
    // a change to the struct fails here first.
    EXPECT_EQ(sizeof(marshaltest::Plain), 8u + 8u + 2u + 6u + sizeof(void*)) << "the test reads the padding below";
    const std::pair<const char*, int32_t> offsets[] = {{"tag", 0}, {"wide", 8}, {"mode", 16}, {"address", 24}};
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(ClassOf<marshaltest::Plain>()), String::New(name)), offset) << name;
    // The field after an embedded Plain begins where the whole of it ends, so the inner struct
    // counts with its padding rather than as a list of loose fields.
    EXPECT_EQ(MarshalCalls::OffsetOf(TypeOfClass(ClassOf<marshaltest::Nested>()), String::New("after")), int32_t(sizeof(marshaltest::Plain)));

    const std::pair<TavrecClass*, const char*> refused[] = {
        {ClassOf<marshaltest::WithFlag>(), "WithFlag"},
        {ClassOf<marshaltest::WithText>(), "WithText"},
        {ClassOf<marshaltest::Mode>(), "Mode"},
        {g_CoreClasses.booleanClass, "System.Boolean"},
    };
    for (const auto& row : refused)
    {
        TavrecClass* klass = row.first;
        const std::string thrown = ovrintest::ManagedExceptionOf([&] { MarshalCalls::SizeOf(TypeOfClass(klass)); });
        // Searching from the simple name up to the closing quote lets a namespace stand before it,
        // while a type whose name merely starts the same way does not match.
        EXPECT_NE(thrown.find(std::string(row.second) + "' cannot be marshaled as an unmanaged structure"), std::string::npos) << thrown;
    }
    // SizeOf refuses the enum itself, yet its record still holds a size of 2, the two bytes that
    // mode takes at offset 16 in Plain. A refusal therefore does not mean that nativeSize is
    // unset.
    EXPECT_EQ(ClassOf<marshaltest::Mode>()->nativeSize, 2) << "an enum field counts its size in offsets";

    // A blittable struct crosses byte for byte, both ways.
    marshaltest::Plain value{};
    value.tag = 3;
    value.wide = -5;
    value.mode = marshaltest::Mode::On;
    value.address = &value;
    TavrecObjectHeader* boxed = Object::BoxValue(ClassOf<marshaltest::Plain>(), &value);
    marshaltest::Plain native{};
    MarshalCalls::StructureToPtr(boxed, &native, false);
    // All sizeof(value) bytes are compared, padding included; a copy made field by field would not
    // guarantee this result.
    EXPECT_EQ(std::memcmp(&native, &value, sizeof(value)), 0);
    native.wide = 77;
    // Only native was changed to 77, while value and the first box still hold -5, so the new
    // object must have been filled from the native bytes. The pointer field comes across unchanged
    // and still points at value.
    TavrecObjectHeader* back = MarshalCalls::PtrToStructure(&native, TypeOfClass(ClassOf<marshaltest::Plain>()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<marshaltest::Plain*>(Object::UnboxedData(back))->wide, 77);
    EXPECT_EQ(static_cast<marshaltest::Plain*>(Object::UnboxedData(back))->address.Get(), &value);
}

TEST(MarshalCalls, DelegatesWithoutANativeEntryAreRefused)
{
    EXPECT_EQ(MarshalCalls::GetFunctionPointerForDelegate(nullptr), nullptr);
    auto animal = New<zoo::Animal>();
    auto callback = zoo::Callback::New<&zoo::Animal::AddLegs>(animal);
    const std::string thrown = ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetFunctionPointerForDelegate(callback); });
    EXPECT_NE(thrown.find("please add an attribute named 'MonoPInvokeCallback'"), std::string::npos) << thrown;
}

// Each refusal names its call, with the source and line the class library knows it by.
TEST(MarshalCalls, ComBstrAndPrelinkAreRefusedByName)
{
    const std::string marshal = "libtavrec/icalls/mscorlib/System.Runtime.InteropServices/Marshal";
    const std::string helpers = "libtavrec/icalls/mscorlib/System.Runtime.CompilerServices/RuntimeHelpers";
    // The key is the full managed signature under which the call is looked up; the message is
    // compared whole, with the path and the number in brackets. Those numbers are part of the
    // expected text and do not follow the lines of this test.
    const struct
    {
        const char* key;
        std::string message;
    } rows[] = {
        {"System.Runtime.InteropServices.Marshal::StringToBSTR(System.String)", marshal + "(349) : Unsupported internal call for "
                                                                                "TAVREC:Marshal::StringToBSTR - \"BSTR icalls are not supported.\""},
        {"System.Runtime.InteropServices.Marshal::AddRefInternal(System.IntPtr)",
         marshal + "(43) : Unsupported internal call for TAVREC:Marshal::AddRefInternal - \"COM icalls are not supported.\""},
        {"System.Runtime.InteropServices.Marshal::PtrToStringBSTR(System.IntPtr)",
         marshal + "(137) : Unsupported internal call for TAVREC:Marshal::PtrToStringBSTR - \"COM icalls are not supported.\""},
        {"System.Runtime.InteropServices.Marshal::PrelinkAll(System.Type)",
         marshal + "(561) : Unsupported internal call for TAVREC:Marshal::PrelinkAll - \"This icall is not supported by tavrec.\""},
        {"System.Runtime.CompilerServices.RuntimeHelpers::GetObjectValue(System.Object)",
         helpers + "(72) : Unsupported internal call for TAVREC:RuntimeHelpers::GetObjectValue - \"This icall is not supported by tavrec.\""},
        {"System.Runtime.CompilerServices.RuntimeHelpers::RunModuleConstructor(System.IntPtr)",
         helpers + "(89) : Unsupported internal call for TAVREC:RuntimeHelpers::RunModuleConstructor - \"This icall is not supported by "
                   "tavrec.\""},
    };
    for (const auto& row : rows)
    {
        auto* call = reinterpret_cast<void (*)()>(const_cast<void*>(FindImplementedCall(row.key)));
        // ASSERT and not EXPECT: the next statement calls through this pointer, so a key without
        // an entry has to end the test before that.
        ASSERT_NE(call, nullptr) << row.key;
        EXPECT_EQ(ovrintest::ManagedExceptionOf([&] { call(); }), "NotSupportedException: " + row.message);
    }
}

namespace
{
// Changes a class record for one test and puts it back as it was.
class ClassPatch
{
public:
    // The whole record is copied before anything is changed, so a test must create the patch first
    // and edit the class afterwards. The destructor then writes every field back, also when an
    // ASSERT leaves the test early. The class must outlive the patch.
    explicit ClassPatch(TavrecClass* klass) : m_Class(klass), m_Saved(*klass) {}
    ~ClassPatch() { *m_Class = m_Saved; }
    ClassPatch(const ClassPatch&) = delete;
    ClassPatch& operator=(const ClassPatch&) = delete;

private:
    TavrecClass* m_Class;
    TavrecClass m_Saved;
};

// Adding 100 makes this route visible in the result: a native 6 becomes 106, while a plain byte
// copy would leave 6.
void AnimalFromNative(void* native, void* managed)
{
    static_cast<zoo::Animal*>(managed)->legs = *static_cast<const int32_t*>(native) + 100;
}

int32_t Halve(int32_t value)
{
    return value / 2;
}

// A combined delegate returns only the last result, so this count is the one sign that an earlier
// native entry ran. It is global because the entry is a bare function pointer with no object to
// keep state in.
int g_CountedHalves = 0;
int32_t CountedHalve(int32_t value)
{
    ++g_CountedHalves;
    return value / 2;
}
}

TEST(MarshalCalls, PtrToStructureFillsAnExistingObjectOfAClass)
{
    const int32_t native = 6;
    MarshalCalls::PtrToStructureObject(nullptr, nullptr); // no source: nothing to do
    // The call above passes null for both and returns quietly, so the source is tested before the
    // object; with a source present, the missing object is an error.
    const std::string noObject = ovrintest::ManagedExceptionOf([&] { MarshalCalls::PtrToStructureObject(&native, nullptr); });
    EXPECT_EQ(noObject.rfind("ArgumentNullException", 0), 0u) << noObject;
    zoo::Point point{1, 2};
    TavrecObjectHeader* boxed = Object::BoxValue(ClassOf<zoo::Point>(), &point);
    // Point has a native size, as SizeOf shows, but a boxed value is still refused: this form
    // fills instances of classes, and PtrToStructure makes a new box for value types.
    const std::string value = ovrintest::ManagedExceptionOf([&] { MarshalCalls::PtrToStructureObject(&native, boxed); });
    EXPECT_EQ(value, "ArgumentException: The specified structure must be an instance of a formattable class.");

    TavrecClass* animalClass = ClassOf<zoo::Animal>();
    auto animal = New<zoo::Animal>();
    // Unchanged, the class has neither of the two routes that the blocks below add, a marshalling
    // function or a native size, so nothing says how the bytes map to its fields.
    const std::string plain = ovrintest::ManagedExceptionOf([&] { MarshalCalls::PtrToStructureObject(&native, animal); });
    EXPECT_EQ(plain, "ArgumentException: The specified structure must be blittable or have layout information.");
    {
        // Each route gets its own scope, so the record is restored before the next one is tried
        // and the two cannot mix.
        ClassPatch patch(animalClass);
        animalClass->marshalFromNative = &AnimalFromNative;
        MarshalCalls::PtrToStructureObject(&native, animal);
        EXPECT_EQ(animal->legs, 106) << "through the class's marshalling code";
    }
    {
        ClassPatch patch(animalClass);
        animalClass->nativeSize = sizeof(int32_t); // a blittable class: its bytes copied
        MarshalCalls::PtrToStructureObject(&native, animal);
        EXPECT_EQ(animal->legs, 6);
        auto* made = reinterpret_cast<zoo::Animal*>(MarshalCalls::PtrToStructure(&native, TypeOfClass(animalClass)));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->legs, 6) << "the type form copies the same way";
    }
}

TEST(MarshalCalls, DelegatesForFunctionPointers)
{
    void* halve = reinterpret_cast<void*>(&Halve);
    SystemType* callbackType = TypeOfClass(ClassOf<zoo::Callback>());
    const std::string noPointer = ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetDelegateForFunctionPointer(nullptr, callbackType); });
    EXPECT_EQ(noPointer.rfind("ArgumentNullException", 0), 0u) << noPointer;
    const std::string noType = ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetDelegateForFunctionPointer(halve, nullptr); });
    EXPECT_EQ(noType.rfind("ArgumentNullException", 0), 0u) << noType;
    const std::string notDelegate =
        ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetDelegateForFunctionPointer(halve, TypeOfClass(ClassOf<zoo::Animal>())); });
    EXPECT_EQ(notDelegate, "ArgumentException: Type is not a delegate type.");
    const std::string multicast = ovrintest::ManagedExceptionOf(
        [&] { MarshalCalls::GetDelegateForFunctionPointer(halve, TypeOfClass(g_CoreClasses.multicastDelegateClass)); });
    EXPECT_EQ(multicast, "ArgumentException: Type is not a delegate type.");

    auto* first = reinterpret_cast<zoo::Callback*>(MarshalCalls::GetDelegateForFunctionPointer(halve, callbackType));
    auto* second = reinterpret_cast<zoo::Callback*>(MarshalCalls::GetDelegateForFunctionPointer(halve, callbackType));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->klass, ClassOf<zoo::Callback>());
    // Two requests give two objects that share one method record, so asking again for a known
    // function adds a delegate but no record.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->method, second->method) << "one method record per function pointer";
    EXPECT_EQ(first->Invoke(20), 10);

    // The function's record reads as the delegate's Invoke, so reflection on it has a name and a
    // class; reflection cannot call it, its delegate does.
    const TavrecMethod* method = first->method;
    EXPECT_STREQ(method->name, "Invoke");
    EXPECT_EQ(method->declaringClass, ClassOf<zoo::Callback>());
    EXPECT_EQ(method->parameterCount, 1);
    EXPECT_NE(Reflection::MethodObject(method, nullptr), nullptr);
    int32_t argument = 8;
    void* arguments[] = {&argument};
    TavrecException* thrown = nullptr;
    // Runtime::Invoke takes pointers to value arguments and hands the exception back through
    // thrown with a null result, so both are checked.
    EXPECT_EQ(Runtime::Invoke(method, first, arguments, &thrown), nullptr);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(String::ToUtf8(thrown->message), "The method stands for a native function: call it through its delegate.");
}

namespace
{
// A delegate of type D over a function of the platform-invoke test library.
template <class D>
D* OverLibraryFunction(const char* entry)
{
    void* function = PlatformInvoke::ResolveEntryPoint(PInvokeEntry{"tavrecpinvoketest", entry, 0, 0, 0});
    // The function is passed as a bare address and nothing here compares it with D, so the caller
    // must choose a delegate type whose parameters and result match the entry.
    return reinterpret_cast<D*>(MarshalCalls::GetDelegateForFunctionPointer(function, TypeOfClass(ClassOf<D>())));
}
}

TEST(MarshalCalls, DelegatesCallNativeFunctionsWithMarshalledArguments)
{
    EXPECT_EQ(OverLibraryFunction<marshaltest::NativeAdd>("tavrec_pinvoke_add")->Invoke(40, 2), 42);
    EXPECT_EQ(OverLibraryFunction<marshaltest::NativeScale>("tavrec_pinvoke_scale")->Invoke(-1.25, 3), -3.75);
    marshaltest::NativeIsEven* isEven = OverLibraryFunction<marshaltest::NativeIsEven>("tavrec_pinvoke_is_even");
    EXPECT_TRUE(isEven->Invoke(4));
    EXPECT_FALSE(isEven->Invoke(7));
    int32_t counter = 5;
    OverLibraryFunction<marshaltest::NativeIncrement>("tavrec_pinvoke_increment")->Invoke(counter);
    EXPECT_EQ(counter, 6) << "by reference: the native side writes the caller's value";
    // The struct goes and comes back by value: {3, -9} returns as {-9, 3}, and different numbers
    // in x and y make the swap visible.
    const zoo::Point mirrored = OverLibraryFunction<marshaltest::NativeMirror>("tavrec_pinvoke_mirror")->Invoke(zoo::Point{3, -9});
    EXPECT_EQ(mirrored.x, -9);
    EXPECT_EQ(mirrored.y, 3);

    // Texts go as UTF-8 and come back as new strings; the native copy is freed on return.
    TavrecString* upper = OverLibraryFunction<marshaltest::NativeUpper>("tavrec_pinvoke_upper")->Invoke(String::New("h\xC3\xA9llo"));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(String::ToUtf8(upper), "H\xC3\xA9LLO") << "toupper leaves the bytes of non-ASCII letters";
    marshaltest::NativeLength* length = OverLibraryFunction<marshaltest::NativeLength>("tavrec_pinvoke_length");
    EXPECT_EQ(length->Invoke(String::New("h\xC3\xA9")), 3) << "bytes of the UTF-8 form";
    EXPECT_EQ(length->Invoke(static_cast<TavrecString*>(nullptr)), -1) << "null goes as a null text";
}

TEST(MarshalCalls, DelegateTypesWithoutANativeFormAreRefused)
{
    void* add = PlatformInvoke::ResolveEntryPoint(PInvokeEntry{"tavrecpinvoketest", "tavrec_pinvoke_add", 0, 0, 0});
    struct Case
    {
        TavrecClass* klass;
        const char* name;
    };
    const Case cases[] = {
        {ClassOf<marshaltest::NativeOfObject>(), "Zoo.NativeOfObject"},
        {ClassOf<marshaltest::NativeOfLabelled>(), "Zoo.NativeOfLabelled"},
        {ClassOf<marshaltest::NativeOfStringReference>(), "Zoo.NativeOfStringReference"},
        {ClassOf<marshaltest::NativeOfFlagged>(), "Zoo.NativeOfFlagged"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.klass->nativeInvokeCode, nullptr) << c.name;
        const std::string refused = ovrintest::ManagedExceptionOf([&] { MarshalCalls::GetDelegateForFunctionPointer(add, TypeOfClass(c.klass)); });
        EXPECT_EQ(refused, std::string("NotSupportedException: The delegate type '") + c.name +
                               "' cannot call a native function: it has no native invoke code.");
    }
}

TEST(MarshalCalls, NativeDelegatesCombineWithManagedOnes)
{
    g_CountedHalves = 0;
    auto* native = reinterpret_cast<zoo::Callback*>(
        MarshalCalls::GetDelegateForFunctionPointer(reinterpret_cast<void*>(&CountedHalve), TypeOfClass(ClassOf<zoo::Callback>())));
    auto animal = New<zoo::Animal>();
    // AddLegs adds legs to its argument: 30 gives 34 here, unlike the 15 from halving, so the
    // result tells which entry ran last.
    animal->legs = 4;
    zoo::Callback* managed = zoo::Callback::New<&zoo::Animal::AddLegs>(animal);
    zoo::Callback* nativeLast = zoo::Callback::Combine(managed, native);
    EXPECT_EQ(nativeLast->Invoke(30), 15);
    EXPECT_EQ(g_CountedHalves, 1);
    zoo::Callback* managedLast = zoo::Callback::Combine(native, managed);
    // The result 34 is the managed entry's, as the last in the list; only the count going from 1
    // to 2 shows that the native one ran before it.
    EXPECT_EQ(managedLast->Invoke(30), 34);
    EXPECT_EQ(g_CountedHalves, 2) << "the copied native entry still calls through its native invoke code";
    // With the native entry removed the managed one is left alone: 34 again, and the count stays
    // at 2.
    EXPECT_EQ(zoo::Callback::Remove(managedLast, native)->Invoke(30), 34);
    EXPECT_EQ(g_CountedHalves, 2);
}

TEST(GCHandleCalls, PinnedAddressesTargetsAndRefusals)
{
    constexpr int32_t kPinned = 3;
    constexpr int32_t kNormal = 2;
    auto bytes = ArrayOf<uint8_t>::New(4);
    // Handle 0 asks for a new handle. Further down the same call gets an existing handle and type
    // -1, which swaps the target and returns the same number.
    const int32_t pinned = GCHandleCalls::GetTargetHandle(bytes, 0, kPinned);
    EXPECT_EQ(GCHandleCalls::GetTarget(pinned), bytes);
    EXPECT_EQ(GCHandleCalls::GetAddrOfPinnedObject(pinned), reinterpret_cast<intptr_t>(bytes->Data())) << "the first element";
    TavrecString* text = String::New("pin");
    const int32_t pinnedText = GCHandleCalls::GetTargetHandle(text, 0, kPinned);
    EXPECT_EQ(GCHandleCalls::GetAddrOfPinnedObject(pinnedText), reinterpret_cast<intptr_t>(text->chars)) << "the first unit";
    zoo::Point point{1, 2};
    TavrecObjectHeader* boxed = Object::BoxValue(ClassOf<zoo::Point>(), &point);
    const int32_t pinnedPoint = GCHandleCalls::GetTargetHandle(boxed, 0, kPinned);
    EXPECT_EQ(GCHandleCalls::GetAddrOfPinnedObject(pinnedPoint), reinterpret_cast<intptr_t>(Object::UnboxedData(boxed))) << "the first field";

    const int32_t normal = GCHandleCalls::GetTargetHandle(bytes, 0, kNormal);
    EXPECT_EQ(GCHandleCalls::GetAddrOfPinnedObject(normal), -2) << "not pinned";
    const std::string refused = ovrintest::ManagedExceptionOf([] { GCHandleCalls::GetTargetHandle(New<zoo::Animal>(), 0, kPinned); });
    EXPECT_EQ(refused, "ArgumentException: Object contains non-primitive or non-blittable data.");

    // A pinned handle whose target became null answers address 0, not what the slot held before.
    EXPECT_EQ(GCHandleCalls::GetTargetHandle(nullptr, pinned, -1), pinned);
    EXPECT_EQ(GCHandleCalls::GetTarget(pinned), nullptr);
    // 0 means pinned but without a target, while -2 above means not pinned at all, so a caller can
    // tell the two apart.
    EXPECT_EQ(GCHandleCalls::GetAddrOfPinnedObject(pinned), 0);
    EXPECT_TRUE(GCHandleCalls::CheckCurrentDomain(pinned));
    // A normal or pinned handle keeps its target alive until it is freed, so all four are given
    // back, the emptied one included: a null target does not free the handle.
    for (int32_t handle : {pinned, pinnedText, pinnedPoint, normal})
        GCHandleCalls::FreeHandle(handle);
    EXPECT_EQ(GCHandleCalls::GetTarget(normal), nullptr) << "freed";
    GCHandleCalls::FreeHandle(normal); // freeing twice is harmless
}
