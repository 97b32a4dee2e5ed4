#include "Game/Battle/HerosAnimation.tav.h"

#include "Managed/ClassLibrary/Text.h"

namespace gamebattle
{
using ovrinengine::Object;

void HerosAnimation::CtorBody()
{
}

void HerosAnimation::HerosAnim(Ref<boneanim::BoneAnimation> animation, StringRef name)
{
    boneAnimation = animation;
    m_Animstand = corlib::Concat(name, u"_stand"_managed);
    m_AnimRun = corlib::Concat(name, u"_run"_managed);
    m_Animattack = corlib::Concat(name, u"_attack"_managed);
    m_AnimSkill = corlib::Concat(name, u"_skill"_managed);
    m_Animshouji = corlib::Concat(name, u"_shouji"_managed);
    m_Animdie = corlib::Concat(name, u"_die"_managed);
    m_Animwin = corlib::Concat(name, u"_win"_managed);
    if (!Object::op_Implicit(boneAnimation))
        return;
    m_animClipCount = boneAnimation->GetClipCount();
    SetWrap(m_Animstand, ovrinengine::WrapMode::Loop);
    SetWrap(m_Animattack, ovrinengine::WrapMode::Once);
    SetWrap(m_Animshouji, ovrinengine::WrapMode::Once);
    SetWrap(m_Animdie, ovrinengine::WrapMode::Once);
    // "At least 5" and "at least 7" clips: the rule the actions' minimum counts follow too.
    if (m_animClipCount >= 5)
        SetWrap(m_AnimSkill, ovrinengine::WrapMode::Once);
    if (m_animClipCount >= 7)
    {
        SetWrap(m_Animwin, ovrinengine::WrapMode::Loop);
        SetWrap(m_AnimRun, ovrinengine::WrapMode::Loop);
    }
    m_pos_center = boneAnimation->GetBoneTransform(u"pos_center"_managed);
    m_pos_target = boneAnimation->GetBoneTransform(u"pos_target"_managed);
    m_pos_weapon = boneAnimation->GetBoneTransform(u"pos_weapon"_managed);
    boneAnimation->updateColors = true;
}

void HerosAnimation::SetWrap(StringRef clip, ovrinengine::WrapMode mode)
{
    if (Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(clip))
        state->set_wrapMode(mode);
}

void HerosAnimation::PlayAction(int32_t code, StringRef clip, int32_t minimumClips, bool queueStand)
{
    if (!Object::op_Implicit(boneAnimation) || m_animClipCount < minimumClips)
        return;
    // Only death starts again over itself.
    if (code != kDie && boneAnimation->IsPlaying(clip))
        return;
    AnimID = code;
    Animname = clip;
    boneAnimation->Play(clip);
    if (queueStand)
        boneAnimation->PlayQueued(m_Animstand);
}

void HerosAnimation::OnPlayAnimRun()
{
    PlayAction(kRun, m_AnimRun, 6, false);
}

void HerosAnimation::OnPlayAnimStand()
{
    PlayAction(kStand, m_Animstand, 4, false);
}

void HerosAnimation::OnPlayAnimAttack()
{
    PlayAction(kAttack, m_Animattack, 4, true);
}

void HerosAnimation::OnPlayAnimSkill()
{
    PlayAction(kSkill, m_AnimSkill, 0, true);
}

void HerosAnimation::OnPlayAnimdead()
{
    PlayAction(kDie, m_Animdie, 4, false);
}

void HerosAnimation::OnPlayAnimShouji()
{
    PlayAction(kHit, m_Animshouji, 4, true);
}

void HerosAnimation::OnPlayAnimWin()
{
    PlayAction(kWin, m_Animwin, 7, false);
}

void HerosAnimation::OnPlayAnim(int32_t code)
{
    switch (code)
    {
    case kRun: return OnPlayAnimRun();
    case kStand: return OnPlayAnimStand();
    case kAttack: return OnPlayAnimAttack();
    case kSkill: return OnPlayAnimSkill();
    case kDie: return OnPlayAnimdead();
    case kWin: return OnPlayAnimWin();
    case kHit: return OnPlayAnimShouji();
    default: return;
    }
}

void HerosAnimation::OnPlayAniming()
{
    OnPlayAnim(AnimID);
}

bool HerosAnimation::Remember(int32_t code, StringRef clip)
{
    if (!boneAnimation->IsPlaying(clip))
        return false;
    AnimID = code;
    Animname = clip;
    return true;
}

void HerosAnimation::OnPlayAnimStop()
{
    if (!Object::op_Implicit(boneAnimation))
        return;
    const bool remembered = (Animname && boneAnimation->IsPlaying(Animname)) || Remember(kStand, m_Animstand) ||
                            Remember(kHit, m_Animshouji) || Remember(kDie, m_Animdie) || Remember(kWin, m_Animwin);
    if (remembered)
        animtime = GetPlayAnim(Animname);
    boneAnimation->Stop();
}

float HerosAnimation::GetPlayAnim(StringRef name)
{
    if (!Object::op_Implicit(boneAnimation))
        return 0.0f;
    Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(name);
    return state ? state->get_normalizedTime() : 0.0f;
}

float HerosAnimation::OnSkillTimeAime(int32_t skill)
{
    return GetPlayAnim(skill == 1 ? m_AnimSkill : m_Animattack);
}

bool HerosAnimation::Is_stand()
{
    return Object::op_Implicit(boneAnimation) && boneAnimation->IsPlaying(m_Animstand);
}

void HerosAnimation::SetColor(ovrinengine::Color color)
{
    if (Object::op_Implicit(boneAnimation))
        boneAnimation->mMeshColor = color;
}
}
