// The exported runtime interface as the engine calls it.

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/StackTrace.h"
#include "tests/Tavrec/AtlasAssembly.h"
#include "tests/Tavrec/RuntimeApiTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;

namespace ovrintest::runtimeapi
{
// The tests recognise this exception by its managed class, FormatException, and not by its text.
int32_t Thrower::ThrowBody()
{
    Exception::Throw(Exception::CreateFormat("bad"));
}
int32_t Thrower::AnswerBody()
{
    return 42;
}

// The managed methods of the stack while Count ran.
std::vector<const TavrecMethod*> g_CountTrace;
// The trace is assigned, not appended, so after several calls it describes the last one. It is
// taken inside the body to show which managed frames lead there.
void DirectCalls::Count()
{
    ++counted;
    g_CountTrace = StackTrace::CaptureCurrent();
}
void DirectCalls::Fail()
{
    Exception::Throw(Exception::CreateFormat("failed"));
}
void DirectCalls::Take(int32_t) {}
int32_t DirectCalls::Counted()
{
    return counted;
}
void DirectCalls::NothingBody() {}

// The body copies seed, so copied ends up as 7 only if the field initialiser has already run when
// the body starts.
void Seeded::CtorBody()
{
    copied = seed;
}

// The counter sits outside Primed so that a test can read it without touching the class and
// setting off its static constructor.
int32_t g_PrimedConstructorRuns = 0;
void Primed::StaticCtorBody()
{
    ++g_PrimedConstructorRuns;
}
// Returns how often the static constructor has run: 1 on a first call means it ran before this
// body.
int32_t Primed::RunsBody()
{
    return g_PrimedConstructorRuns;
}
}
using namespace ovrintest::runtimeapi;

TEST(RuntimeApi, ClassLookupSkipsNestedClassesAndAnswersQueries)
{
    const TavrecImage* corlib = api::CorlibImage();
    ASSERT_NE(corlib, nullptr);
    EXPECT_EQ(api::ClassFromName(corlib, "System", "Object"), g_CoreClasses.objectClass);
    const TavrecImage* system = api::AssemblyImage(api::AssemblyOpen(api::RootDomain(), "System"));
    // SocketAsyncResult is declared inside Socket, so a lookup in the image must not find it as a
    // class of its own, while Socket itself is found.
    EXPECT_EQ(api::ClassFromName(system, "", "SocketAsyncResult"), nullptr);
    EXPECT_NE(api::ClassFromName(system, "System.Net.Sockets", "Socket"), nullptr);
    TavrecClass* dog = ClassOf<zoo::Dog>();
    EXPECT_TRUE(api::ClassIsSubclassOf(dog, g_CoreClasses.objectClass, false));
    // The last argument is passed as true for the interface IGreeter below; for a base class both
    // values give the same answer. A class also counts as a subclass of itself.
    EXPECT_TRUE(api::ClassIsSubclassOf(dog, g_CoreClasses.objectClass, true));
    EXPECT_TRUE(api::ClassIsSubclassOf(dog, dog, false));
    EXPECT_TRUE(api::ClassIsSubclassOf(dog, ClassOf<zoo::Animal>(), false));
    EXPECT_FALSE(api::ClassIsSubclassOf(ClassOf<zoo::Animal>(), dog, false));
    EXPECT_TRUE(api::ClassIsSubclassOf(dog, ClassOf<zoo::IGreeter>(), true));
    EXPECT_STREQ(api::ClassImageName(dog), "Zoo.dll");
}

TEST(RuntimeApi, ValueSizesByKind)
{
    struct Case
    {
        TavrecClass* klass;
        int32_t size;
    };
    // A reference type answers with the size of a reference, 4 for String, and not with the size
    // of its object. Void has no value and gives 0, and a struct must agree with its C++ layout.
    for (const Case& c : {Case{g_CoreClasses.int64Class, 8}, Case{g_CoreClasses.booleanClass, 1}, Case{g_CoreClasses.stringClass, 4},
                          Case{g_CoreClasses.voidClass, 0}, Case{g_CoreClasses.charClass, 2}, Case{g_CoreClasses.int32Class, 4},
                          Case{g_CoreClasses.doubleClass, 8}, Case{ClassOf<zoo::Point>(), static_cast<int32_t>(sizeof(zoo::Point))}})
        EXPECT_EQ(api::ClassValueSize(c.klass), c.size) << c.klass->name;
}

TEST(RuntimeApi, IteratorsAndParameterTypes)
{
    void* cookie = nullptr;
    // Thrower has no fields, so the first step already gives null and leaves the cookie as it was.
    EXPECT_EQ(api::ClassNextField(ClassOf<Thrower>(), &cookie), nullptr);
    EXPECT_EQ(cookie, nullptr);
    cookie = nullptr;
    // The cookie has to be null for the first step and then carries the position: the same
    // variable passed again moves on from legs to name.
    const TavrecField* first = api::ClassNextField(ClassOf<zoo::Animal>(), &cookie);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(api::FieldName(first), "legs");
    EXPECT_STREQ(api::FieldName(api::ClassNextField(ClassOf<zoo::Animal>(), &cookie)), "name");
    // The field is asked for on Dog but declared in Animal. The lookup goes up to the base class,
    // and the record's parent names the class that declares it.
    EXPECT_EQ(api::ClassFieldByName(ClassOf<zoo::Dog>(), "companion")->parent, ClassOf<zoo::Animal>());
    const TavrecMethod* answer = Class::GetMethodFromName(ClassOf<Thrower>(), "Answer", 0);
    // The parameter count used as an index is one past the last parameter, which gives null rather
    // than reading beyond the list.
    EXPECT_EQ(api::MethodParameterType(answer, api::MethodParameterCount(answer)), nullptr);
    EXPECT_FALSE(api::MethodIsNonStatic(answer));
}

TEST(RuntimeApi, InvokeHandsTheExceptionBackAndTheNextCallWorks)
{
    const TavrecMethod* throwing = Class::GetMethodFromName(ClassOf<Thrower>(), "Throw", 0);
    TavrecException* exception = nullptr;
    EXPECT_EQ(api::MethodInvoke(throwing, nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->name, "FormatException");
    const TavrecMethod* answer = Class::GetMethodFromName(ClassOf<Thrower>(), "Answer", 0);
    // The variable still holds the exception of the previous call, so the null check below shows
    // that a successful call clears it. The int result comes back boxed.
    TavrecObjectHeader* boxed = api::MethodInvoke(answer, nullptr, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(api::ObjectUnbox(boxed)), 42);
}

TEST(RuntimeApi, OnlyParameterlessVoidInstanceMethodsHaveADirectEntry)
{
    struct Case
    {
        const char* name;
        int32_t parameters;
        bool direct;
    };
    // Take is excluded by its parameter and Counted by its result. Nothing has neither, which
    // leaves the instance condition to exclude it.
    const Case cases[] = {
        {"Count", 0, true}, {"Fail", 0, true}, {"Take", 1, false}, {"Counted", 0, false}, {"Nothing", 0, false},
    };
    for (const Case& row : cases)
    {
        const TavrecMethod* method = Class::GetMethodFromName(ClassOf<DirectCalls>(), row.name, row.parameters);
        ASSERT_NE(method, nullptr) << row.name;
        // A method without a direct entry is reported by a null function, so callers have to test
        // it before calling.
        const api::MethodEntry entry = api::MethodDirectEntry(method);
        EXPECT_EQ(entry.function != nullptr, row.direct) << row.name;
        if (row.direct)
        {
            // The generated body itself, as a virtual call takes it (its frame names the method in
            // traces), not the thunk that would add a call.
            ASSERT_NE(method->bodyCode, 0u) << row.name;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.function), method->bodyCode) << row.name;
            EXPECT_EQ(entry.context, method) << row.name;
        }
    }
}

// A constructor's entry runs the field initialisers before the body the author wrote: its direct
// entry is that entry.
TEST(RuntimeApi, AConstructorsDirectEntryRunsTheFieldInitialisersFirst)
{
    const TavrecMethod* constructor = Class::GetMethodFromName(ClassOf<Seeded>(), ".ctor", 0);
    ASSERT_NE(constructor, nullptr);
    const api::MethodEntry entry = api::MethodDirectEntry(constructor);
    ASSERT_NE(entry.function, nullptr);
    // Allocation does not run the constructor; the entry called below does. It takes the object
    // first and then the entry's context.
    auto* seeded = static_cast<Seeded*>(api::ObjectAllocate(ClassOf<Seeded>()));
    entry.function(seeded, entry.context);
    EXPECT_EQ(seeded->seed, 7);
    EXPECT_EQ(seeded->copied, 7);
}

TEST(RuntimeApi, ADirectEntryRunsTheMethodInItsOwnFrameAndLetsItsExceptionOut)
{
    auto calls = New<DirectCalls>();
    const TavrecMethod* count = Class::GetMethodFromName(ClassOf<DirectCalls>(), "Count", 0);
    const api::MethodEntry counting = api::MethodDirectEntry(count);
    ASSERT_NE(counting.function, nullptr);
    // Emptied first so that a trace left by another test cannot satisfy the comparison below.
    g_CountTrace.clear();
    counting.function(calls, counting.context);
    counting.function(calls, counting.context);
    EXPECT_EQ(calls->counted, 2);
    // One element means that neither a thunk nor a second frame of Count appears in the trace,
    // although the method was called twice.
    EXPECT_EQ(g_CountTrace, std::vector<const TavrecMethod*>{count});

    const api::MethodEntry failing = api::MethodDirectEntry(Class::GetMethodFromName(ClassOf<DirectCalls>(), "Fail", 0));
    ASSERT_NE(failing.function, nullptr);
    TavrecException* caught = nullptr;
    try
    {
        // A direct entry has no parameter for handing an exception back, unlike MethodInvoke, so a
        // managed exception arrives as a C++ exception.
        failing.function(calls, failing.context);
    }
    catch (...)
    {
        // ExceptionCaught takes no argument and works on the exception being handled, so it has to
        // be called inside a catch block.
        caught = api::ExceptionCaught();
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_STREQ(caught->klass->name, "FormatException");
    // Any exception but a managed one goes on past ExceptionCaught.
    EXPECT_THROW(
        {
            try
            {
                throw std::runtime_error("native");
            }
            catch (...)
            {
                // The native exception leaves this call and the inner handler, which is how
                // EXPECT_THROW gets to see it.
                api::ExceptionCaught();
            }
        },
        std::runtime_error);
}

TEST(RuntimeApi, ReflectionObjectsAreCachedAndLeadBackToTheirRecords)
{
    TavrecClass* dog = ClassOf<zoo::Dog>();
    corlib::SystemType* type = api::TypeGetObject(api::ClassType(dog));
    ASSERT_NE(type, nullptr);
    // Equality here is by address: asking twice must give the same managed object, not an equal
    // one.
    EXPECT_EQ(api::TypeGetObject(api::ClassType(dog)), type);
    EXPECT_EQ(type, Reflection::TypeObjectForType(&dog->byValueType)); // typeof gives the same object
    EXPECT_EQ(api::ClassFromSystemType(type), dog);

    const TavrecMethod* answer = Class::GetMethodFromName(ClassOf<Thrower>(), "Answer", 0);
    TavrecObjectHeader* method = api::MethodGetObject(answer, nullptr);
    ASSERT_NE(method, nullptr);
    EXPECT_STREQ(method->klass->name, "MonoMethod");
    EXPECT_EQ(api::MethodGetObject(answer, ClassOf<Thrower>()), method); // null means the declaring class
    EXPECT_EQ(api::MethodGetObject(answer, nullptr), method);
}

TEST(RuntimeApi, AttributeQueriesWantTheExactClass)
{
    TavrecClass* tagged = ClassOf<atlas::Tagged>();
    EXPECT_TRUE(api::ClassHasAttribute(tagged, ClassOf<atlas::DerivedMarkerAttribute>()));
    EXPECT_TRUE(api::ClassHasAttribute(tagged, ClassOf<atlas::OtherAttribute>()));
    EXPECT_FALSE(api::ClassHasAttribute(tagged, ClassOf<atlas::MarkerAttribute>())); // only a derived one is there
    EXPECT_FALSE(api::ClassHasAttribute(ClassOf<zoo::Dog>(), ClassOf<atlas::OtherAttribute>()));
    // An attribute on the class does not spread to its members: Tagged carries OtherAttribute, but
    // its field label does not.
    EXPECT_FALSE(api::FieldHasAttribute(api::ClassFieldByName(tagged, "label"), ClassOf<atlas::OtherAttribute>()));
    EXPECT_FALSE(api::MethodHasAttribute(Class::GetMethodFromName(ClassOf<Thrower>(), "Answer", 0), ClassOf<atlas::OtherAttribute>()));
}

TEST(RuntimeApi, BoxedArgumentInvokeWritesBackAndCapturesExceptions)
{
    TavrecClass* calls = ClassOf<atlas::Calls>();
    int32_t twentyOne = 21;
    TavrecObjectHeader* value[] = {Object::BoxValue(g_CoreClasses.int32Class, &twentyOne)};
    // Starts as a non-null marker, so the null check after the call proves that success writes the
    // variable. It must not be dereferenced before that.
    TavrecException* exception = reinterpret_cast<TavrecException*>(1);
    TavrecObjectHeader* result = api::RuntimeInvokeBoxedArgs(Class::GetMethodFromName(calls, "Twice", 1), nullptr, value, 1, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(api::ObjectUnbox(result)), 42);

    // The slot starts empty because the method fills it; afterwards the array holds the boxed
    // result.
    TavrecObjectHeader* out[] = {nullptr};
    api::RuntimeInvokeBoxedArgs(Class::GetMethodFromName(calls, "SetOut", 1), nullptr, out, 1, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(out[0], nullptr); // the by-reference result lands in the array
    EXPECT_EQ(*static_cast<int32_t*>(api::ObjectUnbox(out[0])), 42);

    TavrecObjectHeader* missing[] = {nullptr};
    // The count of 0 is what gets refused, since Twice takes one parameter; the array itself has a
    // slot.
    EXPECT_EQ(api::RuntimeInvokeBoxedArgs(Class::GetMethodFromName(calls, "Twice", 1), nullptr, missing, 0, &exception), nullptr);
    ASSERT_NE(exception, nullptr); // too few arguments: refused before the call, nothing thrown
    EXPECT_STREQ(exception->klass->name, "ArgumentException");

    // The variable still holds the ArgumentException, so finding a FormatException shows that it
    // was replaced. Here the exception comes from the method's body.
    EXPECT_EQ(api::RuntimeInvokeBoxedArgs(Class::GetMethodFromName(ClassOf<Thrower>(), "Throw", 0), nullptr, nullptr, 0, &exception),
              nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->name, "FormatException");
}

TEST(RuntimeApi, DefaultConstructorReportsItsException)
{
    // Allocation and construction are separate steps, so the object remains available for
    // inspection after its constructor has thrown.
    TavrecObjectHeader* grumpy = api::ObjectAllocate(ClassOf<atlas::Grumpy>());
    TavrecException* exception = nullptr;
    api::ObjectRunDefaultConstructor(grumpy, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_NE(reinterpret_cast<atlas::Grumpy*>(grumpy)->reached, 0); // the body ran up to its throw
    TavrecObjectHeader* dog = api::ObjectAllocate(ClassOf<zoo::Dog>());
    api::ObjectRunDefaultConstructor(dog, &exception);
    EXPECT_EQ(exception, nullptr); // cleared by the next call
}

TEST(RuntimeApi, TypeNameIsANewBlockEachCall)
{
    char* first = api::TypeName(api::ClassType(ClassOf<zoo::Dog>()));
    char* second = api::TypeName(api::ClassType(ClassOf<zoo::Dog>()));
    // The addresses differ while the text is equal, so each result is a block of its own and has
    // to be released once with api::Free.
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, second);
    api::Free(first);
    api::Free(second);
}

TEST(RuntimeApiConcurrency, ThreadAttachTwiceGivesOneObject)
{
    // before and after start as non-null markers because null is the expected answer, and a
    // variable that was never written would otherwise pass.
    corlib::ThreadObject* before = reinterpret_cast<corlib::ThreadObject*>(1);
    corlib::ThreadObject* first = nullptr;
    corlib::ThreadObject* second = nullptr;
    corlib::ThreadObject* after = reinterpret_cast<corlib::ThreadObject*>(1);
    // A new thread is used because it starts out unattached, which the first ThreadCurrent call
    // confirms.
    std::thread engine([&] {
        before = api::ThreadCurrent();
        first = api::ThreadAttach();
        second = api::ThreadAttach();
        // One detach is enough after two attaches: the second attach returned the existing object
        // and did not add a level to undo.
        api::ThreadDetach(first);
        after = api::ThreadCurrent();
    });
    engine.join();
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(after, nullptr);
}

// A delegate over an instance method calls the method's body itself: the trace inside names the
// method once. One over a static method still runs its class's static constructor first.
TEST(RuntimeApi, ADelegateRunsAnInstanceBodyInItsOwnFrameAndAStaticMethodAfterItsClassInitialiser)
{
    auto calls = New<DirectCalls>();
    const TavrecMethod* count = Class::GetMethodFromName(ClassOf<DirectCalls>(), "Count", 0);
    Step* step = Step::New<&DirectCalls::Count>(calls);
    g_CountTrace.clear();
    step->Invoke();
    EXPECT_EQ(calls->counted, 1);
    // A single entry shows that the delegate adds no managed frame of its own around the body.
    EXPECT_EQ(g_CountTrace, std::vector<const TavrecMethod*>{count});

    // The check below needs Primed to be untouched so far, so nothing earlier in the same process
    // may have run its static constructor.
    ASSERT_EQ(g_PrimedConstructorRuns, 0);
    Reading* reading = Reading::New<&Primed::Runs>();
    // The first 1 shows that the static constructor ran before the method's body, and the second
    // that it did not run again for the next call.
    EXPECT_EQ(reading->Invoke(), 1);
    EXPECT_EQ(reading->Invoke(), 1);
}
