#pragma once
// AsyncOperation: the reference-counted handle of every background or deferred engine operation,
// the one scripts wait on. PreloadManagerOperation adds what the preload manager needs to run it:
// a priority, the done flag and progress, and the loading-thread and main-thread halves of the work.

#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionFunction)(Object* owner, void* userData);
    typedef void (*CleanupFunction)(void* userData);

    // The new operation's one reference belongs to its creator.
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain() { m_ReferenceCount.fetch_add(1); }
    // Deletes the operation when the last reference goes.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(); }

    // The behaviour is kept as its instance ID (0 for null), so a destroyed owner is noticed. Nulls
    // clear the callback.
    void SetCompletionCallback(CompletionFunction completion, Object* behaviour, void* userData,
                               CleanupFunction cleanup);
    bool HasCompletionCallback() const { return m_Completion != nullptr; }
    // At most once: the completion function when its owner still exists (loading it if need be),
    // then the cleanup function. The callback is cleared first, and the operation outlives both
    // functions even when they release it. Main thread.
    void InvokeCompletion();
    // The cleanup function only, and the callback is gone.
    void CancelCompletion();

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CompletionFunction m_Completion = nullptr;
    CleanupFunction m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_OwnerInstanceID = 0;
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done.load(); }
    float GetProgress() const override { return m_Progress.load(); }
    int GetPriority() const override { return m_Priority.load(); }
    void SetPriority(int priority) override { m_Priority.store(priority); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, after Perform, when HasIntegrateMainThread answers true.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() const = 0;
    // True when the frame after the request must not start before the operation is finished.
    virtual bool MustCompleteNextFrame() const = 0;

protected:
    void SetProgress(float progress) { m_Progress.store(progress); }
    // Progress 1, a full barrier, then the done flag: whoever sees done also sees the final progress.
    void FinishOperation();
    // Progress is advanced in place by the loaders' progress records.
    std::atomic<float>& ProgressField() { return m_Progress; }

private:
    std::atomic<int32_t> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
};
