/*
 * Wraps a callback so that lists of them can be run, searched and edited. Two delegates count as
 * the same when their target and method agree, which is how AddBody avoids a second entry and
 * RemoveBody finds the one to drop. A callback whose engine target was destroyed is skipped, with
 * one warning. A list is run from a copy, so handlers may change the list meanwhile.
 */
#include "Managed/UIKit/EventDelegate.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/Exception.h"

namespace uikit
{
using ovrinengine::Debug;
using ovrinengine::Object;

namespace
{
// A target that is an engine object whose engine half was destroyed.
bool TargetDestroyed(TavrecDelegate* call)
{
    if (call->target == nullptr)
        return false;
    // A target that is not an engine object gives null here and is never reported as destroyed.
    Ref<Object> engineObject = As<Object>(ObjectRef(call->target));
    return engineObject.Get() != nullptr && !Object::op_Implicit(engineObject);
}

bool SameCall(TavrecDelegate* a, TavrecDelegate* b)
{
    // Compared by parts, since two delegate objects can stand for the same call.
    return a == b || (a != nullptr && b != nullptr && a->target == b->target && a->method == b->method);
}
}

void EventDelegate::CtorBody(Ref<Callback> call)
{
    mCallback = call;
}

Ref<EventDelegate::Callback> EventDelegate::get_callback()
{
    return mCallback;
}

bool EventDelegate::get_isValid()
{
    return mCallback && !TargetDestroyed(mCallback);
}

bool EventDelegate::Matches(Ref<Callback> call)
{
    return SameCall(mCallback, call);
}

bool EventDelegate::Execute()
{
    if (!mCallback)
        return false;
    if (TargetDestroyed(mCallback))
    {
        // Warned once per entry, as a list may be run again and again with the dead target still
        // in it.
        if (!mReportedDestroyed)
        {
            mReportedDestroyed = true;
            const char* method = mCallback->method != nullptr ? mCallback->method->name : "?";
            Debug::LogWarning(corlib::Concat({u"EventDelegate: the target of "_managed, String::New(method),
                                              u" was destroyed; the callback is skipped"_managed}));
        }
        return false;
    }
    mCallback->Invoke();
    return true;
}

void EventDelegate::ExecuteBody(ListOf<EventDelegate> list)
{
    if (!list || list->Count() == 0)
        return;
    // Entries that a handler adds are not in the copy and wait for the next run.
    ArrayRef<EventDelegate> copy = ArrayOf<Ref<EventDelegate>>::New(list->Count());
    for (int32_t i = 0; i < copy->Length(); ++i)
        copy[i] = list->Get(i);
    for (int32_t i = 0; i < copy->Length(); ++i)
    {
        Ref<EventDelegate> entry = copy[i];
        // Removed by an earlier handler of this run.
        if (!entry || !list->Contains(entry))
            continue;
        // Caught per entry, so one throwing handler is logged and the later ones still run.
        try
        {
            entry->Execute();
        }
        catch (const TavrecExceptionWrapper& thrown)
        {
            Debug::LogException(thrown.GetException());
        }
    }
}

bool EventDelegate::IsValidBody(ListOf<EventDelegate> list)
{
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<EventDelegate> entry = list->Get(i); entry && entry->get_isValid())
            return true;
    return false;
}

Ref<EventDelegate> EventDelegate::AddBody(ListOf<EventDelegate> list, Ref<Callback> callback)
{
    if (!list || !callback)
        return nullptr;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<EventDelegate> entry = list->Get(i); entry && entry->Matches(callback))
            return entry;
    auto entry = New<EventDelegate>(callback);
    list->Add(entry);
    return entry;
}

void EventDelegate::SetBody(ListOf<EventDelegate> list, Ref<Callback> callback)
{
    if (!list)
        return;
    list->Clear();
    // With a null callback nothing is added, and the list stays empty.
    Add(list, callback);
}

bool EventDelegate::RemoveBody(ListOf<EventDelegate> list, Ref<Callback> callback)
{
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<EventDelegate> entry = list->Get(i); entry && entry->Matches(callback))
        {
            // Only the first match goes; returning at once means the shifted indices are not
            // walked.
            list->RemoveAt(i);
            return true;
        }
    return false;
}
}
