// The native halves of OvrinEngine.Animation, AnimationState, AnimationClip, AnimationEvent and
// AnimationCurve. A state's handle holds the state until the state goes (then "GetRef"); an event's
// holds a record it owns or one lent for a receiver's call (then "Animation Event is out of scope").

#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Animation/AnimationEvent.h"
#include "Managed/Engine/Animation/AnimationState.h"
#include "Managed/Engine/OwnedNative.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationEvent.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Mono/AnimationStateWrappers.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using ManagedState = ovrinengine::AnimationState;
using ManagedClip = ovrinengine::AnimationClip;
using ManagedEvent = ovrinengine::AnimationEvent;

// States have a wrapper function of their own, while clips go through the general one for engine
// objects.
ManagedState* StateWrapper(AnimationState* state)
{
    return ManagedAs<ManagedState>(AnimationStateToScriptingWrapper(state));
}

ManagedClip* ClipWrapper(AnimationClip* clip)
{
    return ManagedAs<ManagedClip>(ObjectToScriptingWrapper(clip));
}

// For calls that cannot do without a clip: they get a reference or the script gets an exception,
// so the callers need no null check.
AnimationClip& ClipOrThrow(ManagedClip* clip)
{
    return *ScriptingWrapperToOrThrow<AnimationClip>(Wrapper(clip));
}
}

namespace AnimationBindings
{
using Managed = ovrinengine::Animation;
using ovrinengine::AnimationCullingType;
using ovrinengine::Bounds;
using ovrinengine::PlayMode;
using ovrinengine::QueueMode;
using ovrinengine::WrapMode;

::Animation& Component(Managed* self)
{
    // Every binding in this namespace starts here, so a script's self is turned into the native
    // component in one place.
    return Self<::Animation>(self);
}

ManagedClip* get_clip(Managed* self)
{
    // The component stores a persistent reference, which is resolved anew at each read.
    return ClipWrapper(Component(self).GetClip().Resolve());
}
void set_clip(Managed* self, ManagedClip* clip)
{
    // Handed over as a persistent reference and not through ClipOrThrow, unlike the clip arguments
    // of AddClip and RemoveClip.
    Component(self).SetClip(ScriptingWrapperToPPtr<AnimationClip>(Wrapper(clip)));
}
bool get_playAutomatically(Managed* self)
{
    return Component(self).GetPlayAutomatically();
}
void set_playAutomatically(Managed* self, ManagedBoolean play)
{
    Component(self).SetPlayAutomatically(play);
}
WrapMode get_wrapMode(Managed* self)
{
    // A plain cast without a table, so the managed and native enums must agree number for number.
    // The same holds for the play, queue, culling and blend modes and the message options in the
    // bindings below.
    return WrapMode(Component(self).GetWrapMode());
}
void set_wrapMode(Managed* self, WrapMode mode)
{
    // No range check is made here: a number that a script casts to the enum reaches the component
    // as it is.
    Component(self).SetWrapMode(int(mode));
}
void INTERNAL_CALL_Stop(Managed* self)
{
    Component(self).Stop();
}
void Internal_StopByName(Managed* self, TavrecString* name)
{
    Component(self).StopByName(Text(name));
}
void Internal_RewindByName(Managed* self, TavrecString* name)
{
    Component(self).RewindByName(Text(name));
}
void INTERNAL_CALL_Rewind(Managed* self)
{
    Component(self).Rewind();
}
void INTERNAL_CALL_Sample(Managed* self)
{
    Component(self).Sample();
}
bool get_isPlaying(Managed* self)
{
    return Component(self).IsPlaying();
}
bool IsPlaying(Managed* self, TavrecString* name)
{
    return Component(self).IsPlayingByName(Text(name));
}
ManagedState* GetState(Managed* self, TavrecString* name)
{
    // Does not build the states itself, unlike the two calls by index and count further down.
    return StateWrapper(Component(self).GetState(Text(name)));
}
bool PlayDefaultAnimation(Managed* self, PlayMode mode)
{
    return Component(self).PlayDefaultAnimation(int(mode));
}
bool Play(Managed* self, TavrecString* name, PlayMode mode)
{
    return Component(self).Play(Text(name), int(mode));
}
void CrossFade(Managed* self, TavrecString* name, float fadeLength, PlayMode mode)
{
    Component(self).CrossFadeByName(Text(name), fadeLength, int(mode));
}
void Blend(Managed* self, TavrecString* name, float targetWeight, float fadeLength)
{
    Component(self).BlendByName(Text(name), targetWeight, fadeLength);
}
ManagedState* CrossFadeQueued(Managed* self, TavrecString* name, float fadeLength, QueueMode queue, PlayMode mode)
{
    // The wrapper is for the state the queue call returns, which lets a script adjust the queued
    // playback.
    return StateWrapper(Component(self).QueueCrossFadeByName(Text(name), fadeLength, int(queue), int(mode)));
}
ManagedState* PlayQueued(Managed* self, TavrecString* name, QueueMode queue, PlayMode mode)
{
    // Queued play is a queued cross-fade of length 0, so both calls share one native path.
    return StateWrapper(Component(self).QueueCrossFadeByName(Text(name), 0.0f, int(queue), int(mode)));
}
void AddClip(Managed* self, ManagedClip* clip, TavrecString* newName, int32_t firstFrame, int32_t lastFrame,
             ManagedBoolean addLoopFrame)
{
    ::Animation& animation = Component(self);
    // The component is fetched in a statement of its own so that a bad self is reported before a
    // bad clip; inside one expression the order could depend on the language version. The frame
    // range is passed on unchecked.
    animation.AddClip(&ClipOrThrow(clip), Text(newName), firstFrame, lastFrame, addLoopFrame);
}
void RemoveClip(Managed* self, ManagedClip* clip)
{
    ::Animation& animation = Component(self);
    // Self first, then the clip, for the same reason as in AddClip.
    animation.RemoveClip(&ClipOrThrow(clip));
}
int32_t GetClipCount(Managed* self)
{
    // Counts clips and builds no states, so it is no substitute for GetStateCount as the limit of
    // a loop over states.
    return Component(self).GetClipCount();
}
void INTERNAL_CALL_SyncLayer(Managed* self, int32_t layer)
{
    Component(self).SyncLayer(layer);
}
bool get_animatePhysics(Managed* self)
{
    return Component(self).GetAnimatePhysics();
}
void set_animatePhysics(Managed* self, ManagedBoolean animatePhysics)
{
    Component(self).SetAnimatePhysics(animatePhysics);
}
AnimationCullingType get_cullingType(Managed* self)
{
    return AnimationCullingType(Component(self).GetCullingType());
}
void set_cullingType(Managed* self, AnimationCullingType type)
{
    Component(self).SetCullingType(int(type));
}
// The component keeps no bounds of its own.
void INTERNAL_get_localBounds(Managed* self, Bounds* bounds)
{
    // The result is dropped; the call is kept so that self goes through the same lookup as in the
    // other bindings.
    Component(self);
    // Written in full, so the script gets zero bounds and not whatever its variable held before.
    Value(bounds) = Bounds{};
}
void INTERNAL_set_localBounds(Managed* self, Bounds*)
{
    // Self is still looked up, but the value passed in is ignored and a later read gives zero
    // bounds again.
    Component(self);
}
ManagedState* GetStateAtIndex(Managed* self, int32_t index)
{
    ::Animation& animation = Component(self);
    // The states must be built before the range check, which would otherwise test against an
    // outdated count. With three states, 0 to 2 are accepted, and -1 and 3 throw.
    animation.BuildAnimationStates();
    if (index < 0 || index >= animation.GetStateCount())
        ScriptingThrowOvrinException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(index));
}
int32_t GetStateCount(Managed* self)
{
    ::Animation& animation = Component(self);
    // Builds the states just as GetStateAtIndex does, so that a script looping from 0 to this
    // count minus 1 stays in range.
    animation.BuildAnimationStates();
    return animation.GetStateCount();
}

// Ties each managed call to its native function. Nothing else in the file refers to these
// functions, so a new one does nothing until it has an entry here.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_clip>(&get_clip),
    Bind<Managed::Calls::set_clip>(&set_clip),
    Bind<Managed::Calls::get_playAutomatically>(&get_playAutomatically),
    Bind<Managed::Calls::set_playAutomatically>(&set_playAutomatically),
    Bind<Managed::Calls::get_wrapMode>(&get_wrapMode),
    Bind<Managed::Calls::set_wrapMode>(&set_wrapMode),
    Bind<Managed::Calls::INTERNAL_CALL_Stop>(&INTERNAL_CALL_Stop),
    Bind<Managed::Calls::Internal_StopByName>(&Internal_StopByName),
    Bind<Managed::Calls::Internal_RewindByName>(&Internal_RewindByName),
    Bind<Managed::Calls::INTERNAL_CALL_Rewind>(&INTERNAL_CALL_Rewind),
    Bind<Managed::Calls::INTERNAL_CALL_Sample>(&INTERNAL_CALL_Sample),
    Bind<Managed::Calls::get_isPlaying>(&get_isPlaying),
    Bind<Managed::Calls::IsPlaying>(&IsPlaying),
    Bind<Managed::Calls::GetState>(&GetState),
    Bind<Managed::Calls::PlayDefaultAnimation>(&PlayDefaultAnimation),
    Bind<Managed::Calls::Play>(&Play),
    Bind<Managed::Calls::CrossFade>(&CrossFade),
    Bind<Managed::Calls::Blend>(&Blend),
    Bind<Managed::Calls::CrossFadeQueued>(&CrossFadeQueued),
    Bind<Managed::Calls::PlayQueued>(&PlayQueued),
    Bind<Managed::Calls::AddClip>(&AddClip),
    Bind<Managed::Calls::RemoveClip>(&RemoveClip),
    Bind<Managed::Calls::GetClipCount>(&GetClipCount),
    Bind<Managed::Calls::INTERNAL_CALL_SyncLayer>(&INTERNAL_CALL_SyncLayer),
    Bind<Managed::Calls::get_animatePhysics>(&get_animatePhysics),
    Bind<Managed::Calls::set_animatePhysics>(&set_animatePhysics),
    Bind<Managed::Calls::get_cullingType>(&get_cullingType),
    Bind<Managed::Calls::set_cullingType>(&set_cullingType),
    Bind<Managed::Calls::INTERNAL_get_localBounds>(&INTERNAL_get_localBounds),
    Bind<Managed::Calls::INTERNAL_set_localBounds>(&INTERNAL_set_localBounds),
    Bind<Managed::Calls::GetStateAtIndex>(&GetStateAtIndex),
    Bind<Managed::Calls::GetStateCount>(&GetStateCount),
};
}

namespace AnimationStateBindings
{
using Managed = ManagedState;
using ovrinengine::AnimationBlendMode;
using ovrinengine::WrapMode;

::AnimationState& State(Managed* self)
{
    // Covers both a null wrapper and a wrapper whose state is gone, with the same message. The
    // check is repeated on every call, as the state can go between two calls from a script.
    if (self == nullptr || self->m_Ptr == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    // The field is declared with another pointer type, so the cast goes through void*, which
    // leaves the address as it is. That address must be the one of the AnimationState object
    // itself.
    return *static_cast<::AnimationState*>(static_cast<void*>(self->m_Ptr));
}

bool get_enabled(Managed* self)
{
    return State(self).GetEnabled();
}
void set_enabled(Managed* self, ManagedBoolean enabled)
{
    State(self).SetEnabled(enabled);
}
float get_weight(Managed* self)
{
    return State(self).GetWeight();
}
void set_weight(Managed* self, float weight)
{
    State(self).SetWeight(weight);
}
WrapMode get_wrapMode(Managed* self)
{
    return WrapMode(State(self).GetWrapMode());
}
void set_wrapMode(Managed* self, WrapMode mode)
{
    State(self).SetWrapMode(int(mode));
}
float get_time(Managed* self)
{
    // Narrowed to the managed float, so a large time loses its low digits, and writing the value
    // back may move the state slightly.
    return float(State(self).GetTime());
}
void set_time(Managed* self, float time)
{
    State(self).SetTime(time);
}
float get_normalizedTime(Managed* self)
{
    const ::AnimationState& state = State(self);
    // Time in units of the state's length, divided in double and narrowed last. It is not wrapped:
    // 3 seconds into a state of length 2 gives 1.5. The result is meaningful only for a nonzero
    // length.
    return float(state.GetTime() / double(state.GetLength()));
}
void set_normalizedTime(Managed* self, float time)
{
    ::AnimationState& state = State(self);
    // The inverse of the getter: 0.25 on a state of length 4 sets the time to 1.
    state.SetTime(time * state.GetLength());
}
float get_speed(Managed* self)
{
    return State(self).GetSpeed();
}
void set_speed(Managed* self, float speed)
{
    State(self).SetSpeed(speed);
}
float get_normalizedSpeed(Managed* self)
{
    const ::AnimationState& state = State(self);
    // Speed in lengths per second: speed 1 on a state of length 4 gives 0.25.
    return state.GetSpeed() / state.GetLength();
}
// Unlike set_speed, the stop time and the event cursor stay as they are.
void set_normalizedSpeed(Managed* self, float speed)
{
    ::AnimationState& state = State(self);
    // Multiplying by the length undoes the getter's division: 0.5 on a state of length 4 becomes a
    // speed of 2.
    state.SetSpeedOnly(speed * state.GetLength());
}
float get_length(Managed* self)
{
    return State(self).GetLength();
}
int32_t get_layer(Managed* self)
{
    return State(self).GetLayer();
}
void set_layer(Managed* self, int32_t layer)
{
    State(self).SetLayer(layer);
}
ManagedClip* get_clip(Managed* self)
{
    return ClipWrapper(State(self).GetClip());
}
void AddMixingTransform(Managed* self, ovrinengine::Transform* mix, ManagedBoolean recursive)
{
    ::AnimationState& state = State(self);
    // The state is checked before the transform, so a state that is gone is reported first. A
    // transform that cannot be resolved throws and leaves the state untouched.
    state.AddMixingTransform(ScriptingWrapperToTransformOrThrow(Wrapper(mix)), recursive);
}
void RemoveMixingTransform(Managed* self, ovrinengine::Transform* mix)
{
    ::AnimationState& state = State(self);
    // Takes no recursive flag: the transform alone tells the state what to remove.
    state.RemoveMixingTransform(ScriptingWrapperToTransformOrThrow(Wrapper(mix)));
}
TavrecString* get_name(Managed* self)
{
    return ManagedText(State(self).GetName());
}
void set_name(Managed* self, TavrecString* name)
{
    ::AnimationState& state = State(self);
    // The state is looked up before the text is converted, as in the other setters that convert an
    // argument.
    state.SetName(Text(name));
}
AnimationBlendMode get_blendMode(Managed* self)
{
    return AnimationBlendMode(State(self).GetBlendMode());
}
void set_blendMode(Managed* self, AnimationBlendMode mode)
{
    State(self).SetBlendMode(int(mode));
}

// Length and clip have only a getter here, so scripts cannot change them through a state.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_enabled>(&get_enabled),
    Bind<Managed::Calls::set_enabled>(&set_enabled),
    Bind<Managed::Calls::get_weight>(&get_weight),
    Bind<Managed::Calls::set_weight>(&set_weight),
    Bind<Managed::Calls::get_wrapMode>(&get_wrapMode),
    Bind<Managed::Calls::set_wrapMode>(&set_wrapMode),
    Bind<Managed::Calls::get_time>(&get_time),
    Bind<Managed::Calls::set_time>(&set_time),
    Bind<Managed::Calls::get_normalizedTime>(&get_normalizedTime),
    Bind<Managed::Calls::set_normalizedTime>(&set_normalizedTime),
    Bind<Managed::Calls::get_speed>(&get_speed),
    Bind<Managed::Calls::set_speed>(&set_speed),
    Bind<Managed::Calls::get_normalizedSpeed>(&get_normalizedSpeed),
    Bind<Managed::Calls::set_normalizedSpeed>(&set_normalizedSpeed),
    Bind<Managed::Calls::get_length>(&get_length),
    Bind<Managed::Calls::get_layer>(&get_layer),
    Bind<Managed::Calls::set_layer>(&set_layer),
    Bind<Managed::Calls::get_clip>(&get_clip),
    Bind<Managed::Calls::AddMixingTransform>(&AddMixingTransform),
    Bind<Managed::Calls::RemoveMixingTransform>(&RemoveMixingTransform),
    Bind<Managed::Calls::get_name>(&get_name),
    Bind<Managed::Calls::set_name>(&set_name),
    Bind<Managed::Calls::get_blendMode>(&get_blendMode),
    Bind<Managed::Calls::set_blendMode>(&set_blendMode),
};
}

namespace AnimationClipBindings
{
float get_length(ManagedClip* self)
{
    // Self gets the same strict conversion as a clip argument, so a wrapper without a clip throws
    // and no made-up length is returned.
    return ClipOrThrow(self).GetLength();
}

const ScriptBindingList s_Bindings{Bind<ManagedClip::Calls::get_length>(&get_length)};
}

namespace AnimationEventBindings
{
using Managed = ManagedEvent;
using ovrinengine::SendMessageOptions;

::AnimationEvent& Record(Managed* self)
{
    // Owned and lent records are not told apart here: a null pointer is the only sign that the
    // event can no longer be used. Every accessor goes through this check, so a script that keeps
    // a lent event past its call gets the exception.
    if (self == nullptr || self->m_Ptr == nullptr)
        ScriptingThrowNullReferenceFormat("Animation Event is out of scope");
    return *self->m_Ptr;
}

// The managed constructor passes itself; any other caller passing null gets an exception.
void Create(Managed* self)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    ovrinengine::CreateOwnedNative(self->m_Ptr);
}
// Taken atomically: the finalizer thread and an earlier call free it once.
void Destroy(Managed* self)
{
    // A null self passes silently here, whereas Create throws on it.
    if (self != nullptr)
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
}
// The table below binds this as get_stringParameter too, and the setter likewise, so both managed
// properties share one field and a write through either shows in both.
TavrecString* get_data(Managed* self)
{
    return ManagedText(Record(self).data);
}
void set_data(Managed* self, TavrecString* data)
{
    ::AnimationEvent& record = Record(self);
    // The record is checked before the text is converted, so an event out of scope is reported
    // first.
    record.data = Text(data);
}
float get_floatParameter(Managed* self)
{
    return Record(self).floatParameter;
}
void set_floatParameter(Managed* self, float value)
{
    Record(self).floatParameter = value;
}
int32_t get_intParameter(Managed* self)
{
    return Record(self).intParameter;
}
void set_intParameter(Managed* self, int32_t value)
{
    Record(self).intParameter = value;
}
ovrinengine::Object* get_objectReferenceParameter(Managed* self)
{
    // The record keeps an instance ID and no pointer. 0 stands for no object and becomes null
    // without a lookup.
    const int32_t instanceID = Record(self).objectReferenceParameter.GetInstanceID();
    return ManagedAs<ovrinengine::Object>(instanceID != 0 ? ScriptingWrapperForInstanceID(instanceID) : nullptr);
}
void set_objectReferenceParameter(Managed* self, ovrinengine::Object* object)
{
    ::AnimationEvent& record = Record(self);
    // This conversion may give null without throwing; null is then stored as 0, which the getter
    // reads back as null. Assigning null therefore clears the reference.
    Object* native = ScriptingWrapperTo<Object>(Wrapper(object));
    record.objectReferenceParameter.SetInstanceID(native != nullptr ? native->GetInstanceID() : 0);
}
TavrecString* get_functionName(Managed* self)
{
    return ManagedText(Record(self).functionName);
}
void set_functionName(Managed* self, TavrecString* name)
{
    ::AnimationEvent& record = Record(self);
    record.functionName = Text(name);
}
float get_time(Managed* self)
{
    return Record(self).time;
}
void set_time(Managed* self, float time)
{
    // Changes only this record: no clip is told, and the value is not checked against any clip's
    // length.
    Record(self).time = time;
}
SendMessageOptions get_messageOptions(Managed* self)
{
    return SendMessageOptions(Record(self).messageOptions);
}
void set_messageOptions(Managed* self, SendMessageOptions options)
{
    Record(self).messageOptions = int32_t(options);
}
ManagedState* get_animationState(Managed* self)
{
    // The sending state can only be read, as no setter for it is bound. It comes back through the
    // same wrapper function as the states that Animation returns.
    return StateWrapper(Record(self).stateSender);
}

// get_data and set_data appear twice on purpose, once under each of their two managed names.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Create>(&Create),
    Bind<Managed::Calls::Destroy>(&Destroy),
    Bind<Managed::Calls::get_data>(&get_data),
    Bind<Managed::Calls::set_data>(&set_data),
    Bind<Managed::Calls::get_stringParameter>(&get_data),
    Bind<Managed::Calls::set_stringParameter>(&set_data),
    Bind<Managed::Calls::get_floatParameter>(&get_floatParameter),
    Bind<Managed::Calls::set_floatParameter>(&set_floatParameter),
    Bind<Managed::Calls::get_intParameter>(&get_intParameter),
    Bind<Managed::Calls::set_intParameter>(&set_intParameter),
    Bind<Managed::Calls::get_objectReferenceParameter>(&get_objectReferenceParameter),
    Bind<Managed::Calls::set_objectReferenceParameter>(&set_objectReferenceParameter),
    Bind<Managed::Calls::get_functionName>(&get_functionName),
    Bind<Managed::Calls::set_functionName>(&set_functionName),
    Bind<Managed::Calls::get_time>(&get_time),
    Bind<Managed::Calls::set_time>(&set_time),
    Bind<Managed::Calls::get_messageOptions>(&get_messageOptions),
    Bind<Managed::Calls::set_messageOptions>(&set_messageOptions),
    Bind<Managed::Calls::get_animationState>(&get_animationState),
};
}

namespace AnimationCurveBindings
{
using Managed = ovrinengine::AnimationCurve;
using ManagedKeyframe = ovrinengine::Keyframe;
using KeyArray = tavrec::vm::ArrayOf<ManagedKeyframe>;
using NativeKeyframe = ::AnimationCurve::Keyframe;

// Only the sizes are checked. The memcpy calls below also need the fields in the same order on
// both sides, so a change to one keyframe type must be repeated in the other.
static_assert(sizeof(ManagedKeyframe) == sizeof(NativeKeyframe) && sizeof(NativeKeyframe) == 16,
              "keys are copied as raw 16-byte elements");

::AnimationCurve& Curve(Managed* self)
{
    // The pointer is null before Init has run, and such a curve throws here with the message used
    // for animation states.
    if (self == nullptr || self->m_Ptr == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    return *self->m_Ptr;
}

// The keys sorted by time (the sort is not stable: keys of equal time end in no particular order;
// NaN times go last, so the order stays a strict one whatever a script passes).
void SetKeys(Managed* self, KeyArray* keys)
{
    ::AnimationCurve& curve = Curve(self);
    // Sorting works on a copy, so the script's array keeps its own order. The array must not be
    // null, which Init checks before calling.
    std::vector<NativeKeyframe> sorted(size_t(keys->Length()));
    std::memcpy(sorted.data(), keys->Data(), sorted.size() * sizeof(NativeKeyframe));
    // With a bare less-than, NaN would count as equal to both 1 and 2 although those differ, which
    // breaks what std::sort needs. Here {2, NaN, 1} becomes {1, 2, NaN}, and two NaN times are
    // equal to each other.
    std::sort(sorted.begin(), sorted.end(),
              [](const NativeKeyframe& a, const NativeKeyframe& b)
              { return a.time < b.time || (std::isnan(b.time) && !std::isnan(a.time)); });
    curve.Assign(sorted.data(), sorted.data() + sorted.size());
}

// Clamped at both ends; a null array makes an empty curve.
void Init(Managed* self, KeyArray* keys)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    // Must come before SetKeys, which reaches the curve through Curve and would throw while the
    // pointer is null.
    ovrinengine::CreateOwnedNative(self->m_Ptr);
    if (keys != nullptr)
        SetKeys(self, keys);
}
// Taken atomically: the finalizer thread and an earlier call free it once.
void Cleanup(Managed* self)
{
    // Null is let pass, in contrast to Init, so there is simply nothing to free.
    if (self != nullptr)
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
}
float Evaluate(Managed* self, float time)
{
    return Curve(self).Evaluate(time);
}
int32_t INTERNAL_CALL_AddKey_Internal(Managed* self, ManagedKeyframe* key)
{
    ::AnimationCurve& curve = Curve(self);
    // Copied as bytes into the native type, so the managed key is never accessed through a pointer
    // to an unrelated type.
    NativeKeyframe copy;
    std::memcpy(&copy, &Value(key), sizeof(copy));
    // Nothing is sorted here, unlike in SetKeys: placing the key is left to AddKey, and its result
    // goes to the script unchanged.
    return curve.AddKey(copy);
}
KeyArray* GetKeys(Managed* self)
{
    const ::AnimationCurve& curve = Curve(self);
    const int32_t count = curve.GetKeyCount();
    // A new array on each call, so a script that edits it does not change the curve.
    KeyArray* keys = KeyArray::New(count).Get();
    // An empty curve has no key 0 to take the address of, so it returns an array of length 0 and
    // not null. Otherwise one copy starting at key 0 takes them all, which relies on the keys
    // lying next to each other: three keys are 48 bytes.
    if (count > 0)
        std::memcpy(keys->Data(), &curve.GetKey(0), size_t(count) * sizeof(NativeKeyframe));
    return keys;
}

// SetKeys has no entry because Init is its only caller. Once a curve exists, the calls bound here
// can change its keys only one at a time, through AddKey.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Cleanup>(&Cleanup),
    Bind<Managed::Calls::Evaluate>(&Evaluate),
    Bind<Managed::Calls::INTERNAL_CALL_AddKey_Internal>(&INTERNAL_CALL_AddKey_Internal),
    Bind<Managed::Calls::GetKeys>(&GetKeys),
};
}
