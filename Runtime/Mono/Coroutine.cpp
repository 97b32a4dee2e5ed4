/*
 * Steps managed enumerators as coroutines. Run calls MoveNext, and while there is more,
 * ProcessCurrent reads Current and HandleYield picks what resumes the record: a delayed call,
 * another coroutine's end, a web request or an async operation. Each registered wait holds one
 * reference, and a record is deleted when its count reaches zero, so code that calls Run, Release
 * or DropOperation needs a reference of its own to touch the record afterwards. Managed handles
 * hold a number looked up in s_LiveRecords, so a handle that outlives its record resolves to null.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Live records by number; a managed Coroutine object names its record by number only, in its
// pointer-sized m_Ptr. Numbers are 64-bit so that they never wrap onto a live record's.
std::map<int64_t, Coroutine*> s_LiveRecords;
// Raised before use, so the first record gets 1 and 0 stays free for handles without a record.
int64_t s_LastRecordID = 0;

// The byte offset of a field of a managed class, found once per class.
int32_t FieldOffsetOf(TavrecClass* klass, const char* name)
{
    const TavrecField* field = klass != nullptr ? tavrec::api::ClassFieldByName(klass, name) : nullptr;
    // -1 stands for a missing class or field; callers check for it before they read or write.
    return field != nullptr ? tavrec::api::FieldOffset(field) : -1;
}

template <class T>
T ReadField(TavrecObjectHeader* object, int32_t offset)
{
    T value{};
    // Copies the bytes, so the field's address needn't be aligned for T.
    std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(T));
    return value;
}

bool IsInstanceOf(TavrecObjectHeader* object, TavrecClass* klass)
{
    // A null klass answers false, so a yield class that isn't available just switches off its
    // branch in HandleYield.
    return klass != nullptr && tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(object), klass, true);
}
}

Coroutine* Coroutine::Create(MonoBehaviour& behaviour, TavrecObjectHeader* enumerator, const TavrecMethod* sourceMethod)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const TavrecMethod* moveNext = nullptr;
    const TavrecMethod* current = nullptr;
    if (enumerator != nullptr && common.iEnumeratorMoveNext != nullptr && common.iEnumeratorCurrent != nullptr &&
        IsInstanceOf(enumerator, common.iEnumerator))
    {
        // Finds the enumerator's own implementations once, so that later steps call them directly.
        moveNext = tavrec::api::ObjectVirtualMethod(enumerator, common.iEnumeratorMoveNext);
        current = tavrec::api::ObjectVirtualMethod(enumerator, common.iEnumeratorCurrent);
    }
    // Both methods are still null for a null enumerator or one that isn't an IEnumerator, so this
    // one test covers those cases too.
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string text = sourceMethod != nullptr
                                     ? FormatLogMessage("Coroutine '%s' couldn't be started!", tavrec::api::MethodName(sourceMethod))
                                     : std::string("Coroutine couldn't be started!");
        LogStringObject(text.c_str(), behaviour.GetInstanceID());
        return nullptr;
    }
    auto* record = new Coroutine();
    record->m_Enumerator = enumerator;
    record->m_SourceMethod = sourceMethod;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    record->m_Behaviour = &behaviour;
    record->m_BehaviourInstanceID = behaviour.GetInstanceID();
    record->m_RecordID = ++s_LastRecordID;
    s_LiveRecords[record->m_RecordID] = record;
    behaviour.CoroutineList().push_back(record);

    // The first step runs before Create returns, so script code up to the first yield has already
    // run when the caller gets the record.
    Run(record);
    // Read before the release, which may delete the record. A count of 2 or more means a wait or
    // another holder keeps it; a coroutine that ended or threw in its first step gives null.
    const int32_t held = record->m_ReferenceCount;
    Release(record);
    return held >= 2 ? record : nullptr;
}

void Coroutine::Run(Coroutine* record)
{
    // Keeps the record alive through MoveNext, which runs script code that may stop this very
    // coroutine.
    ++record->m_ReferenceCount;
    ScriptingInvocation invocation(record->m_MoveNext);
    invocation.object = ToScriptingObject(record->m_Enumerator.Get());
    invocation.logContextInstanceID = record->m_BehaviourInstanceID;
    TavrecException* exception = nullptr;
    const bool more = invocation.InvokeReturningBool(&exception);
    const int32_t held = record->m_ReferenceCount;
    Release(record);
    // Nothing else held it (stopped, or its behaviour went during the step), or the step threw.
    if (held == 1 || exception != nullptr)
        return;
    if (more)
    {
        // Stop clears m_Behaviour, so a coroutine stopped during its own step but still referenced
        // isn't asked for its next wait.
        if (record->m_Behaviour != nullptr)
            record->ProcessCurrent();
        return;
    }
    if (Coroutine* waiter = record->m_Waiter)
    {
        // Both links are cut before the waiter runs, because it may start waiting for another
        // coroutine during that step.
        waiter->m_WaitingFor = nullptr;
        record->m_Waiter = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        // Gives back the reference the waiter took in HandleYield when it began to wait, whether
        // or not it was run.
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocation invocation(m_Current);
    invocation.object = ToScriptingObject(m_Enumerator.Get());
    invocation.logContextInstanceID = m_BehaviourInstanceID;
    TavrecException* exception = nullptr;
    ScriptingObject* value = invocation.Invoke(&exception);
    // No wait is registered and no reference taken, so nothing resumes the coroutine after Current
    // throws.
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        // Belongs to the delayed call, which gets ReleaseCallback to give it back. The other waits
        // below pair their references the same way.
        ++m_ReferenceCount;
        ScheduleStep(0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
        return;
    }
    HandleYield(ToManagedObject(value));
}

void Coroutine::HandleYield(TavrecObjectHeader* value)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (IsInstanceOf(value, common.waitForSeconds))
    {
        // Set on first use, inside a branch that is entered only when the class is known, so a
        // missing class can't leave a permanent -1 here.
        static const int32_t s_SecondsOffset = FieldOffsetOf(common.waitForSeconds, "m_Seconds");
        ++m_ReferenceCount;
        ScheduleStep(s_SecondsOffset >= 0 ? ReadField<float>(value, s_SecondsOffset) : 0.0f,
                     kRunDynamicFrameRate | kWaitForNextFrame);
        return;
    }
    if (IsInstanceOf(value, common.waitForFixedUpdate))
    {
        ++m_ReferenceCount;
        ScheduleStep(0.0f, kRunFixedFrameRate);
        return;
    }
    if (IsInstanceOf(value, common.waitForEndOfFrame))
    {
        ++m_ReferenceCount;
        ScheduleStep(-1.0f, kEndOfFrame);
        return;
    }
    if (IsInstanceOf(value, common.coroutine))
    {
        Coroutine* awaited = FromManagedObject(value);
        if (awaited == nullptr) // it ended: go on at once
        {
            // Runs the next step from within this one, so a coroutine that yields ended coroutines
            // in a row goes through them without waiting for a frame.
            Continue(m_Behaviour, this);
            return;
        }
        // A record has a single m_Waiter. The second one to ask takes no reference and isn't
        // resumed by this yield.
        if (awaited->m_Waiter != nullptr)
        {
            LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
                            m_BehaviourInstanceID);
            return;
        }
        // No callback holds this reference. It is given back by Run when the awaited coroutine
        // ends, by Release when that record is deleted, or by Stop.
        ++m_ReferenceCount;
        awaited->m_Waiter = this;
        m_WaitingFor = awaited;
        return;
    }
    if (IsInstanceOf(value, common.www))
    {
        // A disposed request (m_Ptr 0) is never done: nothing resumes the coroutine.
        static const int32_t s_RequestOffset = FieldOffsetOf(common.www, "m_Ptr");
        auto* request = s_RequestOffset >= 0 ? ReadField<ScriptWebRequest*>(value, s_RequestOffset) : nullptr;
        const auto wait = GetWebRequestHooks().waitInCoroutine;
        if (request == nullptr)
            return;
        // Without a hook the code falls through, and unless a later test takes the value, the
        // coroutine resumes on the next frame.
        if (wait != nullptr)
        {
            ++m_ReferenceCount;
            wait(request, &ContinueCallback, m_Behaviour, this, &ReleaseCallback);
            return;
        }
    }
    if (IsInstanceOf(value, common.asyncOperation))
    {
        static const int32_t s_PtrOffset = FieldOffsetOf(common.asyncOperation, "m_Ptr");
        AsyncOperation* operation = s_PtrOffset >= 0 ? ReadField<AsyncOperation*>(value, s_PtrOffset) : nullptr;
        // A finished operation, or one that already has a callback, leads to the next-frame step
        // at the end.
        if (operation != nullptr && !operation->IsDone())
        {
            if (!operation->HasCompletionCallback())
            {
                // A record keeps one operation at a time, so the one left from an earlier yield is
                // let go before m_AsyncOperation is replaced.
                DropOperation(this);
                ++m_ReferenceCount;
                operation->SetCompletionCallback(&ContinueCallback, m_Behaviour, this, &ReleaseCallback);
                // Keeps the operation alive while the record points at it. DropOperation or
                // Release gives this back.
                operation->Retain();
                m_AsyncOperation = operation;
                return;
            }
            LogEngineMessage("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                             "operation can only be yielded once.",
                             0, __FILE__, 381, kLogModeError, 0);
        }
    }
    // Values that no branch took, such as a yielded number, wait one frame like null.
    ++m_ReferenceCount;
    ScheduleStep(0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
}

void Coroutine::ScheduleStep(float delay, int mode)
{
    GetDelayedCallManager().CallDelayed(&ContinueCallback, m_BehaviourInstanceID, delay, this, 0.0f, &ReleaseCallback, mode);
}

void Coroutine::Continue(MonoBehaviour* behaviour, Coroutine* record)
{
    // The behaviour handed back must be the one the record belongs to. After Stop m_Behaviour is
    // null, so a late resume is refused here.
    if (record->m_Behaviour == behaviour && behaviour != nullptr)
        Run(record);
    else
        ErrorString("Coroutine continue failure");
}

void Coroutine::ContinueCallback(Object* behaviour, void* record)
{
    Continue(static_cast<MonoBehaviour*>(behaviour), static_cast<Coroutine*>(record));
}

void Coroutine::ReleaseCallback(void* record)
{
    Release(static_cast<Coroutine*>(record));
}

void Coroutine::Unlink()
{
    if (m_Behaviour == nullptr)
        return;
    std::vector<Coroutine*>& list = m_Behaviour->CoroutineList();
    // Takes out this record and keeps the others in order.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Coroutine::Release(Coroutine* record)
{
    if (--record->m_ReferenceCount > 0)
        return;
    // The record goes away without resuming its waiter. The waiter only loses the reference held
    // for this wait, which may delete it as well.
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = record->m_WaitingFor)
    {
        // Clears the back pointer, so the awaited coroutine doesn't run a deleted record when it
        // ends.
        awaited->m_Waiter = nullptr;
        record->m_WaitingFor = nullptr;
    }
    // The callback held a reference, so it has run or been cancelled by now: the reference is left.
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        record->m_AsyncOperation = nullptr;
        if (operation->HasCompletionCallback())
            operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    record->Unlink();
    // Removed before the delete, so that FromManagedObject can't find a dead record.
    s_LiveRecords.erase(record->m_RecordID);
    delete record;
}

void Coroutine::Stop(Coroutine* record)
{
    // Has to come before m_Behaviour is cleared, as Unlink finds the list through it.
    record->Unlink();
    record->m_Behaviour = nullptr;
    if (Coroutine* awaited = record->m_WaitingFor)
    {
        awaited->m_Waiter = nullptr;
        record->m_WaitingFor = nullptr;
        // Must stay last, since this may delete the record.
        Release(record);
    }
    else
    {
        DropOperation(record);
    }
}

void Coroutine::DropOperation(Coroutine* record)
{
    AsyncOperation* operation = record->m_AsyncOperation;
    if (operation == nullptr)
        return;
    // Cleared first: cancelling may release the record's last reference, and Release would
    // otherwise give the operation back a second time. From here on only the local pointer is
    // used.
    record->m_AsyncOperation = nullptr;
    operation->CancelCompletion(); // may free the record
    operation->Release();
}

int Coroutine::MatchesEnumerator(void* record, void* enumerator)
{
    // Compares identity, so another enumerator made by the same method doesn't match.
    return static_cast<Coroutine*>(record)->m_Enumerator.Get() == enumerator ? 1 : 0;
}

int Coroutine::MatchesMethodName(void* record, void* name)
{
    const TavrecMethod* method = static_cast<Coroutine*>(record)->m_SourceMethod;
    // A record started without a source method matches no name.
    return method != nullptr && std::strcmp(tavrec::api::MethodName(method), static_cast<const char*>(name)) == 0 ? 1 : 0;
}

int Coroutine::MatchesRecord(void* record, void* other)
{
    return record == other ? 1 : 0;
}

TavrecObjectHeader* Coroutine::WrapInManagedObject(Coroutine* record)
{
    TavrecClass* klass = GetCommonScriptingClasses().coroutine;
    if (record == nullptr || klass == nullptr)
        return nullptr;
    static const int32_t s_IDOffset = FieldOffsetOf(klass, "m_Ptr");
    TavrecObjectHeader* object = tavrec::api::ObjectAllocate(klass);
    const intptr_t recordID = record->m_RecordID;
    // If the field wasn't found the object is still returned, but it carries no number.
    if (s_IDOffset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + s_IDOffset, &recordID, sizeof(recordID));
    return object;
}

Coroutine* Coroutine::FromManagedObject(TavrecObjectHeader* object)
{
    TavrecClass* klass = GetCommonScriptingClasses().coroutine;
    if (object == nullptr || !IsInstanceOf(object, klass))
        return nullptr;
    static const int32_t s_IDOffset = FieldOffsetOf(klass, "m_Ptr");
    if (s_IDOffset < 0)
        return nullptr;
    // Released handles hold 0, which no record has.
    auto found = s_LiveRecords.find(int64_t(ReadField<intptr_t>(object, s_IDOffset)));
    // A number whose record has been deleted isn't in the map and gives null, which HandleYield
    // takes as a coroutine that has ended.
    return found != s_LiveRecords.end() ? found->second : nullptr;
}
