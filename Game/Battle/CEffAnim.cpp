#include "Game/Battle/CEffAnim.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"

namespace gamebattle
{
using ovrinengine::Object;

StringRef CEffAnim::ClipName()
{
    if (!Object::op_Implicit(boneAnimation) || !boneAnimation->mAnimationClips || AnimID < 0 ||
        AnimID >= boneAnimation->mAnimationClips->Length())
        return nullptr;
    return boneAnimation->mAnimationClips[AnimID]->animationName;
}

float CEffAnim::OnInitBody(bool, float duration)
{
    StringRef clip = ClipName();
    if (!clip)
        return duration;
    Ref<boneanim::BoneAnimationClip> info = boneAnimation->mAnimationClips[AnimID];
    Fps = int32_t(info->fps);
    // A frame rate below 1 truncates to 0: the given duration stands rather than a division by 0.
    if (Fps == 0)
    {
        ovrinengine::Debug::LogError(corlib::Concat(u"CEffAnim: the clip "_managed, clip,
                                                    u" has a frame rate below 1; its effect keeps its duration"_managed),
                                     this);
        return duration;
    }
    // The clip's natural duration: its frames over the frame rate. The kit's length is already in
    // seconds, and over the frame rate again it would end the effect after a frame.
    return float(info->frameCount) / float(Fps);
}

void CEffAnim::Start()
{
    StringRef clip = ClipName();
    if (!clip)
        return;
    if (Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(clip))
        state->set_wrapMode(ovrinengine::WrapMode::Once);
    boneAnimation->Play(clip);
}

void CEffAnim::Update()
{
    StringRef clip = ClipName();
    if (!clip)
        return;
    Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(clip);
    if (state && state->get_normalizedTime() > 0.95f)
        Object::Destroy(get_gameObject());
}
}
