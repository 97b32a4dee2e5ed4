/*
 * Turns one native SocialScriptCall into a call of a managed method. InvokeSocialScriptMethod
 * picks the class and finds the method by name and argument count, AddArgument converts the
 * variant into managed arguments, and the Fill overloads copy native records field by field into
 * boxes. Scripts that lack a class, method or field do not stop the caller: the call is dropped or
 * the field skipped. Managed objects made on the way are referenced from this thread's stack until
 * the call is over, since the collector finds them there.
 */
#include "Runtime/IOSPlatform/SocialScriptInvoker.h"

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
const char kSocialNamespace[] = "OvrinEngine.SocialPlatforms.GameCenter";

// Attaches a thread other than the main one to the script runtime for its life.
class ScriptingThreadAttachScope
{
public:
    // The main thread is left alone, as it is neither attached nor detached here. The answer is
    // stored so that the destructor undoes exactly what the constructor did.
    ScriptingThreadAttachScope() : m_Attached(!IsMainThread())
    {
        if (m_Attached)
            AttachScriptingThread(nullptr);
    }
    ~ScriptingThreadAttachScope()
    {
        if (m_Attached)
            DetachScriptingThread();
    }
    // A copy would detach the same thread a second time.
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    bool m_Attached;
};

// A managed value record's fields, written by name (the names of the managed API) into its box;
// a field the scripts' record lacks stays as it is.
void* FieldOf(TavrecObjectHeader* box, const char* name)
{
    // Null when the class has no field of that name; the setters below test for it before writing.
    return ScriptingFieldAddress(ToScriptingObject(box), name);
}

void SetText(TavrecObjectHeader* box, const char* name, const std::optional<std::string>& text)
{
    // Missing text becomes a null reference, not an empty string, so scripts can tell the two
    // apart. The length is passed along, so the text is not cut at an embedded zero byte.
    if (void* field = FieldOf(box, name))
        *static_cast<TavrecString**>(field) =
            text ? ScriptingStringNewLength(text->data(), text->size()) : nullptr;
}

void SetTexture(TavrecObjectHeader* box, const char* name, Texture2D* texture)
{
    if (void* field = FieldOf(box, name))
        *static_cast<ScriptingObject**>(field) = ObjectToScriptingWrapper(texture);
}

template <typename Number>
void SetNumber(TavrecObjectHeader* box, const char* name, Number value)
{
    // Copies as many bytes as the native type has, 4 for int32_t and 8 for double, so the managed
    // field must have the same width or the copy would run into its neighbour.
    if (void* field = FieldOf(box, name))
        std::memcpy(field, &value, sizeof(value));
}

// The managed record's class name, in the social namespace.
template <typename Record>
const char* const kManagedName = nullptr;
// Each record type sent to scripts needs a name here and a Fill overload below. Without a
// specialization the name stays null, and RecordClass would look up and log a null name.
template <>
const char* const kManagedName<GcUserProfileData> = "GcUserProfileData";
template <>
const char* const kManagedName<GcAchievementDescriptionData> = "GcAchievementDescriptionData";
template <>
const char* const kManagedName<GcAchievementData> = "GcAchievementData";
template <>
const char* const kManagedName<GcScoreData> = "GcScoreData";

// The quoted names must match the managed fields exactly: a misspelled one compiles and merely
// leaves its field unset.
void Fill(TavrecObjectHeader* out, const GcUserProfileData& record)
{
    SetText(out, "userName", record.userName);
    SetText(out, "userID", record.userID);
    SetNumber(out, "isFriend", record.isFriend);
    SetTexture(out, "image", record.image);
}

void Fill(TavrecObjectHeader* out, const GcAchievementDescriptionData& record)
{
    SetText(out, "m_Identifier", record.m_Identifier);
    SetText(out, "m_Title", record.m_Title);
    SetTexture(out, "m_Image", record.m_Image);
    SetText(out, "m_AchievedDescription", record.m_AchievedDescription);
    SetText(out, "m_UnachievedDescription", record.m_UnachievedDescription);
    SetNumber(out, "m_Hidden", record.m_Hidden);
    SetNumber(out, "m_Points", record.m_Points);
}

void Fill(TavrecObjectHeader* out, const GcAchievementData& record)
{
    // This identifier is a plain string that converts to an optional with a value, so scripts
    // receive a string here even when it is empty, never null.
    SetText(out, "m_Identifier", record.m_Identifier);
    SetNumber(out, "m_PercentCompleted", record.m_PercentCompleted);
    SetNumber(out, "m_Completed", record.m_Completed);
    SetNumber(out, "m_Hidden", record.m_Hidden);
    SetNumber(out, "m_LastReportedDate", record.m_LastReportedDate);
}

void Fill(TavrecObjectHeader* out, const GcScoreData& record)
{
    SetText(out, "m_Category", record.m_Category);
    SetNumber(out, "m_ValueLow", record.m_ValueLow);
    SetNumber(out, "m_ValueHigh", record.m_ValueHigh);
    SetNumber(out, "m_Date", record.m_Date);
    SetText(out, "m_FormattedValue", record.m_FormattedValue);
    SetText(out, "m_PlayerID", record.m_PlayerID);
    SetNumber(out, "m_Rank", record.m_Rank);
}

// The scripts' value record class of the native record; null, with the error logged, when the
// scripts have none.
template <typename Record>
TavrecClass* RecordClass(const std::string& callback)
{
    // The callback's name is used only for the log message, to show which call was lost.
    TavrecClass* klass = ScriptingFindClass(kSocialNamespace, kManagedName<Record>);
    if (klass == nullptr)
        ErrorString(("The social callback " + callback + " takes a " + kManagedName<Record> +
                     ", which the scripts do not have: dropped").c_str());
    return klass;
}

// A boxed managed record filled from the native one. The box lives on this thread's stack, which
// the collector scans, for as long as the call needs it.
template <typename Record>
TavrecObjectHeader* NewRecord(TavrecClass* klass, const Record& record)
{
    // Filling allocates strings and may create wrappers, so a collection can happen before the box
    // is complete; the local variable keeps it reachable meanwhile.
    TavrecObjectHeader* box = ToManagedObject(ScriptingObjectAllocate(klass));
    Fill(box, record);
    return box;
}

template <typename Record>
TavrecArray* NewRecordArray(TavrecClass* klass, const std::vector<Record>& records)
{
    // The size of the bare value without the object header, which is also the distance between
    // array elements. With a size of 24, element 2 starts 48 bytes after element 0.
    const size_t size = static_cast<size_t>(tavrec::api::ClassValueSize(klass));
    // No records give an array of length 0 rather than null, so the scripts still get their call.
    TavrecArray* array = ScriptingArrayNew(klass, size, static_cast<uint32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        TavrecObjectHeader* box = NewRecord(klass, records[i]);
        // Array elements are bare values, so only the box's content is copied, not its header. The
        // array then holds the references to the strings, and the box is no longer needed.
        std::memcpy(ScriptingArrayElementAddress(array, size, static_cast<uint32_t>(i)), tavrec::api::ObjectUnbox(box), size);
    }
    return array;
}

// Adds the argument; false (logged) when the scripts lack its record class. Boxes and arrays
// made here are kept in keep (on the caller's stack) for the collector.
bool AddArgument(ScriptingInvocation& invocation, const SocialScriptCall::Argument& argument, const std::string& callback,
                 TavrecObjectHeader*& keep)
{
    return std::visit(
        [&](const auto& value)
        {
            using Kind = std::decay_t<decltype(value)>;
            // The branches are chosen at compile time because each uses members that the other
            // alternatives lack; an ordinary if would not compile.
            if constexpr (std::is_same_v<Kind, SocialScriptCall::NoArgument>)
                return true;
            else if constexpr (std::is_same_v<Kind, int32_t>)
                return invocation.AddInt(value);
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::MaxRange>)
                return invocation.AddUInt(value.value);
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::Title>)
                return invocation.AddString(value.value.c_str());
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::Image>)
                return invocation.AddObject(ObjectToScriptingWrapper(value.texture)) && invocation.AddInt(value.index);
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::Profile> ||
                               std::is_same_v<Kind, SocialScriptCall::Description>)
            {
                TavrecClass* klass = RecordClass<decltype(value.record)>(callback);
                // The box is stored in keep before its content is handed over, because the
                // invocation receives a pointer into the box and the caller's variable must hold
                // it until the call is done. The chain stops at the first failure, so a missing
                // class adds nothing. The record comes first, then the index.
                return klass != nullptr && (keep = NewRecord(klass, value.record)) != nullptr &&
                       invocation.AddValue(tavrec::api::ObjectUnbox(keep)) && invocation.AddInt(value.index);
            }
            else if constexpr (std::is_same_v<Kind, GcScoreData>)
            {
                // A single score has no index, so the record is the only argument.
                TavrecClass* klass = RecordClass<GcScoreData>(callback);
                return klass != nullptr && (keep = NewRecord(klass, value)) != nullptr &&
                       invocation.AddValue(tavrec::api::ObjectUnbox(keep));
            }
            else
            {
                // An array of achievements or scores.
                TavrecClass* klass = RecordClass<typename Kind::value_type>(callback);
                if (klass == nullptr)
                    return false;
                TavrecArray* array = NewRecordArray(klass, value);
                // Kept as a plain object header so that one variable in the caller can hold either
                // a box or an array.
                keep = reinterpret_cast<TavrecObjectHeader*>(array);
                return invocation.AddObject(ToScriptingObject(keep));
            }
        },
        argument);
}

// Must agree with what AddArgument adds, because the count takes part in the method lookup. A
// Profile counts 2 (record and index), a MaxRange 1, and an array 1 however many elements it has.
int ArgumentCount(const SocialScriptCall::Argument& argument)
{
    if (std::holds_alternative<SocialScriptCall::NoArgument>(argument))
        return 0;
    const bool withIndex = std::holds_alternative<SocialScriptCall::Image>(argument) ||
                           std::holds_alternative<SocialScriptCall::Profile>(argument) ||
                           std::holds_alternative<SocialScriptCall::Description>(argument);
    return withIndex ? 2 : 1;
}
}

// Without a started runtime or a method name the call is dropped silently. The thread is attached
// before the first class lookup and, being the earliest local object, detached last, after the
// invocation has gone.
void InvokeSocialScriptMethod(const SocialScriptCall& call)
{
    if (!IsScriptingRuntimeStarted() || call.method == nullptr)
        return;
    ScriptingThreadAttachScope attach;
    // A leaderboard makes this an instance call on that object, with the class taken from the
    // object itself; without one it is a static call on GameCenterPlatform.
    ScriptingObject* receiver = static_cast<ScriptingObject*>(call.leaderboard);
    TavrecClass* klass = receiver != nullptr ? ScriptingObjectGetClass(receiver)
                                             : ScriptingFindClass(kSocialNamespace, "GameCenterPlatform");
    if (klass == nullptr)
        return; // no social platform in these scripts: nobody waits for the answer
    // Built for the log only, for example "GameCenterPlatform.SetFriends".
    const std::string name = std::string(ScriptingClassName(ScriptingClassFor(klass))) + "." + call.method;
    // The search is limited to the matching kind, so a static method is not picked for a
    // leaderboard object, nor an instance method when there is no receiver.
    const ScriptingMethod method = ScriptingFindMethod(klass, call.method, ArgumentCount(call.argument),
                                                       receiver != nullptr ? kSearchInstanceOnly : kSearchStaticOnly);
    if (method == nullptr)
    {
        ErrorString(("The social callback " + name + " is not in the scripts: its result is dropped").c_str());
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = receiver;
    // Declared in this function rather than in AddArgument so that it outlives the Invoke below.
    TavrecObjectHeader* argumentObject = nullptr; // a record's box or an array, kept on this stack
    // When an argument cannot be built the method is not called at all, rather than called with
    // part of its arguments.
    if (AddArgument(invocation, call.argument, name, argumentObject))
        invocation.Invoke(); // logs a script exception
}
