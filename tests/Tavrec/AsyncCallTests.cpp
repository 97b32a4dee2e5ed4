// Asynchronous delegate calls on the thread pools: by-reference results, exceptions, callbacks,
// repeated EndInvoke and surplus workers.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/ThreadPool.h"
#include "tests/Tavrec/AsyncCallTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

using namespace tavrec;
using namespace tavrec::vm;
using ovrintest::Latch;
using ovrintest::ManagedExceptionOf;

namespace
{
Latch* g_CallbackDone = nullptr;
std::string g_CallbackSaw;
}

namespace ovrintest::asynccalls
{
int32_t Exchanger::Exchange(int32_t& number, StringRef& text)
{
    calls += 1;
    number += 1;
    text = String::New(("seen " + String::ToUtf8(text)).c_str());
    return number * 2;
}

int32_t Exchanger::Maybe(corlib::Nullable<int32_t>& value, corlib::Nullable<int32_t> given)
{
    seenReference = value.hasValue ? value.value : -1;
    seenGiven = given.hasValue ? given.value : -1;
    value = given.hasValue ? corlib::Nullable<int32_t>{given.value + 1, true} : corlib::Nullable<int32_t>{};
    return seenGiven;
}

int32_t Exchanger::Length(StringRef text)
{
    return text == nullptr ? -1 : String::GetLength(text);
}

corlib::Nullable<int32_t> Exchanger::Next(corlib::Nullable<int32_t> given)
{
    return given.hasValue ? corlib::Nullable<int32_t>{given.value + 1, true} : corlib::Nullable<int32_t>{};
}

int32_t Exchanger::Fail()
{
    Exception::Throw(Exception::CreateInvalidOperation("boom"));
}

// The completion callback: EndInvoke inside it sees the call's own exception.
void Exchanger::Done(ObjectRef result)
{
    auto* call = reinterpret_cast<corlib::AsyncResult*>(result.Get());
    auto* failing = reinterpret_cast<FailCall*>(call->async_delegate.Get());
    g_CallbackSaw = ManagedExceptionOf([&] { failing->EndInvoke(result); });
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
    int32_t numberOut = 0;
    TavrecString* textOut = nullptr;
    EXPECT_EQ(call->EndInvoke(result, numberOut, textOut), 84);
    EXPECT_EQ(numberOut, 42);
    ASSERT_NE(textOut, nullptr);
    EXPECT_EQ(String::ToUtf8(textOut), "seen hello");
    EXPECT_EQ(number, 41) << "BeginInvoke passes copies";
    EXPECT_EQ(target->calls, 1);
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
    const corlib::Nullable<int32_t> six = next->EndInvoke(next->BeginInvoke(corlib::Nullable<int32_t>{5, true}, nullptr, nullptr));
    EXPECT_TRUE(six.hasValue);
    EXPECT_EQ(six.value, 6);
    EXPECT_FALSE(next->EndInvoke(next->BeginInvoke(corlib::Nullable<int32_t>{}, nullptr, nullptr)).hasValue);
}

TEST(AsyncCallConcurrency, AReferenceByValueReachesTheCallee)
{
    LengthCall* call = LengthCall::New<&Exchanger::Length>(New<Exchanger>());
    EXPECT_EQ(call->EndInvoke(call->BeginInvoke(String::New("four"), nullptr, nullptr)), 4);
    EXPECT_EQ(call->EndInvoke(call->BeginInvoke(nullptr, nullptr, nullptr)), -1);
}

TEST(AsyncCallConcurrency, TheCallsExceptionIsRethrownByEndInvoke)
{
    FailCall* call = FailCall::New<&Exchanger::Fail>(New<Exchanger>());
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
    done.WaitFor(1);
    EXPECT_EQ(g_CallbackSaw, "InvalidOperationException: boom");
    EXPECT_TRUE(result->completed);
    EXPECT_EQ(result->handle.Get(), nullptr) << "EndInvoke after completion creates no wait handle";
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
    done.WaitFor(2);
    EXPECT_EQ(done.Count(), 2);
    // The second entry ends the call again, after the first has seen its exception.
    EXPECT_EQ(g_CallbackSaw, "InvalidOperationException: Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!");
    g_CallbackDone = nullptr;
}

// A worker above the pool's minimum that finds no work waits its idle time once, then exits.
TEST(AsyncCallConcurrency, SurplusWorkerExitsAfterItsIdleTime)
{
    ThreadPool::SetIdleTimeout(ThreadPool::kWorkerPool, 1);
    ThreadPool::SetPoolLimits(ThreadPool::kWorkerPool, 0, 2);
    ExchangeCall* call = ExchangeCall::New<&Exchanger::Exchange>(New<Exchanger>());
    int32_t number = 1;
    StringRef text = String::New("x");
    TavrecObjectHeader* result = call->BeginInvoke(number, text, nullptr, nullptr);
    call->EndInvoke(result, number, text);
    EXPECT_TRUE(ThreadPool::WaitForWorkerCount(ThreadPool::kWorkerPool, 0, 60000));
    ThreadPool::SetIdleTimeout(ThreadPool::kWorkerPool, 2000);
    ThreadPool::Initialize();
}

TEST(AsyncCallConcurrency, PoolsAreSizedToTheProcessorsLessOne)
{
    const int32_t expected = std::max(1, static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)) - 1);
    EXPECT_EQ(ThreadPool::Initialize(), expected);
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    EXPECT_EQ(limits.workerMinimum, expected);
    EXPECT_EQ(limits.workerMaximum, expected);
    EXPECT_EQ(limits.ioMinimum, expected);
    EXPECT_EQ(limits.ioMaximum, expected);
}
