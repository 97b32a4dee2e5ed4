#include "Managed/TweenKit/iTween.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitEasing.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/KitTweener.h"
#include "Runtime/Mono/ScriptUpdateExceptions.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tweenkit
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
using tavrec::vm::corlib::Hashtable;

namespace
{
static_assert(static_cast<int32_t>(iTween::EaseType::punch) + 1 == uikit::kEaseCurveCount,
              "the kit's ease numbers are the curves' numbers");

// The arguments the kit reads, in the order of kArgumentKeys.
enum Argument
{
    kPosition,
    kScale,
    kX,
    kY,
    kZ,
    kFrom,
    kTo,
    kAmount,
    kTime,
    kDelay,
    kEaseType,
    kOnComplete,
    kOnUpdate,
    kArgumentCount
};
const char* const kArgumentKeys[kArgumentCount] = {"position", "scale", "x", "y", "z", "from", "to",
                                                   "amount", "time", "delay", "easetype", "oncomplete", "onupdate"};

void ReportError(const char* call, const std::string& what)
{
    ovrinengine::Debug::LogError(tavrec::vm::String::New(("iTween." + std::string(call) + ": " + what).c_str()));
}

template <class T> bool ReadBox(ObjectRef value, T& out)
{
    if (value.Get() == nullptr || value.Get()->klass != tavrec::vm::ManagedClassOf<T>())
        return false;
    std::memcpy(&out, tavrec::vm::Object::UnboxedData(value.Get()), sizeof(T));
    return true;
}

// A number of any of the kinds a script writes (float, int, double); integral says it was an int.
bool ReadNumber(ObjectRef value, float& out, bool* integral = nullptr)
{
    int32_t whole = 0;
    double wide = 0.0;
    if (integral != nullptr)
        *integral = false;
    if (ReadBox(value, out))
        return true;
    if (ReadBox(value, whole))
    {
        out = static_cast<float>(whole);
        if (integral != nullptr)
            *integral = true;
        return true;
    }
    if (ReadBox(value, wide))
    {
        out = static_cast<float>(wide);
        return true;
    }
    return false;
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The ease a value names: the enumeration boxed, its number, or its name in any case.
bool ReadEase(ObjectRef value, iTween::EaseType& out)
{
    int32_t number = -1;
    if (ReadBox(value, out))
        return true;
    if (ReadBox(value, number))
    {
        if (number < 0 || number >= uikit::kEaseCurveCount)
            return false;
        out = static_cast<iTween::EaseType>(number);
        return true;
    }
    Ref<TavrecString> name = tavrec::vm::As<TavrecString>(value.Get());
    if (name.Get() == nullptr)
        return false;
    const std::string wanted = Lowered(tavrec::vm::String::ToUtf8(name));
    // The enumeration's own names, so that they are written once.
    for (int32_t i = 0; i < uikit::kEaseCurveCount; ++i)
    {
        iTween::EaseType candidate = static_cast<iTween::EaseType>(i);
        ObjectRef boxed = iTween::BoxArgument(candidate);
        if (Lowered(tavrec::vm::String::ToUtf8(static_cast<tavrec::vm::ManagedObject*>(boxed.Get())->ToString())) == wanted)
        {
            out = candidate;
            return true;
        }
    }
    return false;
}

// The hash's values by argument (null where absent); false, with the error reported, for a key
// that is not a string.
bool ReadArguments(const char* call, Hashtable* args, ObjectRef (&out)[kArgumentCount])
{
    bool keysAreNames = true;
    args->_table->ForEach([&](ObjectRef key, ObjectRef value) {
        Ref<TavrecString> name = tavrec::vm::As<TavrecString>(key.Get());
        if (name.Get() == nullptr)
        {
            keysAreNames = false;
            return;
        }
        const std::string lowered = Lowered(tavrec::vm::String::ToUtf8(name));
        for (int i = 0; i < kArgumentCount; ++i)
            if (lowered == kArgumentKeys[i])
                out[i] = value;
    });
    if (!keysAreNames)
        ReportError(call, "every key of the hash must be a string naming an argument; no tween");
    return keysAreNames;
}

float NumberOr(const char* call, const char* key, ObjectRef value, float fallback)
{
    float number = fallback;
    if (value.Get() != nullptr && !ReadNumber(value, number))
        ReportError(call, std::string("\"") + key + "\" is not a number; it is left out");
    return number;
}

bool VectorOf(const char* call, const char* key, ObjectRef value, Vector3& out)
{
    if (value.Get() == nullptr)
        return false;
    if (ReadBox(value, out))
        return true;
    ReportError(call, std::string("\"") + key + "\" is not a Vector3; it is left out");
    return false;
}

Ref<TavrecString> NameOf(const char* call, const char* key, ObjectRef value)
{
    Ref<TavrecString> name = tavrec::vm::As<TavrecString>(value.Get());
    if (value.Get() != nullptr && name.Get() == nullptr)
        ReportError(call, std::string("\"") + key + "\" is not a method name; it is left out");
    return name;
}

// A move's object at the eased share of the way. The ends are read once the transform is found, so
// that they are not kept across the search for it.
void MoveAlong(ovrinengine::Component* owner, Ref<ovrinengine::Transform>& kept, const Vector3& start, const Vector3& end,
               float eased)
{
    ::Transform& transform = uikit::KeptEngineTransform(owner, kept);
    transform.SetPosition(uikit::ToEngineVector(uikit::TweenBetween(start, end, eased)));
}

// The nearest integer; an overshoot past the integers' range stops at its end.
int32_t RoundedToInt(float value)
{
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (!(rounded > static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

}

ObjectRef iTween::BoxArgument(const char* text)
{
    return tavrec::vm::String::New(text);
}

Ref<Hashtable> iTween::HashBody(ArrayRef<ObjectRef> args)
{
    if (args.Get() == nullptr)
    {
        ReportError("Hash", "no arguments (null)");
        return nullptr;
    }
    const int32_t count = args->Length();
    if (count % 2 != 0)
    {
        ReportError("Hash", "an odd number of arguments (" + std::to_string(count) + "): they are pairs of a key and a value");
        return nullptr;
    }
    auto hash = tavrec::vm::New<Hashtable>();
    for (int32_t i = 0; i < count; i += 2)
    {
        ObjectRef key = args->Data()[i];
        if (tavrec::vm::As<TavrecString>(key.Get()).Get() == nullptr)
        {
            ReportError("Hash", "argument " + std::to_string(i) + " is a key and not a string");
            return nullptr;
        }
        hash->set_Item(key, args->Data()[i + 1]);
    }
    return hash;
}

// The update pass's runs of adjacent tweens: a call a member and the frame's time read by each
// were a fifth of a move's frame. What a frame throws goes to the script update handler, as in the
// UI kit's tweener runs (KitTweener.h).
struct iTweenRuns
{
    static size_t Update(BehaviourUpdateRun run);
    static void StepThrough(iTween* tween, float deltaTime);
};

iTween* iTween::Make(const char* call, Ref<GameObject> target, Ref<Hashtable> args, Kind kind)
{
    if (!Object::op_Implicit(target))
    {
        ReportError(call, "no game object to tween");
        return nullptr;
    }
    if (args.Get() == nullptr)
    {
        ReportError(call, "no hash of arguments (null)");
        return nullptr;
    }
    ObjectRef arguments[kArgumentCount];
    if (!ReadArguments(call, args, arguments))
        return nullptr;
    // The update pass hands runs of adjacent tweens to iTweenRuns, from the first tween on.
    static const bool s_RunStepSet =
        (uikit::SetRunStepOf(&tavrec::vm::MethodRecord<static_cast<void (iTween::*)()>(&iTween::Update)>::record, &iTweenRuns::Update),
         true);
    (void)s_RunStepSet;
    // Reading the arguments runs no script: the object is still there.
    auto tween = ovrinengine::ComponentAs<iTween>(target->AddComponent(ovrinengine::TypeObjectOf<iTween>()).Get());
    if (tween.Get() == nullptr)
        return nullptr;
    tween->mKind = kind;
    tween->mTime = std::fmax(NumberOr(call, "time", arguments[kTime], 1.0f), 0.0f);
    tween->mDelay = std::fmax(NumberOr(call, "delay", arguments[kDelay], 0.0f), 0.0f);
    if (arguments[kEaseType].Get() != nullptr && !ReadEase(arguments[kEaseType], tween->mEaseType))
        ReportError(call, "\"easetype\" names no ease type; the default is used");
    tween->mOnComplete = NameOf(call, "oncomplete", arguments[kOnComplete]);
    tween->mOnUpdate = NameOf(call, "onupdate", arguments[kOnUpdate]);
    switch (kind)
    {
    case Kind::Move:
        if (!VectorOf(call, "position", arguments[kPosition], tween->mEnd))
            tween->mEnd = target->get_transform()->get_position();
        break;
    case Kind::Scale:
        if (!VectorOf(call, "scale", arguments[kScale], tween->mEnd))
            tween->mEnd = target->get_transform()->get_localScale();
        break;
    case Kind::Rotate:
        tween->mEnd = Vector3{NumberOr(call, "x", arguments[kX], 0.0f), NumberOr(call, "y", arguments[kY], 0.0f),
                              NumberOr(call, "z", arguments[kZ], 0.0f)};
        break;
    case Kind::Value:
    {
        bool fromIntegral = false;
        bool toIntegral = false;
        if (!ReadNumber(arguments[kFrom], tween->mFromValue, &fromIntegral) ||
            !ReadNumber(arguments[kTo], tween->mToValue, &toIntegral))
            ReportError(call, "\"from\" and \"to\" must be numbers; a missing one is 0");
        tween->mIntegerValue = fromIntegral && toIntegral;
        break;
    }
    case Kind::Shake:
        VectorOf(call, "amount", arguments[kAmount], tween->mEnd);
        break;
    }
    return tween;
}

void iTween::MoveToBody(Ref<GameObject> target, Ref<Hashtable> args)
{
    Make("MoveTo", target, args, Kind::Move);
}

void iTween::ScaleToBody(Ref<GameObject> target, Ref<Hashtable> args)
{
    Make("ScaleTo", target, args, Kind::Scale);
}

void iTween::RotateAddBody(Ref<GameObject> target, Ref<Hashtable> args)
{
    Make("RotateAdd", target, args, Kind::Rotate);
}

void iTween::ValueToBody(Ref<GameObject> target, Ref<Hashtable> args)
{
    Make("ValueTo", target, args, Kind::Value);
}

void iTween::ShakePositionBody(Ref<GameObject> target, Ref<Hashtable> args)
{
    Make("ShakePosition", target, args, Kind::Shake);
}

// Out of line: the update's own frame stays the size of a move.
[[gnu::noinline]] void iTween::Begin()
{
    mRunning = true;
    mMoving = mKind == Kind::Move && mTime > 0.0f;
    const ::Transform& transform = uikit::KeptEngineTransform(this, mTransform);
    mStart = uikit::ToManagedVector(mKind == Kind::Scale ? transform.GetLocalScale() : transform.GetPosition());
    // The newest of a kind wins: the others still running on the object end where they are.
    ArrayRef<iTween> tweens = GetComponents<iTween>();
    for (int32_t i = 0; i < tweens->Length(); ++i)
    {
        Ref<iTween> other = tweens->Data()[i];
        if (other.Get() != nullptr && other.Get() != this && other->mRunning && other->mKind == mKind &&
            other->get_enabled())
        {
            other->set_enabled(false);
            Object::Destroy(other);
        }
    }
}

// Out of line: the update's own frame stays the size of a move.
[[gnu::noinline]] bool iTween::Apply(float share)
{
    const float eased = uikit::EvaluateEase(static_cast<uikit::EaseCurve>(mEaseType), share);
    switch (mKind)
    {
    case Kind::Move:
        MoveAlong(this, mTransform, mStart, mEnd, eased);
        return true;
    case Kind::Scale:
        uikit::KeptEngineTransform(this, mTransform).SetLocalScale(uikit::ToEngineVector(uikit::TweenBetween(mStart, mEnd, eased)));
        return true;
    case Kind::Rotate:
    {
        // Each frame turns the share gained since the last, so a turn made meanwhile adds to it.
        const float step = eased - mTurned;
        mTurned = eased;
        uikit::KeptTransform(this, mTransform)->Rotate(Vector3{mEnd.x * step, mEnd.y * step, mEnd.z * step});
        return true;
    }
    case Kind::Value:
    {
        if (mOnUpdate.Get() == nullptr)
            return true;
        const float value = mFromValue + (mToValue - mFromValue) * eased;
        ObjectRef boxed = mIntegerValue ? BoxArgument(RoundedToInt(value)) : BoxArgument(value);
        mHeld = true;
        get_gameObject()->SendMessage(mOnUpdate, boxed, ovrinengine::SendMessageOptions::DontRequireReceiver);
        if (!Object::op_Implicit(this) || !get_enabled())
            return false;
        mHeld = false;
        return true;
    }
    case Kind::Shake:
    {
        // Less each frame; back at rest at the end.
        const float reach = 1.0f - share;
        const Vector3 shaken = share >= 1.0f ? mStart
                                             : Vector3{mStart.x + ovrinengine::Random::Range(-mEnd.x, mEnd.x) * reach,
                                                       mStart.y + ovrinengine::Random::Range(-mEnd.y, mEnd.y) * reach,
                                                       mStart.z + ovrinengine::Random::Range(-mEnd.z, mEnd.z) * reach};
        uikit::KeptEngineTransform(this, mTransform).SetPosition(uikit::ToEngineVector(shaken));
        return true;
    }
    }
    return true;
}

// Out of line: the flattened frames stay the size of a move.
[[gnu::noinline]] void iTween::Step(float deltaTime)
{
    if (mHeld)
        return;
    mElapsed += deltaTime;
    if (!mRunning)
    {
        if (mElapsed < mDelay)
            return;
        Begin();
    }
    const float share = mTime > 0.0f ? (mElapsed - mDelay) / mTime : 1.0f;
    const bool finished = share >= 1.0f;
    if (!Apply(finished ? 1.0f : share) || !finished)
        return;
    // Done: it no longer updates whatever the completion does, and goes after it.
    mHeld = true;
    mMoving = false;
    set_enabled(false);
    if (mOnComplete.Get() != nullptr)
        get_gameObject()->SendMessage(mOnComplete, ovrinengine::SendMessageOptions::DontRequireReceiver);
    if (Object::op_Implicit(this))
        Object::Destroy(this);
}

// Flattened into its callers' frames: Apply's call, its switch and the registers it saves for the
// other kinds were about a third of a move's own work. The arithmetic is Step's, so both reach the
// same values. Only with its transform at hand (its search may throw), which is then used as found.
inline bool iTween::MoveOn(float deltaTime)
{
    if (!mMoving)
        return false;
    ::Transform* const transform = uikit::EngineTransformOf(mTransform);
    if (transform == nullptr)
        return false;
    const float elapsed = mElapsed + deltaTime;
    const float share = (elapsed - mDelay) / mTime;
    if (!(share < 1.0f))
        return false;
    mElapsed = elapsed;
    const float eased = uikit::EvaluateEase(static_cast<uikit::EaseCurve>(mEaseType), share);
    transform->SetPosition(uikit::ToEngineVector(uikit::TweenBetween(mStart, mEnd, eased)));
    return true;
}

[[gnu::flatten]] void iTween::Update()
{
    const float deltaTime = ovrinengine::Time::get_deltaTime();
    if (!MoveOn(deltaTime))
        Step(deltaTime);
}

// The delay's end, the last frame, the other kinds: a frame that may run a script, out of the run's
// loop, which keeps its registers for the moves.
[[gnu::noinline]] void iTweenRuns::StepThrough(iTween* tween, float deltaTime)
{
    try
    {
        tween->Step(deltaTime);
    }
    catch (...)
    {
        LogCaughtScriptUpdateException(tween);
    }
}

[[gnu::flatten]] size_t iTweenRuns::Update(BehaviourUpdateRun run)
{
    float deltaTime = ovrinengine::Time::get_deltaTime();
    while (void* const target = run.Next())
    {
        iTween* const tween = static_cast<iTween*>(target);
        // The move's setter may reach a transform's change handlers.
        try
        {
            if (tween->MoveOn(deltaTime)) [[likely]]
                continue;
        }
        catch (...)
        {
            LogCaughtScriptUpdateException(tween);
            continue;
        }
        StepThrough(tween, deltaTime);
        // A script may have changed the time.
        deltaTime = ovrinengine::Time::get_deltaTime();
    }
    return run.NextIndex();
}
}
