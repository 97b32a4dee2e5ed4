/*
 * Checks how managed exceptions are raised, cross native C++ frames and come back as plain
 * objects. A test that expects a throw usually runs it through Caught, which unwraps the C++
 * wrapper, then reads the message with Text and the recorded methods with Trace. The throwing
 * methods belong to the zoo assembly, whose finalize hook is global state that one test sets and
 * has to clear again. The other tests cover the exception factories, checked casts, null
 * dereferences, reflection calls and the lookup from code address to method.
 */
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/MetadataCache.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavrec::vm;

namespace
{
// Null means that the action returned normally, so callers assert on the result to prove that
// something was thrown. A C++ exception of another type is not handled here and goes on to the
// caller.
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

// Shows a null string as "<null>", which keeps a message that was not set apart from an empty one.
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "<null>";
}

std::vector<const TavrecMethod*> Trace(TavrecException* exception)
{
    // The elements are pointer-sized slots of a managed IntPtr[] and are read here as method
    // records. The caller has to know that traceIps is not null, since it is followed without a
    // check.
    auto* slots = static_cast<const TavrecMethod**>(Array::GetElementAddress(exception->traceIps, sizeof(void*), 0));
    return std::vector<const TavrecMethod*>(slots, slots + exception->traceIps->maxLength);
}

// Native code between the throw and the catch: the wrapper unwinds through it.
__attribute__((noinline)) void NativeFrame(TavrecString* message)
{
    zoo::ThrowFromManaged(message, nullptr);
}
}

TEST(Exception, CrossesNativeFramesWithItsTrace)
{
    TavrecException* exception = Caught([] { NativeFrame(String::New("boom")); });
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "boom");
    ASSERT_NE(exception->traceIps, nullptr);
    EXPECT_STREQ(exception->traceIps->klass->name, "IntPtr[]");
    std::vector<const TavrecMethod*> trace = Trace(exception);
    ASSERT_FALSE(trace.empty());
    EXPECT_STREQ(trace.front()->name, "Throw"); // innermost first: the managed method that threw
    EXPECT_EQ(trace.front()->declaringClass, ClassOf<zoo::Util>());
}

namespace
{
// The throw at depth 0 unwinds all the levels, so the increment after the recursive call is not
// reached and this stays 0 in the test below; only the presence of the write matters.
int g_NativeDepth = 0;

// Far more native frames than a fixed-size capture holds, between two managed methods.
__attribute__((noinline)) void DeepNativeFrames(int depth)
{
    if (depth == 0)
        zoo::ThrowFromManaged(String::New("deep"), nullptr);
    else
        DeepNativeFrames(depth - 1);
    ++g_NativeDepth; // not a tail call: every level keeps its frame
}

void ThrowBelowDeepNativeFrames()
{
    // Depths 400 down to 0 put 401 native frames on the stack before the managed Throw.
    DeepNativeFrames(400);
}
}

TEST(Exception, ADeepNativeStackKeepsItsOuterManagedMethods)
{
    // The managed finalizer of the zoo's Tracked class calls the hook: managed, then native, then
    // the managed method that throws.
    const TavrecMethod* finalizer = Class::GetFinalizer(ClassOf<zoo::Tracked>());
    ASSERT_NE(finalizer, nullptr);
    zoo::g_FinalizeHook = &ThrowBelowDeepNativeFrames;
    // Calls the finalizer through its invoker on this thread, so that the exception reaches Caught
    // directly and no garbage collection is needed.
    TavrecException* exception = Caught([&] { finalizer->invoker(finalizer, New<zoo::Tracked>(), nullptr); });
    // Cleared before the first assertion: a failed ASSERT leaves the test at once, and the global
    // hook would otherwise still be set when other Tracked objects are finalized.
    zoo::g_FinalizeHook = nullptr;
    ASSERT_NE(exception, nullptr);
    std::vector<const TavrecMethod*> trace = Trace(exception);
    // Only managed methods are recorded: the native frames in between leave no entries, and the
    // finalizer beyond them must not be lost.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_STREQ(trace[0]->name, "Throw");
    EXPECT_EQ(trace[1], finalizer);
}

TEST(Exception, RethrowKeepsTheFirstTrace)
{
    TavrecException* exception = Caught([] { NativeFrame(String::New("again")); });
    ASSERT_NE(exception, nullptr);
    TavrecArray* trace = exception->traceIps;
    EXPECT_EQ(Caught([&] { Exception::Throw(exception); }), exception);
    // Compares the array itself, not its contents: a rethrow that captured a new trace would leave
    // another array here.
    EXPECT_EQ(exception->traceIps, trace);
}

TEST(Exception, WrapperKeepsItsExceptionAcrossCollections)
{
    // The native exception object is not scanned: the reference lives in uncollectable memory.
    try
    {
        NativeFrame(String::New("still here"));
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        tavrec::gc::Collect(0);
        // The new strings could take over the memory of the exception or its message if the
        // collection had freed them, and the text read below would no longer match.
        for (int i = 0; i < 10000; ++i)
            String::New("churn churn churn");
        EXPECT_EQ(Text(wrapper.GetException()->message), "still here");
    }
}

TEST(Exception, FactoriesSetTheirClassAndTexts)
{
    struct Case
    {
        std::function<TavrecException*()> create;
        const char* nameSpace;
        const char* name;
        const char* message;
    };
    // CreateArgumentNull("obj") is expected to have no message because its text is the parameter
    // name, which ArgumentExceptionsSetTheParameterName checks.
    const std::vector<Case> cases = {
        {[] { return Exception::CreateArgumentNull("obj"); }, "System", "ArgumentNullException", "<null>"},
        {[] { return Exception::CreateTypeInitialization("m", nullptr); }, "System", "TypeInitializationException", "m"},
        {[] { return Exception::CreateInvalidCast("c"); }, "System", "InvalidCastException", "c"},
        {[] { return Exception::CreateIndexOutOfRange(); }, "System", "IndexOutOfRangeException", "<null>"},
        {[] { return Exception::CreateTypeLoad(); }, "System", "TypeLoadException", "<null>"},
        {[] { return Exception::CreateTypeLoadWithMessage("t"); }, "System", "TypeLoadException", "t"},
        {[] { return Exception::CreateOverflow("o"); }, "System", "OverflowException", "o"},
        {[] { return Exception::CreateFormat("f"); }, "System", "FormatException", "f"},
        {[] { return Exception::CreateSystem(); }, "System", "SystemException", "<null>"},
        {[] { return Exception::CreateNotSupported("n"); }, "System", "NotSupportedException", "n"},
        {[] { return Exception::CreateArrayTypeMismatch(); }, "System", "ArrayTypeMismatchException", "<null>"},
        {[] { return Exception::CreateEntryPointNotFound("e"); }, "System", "EntryPointNotFoundException", "e"},
        {[] { return Exception::CreateDllNotFound("d"); }, "System", "DllNotFoundException", "d"},
        {[] { return Exception::CreateInvalidOperation("i"); }, "System", "InvalidOperationException", "i"},
        {[] { return Exception::CreateThreadInterrupted(); }, "System.Threading", "ThreadInterruptedException", "<null>"},
        {[] { return Exception::CreateThreadState(); }, "System.Threading", "ThreadStateException", "<null>"},
        {[] { return Exception::CreateSynchronizationLock("s"); }, "System.Threading", "SynchronizationLockException", "s"},
        {[] { return Exception::CreateMissingMethod("mm"); }, "System", "MissingMethodException", "mm"},
        {[] { return Exception::CreateTarget("tg"); }, "System.Reflection", "TargetException", "tg"},
        {[] { return Exception::CreateNullReference(); }, "System", "NullReferenceException", "<null>"},
        {[] { return Exception::CreateOutOfMemory(); }, "System", "OutOfMemoryException", "<null>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TavrecException* exception = c.create();
        EXPECT_STREQ(exception->klass->nameSpace, c.nameSpace);
        EXPECT_STREQ(exception->klass->name, c.name);
        EXPECT_EQ(Text(exception->message), c.message);
        EXPECT_TRUE(Class::HasParent(exception->klass, g_CoreClasses.exceptionClass));
    }
}

TEST(Exception, ArgumentExceptionsSetTheParameterName)
{
    auto* argument = static_cast<corlib::ArgumentException*>(Exception::CreateArgument("count", nullptr));
    EXPECT_EQ(Text(argument->paramName), "count");
    EXPECT_EQ(argument->message, nullptr); // left as the constructor set it
    auto* argumentNull = static_cast<corlib::ArgumentException*>(Exception::CreateArgumentNull("obj"));
    EXPECT_EQ(Text(argumentNull->paramName), "obj");
}

TEST(Exception, InvalidCastMessageUsesClassNamesOnly)
{
    EXPECT_EQ(Exception::FormatInvalidCastMessage(g_CoreClasses.stringClass, ClassOf<zoo::Animal>()),
              "Unable to cast object of type 'String' to type 'Animal'.");
    // With either class missing the result is an empty string, not an exception.
    EXPECT_EQ(Exception::FormatInvalidCastMessage(nullptr, ClassOf<zoo::Animal>()), "");
    EXPECT_EQ(Exception::FormatInvalidCastMessage(g_CoreClasses.stringClass, nullptr), "");
    TavrecException* cast = Caught([] { Exception::CheckedCast(String::New("x"), ClassOf<zoo::Animal>()); });
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(Text(cast->message), "Unable to cast object of type 'String' to type 'Animal'.");
    // Null can be cast to a class without a throw and stays null.
    EXPECT_EQ(Exception::CheckedCast(nullptr, ClassOf<zoo::Animal>()), nullptr);
}

TEST(Exception, NullReferenceFromTypedReferences)
{
    Ref<zoo::Animal> none;
    TavrecException* exception = Caught([&] { (void)none->legs; });
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->name, "NullReferenceException");
}

TEST(Exception, InvokeCatchesIntoTheOutArgument)
{
    const TavrecMethod* thrower = Class::GetMethodFromName(ClassOf<zoo::Util>(), "Throw", 1);
    ASSERT_NE(thrower, nullptr);
    TavrecString* message = String::New("through invoke");
    void* arguments[] = {&message};
    // Starts as neither null nor a real object, so Invoke has to overwrite it before the message
    // can be read through it.
    TavrecException* exception = reinterpret_cast<TavrecException*>(uintptr_t{1});
    EXPECT_EQ(Runtime::Invoke(thrower, nullptr, arguments, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "through invoke");
    EXPECT_EQ(Runtime::Invoke(thrower, nullptr, arguments, nullptr), nullptr); // nothing propagates
}

TEST(Exception, MethodAddressTable)
{
    const TavrecMethod* speak = Class::GetMethodFromName(ClassOf<zoo::Animal>(), "Speak", 0);
    // The lookup runs from a method's code address back to its record, and has to return the very
    // same record, not an equal one.
    EXPECT_EQ(MetadataCache::FindMethodByAddress(reinterpret_cast<const void*>(speak->methodPointer)), speak);
    EXPECT_EQ(MetadataCache::FindMethodByAddress(nullptr), nullptr);
}
