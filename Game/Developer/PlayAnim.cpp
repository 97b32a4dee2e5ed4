#include "Game/Developer/PlayAnim.tav.h"

#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/GUI/GUI.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <string>

namespace gamedeveloper
{
using ovrinengine::Object;

namespace
{
constexpr int32_t kMostButtons = 16;
constexpr int32_t kButtonsPerColumn = 4;
}

void PlayAnim::Start()
{
    if (!Object::op_Implicit(boneanimation))
        boneanimation = uikit::ComponentOf<boneanim::BoneAnimation>(get_transform());
}

void PlayAnim::Update()
{
}

int32_t PlayAnim::GetAnimnumber()
{
    return Object::op_Implicit(boneanimation) ? boneanimation->GetClipCount() : 0;
}

int32_t PlayAnim::ButtonCount()
{
    return std::min(GetAnimnumber(), kMostButtons);
}

ovrinengine::Rect PlayAnim::ButtonRectBody(int32_t k)
{
    return ovrinengine::Rect{60.0f * float(k / kButtonsPerColumn), 50.0f * float(k % kButtonsPerColumn), 50, 50};
}

void PlayAnim::OnGUI()
{
    for (int32_t k = 0; k < ButtonCount(); ++k)
        if (ovrinengine::GUI::Button(ButtonRect(k), String::New(std::to_string(k).c_str())))
        {
            OnPlayAnim(k);
            // The clip's handlers may have ended the character.
            if (!Object::op_Implicit(this))
                return;
        }
}

void PlayAnim::OnPlayAnim(int32_t n)
{
    Ref<boneanim::BoneAnimation> animation = boneanimation;
    if (!Object::op_Implicit(animation) || n < 0 || n >= GetAnimnumber() || animation->mAnimationClips.Get() == nullptr ||
        n >= animation->mAnimationClips->Length())
        return;
    if (auto clip = animation->mAnimationClips->Get(n); clip.Get() != nullptr)
        animation->Play(clip->animationName);
}
}
