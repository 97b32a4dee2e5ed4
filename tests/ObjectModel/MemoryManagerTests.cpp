/*
 * Exercises the engine's labelled allocation: which allocator serves a label, how blocks move
 * between allocators, what happens when memory runs out, and how start-up, shutdown and threads
 * change the picture. The tests share one process-wide manager, so those that need it running call
 * EnsureActive first, and checks on counts or log messages allow for what earlier tests did.
 * Blocks are traced to their owner by address through FindOwningAllocator. The start-up and
 * shutdown sequence runs in a child process, because it would disturb the other tests. The last
 * test covers the separate AllocationTracker.
 */
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"
#include "Platform/System/SanitizerBuild.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Exhaustion tests ask for more than any machine has: the sanitizers must answer null, as the
// system heap does, instead of stopping the program.
#if defined(OVRIN_ADDRESS_SANITIZER)
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime looks this function up by name, hence the C linkage.
    return "allocator_may_return_null=1";
}
#endif
#if defined(OVRIN_THREAD_SANITIZER)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

using ovrintest::LogCapture;

namespace
{
EngineMemoryManager& Manager()
{
    return EngineMemoryManager::Instance();
}

// The engine's start-up, once per process: tests share the one manager.
void EnsureActive()
{
    // Makes the call repeatable from any test. The assertion below leaves only this helper when it
    // fails, not the test that called it.
    if (!Manager().IsActive())
        InitMainThreadAllocators();
    ASSERT_TRUE(Manager().IsActive());
}

// Answers "none" instead of null, so the result can go straight into a string comparison.
const char* OwnerName(const void* pointer)
{
    BaseAllocator* owner = Manager().FindOwningAllocator(pointer);
    return owner != nullptr ? owner->GetName() : "none";
}

// A host allocator for a custom label that has nothing to give.
class ExhaustedAllocator : public BaseAllocator
{
public:
    ExhaustedAllocator() : BaseAllocator("EXHAUSTED") {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    // Allocate gives out no block, so no address can belong here.
    bool Contains(const void*) override { return false; }
};

// Must stay different from 90, which other tests use as a label without an allocator. The
// registration is not undone, so it lasts for the rest of the process.
const int32_t kExhaustedLabel = 95;

void RegisterExhaustedLabel()
{
    // Never destroyed: the manager asks it about blocks freed during static destruction.
    static ExhaustedAllocator* allocator = []
    {
        ExhaustedAllocator* instance = new ExhaustedAllocator();
        Manager().RegisterCustomLabelAllocator(kExhaustedLabel, instance);
        return instance;
    }();
    // Checked on every call, while the static initialiser above registers the allocator only on
    // the first.
    ASSERT_EQ(Manager().AllocatorForLabel(kExhaustedLabel), allocator);
}
}

TEST(MemoryLabelTests, NamesAndCustomLabels)
{
    struct Case
    {
        int32_t label;
        const char* name;
    };
    // Labels from 86 up and negative ones share the name "Custom"; no case may yield null.
    const Case cases[] = {{0, "Default"},       {2, "NewDelete"},  {39, "BaseObject"}, {44, "TempOverflow"},
                          {56, "StaticString"}, {78, "TempAlloc"}, {85, "WinRTTLS"},   {86, "Custom"},
                          {90, "Custom"},       {-1, "Custom"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name) << c.label;
    }
}

TEST(MemoryManagerTests, AlignmentIsRoundedToMultiplesOfSixteen)
{
    // Rounds up to the next multiple of 16 and never below 16: 0 and 1 give 16, and 17 and 20 give
    // 32. 48 is kept although it is not a power of two.
    const size_t cases[][2] = {{1, 16}, {16, 16}, {17, 32}, {20, 32}, {0, 16}, {48, 48}, {64, 64}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(RoundMemoryAlignment(c[0]), c[1]) << c[0];
    }

    EnsureActive();
    for (size_t alignment : {size_t(1), size_t(20), size_t(48), size_t(64), size_t(256)})
    {
        void* pointer = AllocLabelled(40, kMemDefault, alignment, "", 0);
        ASSERT_NE(pointer, nullptr);
        // Checked against the rounded value: a request for 20 must give an address divisible by
        // 32.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % RoundMemoryAlignment(alignment), 0u) << alignment;
        FreeLabelled(pointer, kMemDefault);
    }
}

TEST(MemoryManagerTests, LabelsAreServedByTheirAllocators)
{
    EnsureActive();
    struct Case
    {
        int32_t label;
        const char* allocator;
    };
    // Several labels share one allocator, such as vertex data and textures. The last two have none
    // of their own and end up in the default allocator.
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},       {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemVertexData, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},           {kMemProfiler, "ALLOC_PROFILER"},
        {kMemStaticString, "ALLOC_FALLBACK"}, {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemManager, "ALLOC_DEFAULT"},       {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemLabelCount, "ALLOC_DEFAULT"},    {90, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        void* pointer = AllocLabelled(64, c.label, 16, "", 0);
        ASSERT_NE(pointer, nullptr);
        // Writes the whole requested size before the owner is looked up, so the lookup must work
        // on a block in use.
        memset(pointer, 0xAB, 64);
        EXPECT_STREQ(OwnerName(pointer), c.allocator);
        FreeLabelled(pointer, c.label);
    }
}

TEST(MemoryManagerTests, LabelsWithoutAllocatorGoToTheDefaultAllocatorAndAreLoggedOnce)
{
    EnsureActive();
    EXPECT_EQ(Manager().AllocatorForLabel(kMemLabelCount), nullptr);
    EXPECT_EQ(Manager().AllocatorForLabel(90), nullptr);
    LogCapture capture;
    std::vector<void*> blocks;
    // kMemLabelCount comes twice, so a repeated label is covered as well as several different
    // ones.
    for (int32_t label : std::initializer_list<int32_t>{kMemLabelCount, 90, 1000, kMemLabelCount})
    {
        void* pointer = AllocLabelled(24, label, 16, "", 0);
        ASSERT_NE(pointer, nullptr);
        EXPECT_STREQ(OwnerName(pointer), "ALLOC_DEFAULT");
        // Resizing under such a label must also work, and must add no message of its own.
        pointer = ReallocLabelled(pointer, 48, 16, label, 0, "", 0);
        ASSERT_NE(pointer, nullptr);
        FreeLabelled(pointer, label);
    }
    // Logged at most once per process: earlier tests may have used the message already.
    EXPECT_LE(capture.EntryCount(), 1u);
    // Whatever was logged must be the message about the missing allocator and nothing else.
    for (const ovrintest::CapturedLogEntry& entry : capture.Entries())
    {
        EXPECT_NE(entry.message.find("has no allocator"), std::string::npos);
    }
}

TEST(MemoryManagerTests, TemporaryMemoryOnTheMainThreadUsesItsStack)
{
    EnsureActive();
    StackAllocator* stack = TLSAllocator<StackAllocator>::Current();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetBlockSize(), 512u * 1024u);
    void* first = AllocLabelled(100, kMemTempAlloc, 16, "", 0);
    void* second = AllocLabelled(100, kMemTempAlloc, 16, "", 0);
    EXPECT_TRUE(stack->HoldsInBlock(first));
    EXPECT_TRUE(stack->HoldsInBlock(second));
    // Released in reverse order, as suits a stack; afterwards it must be empty again.
    FreeLabelled(second, kMemTempAlloc);
    FreeLabelled(first, kMemTempAlloc);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST(MemoryManagerTests, ASecondSetUpOfTheMainThreadKeepsItsStackAndItsBlocks)
{
    EnsureActive();
    StackAllocator* stack = TLSAllocator<StackAllocator>::Current();
    ASSERT_NE(stack, nullptr);
    // Kept alive across the second set-up, so a replaced or reset stack would lose it.
    void* live = AllocLabelled(100, kMemTempAlloc, 16, "", 0);
    // Memory that the second set-up allocated and kept under the manager's label would raise this
    // figure.
    const size_t managerBytes = Manager().AllocatorForLabel(kMemManager)->GetAllocatedMemorySize();
    // Test and engine start-up code may both set the main thread up; the second must change nothing.
    InitMainThreadAllocators();
    EXPECT_EQ(TLSAllocator<StackAllocator>::Current(), stack);
    EXPECT_EQ(stack->GetBlockSize(), 512u * 1024u);
    EXPECT_EQ(Manager().AllocatorForLabel(kMemManager)->GetAllocatedMemorySize(), managerBytes);
    EXPECT_TRUE(stack->HoldsInBlock(live));
    FreeLabelled(live, kMemTempAlloc);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST(MemoryManagerTests, TemporaryMemoryWithoutAStackComesFromTheDefaultAllocator)
{
    EnsureActive();
    BaseAllocator* defaultAllocator = Manager().GetRegisteredAllocator(0);
    std::string owner;
    // Starts as true, so the check after the join passes only if the thread really wrote false.
    bool assigned = true;
    std::thread foreign(
        [&]
        {
            // A plain std::thread does not go through the engine's thread set-up, so it has no
            // stack allocator of its own.
            assigned = Manager().GetTemporaryAllocator()->IsAssigned();
            void* pointer = AllocLabelled(128, kMemTempAlloc, 16, "", 0);
            owner = OwnerName(pointer);
            // Read while the block is still alive. The figure must then drop by exactly the 128
            // bytes requested, which shows that the default allocator took the block back although
            // it was freed under the temporary label.
            const size_t before = defaultAllocator->GetAllocatedMemorySize();
            FreeLabelled(pointer, kMemTempAlloc);
            EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), before - 128);
        });
    // Joining first makes it sound to read the variables the thread wrote.
    foreign.join();
    EXPECT_FALSE(assigned);
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
}

TEST(MemoryManagerTests, ReallocationMovesBetweenAllocatorsWithItsContent)
{
    EnsureActive();
    struct Case
    {
        int32_t from;
        int32_t to;
        size_t size;
        const char* owner;
    };
    // The owner is the allocator of the new label. The cases cover growing and shrinking, leaving
    // the temporary stack, and resizing within one allocator.
    const Case cases[] = {
        {kMemDefault, kMemBaseObject, 200, "ALLOC_GAMEOBJECT"},
        {kMemNewDelete, kMemDefault, 300, "ALLOC_DEFAULT"},
        {kMemDefault, kMemNewDelete, 40, "IOS new_delete"}, // shrinking keeps the first bytes
        {kMemTempAlloc, kMemGeometry, 500, "ALLOC_GFX"},
        {kMemDefault, kMemDefault, 5000, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.owner);
        unsigned char* pointer = static_cast<unsigned char*>(AllocLabelled(100, c.from, 16, "", 0));
        ASSERT_NE(pointer, nullptr);
        // The values wrap at 256 (i = 40 gives 280, stored as 24), but all 100 bytes differ, so
        // shifted content would be noticed.
        for (int i = 0; i < 100; ++i)
            pointer[i] = static_cast<unsigned char>(i * 7);
        // Only the new label is passed; the allocator that holds the old block has to be found
        // from its address.
        unsigned char* moved =
            static_cast<unsigned char*>(ReallocLabelled(pointer, c.size, 16, c.to, 0, "", 0));
        ASSERT_NE(moved, nullptr);
        EXPECT_STREQ(OwnerName(moved), c.owner);
        // Only the smaller of the two sizes can be compared: 40 bytes when shrinking to 40,
        // otherwise 100.
        const size_t kept = c.size < 100 ? c.size : 100;
        for (size_t i = 0; i < kept; ++i)
        {
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
        }
        FreeLabelled(moved, c.to);
    }
}

TEST(MemoryManagerTests, BlocksNoAllocatorOwnsAreNeverHandedToTheSystemHeap)
{
    EnsureActive();
    LogCapture capture;
    // Aligned like a real block, so its alignment alone does not give it away.
    alignas(16) char onTheStack[64] = {};
    static char inStaticStorage[64];
    for (void* pointer : {static_cast<void*>(onTheStack), static_cast<void*>(inStaticStorage)})
    {
        EXPECT_EQ(Manager().FindOwningAllocator(pointer), nullptr);
        // Each of these calls must leave the memory alone, whichever label is named. Passing such
        // an address to the system heap would typically abort the program.
        for (int32_t label : std::initializer_list<int32_t>{kMemDefault, kMemNewDelete, kMemTempAlloc, 90})
            FreeLabelled(pointer, label);
        Manager().ReleaseBlock(pointer);
        // Moving it would need its size, which nobody can vouch for.
        EXPECT_EQ(ReallocLabelled(pointer, 128, 16, kMemBaseObject, 0, "", 0), nullptr);
    }
    EXPECT_TRUE(capture.HasMessageContaining("Could not reallocate a block that no allocator owns"));
}

TEST(MemoryManagerTests, ReleasingNullDoesNothing)
{
    EnsureActive();
    // Includes labels without an allocator, for which null must be ignored too.
    for (int32_t label :
         std::initializer_list<int32_t>{kMemDefault, kMemNewDelete, kMemTempAlloc, kMemLabelCount, 90})
    {
        FreeLabelled(nullptr, label);
        FreeLabelledB(nullptr, label);
    }
    Manager().ReleaseBlock(nullptr);
    operator delete(nullptr);
    operator delete[](nullptr);
    // Resizing null acts as a plain allocation.
    void* pointer = ReallocLabelled(nullptr, 32, 16, kMemDefault, 0, "", 0);
    ASSERT_NE(pointer, nullptr);
    FreeLabelled(pointer, kMemDefault);
}

TEST(MemoryManagerTests, GlobalNewAndDeleteUseTheNewDeleteLabel)
{
    EnsureActive();
    // The language requires a non-null pointer even for zero bytes.
    void* zero = operator new(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_STREQ(OwnerName(zero), "IOS new_delete");
    // A request for zero bytes is still given a block of at least 4.
    EXPECT_GE(Manager().FindOwningAllocator(zero)->GetPtrSize(zero), 4u);
    operator delete(zero);

    int* array = new int[10];
    EXPECT_STREQ(OwnerName(array), "IOS new_delete");
    delete[] array;

    struct alignas(64) Wide
    {
        char bytes[64];
    };
    // An alignment of 64 is above the default for new, so the compiler calls the aligned forms of
    // operator new and delete. They must use the same allocator as the plain ones.
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_STREQ(OwnerName(wide), "IOS new_delete");
    delete wide;

    // The nothrow forms must be a matching pair as well.
    void* nothrowZero = operator new(0, std::nothrow);
    operator delete(nothrowZero, std::nothrow);
}

TEST(MemoryManagerTests, ExhaustionIsReportedAndAnsweredWithNull)
{
    EnsureActive();
    // Done before the capture starts, so anything logged by the registration is not counted below.
    RegisterExhaustedLabel();
    LogCapture capture;
    // Asks for an alignment of 1; the report below names 16, the value after rounding.
    EXPECT_EQ(AllocLabelled(100, kExhaustedLabel, 1, "Site.cpp", 7), nullptr);

    const std::vector<ovrintest::CapturedLogEntry> entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    const ovrintest::CapturedLogEntry& entry = entries[0];
    EXPECT_EQ(entry.mode, 0x8011);
    EXPECT_EQ(entry.line, 920);
    EXPECT_EQ(entry.file, "");
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom\n"
                             "Allocation happend at: Line:7 in Site.cpp\n"
                             "Memory overview\n\n";
    // Only the start is compared, because the memory overview that follows depends on what is in
    // use at the moment.
    EXPECT_EQ(entry.message.substr(0, head.size()), head);
    // The same text went to the console first, through LogPrintf.
    const std::vector<ovrintest::CapturedConsoleRecord> console = capture.Console();
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0].level, kConsoleLevelPrintf);
    EXPECT_EQ(console[0].text, entry.message);

    // May fail: null without a report.
    capture.Clear();
    // The same request with the option set: the caller is expected to handle null, so nothing is
    // logged.
    EXPECT_EQ(AllocLabelledWithOptions(100, 16, kExhaustedLabel, kAllocateOptionMayFail, "", 0), nullptr);
    EXPECT_EQ(capture.EntryCount(), 0u);
}

TEST(MemoryManagerTests, RequestsLargerThanAnyHeapFailCleanly)
{
    EnsureActive();
    LogCapture capture;
    struct Case
    {
        int32_t label;
        size_t size;
    };
    // Sizes whose header arithmetic would wrap, and one the system cannot have.
    const Case cases[] = {{kMemDefault, SIZE_MAX},        {kMemDefault, SIZE_MAX - 20},
                          {kMemNewDelete, SIZE_MAX - 8},  {kMemTempAlloc, SIZE_MAX - 8},
                          {kMemDefault, size_t(1) << 46}, {kMemBaseObject, size_t(1) << 46}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // Cleared for each case, so the single entry expected below belongs to this request.
        capture.Clear();
        EXPECT_EQ(AllocLabelled(c.size, c.label, 16, "", 0), nullptr);
        ASSERT_EQ(capture.EntryCount(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(capture.Entries()[0].message.rfind("Could not allocate memory: System out of memory!\n", 0),
                  0u);
    }
    // Growing a live block beyond any heap keeps the block.
    char* pointer = static_cast<char*>(AllocLabelled(16, kMemDefault, 16, "", 0));
    strcpy(pointer, "still here");
    // As with realloc, null means that the old block is still valid and still the caller's to
    // free.
    EXPECT_EQ(ReallocLabelled(pointer, size_t(1) << 46, 16, kMemDefault, 0, "", 0), nullptr);
    EXPECT_STREQ(pointer, "still here");
    FreeLabelled(pointer, kMemDefault);

    // The throwing form must not return null, and the nothrow form must not throw.
    EXPECT_THROW(static_cast<void>(operator new(size_t(1) << 46)), std::bad_alloc);
    EXPECT_EQ(operator new(size_t(1) << 46, std::nothrow), nullptr);
}

TEST(MemoryManagerTests, OverviewListsTheRegisteredAllocatorsInOrder)
{
    EnsureActive();
    char buffer[2048];
    ReportText text{buffer, sizeof buffer, 0};
    Manager().AppendMemoryOverview(text);
    // Built from the recorded length, which must therefore match the text written.
    const std::string overview(buffer, text.length);
    EXPECT_EQ(overview.rfind("Memory overview\n\n\n[ ALLOC_DEFAULT ] used: ", 0), 0u);
    size_t position = 0;
    for (const char* name :
         {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
    {
        // Each search starts behind the previous hit, so a name that is present but out of order
        // is not found.
        const size_t found = overview.find(std::string("\n[ ") + name + " ] used: ", position);
        ASSERT_NE(found, std::string::npos) << name;
        position = found + 1;
    }
    // The fallback and the temporary allocator are not among the five registered ones, so the
    // overview leaves them out.
    EXPECT_EQ(overview.find("ALLOC_FALLBACK"), std::string::npos);
    EXPECT_EQ(overview.find("ALLOC_TEMP_THREAD"), std::string::npos);
    EXPECT_EQ(Manager().GetRegisteredAllocatorCount(), 5);
}

TEST(MemoryManagerTests, ReportTextIsCutAtItsCapacity)
{
    char buffer[8];
    ReportText text{buffer, sizeof buffer, 0};
    // The buffer holds 7 characters and the terminator. After "abcdef" only the "g" of the second
    // text fits, and later text is dropped while the length stays 7.
    text.Append("%s", "abcdef");
    text.Append("%s", "ghijkl");
    EXPECT_EQ(text.length, 7u);
    EXPECT_STREQ(buffer, "abcdefg");
    text.Append("more");
    EXPECT_EQ(text.length, 7u);
}

// Checks in the child are counted by expect, because failures recorded there by the test framework
// would not reach the parent. The child leaves through _exit with 0 when all of them hold and with
// 10 plus the number of failures otherwise. If the manager was already set up when the child
// began, the checks are skipped and the code is 0 too.
TEST(MemoryManagerTests, LifecycleFromFallbackToLabelAllocatorsAndBack)
{
    // A fresh process: the manager's start-up and shutdown happen once per process.
    EXPECT_EXIT(
        {
            int failures = 0;
            auto expect = [&](bool condition) { failures += condition ? 0 : 1; };
            EngineMemoryManager& manager = EngineMemoryManager::Instance();
            const bool freshProcess = !manager.IsActive() && manager.GetTemporaryAllocator() == nullptr;
            if (freshProcess)
            {
                // Before start-up every one of these labels is served by the fallback allocator.
                for (int32_t label : std::initializer_list<int32_t>{kMemDefault, kMemNewDelete,
                                                                    kMemBaseObject, kMemTempAlloc, 90})
                {
                    void* pointer = AllocLabelled(32, label, 16, "", 0);
                    expect(std::string(OwnerName(pointer)) == "ALLOC_FALLBACK");
                    FreeLabelled(pointer, label);
                }
                // Allocated before start-up and freed after it. Its label has an allocator of its
                // own by then, so the release must go by the block's address and not by its label.
                void* early = AllocLabelled(32, kMemDefault, 16, "", 0);
                InitMainThreadAllocators();
                expect(manager.IsActive());
                expect(std::string(OwnerName(early)) == "ALLOC_FALLBACK");
                FreeLabelled(early, kMemDefault); // a fallback block released under its label
                expect(manager.FindOwningAllocator(early) == nullptr);
                // Stays allocated through the shutdown and is released near the end.
                void* live = AllocLabelled(32, kMemBaseObject, 16, "", 0);
                expect(std::string(OwnerName(live)) == "ALLOC_GAMEOBJECT");
                auto* moving = static_cast<char*>(AllocLabelled(3000, kMemDefault, 16, "", 0));
                // A recognisable pattern for checking the content after the move to the fallback.
                memset(moving, 0x3c, 3000);
                ShutdownThreadAllocators();
                expect(!manager.IsActive());
                // Shutdown empties the list of registered allocators, so new requests go to the
                // fallback again.
                expect(manager.GetRegisteredAllocatorCount() == 0);
                for (int32_t label :
                     std::initializer_list<int32_t>{kMemDefault, kMemNewDelete, kMemTempAlloc})
                {
                    void* pointer = AllocLabelled(32, label, 16, "", 0);
                    expect(std::string(OwnerName(pointer)) == "ALLOC_FALLBACK");
                    FreeLabelled(pointer, label);
                }
                // A label allocator's block resized after the shutdown moves to the fallback with its
                // content, and its old allocator no longer holds it.
                BaseAllocator* fallback = manager.GetFallbackAllocator();
                // Taken before the move, so the 5000 bytes can be seen to arrive and, after the
                // release, to leave again.
                const size_t fallbackBytes = fallback->GetAllocatedMemorySize();
                auto* moved = static_cast<char*>(ReallocLabelled(moving, 5000, 16, kMemDefault, 0, "", 0));
                expect(moved != nullptr && std::string(OwnerName(moved)) == "ALLOC_FALLBACK");
                expect(moved != nullptr && std::all_of(moved, moved + 3000, [](char c) { return c == 0x3c; }));
                // The new block may lie at the old address. Only when it does not must the old
                // address be without an owner.
                expect(moved == moving || manager.FindOwningAllocator(moving) == nullptr);
                expect(fallback->GetAllocatedMemorySize() == fallbackBytes + 5000);
                FreeLabelled(moved, kMemDefault);
                expect(fallback->GetAllocatedMemorySize() == fallbackBytes);
                // A block of a label allocator is still taken back by it after the shutdown (static
                // destructors free after the shutdown at exit).
                expect(manager.FindOwningAllocator(live) != nullptr);
                FreeLabelled(live, kMemBaseObject);
                expect(manager.FindOwningAllocator(live) == nullptr);
                // Starting threads after shutdown gives them no temporary memory, and no crash.
                manager.InitThreadAllocators(0);
                expect(TLSAllocator<StackAllocator>::Current() == nullptr);
            }
            _exit(freshProcess ? (failures == 0 ? 0 : 10 + failures) : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerConcurrencyTests, EngineThreadsGetTemporaryMemoryAndShareTheHeaps)
{
    EnsureActive();
    struct Context
    {
        // Atomic because all six threads add to it; it is read once, at the end.
        std::atomic<int> failures{0};
    } context;
    ASSERT_TRUE(ovrintest::RunOnEngineThreads(
        6,
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            // Each engine thread must have a stack of its own, of 64 KiB against the main thread's
            // 512.
            StackAllocator* stack = TLSAllocator<StackAllocator>::Current();
            if (stack == nullptr || stack->GetBlockSize() != 64u * 1024u)
                context->failures.fetch_add(1);
            for (int round = 0; round < 300; ++round)
            {
                // Sizes run from 64 to 363 bytes, and the block is freed in the same round, so the
                // stack must not fill up over 300 rounds.
                void* temporary = AllocLabelled(64 + round, kMemTempAlloc, 16, "", 0);
                if (stack == nullptr || !stack->HoldsInBlock(temporary))
                    context->failures.fetch_add(1);
                // Four blocks from different heaps are held at once while the other threads do the
                // same, which puts the allocators' locking under load.
                void* blocks[4] = {AllocLabelled(48, kMemDefault, 16, "", 0),
                                   AllocLabelled(80, kMemBaseObject, 32, "", 0), operator new(24),
                                   AllocLabelled(16, kMemTexture, 16, "", 0)};
                blocks[0] = ReallocLabelled(blocks[0], 400, 16, kMemDefault, 0, "", 0);
                for (void* block : blocks)
                    if (block == nullptr)
                        context->failures.fetch_add(1);
                FreeLabelled(blocks[0], kMemDefault);
                FreeLabelled(blocks[1], kMemBaseObject);
                operator delete(blocks[2]);
                FreeLabelled(blocks[3], kMemTexture);
                // Freed last although allocated first, so it stays alive through all the heap
                // calls of the round.
                FreeLabelled(temporary, kMemTempAlloc);
            }
            return 0;
        },
        &context));
    EXPECT_EQ(context.failures.load(), 0);
}

TEST(AllocationTrackerTests, DuplicateRegistrationIsLoggedOnceAndKeepsTheFirstRecord)
{
    LogCapture capture;
    int tag = 0;
    const void* address = &tag;
    // Other code may have records in the tracker, so the counts below are compared with this one.
    const size_t before = AllocationTracker::Count();
    // Only the address of tag is used; nothing is allocated. With no owner given, the record names
    // the address itself as its owner, as checked below.
    AllocationTracker::Register(address, 64, nullptr, "Gfx.cpp", 10);
    // Every detail differs from the first call, so a record that was overwritten would show in its
    // size, owner and file.
    AllocationTracker::Register(address, 128, &capture, "Other.cpp", 20);
    ASSERT_EQ(capture.EntryCount(), 1u);
    const ovrintest::CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message,
              FormatLogMessage("allocation 0x%p already registered @ Gfx.cpp:l10 size 64; now calling "
                               "from Other.cpp:l20 size 128?",
                               address));
    EXPECT_EQ(entry.line, 1151);
    EXPECT_EQ(entry.mode, kLogModeError);

    AllocationRecord record;
    ASSERT_TRUE(AllocationTracker::Find(address, &record));
    EXPECT_EQ(record.size, 64u);
    EXPECT_EQ(record.owner, reinterpret_cast<uintptr_t>(address));
    EXPECT_STREQ(record.file, "Gfx.cpp");
    EXPECT_EQ(AllocationTracker::Count(), before + 1);

    AllocationTracker::Unregister(address);
    AllocationTracker::Unregister(address); // no longer recorded: ignored
    AllocationTracker::Unregister(nullptr);
    EXPECT_FALSE(AllocationTracker::Find(address, &record));
    EXPECT_EQ(AllocationTracker::Count(), before);
    // Still one entry: unregistering an unknown address or null logs nothing.
    EXPECT_EQ(capture.EntryCount(), 1u);
}
