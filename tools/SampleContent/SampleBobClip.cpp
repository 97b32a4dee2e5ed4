#include "tools/SampleContent/SampleBobClip.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "tools/SampleContent/SampleScene.h"

#include <iterator>
#include <string>

namespace
{
template <class T>
KeyframeTpl<T> KeyOf(float time, const T& value, const T& inSlope, const T& outSlope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}
}

Object* MakeBobClip()
{
    auto* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Bob");
    clip->m_WrapMode = 2; // Loop
    const float* at = kSampleShapes[1].position;
    Vector3CurveRecord position;
    for (const SampleBobKey& k : kSampleBobHeight)
        position.curve.AddKey(KeyOf(k.time, Vector3f(at[0], k.value, at[2]), Vector3f(0, k.inSlope, 0),
                                    Vector3f(0, k.outSlope, 0)));
    clip->m_PositionCurves.push_back(position);
    QuaternionCurveRecord rotation;
    const size_t turns = std::size(kSampleBobHalfSine);
    for (size_t i = 0; i < turns; ++i)
    {
        const float y = kSampleBobHalfSine[i], w = kSampleBobHalfCosine[i], rate = kSampleBobTurnRate / 2;
        const Quaternionf slope(0, w * rate, 0, -y * rate);
        rotation.curve.AddKey(
            KeyOf(kSampleBobLength * float(i) / float(turns - 1), Quaternionf(0, y, 0, w), slope, slope));
    }
    clip->m_RotationCurves.push_back(rotation);
    FloatCurve red;
    red.attribute = "_Color.r";
    red.classID = Material::kClassID;
    for (const SampleBobKey& k : kSampleBobRed)
        red.curve.AddKey(KeyOf(k.time, k.value, k.inSlope, k.outSlope));
    clip->m_FloatCurves.push_back(red);
    AnimationEvent event;
    event.time = kSampleBobEventTime;
    event.functionName = "OnBob";
    event.data = "bob";
    clip->m_Events.push_back(event);
    clip->ClipWasModified();
    return clip;
}

Object* AddBobAnimation(GameObject& gameObject, Object& clip)
{
    std::string error;
    auto* animation = static_cast<Animation*>(AddComponentByClassName(gameObject, "Animation", error));
    if (animation == nullptr)
        return nullptr;
    AnimationClip* bob = ObjectCast<AnimationClip>(&clip);
    animation->SetClip(PPtr<AnimationClip>(bob));
    animation->SetClips({PPtr<AnimationClip>(bob)});
    return animation;
}
