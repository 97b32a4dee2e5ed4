#pragma once
// Coroutines: a script enumerator that a MonoBehaviour drives step by step. Each step calls
// MoveNext; what it yields says when the next step runs: the next frame (null or any other object),
// after game-time seconds (WaitForSeconds), after the next fixed step (WaitForFixedUpdate), at the
// end of the frame (WaitForEndOfFrame), when another coroutine ends (Coroutine) or when a native
// operation completes (AsyncOperation; one without, or done already, resumes next frame). Steps
// are scheduled with the delayed-call manager on the behaviour's instance ID, and the operation
// keeps its owner by instance ID too, so a destroyed behaviour's steps are dropped with it.
//
// References on a record: one while a step runs, one per scheduled step, one held by the coroutine
// it waits for, one held by the completion callback of the operation it waits for. At 0 the record
// is unlinked and freed. Managed Coroutine objects name a record by its number, so they may outlive
// it; main thread only.

#include "Runtime/Mono/ScriptingAPI.h"

#include "libtavrec/gc/Root.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    // Runs the first step at once; answers the record while it still runs afterwards, else null.
    static Coroutine* Create(MonoBehaviour& behaviour, TavrecObjectHeader* enumerator, const TavrecMethod* sourceMethod);
    // The managed Coroutine object naming the record; null for null.
    static TavrecObjectHeader* WrapInManagedObject(Coroutine* record);
    // The live record a managed Coroutine object names; null when it ended (or for null).
    static Coroutine* FromManagedObject(TavrecObjectHeader* object);
    // Unlinks the record from its behaviour and lets go of what it waits for; scheduled steps are
    // cancelled by the caller first (their cleanup releases the record).
    static void Stop(Coroutine* record);
    // The delayed-call callback and cleanup of a scheduled step.
    static void ContinueCallback(Object* behaviour, void* record);
    static void ReleaseCallback(void* record);
    // Matches a scheduled step whose record has the given enumerator, source-method name or is the record.
    static int MatchesEnumerator(void* record, void* enumerator);
    static int MatchesMethodName(void* record, void* name);
    static int MatchesRecord(void* record, void* other);

    TavrecObjectHeader* GetEnumerator() const { return m_Enumerator.Get(); }
    const TavrecMethod* GetSourceMethod() const { return m_SourceMethod; }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    int64_t GetRecordID() const { return m_RecordID; }

private:
    Coroutine() = default;
    static void Run(Coroutine* record);
    static void Release(Coroutine* record);
    static void Continue(MonoBehaviour* behaviour, Coroutine* record);
    void ProcessCurrent();
    void HandleYield(TavrecObjectHeader* value);
    void ScheduleStep(float delay, int mode);
    void Unlink();
    // Lets go of the operation it waited for; a callback still set is cancelled (releasing the record).
    static void DropOperation(Coroutine* record);

    tavrec::gc::Root<TavrecObjectHeader> m_Enumerator;
    const TavrecMethod* m_SourceMethod = nullptr;
    const TavrecMethod* m_MoveNext = nullptr;
    const TavrecMethod* m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_BehaviourInstanceID = 0;
    int32_t m_ReferenceCount = 1;
    int64_t m_RecordID = 0;
    Coroutine* m_Waiter = nullptr;     // the one coroutine waiting for this one
    Coroutine* m_WaitingFor = nullptr; // the coroutine this one waits for
    AsyncOperation* m_AsyncOperation = nullptr; // the operation it waits or waited for, referenced
};
