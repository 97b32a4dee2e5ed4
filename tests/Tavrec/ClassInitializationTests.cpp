/*
 * Checks what the runtime works out for a class on first use: array names and cast classes, the
 * collector's view of its references, its block of statics and its finalizer. The later tests
 * cover static constructors, which StaticsOf runs on first access: once only, re-entrant on their
 * own thread, waited for by other threads, and failing for good once they throw. The results live
 * in class records shared by the whole process, so a class touched by one test is already
 * initialized for the next.
 */
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavrec::vm;

namespace
{
// Takes a plain function pointer, so only lambdas without captures fit. It returns null when
// nothing was thrown, and otherwise the exception object itself, so that callers can compare
// identity.
TavrecException* CaughtFrom(void (*action)())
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
}

TEST(ClassInitialization, ArrayClassNamesAndCastClasses)
{
    // The name carries rank - 1 commas, so rank 3 gives "String[,,]". Integers that differ only in
    // sign share a cast class, as UInt32 does with Int32, and an enum uses that of its underlying
    // type.
    struct Case
    {
        TavrecClass* element;
        uint32_t rank;
        const char* name;
        TavrecClass* castClass;
    };
    const Case cases[] = {
        {g_CoreClasses.int32Class, 2, "Int32[,]", g_CoreClasses.int32Class},
        {g_CoreClasses.uint32Class, 1, "UInt32[]", g_CoreClasses.int32Class},
        {g_CoreClasses.sbyteClass, 1, "SByte[]", g_CoreClasses.byteClass},
        {g_CoreClasses.uint64Class, 1, "UInt64[]", g_CoreClasses.int64Class},
        {g_CoreClasses.intPtrClass, 1, "IntPtr[]", g_CoreClasses.int32Class},
        {ClassOf<zoo::Color>(), 1, "Color[]", g_CoreClasses.byteClass},
        {g_CoreClasses.stringClass, 3, "String[,,]", g_CoreClasses.stringClass},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TavrecClass* arrayClass = Array::GetArrayClass(c.element, c.rank, false);
        Class::EnsureInitialized(arrayClass);
        EXPECT_STREQ(arrayClass->name, c.name);
        EXPECT_EQ(arrayClass->castClass, c.castClass);
        EXPECT_EQ(arrayClass->rank, c.rank);
    }
    // An enum's array takes the enum's element size.
    EXPECT_EQ(Array::GetArrayClass(ClassOf<zoo::Color>(), 1, false)->elementSize, 1u);
}

TEST(ClassInitialization, DescriptorsFollowTheReferenceWords)
{
    // Animal: legs at 16, name at 24, companion at 32: words 3 and 4.
    Class::EnsureInitialized(ClassOf<zoo::Animal>());
    EXPECT_NE(ClassOf<zoo::Animal>()->collectorDescriptor, 0u);
    // A reference beyond word 29 makes the class scanned whole.
    Class::EnsureInitialized(ClassOf<zoo::Wide>());
    // A zero descriptor does not mean that there are no references. hasReferences has to be read
    // with it, and here it is still 1.
    EXPECT_EQ(ClassOf<zoo::Wide>()->collectorDescriptor, 0u);
    EXPECT_EQ(ClassOf<zoo::Wide>()->hasReferences, 1);
    // A reference inside an embedded struct counts.
    Class::EnsureInitialized(ClassOf<zoo::Holder>());
    EXPECT_EQ(ClassOf<zoo::Holder>()->hasReferences, 1);
    EXPECT_EQ(ClassOf<zoo::Point>()->hasReferences, 0);
    // Strings and arrays are never given one.
    EXPECT_EQ(g_CoreClasses.stringClass->collectorDescriptor, 0u);
}

TEST(ClassInitialization, StaticBlocksOnlyForClassesWithStatics)
{
    // Initialized first, so that a null block below means the class has no statics, not that it
    // has yet to be set up.
    Class::EnsureInitialized(ClassOf<zoo::Animal>());
    EXPECT_EQ(ClassOf<zoo::Animal>()->staticFields, nullptr);
    StaticsOf<zoo::Counter>();
    EXPECT_NE(ClassOf<zoo::Counter>()->staticFields, nullptr);
    std::vector<TavrecClass*> withStatics = Class::GetClassesWithStatics();
    EXPECT_NE(std::find(withStatics.begin(), withStatics.end(), ClassOf<zoo::Counter>()), withStatics.end());
    EXPECT_EQ(std::find(withStatics.begin(), withStatics.end(), ClassOf<zoo::Animal>()), withStatics.end());
}

TEST(ClassInitialization, FinalizerOnlyForClassesThatOverrideIt)
{
    EXPECT_EQ(Class::GetFinalizer(ClassOf<zoo::Animal>()), nullptr);
    const TavrecMethod* finalizer = Class::GetFinalizer(ClassOf<zoo::Tracked>());
    ASSERT_NE(finalizer, nullptr);
    EXPECT_EQ(finalizer->declaringClass, ClassOf<zoo::Tracked>());
}

TEST(StaticConstructor, RunsOnceAndFillsStatics)
{
    zoo::Counter::StaticFields* statics = StaticsOf<zoo::Counter>();
    StaticsOf<zoo::Counter>();
    // The counter is global to the process, so it must still read 1 even if an earlier test
    // already touched Counter.
    EXPECT_EQ(zoo::g_CounterConstructorRuns.load(), 1);
    EXPECT_EQ(statics->count, 10);
    EXPECT_EQ(String::ToUtf8(statics->label), "counted");
}

TEST(StaticConstructor, ReentryFromItsOwnConstructorReturnsAtOnce)
{
    zoo::SelfReading::StaticFields* statics = StaticsOf<zoo::SelfReading>();
    // The constructor read value through its own statics before setting it to 7, and saw the
    // zeroed block. Waiting for the constructor to finish would have blocked the thread on itself.
    EXPECT_EQ(statics->seenInside, 0);
    EXPECT_EQ(statics->value, 7);
}

TEST(StaticConstructor, ThrowingConstructorFailsEveryLaterAccess)
{
    TavrecException* first = CaughtFrom([] { StaticsOf<zoo::Faulty>(); });
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->klass->name, "TypeInitializationException");
    EXPECT_EQ(String::ToUtf8(first->message), "The type initializer for 'Zoo.Faulty' threw an exception.");
    // Fatal on null, since the next lines dereference the inner exception.
    ASSERT_NE(first->innerException, nullptr);
    EXPECT_STREQ(first->innerException->klass->name, "InvalidOperationException");
    EXPECT_EQ(String::ToUtf8(first->innerException->message), "static constructor failed");

    // Later accesses, on this thread and others, rethrow instead of using the half-set statics.
    TavrecException* second = CaughtFrom([] { StaticsOf<zoo::Faulty>(); });
    // Compares pointers: the first failure is kept and thrown again, and no new exception is built
    // for each access.
    EXPECT_EQ(second, first);
    TavrecException* fromOtherThread = nullptr;
    std::thread other([&] {
        // The thread must be known to the collector before it touches managed objects, and stays
        // so until the lambda ends.
        tavrec::gc::ThreadRegistration registration;
        fromOtherThread = CaughtFrom([] { StaticsOf<zoo::Faulty>(); });
    });
    // Joining first makes the other thread's write visible before it is read.
    other.join();
    EXPECT_EQ(fromOtherThread, first);
}

TEST(StaticConstructorConcurrency, RacingThreadsRunItOnceAndWaitForIt)
{
    constexpr int kThreads = 4;
    // Starting at -1 tells a thread that never stored a result from one that read ready too early
    // and saw 0. Each thread writes only its own element, so no lock is needed.
    std::vector<int32_t> seen(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] {
            tavrec::gc::ThreadRegistration registration;
            seen[i] = StaticsOf<zoo::Slow>()->ready;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(zoo::g_SlowConstructorRuns.load(), 1);
    for (int32_t ready : seen)
        EXPECT_EQ(ready, 1); // every thread returned only after the constructor finished
}
