/*
 * Checks how operations count their references and deliver their callbacks, and how PreloadManager
 * shares their work between its loading thread and the main thread. The test's own thread plays
 * the main thread: it queues operations, then drives the manager with UpdateStep,
 * UpdateOnMainThread or WaitForAllOperations. Operations write lines such as "perform a" to a
 * Journal, and comparing those lines shows what ran and in which order. Where timing matters, a
 * test waits on an operation's started semaphore and, if it set holdPerform, keeps the thread
 * inside that operation until it releases gate.
 */
#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "tests/Preload/PreloadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace ovrintest
{
namespace
{
// Passed by address as the callbacks' user data, so it must stay alive until the operation has run
// or cancelled its completion.
struct CallbackCounts
{
    int completions = 0;
    int cleanups = 0;
    // Stays null until a completion runs.
    Object* lastOwner = nullptr;
};

// The user data must be a CallbackCounts, since the cast checks nothing.
void CountCompletion(Object* owner, void* userData)
{
    auto* counts = static_cast<CallbackCounts*>(userData);
    ++counts->completions;
    counts->lastOwner = owner;
}

void CountCleanup(void* userData)
{
    ++static_cast<CallbackCounts*>(userData)->cleanups;
}

// The operations of one test, released at the end as their creators' references.
class Operations
{
public:
    // Gives back one reference per operation made. An operation the manager still holds survives
    // this and goes with the manager's own reference.
    ~Operations()
    {
        for (RecordingOperation* operation : m_Operations)
            operation->Release();
    }
    // The returned pointer is borrowed: the creator's reference stays in this object. A test that
    // must see an operation destroyed midway therefore calls new itself instead of using this.
    RecordingOperation* Make(Journal& journal, const std::string& name, int priority = 0)
    {
        auto* operation = new RecordingOperation(journal, name);
        operation->SetPriority(priority);
        m_Operations.push_back(operation);
        return operation;
    }

private:
    std::vector<RecordingOperation*> m_Operations;
};

// Until the loading thread has let go of everything it ran.
void WaitUntilThreadIdle(PreloadManager& manager)
{
    // Makes no step of its own, so the thread must already be running and its work must need
    // nothing from the main thread. In return, no completion is delivered behind the test's back.
    while (manager.IsLoadingOrQueued())
        std::this_thread::yield();
}

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override { StartEngineForPreloadTests(); }
};

TEST_F(AsyncOperationTest, LastReleaseDeletesAndAnExtraHolderKeepsItAlive)
{
    // The flag lives outside the operation because the operation cannot be read once it is
    // deleted. The count goes 1, 2 with Retain, 1 with the first Release, and the second Release
    // deletes.
    Journal journal;
    std::atomic<bool> destroyed{false};
    auto* operation = new RecordingOperation(journal, "a");
    operation->destroyed = &destroyed;
    operation->Retain();
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    operation->Release();
    EXPECT_FALSE(destroyed.load());
    operation->Release();
    EXPECT_TRUE(destroyed.load());
}

TEST_F(AsyncOperationTest, CompletionRunsOnceAndOnlyWhileItsOwnerLives)
{
    struct Case
    {
        const char* name;
        bool withOwner;
        bool destroyOwner;
        // The expected number of completions. The cleanup is expected once in every row, whether
        // or not the completion runs.
        int completions;
    };
    const Case cases[] = {
        {"live owner", true, false, 1},
        {"destroyed owner", true, true, 0},
        {"no owner", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Journal journal;
        CallbackCounts counts;
        auto* operation = new RecordingOperation(journal, "a");
        PreloadData* owner = c.withOwner ? CreateObjectFromCode<PreloadData>() : nullptr;
        operation->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
        if (c.destroyOwner)
        {
            Object::DeleteObject(owner);
            // The pointer now dangles; null keeps the DeleteObject at the end of the loop from
            // deleting the object a second time.
            owner = nullptr;
        }
        operation->InvokeCompletion();
        // The second call must find the callback already cleared; otherwise the live owner row
        // would count 2 completions and every row 2 cleanups.
        operation->InvokeCompletion();
        EXPECT_EQ(counts.completions, c.completions);
        EXPECT_EQ(counts.cleanups, 1);
        if (c.completions == 1)
        {
            EXPECT_EQ(counts.lastOwner, owner);
        }
        EXPECT_FALSE(operation->HasCompletionCallback());
        Object::DeleteObject(owner);
        operation->Release();
    }
}

TEST_F(AsyncOperationTest, CancelRunsOnlyTheCleanupAndClearsTheCallback)
{
    Journal journal;
    CallbackCounts counts;
    PreloadData* owner = CreateObjectFromCode<PreloadData>();
    auto* operation = new RecordingOperation(journal, "a");
    operation->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    operation->CancelCompletion();
    // After the cancel there is nothing left to invoke, so this must neither run the completion
    // nor repeat the cleanup.
    operation->InvokeCompletion();
    EXPECT_EQ(counts.completions, 0);
    EXPECT_EQ(counts.cleanups, 1);
    operation->Release();
    Object::DeleteObject(owner);
}

TEST(PreloadManagerBudget, FollowsTheThreadPriority)
{
    // Pairs of priority and seconds per step: 0 gives 2 ms and 4 gives 50 ms. The last two, 3 and
    // -1, have no budget of their own and fall back to the 4 ms of priority 1.
    const std::pair<int, double> cases[] = {{0, 0.002}, {1, 0.004}, {2, 0.010}, {4, 0.050}, {3, 0.004}, {-1, 0.004}};
    for (const auto& [priority, seconds] : cases)
        EXPECT_DOUBLE_EQ(PreloadManager::IntegrationBudgetSeconds(priority), seconds) << priority;
}

TEST(PreloadManagerConcurrency, RunsHighestPriorityFirstAndEqualsInQueueOrder)
{
    StartEngineForPreloadTests();
    struct Case
    {
        std::vector<int> priorities;
        std::vector<std::string> expected;
    };
    // Operations are named by their place in the queue. With {0, 5, 5}, operations 1 and 2 tie at
    // 5 and run in queue order, then 0 follows. With {0, -3, 0}, the negative priority puts
    // operation 1 behind both zeros.
    const Case cases[] = {
        {{0, 5, 5}, {"perform 1", "perform 2", "perform 0"}},
        {{0, -3, 0}, {"perform 0", "perform 2", "perform 1"}},
        {{2, 2, 2}, {"perform 0", "perform 1", "perform 2"}},
    };
    for (const Case& c : cases)
    {
        // Declared in this order so that destruction runs backwards: the manager goes first, then
        // the operations, and last the journal they write to.
        Journal journal;
        Operations operations;
        PreloadManager manager;
        // The thread starts on the first step, so every operation is queued before any is taken.
        for (size_t i = 0; i < c.priorities.size(); ++i)
            manager.AddToQueue(operations.Make(journal, std::to_string(i), c.priorities[i]));
        manager.WaitForAllOperations();
        EXPECT_EQ(journal.Lines(), c.expected);
    }
}

TEST(PreloadManagerConcurrency, RaisedPriorityRunsEarlierButNeverInterruptsTheRunningOperation)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    PreloadManager manager;
    RecordingOperation* running = operations.Make(journal, "running");
    // Set before queueing, because the loading thread may read it as soon as it takes the
    // operation.
    running->holdPerform = true;
    manager.AddToQueue(running);
    manager.UpdateStep(false);
    // Without this wait the thread might not have taken "running" yet, and "urgent" with priority
    // 10 would be run before it.
    running->started.acquire();

    RecordingOperation* first = operations.Make(journal, "first");
    RecordingOperation* second = operations.Make(journal, "second");
    manager.AddToQueue(first);
    manager.AddToQueue(second);
    manager.AddToQueue(operations.Make(journal, "urgent", 10));
    // Changes the priority of an operation already in the queue. The waiting ones now stand at
    // urgent 10, second 1, first 0, so "second" overtakes "first" although it was queued later.
    second->SetPriority(1);
    running->gate.release();
    manager.WaitForAllOperations();
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"perform running", "perform urgent", "perform second", "perform first"}));
}

TEST(PreloadManagerConcurrency, OperationWithoutMainThreadPartCompletesAtTheNextStep)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    CallbackCounts counts;
    PreloadData* owner = CreateObjectFromCode<PreloadData>();
    PreloadManager manager;
    RecordingOperation* operation = operations.Make(journal, "a");
    operation->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    // Held until the first step is over: on a loaded machine that step could otherwise already see
    // the operation finished.
    operation->holdPerform = true;
    manager.AddToQueue(operation);
    manager.UpdateStep(false);
    operation->started.acquire();
    EXPECT_EQ(counts.completions, 0);
    operation->gate.release();
    // Waits without stepping, so that the next checks see an operation that is done but whose
    // completion has not been delivered.
    WaitUntilThreadIdle(manager);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    // Finishing on the loading thread does not call the callback; that waits for the main thread's
    // next step.
    EXPECT_EQ(counts.completions, 0);
    manager.UpdateStep(false);
    EXPECT_EQ(counts.completions, 1);
    EXPECT_EQ(counts.cleanups, 1);
    // Only the reference held by operations remains, so the manager has dropped its own.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    Object::DeleteObject(owner);
}

TEST(PreloadManagerConcurrency, HeldActivationStallsTheQueueUntilAllowed)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    PreloadManager manager;
    RecordingOperation* held = operations.Make(journal, "held");
    // Needs a main thread part but may not run it yet. Both fields are set before queueing, while
    // no other thread can see the operation.
    held->needsIntegration = true;
    held->allowActivation = false;
    manager.AddToQueue(held);
    manager.AddToQueue(operations.Make(journal, "later"));
    manager.UpdateStep(false);
    held->started.acquire();
    // Repeated steps must neither integrate "held" nor let the thread go on to "later", which
    // stays queued behind it.
    for (int i = 0; i < 5; ++i)
        manager.UpdateStep(false);
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"perform held"});
    EXPECT_FALSE(held->IsDone());

    held->SetAllowSceneActivation(true);
    manager.WaitForAllOperations();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"perform held", "integrate held", "perform later"}));
}

TEST(PreloadManagerConcurrency, StopForcesHeldIntegrationAndCancelsWhatIsQueued)
{
    StartEngineForPreloadTests();
    Journal journal;
    CallbackCounts heldCounts, queuedCounts;
    PreloadData* owner = CreateObjectFromCode<PreloadData>();
    std::atomic<bool> queuedDestroyed{false};
    PreloadManager manager;
    auto* held = new RecordingOperation(journal, "held");
    held->needsIntegration = true;
    held->allowActivation = false;
    held->SetCompletionCallback(&CountCompletion, owner, &heldCounts, &CountCleanup);
    // Created directly because Operations would keep a reference until the end of the test, and
    // the check that Stop destroys it could not pass.
    auto* queued = new RecordingOperation(journal, "queued");
    queued->destroyed = &queuedDestroyed;
    queued->SetCompletionCallback(&CountCompletion, owner, &queuedCounts, &CountCleanup);
    manager.AddToQueue(held);
    manager.AddToQueue(queued);
    // Leaves the manager as the last holder, so cancelling the operation also deletes it.
    queued->Release();
    manager.UpdateStep(false);
    // Stop treats the two differently: an operation that has started is finished, one still queued
    // is cancelled. This wait makes sure "held" is the started one.
    held->started.acquire();

    manager.Stop();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"perform held", "integrate held"}));
    EXPECT_TRUE(held->IsDone());
    // Stop delivers this completion itself; no further step is made before the check.
    EXPECT_EQ(heldCounts.completions, 1);
    EXPECT_EQ(queuedCounts.completions, 0);
    EXPECT_EQ(queuedCounts.cleanups, 1);
    EXPECT_TRUE(queuedDestroyed.load());
    EXPECT_FALSE(manager.IsLoadingOrQueued());

    // A stopped manager starts its thread again for new work.
    Operations operations;
    manager.AddToQueue(operations.Make(journal, "after stop"));
    manager.WaitForAllOperations();
    EXPECT_EQ(journal.Lines().back(), "perform after stop");
    held->Release();
    Object::DeleteObject(owner);
}

TEST(PreloadManagerConcurrency, StopWhileTheThreadGoesIdleEndsItEveryTime)
{
    // Each stop meets the thread somewhere between running its one operation and re-creating its
    // wake-up to sleep on: the wake-up Stop posts must reach the thread whichever it is doing.
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    PreloadManager manager;
    // The journal's length after the previous round. One more line now means this round's
    // operation ran, the same length means it was cancelled first.
    size_t performed = 0;
    for (int round = 0; round < 100; ++round)
    {
        RecordingOperation* operation = operations.Make(journal, std::to_string(round));
        manager.AddToQueue(operation);
        manager.UpdateStep(false);
        // Odd rounds stop the manager once the operation has started, so it must show up in the
        // journal. Even rounds stop at once, and the operation may be either run or cancelled.
        if (round % 2 == 1)
            operation->started.acquire();
        manager.Stop();
        EXPECT_FALSE(manager.IsLoadingOrQueued()) << round;
        const std::vector<std::string> lines = journal.Lines();
        // Run once or cancelled before it ran, never twice.
        ASSERT_LE(lines.size(), performed + 1) << round;
        if (lines.size() == performed + 1)
            EXPECT_EQ(lines.back(), "perform " + std::to_string(round));
        else
            EXPECT_EQ(round % 2, 0) << "an operation seen started must have run";
        performed = lines.size();
    }
}

TEST(PreloadManagerConcurrency, ManyQuickAddsRunEachOperationOnce)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    PreloadManager manager;
    // Gets the thread started and through its first work, so the adds below meet a running thread
    // instead of all being queued before it exists.
    manager.AddToQueue(operations.Make(journal, "warm-up"));
    manager.WaitForAllOperations();
    for (int i = 0; i < 200; ++i)
        manager.AddToQueue(operations.Make(journal, "x"));
    manager.WaitForAllOperations();
    // The warm-up plus the 200 quick ones. They share the name "x" because only their number
    // matters here.
    EXPECT_EQ(journal.Lines().size(), 201u);
    // A surplus of wake-ups must not make the idle thread run anything again.
    for (int i = 0; i < 3; ++i)
        manager.UpdateStep(false);
    EXPECT_EQ(journal.Lines().size(), 201u);
}

TEST(PreloadManagerConcurrency, MustCompleteNextFrameWaitsForEveryOperation)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    CallbackCounts counts;
    PreloadData* owner = CreateObjectFromCode<PreloadData>();
    PreloadManager manager;
    // Queued first at the same priority and without the next-frame demand itself, so it stands in
    // the way of "urgent" and has to be finished too, integration included.
    RecordingOperation* ordinary = operations.Make(journal, "ordinary");
    ordinary->needsIntegration = true;
    ordinary->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    RecordingOperation* urgent = operations.Make(journal, "urgent");
    urgent->mustCompleteNextFrame = true;
    manager.AddToQueue(ordinary);
    manager.AddToQueue(urgent);
    // This single call must block until both are done; no other step helps.
    manager.UpdateOnMainThread();
    EXPECT_TRUE(ordinary->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    // Completions of what finished last run at the start of the next frame's step.
    manager.UpdateStep(false);
    EXPECT_EQ(counts.completions, 1);
    Object::DeleteObject(owner);
}

TEST(PreloadManagerConcurrency, LockPreloadingKeepsTheThreadOutOfOperations)
{
    StartEngineForPreloadTests();
    Journal journal;
    Operations operations;
    PreloadManager manager;
    manager.WaitForAllOperations(); // nothing queued: returns at once
    // Taken before the add, so the thread cannot pick up the operation in between.
    manager.LockPreloading();
    manager.AddToQueue(operations.Make(journal, "a"));
    for (int i = 0; i < 5; ++i)
        manager.UpdateStep(false);
    EXPECT_TRUE(journal.Lines().empty());
    // An operation held back by the lock still counts as queued.
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    // Must come before the wait below, which needs the thread to run "a".
    manager.UnlockPreloading();
    manager.WaitForAllOperations();
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"perform a"});
}

TEST(PreloadManagerConcurrency, DestroyCancelsQueuedOperationsAndHoldersKeepThem)
{
    StartEngineForPreloadTests();
    Journal journal;
    CallbackCounts counts;
    PreloadData* owner = CreateObjectFromCode<PreloadData>();
    std::atomic<bool> droppedDestroyed{false}, keptDestroyed{false};
    auto* dropped = new RecordingOperation(journal, "dropped");
    dropped->destroyed = &droppedDestroyed;
    dropped->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    auto* kept = new RecordingOperation(journal, "kept");
    kept->destroyed = &keptDestroyed;
    kept->SetCompletionCallback(&CountCompletion, owner, &counts, &CountCleanup);
    // A fresh singleton: its thread starts only on its first step, so nothing queued here runs.
    PreloadManager::Destroy();
    PreloadManager::Get().AddToQueue(dropped);
    PreloadManager::Get().AddToQueue(kept);
    // The manager now holds the last reference to "dropped", while "kept" still has the test's
    // own. That difference decides which one Destroy deletes.
    dropped->Release();
    PreloadManager::Destroy();
    EXPECT_FALSE(PreloadManager::IsCreated());
    EXPECT_EQ(counts.completions, 0);
    // Both operations share the counter: one cleanup each, although "kept" lives on.
    EXPECT_EQ(counts.cleanups, 2);
    EXPECT_TRUE(droppedDestroyed.load());
    EXPECT_FALSE(keptDestroyed.load());
    EXPECT_TRUE(journal.Lines().empty());
    kept->Release();
    EXPECT_TRUE(keptDestroyed.load());
    Object::DeleteObject(owner);
}

TEST(PreloadManagerConcurrency, ThreadPriorityIsIgnoredWhileTheThreadIsStopped)
{
    PreloadManager manager;
    // No step has been made, so there is no thread to apply this to, and the reported priority
    // stays normal with its budget of 10 ms.
    manager.SetThreadPriority(kHighPriority);
    EXPECT_EQ(manager.GetThreadPriority(), kNormalPriority);
    EXPECT_DOUBLE_EQ(PreloadManager::IntegrationBudgetSeconds(manager.GetThreadPriority()), 0.010);
}
}
}
