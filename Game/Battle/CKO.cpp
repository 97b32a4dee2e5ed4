/*
 * Slides two objects along a shared curve, switches their panel between visible and transparent,
 * and plays a sound; the caller supplies the progress t.
 */
#include "Game/Battle/CKO.tav.h"

#include "Game/UI/Common/SoundBase.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

void CKO::CtorBody()
{
    auto keys = ArrayOf<ovrinengine::Keyframe>::New(2);
    // Both keys have tangents of 1, so the default curve is a straight line and 0.5 gives 0.5.
    keys->Data()[0].Ctor(0.0f, 0.0f, 1.0f, 1.0f);
    keys->Data()[1].Ctor(1.0f, 1.0f, 1.0f, 1.0f);
    curve = New<ovrinengine::AnimationCurve>(keys);
}

void CKO::SetUIPanel(bool hide)
{
    // Only a change of value reaches the panel; repeated calls return here.
    if (hide == B_start)
        return;
    B_start = hide;
    if (Object::op_Implicit(uipanel))
        uipanel->set_alpha(hide ? 0.0f : 1.0f);
}

void CKO::SetKOPlay(float t)
{
    const float v = curve.Get() != nullptr ? curve->Evaluate(t) : t;
    if (Object::op_Implicit(Obj_k))
        Obj_k->get_transform()->set_localPosition(Vector3::Lerp(K_posstr, K_posEnd, v));
    if (Object::op_Implicit(Obj_o))
        Obj_o->get_transform()->set_localPosition(Vector3::Lerp(O_posstr, O_posEnd, v));
}

void CKO::PlaySound()
{
    gameui::SoundBase::OnceSoundPlay(clip);
}
}
