// Asynchronous delegate calls on the thread pools: by-reference results, exceptions, callbacks,
// repeated EndInvoke and surplus workers.

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/ThreadPool.h"
#include "tests/Tavrec/AsyncCallTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <utility>

using namespace tavrec;
using namespace tavrec::vm;
using ovrintest::Latch;
using ovrintest::ManagedExceptionOf;

namespace
{
// Points at a latch on the running test's stack. A test sets it before BeginInvoke, since the
// callback may run at once on another thread, and clears it after waiting for the callbacks it
// expects.
Latch* g_CallbackDone = nullptr;
// What the latest callback's EndInvoke threw, as text. It has no lock: Done writes it before it
// counts the latch, and tests read it after waiting on that latch.
std::string g_CallbackSaw;
}

namespace ovrintest::asynccalls
{
// Changes both references and returns a value derived from the new number, so the three results
// can be told apart: 41 and "hello" become 42 and "seen hello", and the answer is 84.
int32_t Exchanger::Exchange(int32_t& number, StringRef& text)
{
    calls += 1;
    number += 1;
    text = String::New(("seen " + String::ToUtf8(text)).c_str());
    return number * 2;
}

int32_t Exchanger::Maybe(corlib::Nullable<int32_t>& value, corlib::Nullable<int32_t> given)
{
    // The incoming reference is recorded before it is overwritten below. -1 stands for no value in
    // both records, so the cases must not pass -1 as a real value.
    seenReference = value.hasValue ? value.value : -1;
    seenGiven = given.hasValue ? given.value : -1;
    // The reference ends with a value exactly when given has one: 5 leaves 6, and no value clears
    // whatever the reference held.
    value = given.hasValue ? corlib::Nullable<int32_t>{given.value + 1, true} : corlib::Nullable<int32_t>{};
    return seenGiven;
}

int32_t Exchanger::Length(StringRef text)
{
    // Null gives -1, which no real length can be, so a lost reference is not mistaken for an empty
    // string.
    return text == nullptr ? -1 : String::GetLength(text);
}

corlib::Nullable<int32_t> Exchanger::Next(corlib::Nullable<int32_t> given)
{
    return given.hasValue ? corlib::Nullable<int32_t>{given.value + 1, true} : corlib::Nullable<int32_t>{};
}

namespace
{
template <class T, class Next>
corlib::Nullable<T> CopyAndStep(corlib::Nullable<T>& seen, corlib::Nullable<T> given, Next next)
{
    // The argument is copied whole, its missing value included, so the caller sees what arrived as
    // well as the stepped result. next runs only when there is a value to step.
    seen = given;
    return given.hasValue ? corlib::Nullable<T>{next(given.value), true} : corlib::Nullable<T>{};
}
}

corlib::Nullable<int64_t> Exchanger::NextLong(corlib::Nullable<int64_t>& seen, corlib::Nullable<int64_t> given)
{
    return CopyAndStep(seen, given, [](int64_t value) { return value + 1; });
}
corlib::Nullable<double> Exchanger::NextDouble(corlib::Nullable<double>& seen, corlib::Nullable<double> given)
{
    return CopyAndStep(seen, given, [](double value) { return value + 1; });
}
corlib::Nullable<float> Exchanger::NextFloat(corlib::Nullable<float>& seen, corlib::Nullable<float> given)
{
    return CopyAndStep(seen, given, [](float value) { return value + 1; });
}
corlib::Nullable<bool> Exchanger::NextBool(corlib::Nullable<bool>& seen, corlib::Nullable<bool> given)
{
    return CopyAndStep(seen, given, [](bool value) { return !value; });
}
corlib::Nullable<zoo::Color> Exchanger::NextColor(corlib::Nullable<zoo::Color>& seen, corlib::Nullable<zoo::Color> given)
{
    // The enum goes through its byte and back, because the step is done on the number: Red becomes
    // the enumerator one above it.
    return CopyAndStep(seen, given, [](zoo::Color value) { return zoo::Color(uint8_t(value) + 1); });
}
corlib::Nullable<Span> Exchanger::NextSpan(corlib::Nullable<Span>& seen, corlib::Nullable<Span> given)
{
    return CopyAndStep(seen, given, [](Span value) { return Span(int64_t(value) + 1); });
}

int32_t Exchanger::Fail()
{
    // Leaves by exception alone; on an asynchronous call it surfaces when EndInvoke is called.
    Exception::Throw(Exception::CreateInvalidOperation("boom"));
}

// The completion callback: EndInvoke inside it sees the call's own exception.
void Exchanger::Done(ObjectRef result)
{
    // Neither cast is checked. This callback may be attached only to a FailCall, whose EndInvoke
    // takes the result and no by-reference outputs.
    Ref<corlib::AsyncResult> call = reinterpret_cast<corlib::AsyncResult*>(result.Get());
    Ref<FailCall> failing = reinterpret_cast<FailCall*>(call->async_delegate.Get());
    // The exception is caught and turned into text here, so it does not leave the callback on the
    // pool's thread.
    g_CallbackSaw = ManagedExceptionOf([&] { failing->EndInvoke(result); });
    // Counted last: once the waiting test wakes, the text above is complete, and the test may then
    // end and take the latch with it.
    g_CallbackDone->Add();
}
}
using namespace ovrintest::asynccalls;

TEST(AsyncCallConcurrency, ByReferenceIntAndStringComeBackThroughEndInvoke)
{
    auto target = New<Exchanger>();
    ExchangeCall* call = ExchangeCall::New<&Exchanger::Exchange>(target);
    int32_t number = 41;
    StringRef text = String::New("hello");
    TavrecObjectHeader* result = call->BeginInvoke(number, text, nullptr, nullptr);
    // Fresh variables receive the outputs, so 42 and "seen hello" can come only from EndInvoke and
    // the inputs can still be checked for changes.
    int32_t numberOut = 0;
    TavrecString* textOut = nullptr;
    EXPECT_EQ(call->EndInvoke(result, numberOut, textOut), 84);
    EXPECT_EQ(numberOut, 42);
    ASSERT_NE(textOut, nullptr);
    EXPECT_EQ(String::ToUtf8(textOut), "seen hello");
    EXPECT_EQ(number, 41) << "BeginInvoke passes copies";
    EXPECT_EQ(target->calls, 1);
    // A result can be ended once; the second call must throw instead of handing out the stored
    // values again.
    EXPECT_EQ(ManagedExceptionOf([&] { call->EndInvoke(result, numberOut, textOut); }),
              "InvalidOperationException: Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!");
}

// Nullable arguments reach the callee as the value or as no value, and a by-reference one comes
// back through EndInvoke the same way.
TEST(AsyncCallConcurrency, NullableArgumentsKeepTheirValueOrItsAbsence)
{
    struct Case
    {
        corlib::Nullable<int32_t> reference;
        corlib::Nullable<int32_t> given;
        int32_t seenReference;
        int32_t seenGiven;
        corlib::Nullable<int32_t> referenceAfter;
    };
    // Each row holds the reference, the given value, what the callee should record for both, and
    // the reference afterwards. The last row passes a real 0: the callee must see 0, not the -1 of
    // a missing value, and the reference goes from none to 1.
    const Case cases[] = {
        {{7, true}, {5, true}, 7, 5, {6, true}},
        {{7, true}, {}, 7, -1, {}},
        {{}, {}, -1, -1, {}},
        {{}, {0, true}, -1, 0, {1, true}},
    };
    auto target = New<Exchanger>();
    MaybeCall* call = MaybeCall::New<&Exchanger::Maybe>(target);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "given " << (c.given.hasValue ? std::to_string(c.given.value) : "none"));
        corlib::Nullable<int32_t> reference = c.reference;
        TavrecObjectHeader* result = call->BeginInvoke(reference, c.given, nullptr, nullptr);
        // Starts with a value no row expects, so an EndInvoke that leaves it untouched fails, also
        // in the rows that expect no value.
        corlib::Nullable<int32_t> referenceOut{99, true};
        EXPECT_EQ(call->EndInvoke(result, referenceOut), c.seenGiven);
        EXPECT_EQ(target->seenReference, c.seenReference);
        EXPECT_EQ(target->seenGiven, c.seenGiven);
        EXPECT_EQ(referenceOut.hasValue, c.referenceAfter.hasValue);
        if (c.referenceAfter.hasValue)
        {
            EXPECT_EQ(referenceOut.value, c.referenceAfter.value);
        }
    }
    // A Nullable result comes back the same way.
    NextCall* next = NextCall::New<&Exchanger::Next>(target);
    // 5 comes back as 6 in the return value itself, with no by-reference argument involved.
    const corlib::Nullable<int32_t> six = next->EndInvoke(next->BeginInvoke(corlib::Nullable<int32_t>{5, true}, nullptr, nullptr));
    EXPECT_TRUE(six.hasValue);
    EXPECT_EQ(six.value, 6);
    EXPECT_FALSE(next->EndInvoke(next->BeginInvoke(corlib::Nullable<int32_t>{}, nullptr, nullptr)).hasValue);
}

// Every width a Nullable argument comes in crosses as the int one does: by value, by reference
// back through EndInvoke, and as the result, with a value (one that fills the width) or without.
template <class Call, auto Body, class T>
void ExpectNullableRoundTrip(T value, T next, const char* name)
{
    // Runs one delegate type over the body given as a template argument, first with a value and
    // then without. next must be what the body makes of value, since it is the expected answer.
    // The name tells the widths apart in a failure.
    SCOPED_TRACE(name);
    Call* call = Call::template New<Body>(New<Exchanger>());
    for (const bool withValue : {true, false})
    {
        const corlib::Nullable<T> given = withValue ? corlib::Nullable<T>{value, true} : corlib::Nullable<T>{};
        // Goes in holding next, which the callee must replace with its argument; if the old
        // content came back, it would differ from value wherever the two differ.
        corlib::Nullable<T> seen{next, true};
        // Starts with the opposite flag of the expected one, so the check on hasValue below passes
        // only if EndInvoke wrote it.
        corlib::Nullable<T> seenOut{next, !withValue};
        const corlib::Nullable<T> answer = call->EndInvoke(call->BeginInvoke(seen, given, nullptr, nullptr), seenOut);
        EXPECT_EQ(answer.hasValue, withValue);
        EXPECT_EQ(seenOut.hasValue, withValue);
        // Without a value just the flags are compared; the value field then carries no meaning.
        if (withValue)
        {
            EXPECT_EQ(answer.value, next);
            EXPECT_EQ(seenOut.value, value);
        }
    }
}

TEST(AsyncCallConcurrency, NullableArgumentsOfEveryWidthCrossAsTheIntOnesDo)
{
    // 0x123456789A needs more than 32 bits; cut to an int it would come back as 0x3456789A.
    ExpectNullableRoundTrip<NextLongCall, &Exchanger::NextLong>(int64_t(0x123456789A), int64_t(0x123456789B), "long");
    // At this size adding 1 rounds back to 1e300, so value and next are equal here; the number is
    // also far beyond the range of a float.
    ExpectNullableRoundTrip<NextDoubleCall, &Exchanger::NextDouble>(1e300, 1e300 + 1, "double");
    ExpectNullableRoundTrip<NextFloatCall, &Exchanger::NextFloat>(2.5f, 3.5f, "float");
    ExpectNullableRoundTrip<NextBoolCall, &Exchanger::NextBool>(true, false, "bool");
    // False with a value must stay distinct from no value, so bool is run in both directions.
    ExpectNullableRoundTrip<NextBoolCall, &Exchanger::NextBool>(false, true, "bool false");
    ExpectNullableRoundTrip<NextColorCall, &Exchanger::NextColor>(zoo::Color::Red, zoo::Color::Green, "byte enum");
    // Cut to 32 bits this enum value would be 1, so the upper half must cross as well.
    ExpectNullableRoundTrip<NextSpanCall, &Exchanger::NextSpan>(Span(0x100000001), Span(0x100000002), "long enum");
}

// Code that boxes a Nullable only in its bodies finds the class of every primitive's instance.
template <class... T>
void ExpectNullableInstancesOf()
{
    // The pack expands to one pair of classes per type. A null class ends the whole check at the
    // assertion, before the calls below would use it.
    for (const auto& [nullable, argument] : {std::pair{ClassOf<corlib::Nullable<T>>(), ClassOf<T>()}...})
    {
        ASSERT_NE(nullable, nullptr);
        EXPECT_TRUE(Class::IsNullable(nullable)) << Class::GetName(argument);
        EXPECT_EQ(Class::GetNullableArgument(nullable), argument) << Class::GetName(argument);
    }
}

TEST(AsyncCalls, TheCoreLibraryRegistersTheNullableOfEveryPrimitive)
{
    ExpectNullableInstancesOf<bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float,
                              double>();
}

TEST(AsyncCallConcurrency, AReferenceByValueReachesTheCallee)
{
    LengthCall* call = LengthCall::New<&Exchanger::Length>(New<Exchanger>());
    EXPECT_EQ(call->EndInvoke(call->BeginInvoke(String::New("four"), nullptr, nullptr)), 4);
    // A null string must reach the callee as null, which Length answers with -1.
    EXPECT_EQ(call->EndInvoke(call->BeginInvoke(nullptr, nullptr, nullptr)), -1);
}

TEST(AsyncCallConcurrency, TheCallsExceptionIsRethrownByEndInvoke)
{
    FailCall* call = FailCall::New<&Exchanger::Fail>(New<Exchanger>());
    // The failure does not come out of BeginInvoke, which still hands back a result; the exception
    // is kept for EndInvoke.
    TavrecObjectHeader* result = call->BeginInvoke(nullptr, nullptr);
    EXPECT_EQ(ManagedExceptionOf([&] { call->EndInvoke(result); }), "InvalidOperationException: boom");
}

TEST(AsyncCallConcurrency, CallbackRunsAfterCompletionAndEndInvokeThenNeedsNoWaitHandle)
{
    Latch done;
    g_CallbackDone = &done;
    auto receiver = New<Exchanger>();
    FailCall* call = FailCall::New<&Exchanger::Fail>(receiver);
    auto callback = corlib::AsyncCallback::New<&Exchanger::Done>(receiver);
    auto* result = reinterpret_cast<corlib::AsyncResult*>(call->BeginInvoke(callback, nullptr));
    // Must come before the reads below: the callback runs on another thread, and its text is ready
    // once the latch has been counted.
    done.WaitFor(1);
    EXPECT_EQ(g_CallbackSaw, "InvalidOperationException: boom");
    EXPECT_TRUE(result->completed);
    // The callback has already called EndInvoke on this result, so a handle here would mean that
    // call made one although the work was done.
    EXPECT_EQ(result->handle.Get(), nullptr) << "EndInvoke after completion creates no wait handle";
    // The latch dies with this test, so the global must not keep pointing at it.
    g_CallbackDone = nullptr;
}

// The callback is called as a delegate: each entry of a combined one runs, the first combined first.
TEST(AsyncCallConcurrency, EveryEntryOfACombinedCallbackRuns)
{
    Latch done;
    g_CallbackDone = &done;
    auto receiver = New<Exchanger>();
    FailCall* call = FailCall::New<&Exchanger::Fail>(receiver);
    auto first = corlib::AsyncCallback::New<&Exchanger::Done>(receiver);
    auto second = corlib::AsyncCallback::New<&Exchanger::Done>(New<Exchanger>());
    auto both = corlib::AsyncCallback::Combine(first.Get(), second.Get());
    call->BeginInvoke(both, nullptr);
    // Both entries count the same latch. Waiting for one would let the test read the first entry's
    // text, or return while the second still uses the latch.
    done.WaitFor(2);
    EXPECT_EQ(done.Count(), 2);
    // The second entry ends the call again, after the first has seen its exception.
    EXPECT_EQ(g_CallbackSaw, "InvalidOperationException: Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!");
    g_CallbackDone = nullptr;
}

// A worker above the pool's minimum that finds no work waits its idle time once, then exits.
TEST(AsyncCallConcurrency, SurplusWorkerExitsAfterItsIdleTime)
{
    // Set before the call, so that a worker going idle after it uses the short wait. A minimum of
    // 0 makes even a single worker surplus.
    ThreadPool::SetIdleTimeout(ThreadPool::kWorkerPool, 1);
    ThreadPool::SetPoolLimits(ThreadPool::kWorkerPool, 0, 2);
    ExchangeCall* call = ExchangeCall::New<&Exchanger::Exchange>(New<Exchanger>());
    int32_t number = 1;
    StringRef text = String::New("x");
    TavrecObjectHeader* result = call->BeginInvoke(number, text, nullptr, nullptr);
    // The inputs are reused as outputs. Once this returns there is no more work, and the worker
    // count can fall to 0.
    call->EndInvoke(result, number, text);
    EXPECT_TRUE(ThreadPool::WaitForWorkerCount(ThreadPool::kWorkerPool, 0, 60000));
    // The pool is shared by the whole process, so later tests need the longer idle time and the
    // processor-based limits back.
    ThreadPool::SetIdleTimeout(ThreadPool::kWorkerPool, 2000);
    ThreadPool::Initialize();
}

TEST(AsyncCallConcurrency, PoolsAreSizedToTheProcessorsLessOne)
{
    // With 8 processors this is 7. With one processor, or when sysconf fails with -1, the lower
    // bound keeps it at 1.
    const int32_t expected = std::max(1, static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)) - 1);
    EXPECT_EQ(ThreadPool::Initialize(), expected);
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    EXPECT_EQ(limits.workerMinimum, expected);
    EXPECT_EQ(limits.workerMaximum, expected);
    EXPECT_EQ(limits.ioMinimum, expected);
    EXPECT_EQ(limits.ioMaximum, expected);
}
