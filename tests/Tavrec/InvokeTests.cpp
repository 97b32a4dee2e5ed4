/*
 * Exercises run-time calls into managed methods and the reporting of exceptions that nobody
 * catches. The small helpers look up a method record, box the arguments and unbox the result, so
 * that each test reads as one call and its outcome. Two calling styles are compared: raw vectors
 * holding the address of each argument, and arrays of boxed objects whose slots can be written
 * back. Failures come back through an exception out-parameter. The later tests install handlers on
 * the one shared application domain and clear them again when they finish.
 */
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/UnhandledException.h"
#include "tests/Tavrec/AtlasAssembly.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavrec::vm;

namespace
{
// A failed lookup is recorded under the method's name but does not stop the test, because gtest's
// ASSERT macros cannot be used in a function that returns a value. The null pointer is still
// handed to the caller.
const TavrecMethod* MethodOf(TavrecClass* klass, const char* name, int32_t count)
{
    const TavrecMethod* method = Class::GetMethodFromName(klass, name, count);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

const TavrecMethod* CallsMethod(const char* name, int32_t count)
{
    return MethodOf(ClassOf<atlas::Calls>(), name, count);
}

// T picks the class of the box, so callers name it when a literal would deduce something else:
// Box<uint8_t>(1) makes a Byte, while Box(1) would make an Int32.
template <class T>
TavrecObjectHeader* Box(T value)
{
    return Object::BoxValue(ClassOf<T>(), &value);
}

// Nothing here compares T with the class of the box, so T must match what was boxed. Tests where
// the class is in question check klass first.
template <class T>
T Unbox(TavrecObjectHeader* boxed)
{
    return *static_cast<T*>(Object::UnboxedData(boxed));
}

// A null string becomes visible text, so a missing message shows up as a failed comparison with
// readable output.
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "<null>";
}
}

TEST(Invoke, ArgumentVectorsAndExceptions)
{
    // A value type argument is passed as the address of its storage. Twice reads 21 through that
    // address and its result comes back boxed as 42.
    int32_t value = 21;
    void* arguments[] = {&value};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = Runtime::Invoke(CallsMethod("Twice", 1), nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 42);

    // For an instance method the object goes in the target parameter and not in the vector: 5 in
    // the object plus 3 from the vector gives 8. The exception out-parameter may be null.
    auto calls = New<atlas::Calls>(5);
    int32_t extra = 3;
    void* instanceArguments[] = {&extra};
    EXPECT_EQ(Unbox<int32_t>(Runtime::Invoke(CallsMethod("Add", 1), calls, instanceArguments, nullptr)), 8);

    // The vector still points at value, which is still 21, so the call through the delegate must
    // give the same 42 as the direct one.
    auto callback = zoo::Callback::New<&atlas::Calls::Twice>();
    EXPECT_EQ(Unbox<int32_t>(Runtime::DelegateInvoke(callback, arguments, &exception)), 42);

    // References follow the same rule as values in this vector: the entry is the address of the
    // variable holding the string, not the string itself.
    TavrecString* message = String::New("thrown");
    void* throwArguments[] = {&message};
    EXPECT_EQ(Runtime::Invoke(MethodOf(ClassOf<zoo::Util>(), "Throw", 1), nullptr, throwArguments, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "thrown");
}

// Each compiled instance of a generic definition carries the definition's methods and property
// accessors, reached by name through the instance's own signature.
TEST(Invoke, GenericInstancesCarryTheDefinitionsMethods)
{
    // Put followed by get_Value on the same object shows that both methods work on the instance's
    // own storage: 7 goes in raw and comes out boxed.
    auto ints = New<zoo::Box<int32_t>>();
    int32_t seven = 7;
    void* put[] = {&seven};
    TavrecException* exception = nullptr;
    Runtime::Invoke(MethodOf(ClassOf<zoo::Box<int32_t>>(), "Put", 1), ints, put, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(Runtime::Invoke(MethodOf(ClassOf<zoo::Box<int32_t>>(), "get_Value", 0), ints, nullptr, &exception)), 7);

    // With a reference type as the argument the getter's result is the string itself and not a
    // box, hence the cast below where the int case unboxes.
    auto texts = New<zoo::Box<Ref<TavrecString>>>();
    TavrecString* text = String::New("kept");
    void* putText[] = {&text};
    Runtime::Invoke(MethodOf(ClassOf<zoo::Box<Ref<TavrecString>>>(), "Put", 1), texts, putText, &exception);
    EXPECT_EQ(exception, nullptr);
    TavrecObjectHeader* read = Runtime::Invoke(MethodOf(ClassOf<zoo::Box<Ref<TavrecString>>>(), "get_Value", 0), texts, nullptr, &exception);
    EXPECT_EQ(Text(reinterpret_cast<TavrecString*>(read)), "kept");
    // The definition itself has no bodies to call.
    EXPECT_EQ(Class::GetMethodFromName(ClassOf<zoo::BoxDefinition>(), "Put", 1), nullptr);
}

TEST(Invoke, BoxedArgumentsWriteBackByReferenceValues)
{
    // A by-reference parameter may start from an empty slot. The call replaces the null in the
    // array with a new box, which is where the caller finds the 42.
    TavrecException* exception = nullptr;
    TavrecObjectHeader* out[] = {nullptr};
    Runtime::InvokeWithBoxedArgs(CallsMethod("SetOut", 1), nullptr, out, 1, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(Unbox<int32_t>(out[0]), 42);

    // A by-reference Nullable: no value written back as null, a value as a boxed T.
    TavrecObjectHeader* none[] = {Box<int32_t>(3), Box<bool>(false)};
    Runtime::InvokeWithBoxedArgs(CallsMethod("SetNullable", 2), nullptr, none, 2, &exception);
    EXPECT_EQ(none[0], nullptr);
    // The slot starts as null and ends as a plain Int32 box holding 7. No box of the Nullable type
    // itself ever appears in the array.
    TavrecObjectHeader* some[] = {nullptr, Box<bool>(true)};
    Runtime::InvokeWithBoxedArgs(CallsMethod("SetNullable", 2), nullptr, some, 2, &exception);
    ASSERT_NE(some[0], nullptr);
    EXPECT_EQ(some[0]->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(Unbox<int32_t>(some[0]), 7);

    // A null by-value struct arrives as its default; a reference argument as itself.
    TavrecObjectHeader* defaulted[] = {nullptr};
    // The null stands for Point{0, 0}, so the sum is 0. The boxed Point{1, 2} after it gives 3,
    // which shows that the zero came from the default and not from a skipped argument.
    EXPECT_EQ(Unbox<int32_t>(Runtime::InvokeWithBoxedArgs(CallsMethod("SumPoint", 1), nullptr, defaulted, 1, &exception)), 0);
    TavrecObjectHeader* point[] = {Box(zoo::Point{1, 2})};
    EXPECT_EQ(Unbox<int32_t>(Runtime::InvokeWithBoxedArgs(CallsMethod("SumPoint", 1), nullptr, point, 1, &exception)), 3);
    TavrecObjectHeader* item[] = {New<zoo::Dog>()};
    EXPECT_EQ(Text(reinterpret_cast<TavrecString*>(Runtime::InvokeWithBoxedArgs(CallsMethod("Describe", 1), nullptr, item, 1, &exception))),
              "Dog");

    // Fewer arguments than parameters is refused, not read past the array.
    EXPECT_EQ(Runtime::InvokeWithBoxedArgs(CallsMethod("SumPoint", 1), nullptr, nullptr, 0, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->name, "ArgumentException");

    // An argument of another class, or an instance method without target, is refused before the call.
    TavrecObjectHeader* wrongValue[] = {Box<uint8_t>(1)};
    EXPECT_EQ(Runtime::InvokeWithBoxedArgs(CallsMethod("Twice", 1), nullptr, wrongValue, 1, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "Object of type 'System.Byte' cannot be converted to type 'System.Int32'.");
    TavrecObjectHeader* wrongByReference[] = {Box<uint8_t>(1)};
    Runtime::InvokeWithBoxedArgs(CallsMethod("SetOut", 1), nullptr, wrongByReference, 1, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Unbox<uint8_t>(wrongByReference[0]), 1); // the one-byte box was never written as an int
    // The argument is a valid Int32, so the missing target is the only thing left that can cause
    // the refusal.
    TavrecObjectHeader* extra[] = {Box<int32_t>(1)};
    EXPECT_EQ(Runtime::InvokeWithBoxedArgs(CallsMethod("Add", 1), nullptr, extra, 1, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->name, "TargetException");
    EXPECT_EQ(Text(exception->message), "Non-static method requires a target.");

    // The same call with the boxed arguments in a managed object array: 4 doubles to 8. A method
    // without parameters accepts a null array.
    auto array = ArrayOf<TavrecObjectHeader*>::New(1);
    array->Set(0, Box<int32_t>(4));
    EXPECT_EQ(Unbox<int32_t>(Runtime::InvokeArray(CallsMethod("Twice", 1), nullptr, array, &exception)), 8);
    EXPECT_EQ(Runtime::InvokeArray(CallsMethod("Empty", 0), nullptr, nullptr, &exception), nullptr);
    // The variable last held the TargetException from Add, so a null here also shows that a
    // successful call clears what an earlier one reported.
    EXPECT_EQ(exception, nullptr);
}

TEST(Invoke, ReflectedConstructors)
{
    // Constructors are found by name and parameter count like other methods. Called without a
    // target, a constructor allocates the object and returns it.
    const TavrecMethod* constructor = MethodOf(ClassOf<atlas::Calls>(), ".ctor", 1);
    TavrecException* exception = nullptr;
    TavrecObjectHeader* arguments[] = {Box<int32_t>(9)};
    TavrecObjectHeader* made = Runtime::InvokeWithBoxedArgs(constructor, nullptr, arguments, 1, &exception);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, ClassOf<atlas::Calls>());
    EXPECT_EQ(reinterpret_cast<atlas::Calls*>(made)->value, 9);
    EXPECT_EQ(exception, nullptr);

    // A constructor that throws still yields its object, with the exception reported.
    TavrecObjectHeader* negative[] = {Box<int32_t>(-1)};
    TavrecObjectHeader* thrown = Runtime::InvokeWithBoxedArgs(constructor, nullptr, negative, 1, &exception);
    ASSERT_NE(thrown, nullptr);
    // The field already holds -1, so the constructor had stored its argument before it threw, and
    // the caller gets the partly built object.
    EXPECT_EQ(reinterpret_cast<atlas::Calls*>(thrown)->value, -1);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "negative");

    // A value type constructed in place: the result is the value before the constructor ran.
    const TavrecMethod* vectorConstructor = MethodOf(ClassOf<atlas::Vector2>(), ".ctor", 2);
    // The target is the address of the raw value, not of a box. It changes from {1, 1} to {5, 6},
    // while the returned box still holds the old x of 1.
    atlas::Vector2 target{1, 1};
    TavrecObjectHeader* coordinates[] = {Box<int32_t>(5), Box<int32_t>(6)};
    TavrecObjectHeader* before = Runtime::InvokeWithBoxedArgs(vectorConstructor, &target, coordinates, 2, &exception);
    EXPECT_EQ(target.x, 5);
    EXPECT_EQ(target.y, 6);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(Unbox<atlas::Vector2>(before).x, 1);
    // Without a target there is no earlier value to return, so the result is a box holding the
    // newly constructed vector.
    TavrecObjectHeader* fresh = Runtime::InvokeWithBoxedArgs(vectorConstructor, nullptr, coordinates, 2, &exception);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Unbox<atlas::Vector2>(fresh).y, 6);

    // Allocation alone does not run the constructor. The init call does, and reached being 1 shows
    // that the body was entered before the exception left it.
    auto* grumpy = reinterpret_cast<atlas::Grumpy*>(Object::Allocate(ClassOf<atlas::Grumpy>()));
    Runtime::ObjectInitWithException(grumpy, &exception);
    EXPECT_EQ(grumpy->reached, 1);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->message), "grumpy");
    Runtime::ObjectInit(grumpy); // dropped
}

TEST(Invoke, PointerResultsComeBackAsPointerObjects)
{
    // The record as compiled code declares it: returning int*. It lives as long as the runtime, as
    // compiled code's records do: the pointer's type object keeps it, and the cache of type objects
    // keeps it as the key that later lookups of int* compare with.
    TavrecMethod method = *CallsMethod("CounterAddress", 0);
    static TavrecType intPointer{&g_CoreClasses.int32Class->byValueType, 0, kTypePointer, 0, 0, 0};
    // Only the local copy of the method record is changed, so other tests that look up
    // CounterAddress still see the registered one.
    method.returnType = &intPointer;
    TavrecException* exception = nullptr;
    auto* pointer = reinterpret_cast<corlib::Pointer*>(Runtime::InvokeWithBoxedArgs(&method, nullptr, nullptr, 0, &exception));
    ASSERT_NE(pointer, nullptr);
    EXPECT_STREQ(pointer->klass->name, "Pointer");
    // The object wraps the address of the static counter itself, not a copy of its value. Its type
    // is compared by identity with the type object looked up for the same record.
    EXPECT_EQ(pointer->data.Get(), &atlas::Calls::Statics()->counter);
    EXPECT_EQ(pointer->type.Get(), Reflection::TypeObjectForType(&intPointer));
}

TEST(UnhandledException, ReachesTheDomainHandlerAsTerminating)
{
    // Both calls must return the same object, because a handler set on one copy would not be seen
    // when the report reads another.
    corlib::AppDomain* domain = GetAppDomainObject();
    EXPECT_EQ(GetAppDomainObject(), domain);
    domain->UnhandledException = corlib::UnhandledExceptionEventHandler::New<&atlas::Calls::OnUnhandled>();
    TavrecException* exception = Exception::CreateInvalidOperation("escaped");
    testing::internal::CaptureStderr();
    ReportUnhandledException(exception, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // a handler took it
    EXPECT_EQ(atlas::Calls::Statics()->lastSender.Get(), domain);
    corlib::UnhandledExceptionEventArgs* arguments = atlas::Calls::Statics()->lastArguments;
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->exception.Get(), exception);
    EXPECT_TRUE(arguments->m_isTerminating);

    // An exception inside the handler is dropped.
    domain->UnhandledException = corlib::UnhandledExceptionEventHandler::New<&atlas::Calls::OnUnhandledThrows>();
    EXPECT_NO_THROW(Runtime::UnhandledException(exception));

    auto* made = reinterpret_cast<corlib::UnhandledExceptionEventArgs*>(Runtime::CreateUnhandledExceptionEventArgs(exception));
    EXPECT_EQ(made->exception.Get(), exception);
    EXPECT_TRUE(made->m_isTerminating);
    // The domain object outlives the test, so a handler left in place would also receive
    // exceptions reported by later tests.
    domain->UnhandledException = nullptr;
}

TEST(UnhandledException, WithoutAHandlerItIsLogged)
{
    GetAppDomainObject()->UnhandledException = nullptr;
    TavrecException* exception = nullptr;
    TavrecString* message = String::New("nobody caught this");
    void* arguments[] = {&message};
    // The exception is really thrown and not just created, because the log is also expected to
    // name the frame it came from.
    Runtime::Invoke(MethodOf(ClassOf<zoo::Util>(), "Throw", 1), nullptr, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    testing::internal::CaptureStderr();
    ReportUnhandledException(exception, true);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Unhandled Exception: System.InvalidOperationException: nobody caught this"), std::string::npos) << logged;
    EXPECT_NE(logged.find("at Zoo.Util:Throw"), std::string::npos) << logged;
}

TEST(UnhandledException, HandlersRunOnTheThreadThatReportsIt)
{
    corlib::AppDomain* domain = GetAppDomainObject();
    domain->UnhandledException = corlib::UnhandledExceptionEventHandler::New<&atlas::Calls::OnUnhandled>();
    std::thread::id reporter;
    std::thread thread([&reporter] {
        // The worker registers with the collector before it creates its first managed object, and
        // stays registered until the lambda returns.
        tavrec::gc::ThreadRegistration registration;
        reporter = std::this_thread::get_id();
        ReportUnhandledException(Exception::CreateInvalidOperation("on a worker"), true);
    });
    // Joining first means that reporter and the statics written by the handler are complete before
    // this thread reads them.
    thread.join();
    EXPECT_EQ(atlas::g_UnhandledHandlerThread.load(), reporter);
    EXPECT_EQ(Text(reinterpret_cast<TavrecException*>(atlas::Calls::Statics()->lastArguments->exception.Get())->message), "on a worker");
    domain->UnhandledException = nullptr;
}
