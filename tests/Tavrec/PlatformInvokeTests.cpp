/*
 * Exercises the path between managed code and native functions: finding a library and its entry
 * point, converting strings, character arrays and structures, and turning delegates into function
 * pointers and back. Resolve gives typed pointers into the small native test library, and the
 * tests call them directly with arguments that Marshal has converted. Memory made for the native
 * side has to be freed by hand, including strings the library returns. The structure and delegate
 * tests alter runtime records, so they either restore them or work on a copy. Caught turns a
 * managed exception into a pointer that can be examined.
 */
#include "libtavrec/os/Library.h"
#include "libtavrec/vm/Marshal.h"
#include "libtavrec/vm/PlatformInvoke.h"
#include "tests/Tavrec/AtlasAssembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace tavrec::vm;

namespace
{
// Answers null when the action ends normally, so callers assert on the result before reading its
// class. C++ exceptions of other types pass through.
TavrecException* Caught(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException();
    }
    return nullptr;
}

// A missing message becomes a visible text, so it fails a comparison instead of reaching ToUtf8.
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "<null>";
}

// F is the caller's word for the native signature; nothing checks it against the export, so it
// must match the C declaration exactly. A missing library or entry is thrown as a managed
// exception and does not come back as null.
template <class F>
F* Resolve(const char* library, const char* entry)
{
    return reinterpret_cast<F*>(PlatformInvoke::ResolveEntryPoint(PInvokeEntry{library, entry, 0, 0, 0}));
}

// The native form of zoo::Labelled and its marshalling functions, as the compiler writes them.
struct NativeLabelled
{
    // Order and types must equal those of TavrecPInvokeLabelled in the native library, which reads
    // and writes this memory directly.
    int32_t value;
    char* label;
};
void LabelledToNative(void* managed, void* native)
{
    auto* from = static_cast<zoo::Labelled*>(managed);
    auto* to = static_cast<NativeLabelled*>(native);
    to->value = from->value;
    // Makes a new native copy that belongs to the structure, until LabelledCleanup frees it or
    // native code replaces it.
    to->label = Marshal::StringToNativeUtf8(from->label);
}
// Copies the label into a new managed string and leaves the native one alone; freeing it is a
// separate step.
void LabelledFromNative(void* native, void* managed)
{
    auto* from = static_cast<NativeLabelled*>(native);
    auto* to = static_cast<zoo::Labelled*>(managed);
    to->value = from->value;
    to->label = Marshal::NativeUtf8ToString(from->label);
}
// Counts over the whole process, so a test compares the difference and not the total.
int g_Cleanups = 0;
void LabelledCleanup(void* native)
{
    auto* labelled = static_cast<NativeLabelled*>(native);
    Marshal::FreeNativeString(labelled->label);
    // With the pointer cleared, a second cleanup would hand FreeNativeString a null, which it
    // accepts, and not the same block twice.
    labelled->label = nullptr;
    ++g_Cleanups;
}

// A plain function with the native signature, which C code can call with only the int32 argument.
int32_t NativeCallWrapperOfTwice(int32_t value)
{
    return atlas::Calls::Twice(value);
}
}

TEST(PlatformInvoke, LibrariesAreFoundByTheirNameVariants)
{
    // Only "libtavrecpinvoketest.dylib" exists: found from the bare name and from the ".dll" name.
    for (const char* declared : {"tavrecpinvoketest", "tavrecpinvoketest.dll", "libtavrecpinvoketest.dylib"})
    {
        auto* add = Resolve<int32_t(int32_t, int32_t)>(declared, "tavrec_pinvoke_add");
        ASSERT_NE(add, nullptr) << declared;
        EXPECT_EQ(add(2, 3), 5);
    }
    // The suffix .exe is not among the variants tried. Load itself answers null; the exception
    // comes from resolving an entry point.
    EXPECT_EQ(tavrec::os::Library::Load("tavrecpinvoketest.exe"), nullptr);

    TavrecException* missing = Caught([] { Resolve<void()>("nosuchlibrary", "anything"); });
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->klass->name, "DllNotFoundException");
    EXPECT_EQ(Text(missing->message), "Unable to load DLL 'nosuchlibrary': The specified module could not be found.");

    TavrecException* noEntry = Caught([] { Resolve<void()>("tavrecpinvoketest.dll", "tavrec_pinvoke_missing"); });
    ASSERT_NE(noEntry, nullptr);
    EXPECT_STREQ(noEntry->klass->name, "EntryPointNotFoundException");
    // The message quotes the library name as it was declared, with .dll, and not the name of the
    // file that was found.
    EXPECT_EQ(Text(noEntry->message), "Unable to find an entry point named 'tavrec_pinvoke_missing' in 'tavrecpinvoketest.dll'.");
}

TEST(PlatformInvoke, StringsMarshalBothWays)
{
    auto* upper = Resolve<char*(const char*)>("tavrecpinvoketest", "tavrec_pinvoke_upper");
    // The accented letter is two bytes in UTF-8. The native toupper works byte by byte and leaves
    // both alone, so only the ASCII letters change and the text stays valid.
    char* native = Marshal::StringToNativeUtf8(String::New("caf\xc3\xa9 menu"));
    char* result = upper(native);
    Marshal::FreeNativeString(native);
    EXPECT_EQ(Text(Marshal::NativeUtf8ToString(result)), "CAF\xc3\xa9 MENU");
    // The library allocated this with malloc, so FreeNativeString must release the same kind of
    // memory.
    Marshal::FreeNativeString(result);

    EXPECT_EQ(Marshal::StringToNativeUtf8(nullptr), nullptr);
    EXPECT_EQ(Marshal::NativeUtf8ToString(nullptr), nullptr);
    Marshal::FreeNativeString(nullptr);

    // An embedded 0 unit ends the native copy; a path argument with one is refused.
    const char16_t units[] = u"safe.txt\0../../secret";
    // Subtracting 1 drops the literal's own terminator but keeps the 0 inside: 8 + 1 + 12 = 21
    // units.
    TavrecString* embedded = String::NewFromUtf16(units, static_cast<int32_t>(std::size(units) - 1));
    char* cut = Marshal::StringToNativeUtf8(embedded);
    EXPECT_STREQ(cut, "safe.txt");
    Marshal::FreeNativeString(cut);
    // A path cut at the 0 would name another file than the managed string does, so it is refused,
    // while an ordinary string is simply cut.
    TavrecException* refused = Caught([&] { Marshal::PathToNativeUtf8(embedded); });
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(refused->klass->name, "ArgumentException");
    EXPECT_EQ(Text(refused->message), "Illegal characters in path.");
    char* path = Marshal::PathToNativeUtf8(String::New("/tmp/file.txt"));
    EXPECT_STREQ(path, "/tmp/file.txt");
    Marshal::FreeNativeString(path);

    // A lone high surrogate in last place is not combined with the terminator.
    const char16_t surrogate[] = {u'a', 0xD800};
    char* ending = Marshal::StringToNativeUtf8(String::NewFromUtf16(surrogate, 2));
    // One byte for the letter and three for the lone surrogate.
    EXPECT_EQ(std::strlen(ending), 4u);
    Marshal::FreeNativeString(ending);

    auto strings = ArrayOf<TavrecString*>::New(3);
    strings->Set(0, String::New("one"));
    strings->Set(2, String::New("three"));
    auto** vector = static_cast<char**>(std::calloc(3, sizeof(char*)));
    Marshal::StringArrayToNative(strings, vector);
    EXPECT_STREQ(vector[0], "one");
    // Index 1 was never set, and a null string stays a null pointer.
    EXPECT_EQ(vector[1], nullptr);
    EXPECT_STREQ(vector[2], "three");
    // The count is needed: a walk that stopped at the first null would end at index 1 and miss the
    // third string.
    Marshal::FreeNativeStringArray(vector, 3);
}

TEST(PlatformInvoke, CharacterArrays)
{
    const uint8_t bytes[] = {0x41, 0xE9};
    TavrecArray* chars = Marshal::NativeBytesToCharArray(bytes, 2);
    auto* units = static_cast<char16_t*>(Array::GetElementAddress(chars, sizeof(char16_t), 0));
    EXPECT_EQ(units[0], u'\x0041');
    // Bytes are widened with their sign: 0xE9 has its top bit set and becomes 0xFFE9, while 0x41
    // is unchanged.
    EXPECT_EQ(units[1], u'\xFFE9');
    EXPECT_EQ(Marshal::NativeBytesToCharArray(nullptr, 2), nullptr);

    TavrecArray* wide = Array::AllocateOfElementClass(g_CoreClasses.charClass, 1);
    *static_cast<char16_t*>(Array::GetElementAddress(wide, sizeof(char16_t), 0)) = u'\x0141';
    uint8_t out[1] = {0};
    Marshal::CharArrayToNativeBytes(wide, out);
    // Only the low byte of each unit is kept, so 0x0141 becomes 0x41.
    EXPECT_EQ(out[0], 0x41);
}

TEST(PlatformInvoke, StructuresMarshalBothWaysAndAreFreed)
{
    TavrecClass* klass = ClassOf<zoo::Labelled>();
    // The hooks are set on the class record that the whole process shares, so the old ones are
    // kept and put back below. No ASSERT may stand in between, since it would leave the test with
    // the hooks still set.
    TavrecClass saved = *klass;
    klass->marshalToNative = &LabelledToNative;
    klass->marshalFromNative = &LabelledFromNative;
    klass->marshalCleanup = &LabelledCleanup;

    auto* swap = Resolve<int32_t(NativeLabelled*)>("tavrecpinvoketest", "tavrec_pinvoke_swap_labelled");
    zoo::Labelled managed{5, String::New("four")};
    NativeLabelled native{};
    Marshal::StructureToNative(&managed, &native, klass);
    // Four bytes of label plus the value 5. The call also frees the label, stores its own and
    // negates the value, which is what the next step copies back.
    EXPECT_EQ(swap(&native), 9);
    Marshal::StructureFromNative(&native, &managed, klass);
    EXPECT_EQ(managed.value, -5);
    EXPECT_EQ(Text(managed.label), "from native");
    int cleanupsBefore = g_Cleanups;
    // Answers 1 when the class has a cleanup function and it was run, and 0 when it has none, as
    // checked after the hooks are removed.
    EXPECT_EQ(Marshal::CleanupNativeStructure(&native, klass), 1);
    EXPECT_EQ(g_Cleanups, cleanupsBefore + 1);
    EXPECT_EQ(native.label, nullptr);

    klass->marshalToNative = saved.marshalToNative;
    klass->marshalFromNative = saved.marshalFromNative;
    klass->marshalCleanup = saved.marshalCleanup;
    EXPECT_EQ(Marshal::CleanupNativeStructure(&native, klass), 0);
    TavrecException* refused = Caught([&] { Marshal::StructureToNative(&managed, &native, klass); });
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(refused->klass->name, "ArgumentException");
}

TEST(PlatformInvoke, DelegatesAndFunctionPointers)
{
    EXPECT_EQ(PlatformInvoke::FunctionPointerForDelegate(nullptr), nullptr);
    auto callback = zoo::Callback::New<&atlas::Calls::Twice>();
    TavrecException* unmarked = Caught([&] { PlatformInvoke::FunctionPointerForDelegate(callback); });
    ASSERT_NE(unmarked, nullptr);
    EXPECT_STREQ(unmarked->klass->name, "NotSupportedException");
    EXPECT_EQ(Text(unmarked->message),
              "To marshal a manged method, please add an attribute named 'MonoPInvokeCallback' to the method definition.");

    // A method marked for native callers: native code calls back through its wrapper.
    TavrecMethod marked = *callback->method;
    marked.nativeCallWrapper = reinterpret_cast<TavrecMethodPointer>(&NativeCallWrapperOfTwice);
    callback->method = &marked;
    auto* pointer = reinterpret_cast<int32_t (*)(int32_t)>(PlatformInvoke::FunctionPointerForDelegate(callback));
    auto* callTwice = Resolve<int32_t(int32_t (*)(int32_t), int32_t)>("tavrecpinvoketest", "tavrec_pinvoke_call_twice");
    // Native code calls through the wrapper twice: 3 becomes 6, then 12.
    EXPECT_EQ(callTwice(pointer, 3), 12);

    // This function takes two integers, unlike the Callback delegate, and is used only as an
    // address; the delegates made from it are not invoked here.
    auto native = reinterpret_cast<TavrecMethodPointer>(Resolve<int32_t(int32_t, int32_t)>("tavrecpinvoketest", "tavrec_pinvoke_add"));
    TavrecDelegate* first = PlatformInvoke::DelegateForFunctionPointer(native, ClassOf<zoo::Callback>());
    TavrecDelegate* second = PlatformInvoke::DelegateForFunctionPointer(native, ClassOf<zoo::Callback>());
    EXPECT_NE(first, second);
    // Each request makes a new delegate, but the method record built for a pointer is shared
    // between them.
    EXPECT_EQ(first->method, second->method);
    EXPECT_EQ(first->method->methodPointer, native);
    EXPECT_EQ(first->target, first);
    EXPECT_EQ(first->klass, ClassOf<zoo::Callback>());
}
