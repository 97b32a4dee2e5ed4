/*
 * Keeps a fighter's life and rage bars in step with the fighter and puts up short texts at its
 * position. Update polls the hero and copies its values into the bar's own fields, which the other
 * methods read. Event methods hand a message name to Spawn, which makes the text, sends it the
 * message and lists it in showObject; damage gets there through the CutSteps coroutine. Message
 * handlers may destroy the bar, so code that touches it after a Spawn tests this first.
 */
#include "Game/Battle/UIShowHp.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdlib>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Most texts stand this far in front of the fighter.
constexpr float kInFront = 30.0f;
// The rage bar closes a tenth of a gap of at least this much a frame.
constexpr int32_t kRageGlideGap = 10;
// Seconds between two damage texts: 4 parts have three gaps, 0.45 s in all.
constexpr float kPartGap = 0.15f;

tavrec::vm::ObjectRef BoxedInt(int32_t value)
{
    return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &value));
}

// Does not clamp t: callers cap it at 1, or the result would run past b.
Vector3 Lerp(Vector3 a, Vector3 b, float t)
{
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
}

void UIShowHp::Start()
{
    panel = uikit::ComponentOf<uikit::UIPanel>(get_transform());
    if (Ref<uikit::UISprite> glow = sprite_muqiman; Object::op_Implicit(glow))
    {
        glow->set_alpha(0);
        sprite_muqimanparent = glow->get_transform()->get_parent();
    }
}

void UIShowHp::Update()
{
    Ref<ZemmoHero> fighter = hero;
    if (!Object::op_Implicit(fighter))
        return;
    if (fighter->Cur_lift != Cur_lift)
    {
        // Done only when life has changed: 30 of 120 sets the slider to 0.25, and a maximum of 0
        // gives 0 instead of a division by zero.
        Cur_lift = hp = fighter->Cur_lift;
        Mam_lift = fighter->get_getMamlift();
        if (Object::op_Implicit(sliderhp))
            sliderhp->set_value(Mam_lift != 0 ? float(Cur_lift) / float(Mam_lift) : 0.0f);
        if (Cur_lift <= 0 && Object::op_Implicit(panel))
            panel->set_alpha(0);
    }
    if (fighter->m_fury != nuqu)
    {
        const int32_t gap = fighter->m_fury - nuqu;
        // From 0 towards 40 the bar goes 4, 7, 10. Under a gap of 10 the integer division would
        // give 0 and the bar would stall, so it takes the fighter's value at once.
        nuqu = std::abs(gap) >= kRageGlideGap ? nuqu + gap / kRageGlideGap : fighter->m_fury;
        Onnuqi();
        const bool full = nuqu >= 100;
        shownuqimai = full;
        // A frame in which rage moves restarts the glow effect, or stops it when the bar is below
        // 100.
        efftimenuqi = 0;
        if (full && Object::op_Implicit(sprite_muqimanparent))
            sprite_muqimanparent->set_localScale(Vector3{0, 0, 0});
        if (Object::op_Implicit(sprite_muqiman))
            sprite_muqiman->set_alpha(full ? 1.0f : 0.0f);
    }
    if (shownuqimai)
        setEffnuqi();
}

// Scales the glow in two stages on one clock: statnuqi to Vectree, then Vectree to scale 1. The
// stage is picked before the clock advances, so at 0.05 s a frame it reads 0.2, 0.4, 0.6 and then
// gains 0.1 a frame.
void UIShowHp::setEffnuqi()
{
    const float dt = GameTime::get_deltaTime();
    Ref<ovrinengine::Transform> glow = sprite_muqimanparent;
    if (efftimenuqi <= 0.5f)
    {
        efftimenuqi += dt * 4;
        if (Object::op_Implicit(glow))
            glow->set_localScale(Lerp(statnuqi, Vectree, std::min(efftimenuqi, 1.0f)));
        return;
    }
    efftimenuqi += dt * 2;
    if (Object::op_Implicit(glow))
        glow->set_localScale(Lerp(Vectree, Vector3{1, 1, 1}, std::min(efftimenuqi, 1.0f)));
    if (efftimenuqi > 1)
        shownuqimai = false;
}

void UIShowHp::Init(int32_t leader)
{
    if (leader == 1 && Object::op_Implicit(sprite_hp))
        sprite_hp->set_spriteName(u"ui_zdjm_zxt"_managed);
}

void UIShowHp::Onnuqi()
{
    if (Object::op_Implicit(slidernuqi))
        slidernuqi->set_value(float(nuqu) / 100.0f);
}

void UIShowHp::OnshowUI(int32_t show)
{
    if (Object::op_Implicit(panel))
        panel->set_alpha(show == 1 ? 1.0f : 0.0f);
}

void UIShowHp::OnShowFain()
{
    if (Object::op_Implicit(panel))
        panel->set_alpha(0);
}

void UIShowHp::OnLiftadjust(int32_t amount, int32_t parts)
{
    if (Object::op_Implicit(panel) && Cur_lift <= 0)
        panel->set_alpha(0);
    // An inactive object cannot run a coroutine, so no damage texts are shown then.
    if (get_gameObject()->get_activeInHierarchy())
        StartCoroutine(OnCuthurts(amount, parts));
}

Ref<corlib::IEnumerator> UIShowHp::OnCuthurts(int32_t amount, int32_t parts)
{
    return New<CutSteps>(this, amount, parts);
}

// Places the text at the fighter, with lower taken off its z. Returns empty when the prefab or
// fighter is gone; a returned text may already be destroyed by its own handler.
Ref<ovrinengine::GameObject> UIShowHp::Spawn(Ref<ovrinengine::GameObject> prefab, float lower, StringRef message, ObjectRef value)
{
    Ref<ZemmoHero> fighter = hero;
    if (!Object::op_Implicit(prefab) || !Object::op_Implicit(fighter))
        return {};
    Vector3 at = fighter->get_transform()->get_position();
    at.z -= lower;
    Ref<ovrinengine::GameObject> text =
        As<ovrinengine::GameObject>(Object::Instantiate(prefab, at, ovrinengine::Quaternion::get_identity()).Get());
    if (!Object::op_Implicit(text))
        return {};
    text->SendMessage(message, value, ovrinengine::SendMessageOptions::DontRequireReceiver);
    // The message's receiver may have ended the bar.
    if (!Object::op_Implicit(this))
        return text;
    // Earlier texts move before the new one is listed, so its own arrival does not push it.
    Showmove();
    if (Object::op_Implicit(text))
        showObject->Add(text);
    return text;
}

void UIShowHp::OnshowRat()
{
    Spawn(m_howlift, kInFront, u"OnshowRat"_managed, nullptr);
}

void UIShowHp::OnShowrat()
{
    Spawn(m_howlift, kInFront, u"OnShowrat"_managed, nullptr);
}

void UIShowHp::OnShowblo()
{
    Spawn(m_howlift, kInFront, u"OnShowblo"_managed, nullptr);
}

void UIShowHp::Onmianyi(int32_t n)
{
    Spawn(m_howlift, 0, u"Onmianyi"_managed, BoxedInt(n));
}

void UIShowHp::OnPoisonlift(int32_t n)
{
    Spawn(m_howlift, kInFront, u"OnPoisonlift"_managed, BoxedInt(n));
    if (Object::op_Implicit(this) && Cur_lift <= 0 && Object::op_Implicit(panel))
        panel->set_alpha(0);
}

void UIShowHp::OnAddnuqu()
{
    Spawn(m_howlift, kInFront, u"OnAddnuqu"_managed, nullptr);
}

void UIShowHp::Onjiannuqi()
{
    Spawn(m_howlift, kInFront, u"Onjiannuqi"_managed, nullptr);
}

void UIShowHp::OnShowxishoushanghai()
{
    Spawn(m_howlift, 0, u"OnShowxishoushanghai"_managed, nullptr);
}

void UIShowHp::OnOnfanshang()
{
    Spawn(m_howlift, kInFront, u"OnOnfanshang"_managed, nullptr);
}

void UIShowHp::OnShowname(StringRef name)
{
    Ref<ovrinengine::GameObject> text = Spawn(m_jinengnane, kInFront, u"OnShowname"_managed, ObjectRef(name.Get()));
    // A Spawn that made nothing clears skillname, so it does not keep an older text.
    if (Object::op_Implicit(this))
        skillname = text;
}

void UIShowHp::Showmove()
{
    for (int32_t i = showObject->Count() - 1; i >= 1; --i)
    {
        // A Setmove handler may shrink the list: if it drops from 5 entries to 2 while i is 4,
        // then 3 and 2 are skipped.
        if (i >= showObject->Count())
            continue;
        Ref<ovrinengine::GameObject> text = showObject->Get(i);
        if (!Object::op_Implicit(text))
        {
            showObject->RemoveAt(i);
            continue;
        }
        text->SendMessage(u"Setmove"_managed, nullptr, ovrinengine::SendMessageOptions::DontRequireReceiver);
        if (!Object::op_Implicit(this))
            return;
    }
}

void UIShowHp::CutSteps::CtorBody(Ref<UIShowHp> owner, int32_t amount, int32_t parts)
{
    m_Owner = owner;
    // Without parts there are no texts and no division by zero. The division drops the remainder:
    // 100 in 3 parts shows 33 three times.
    m_Left = parts > 0 ? parts : 0;
    m_Part = parts > 0 ? amount / parts : 0;
}

// Shows one part per call, then asks for a wait. The last part returns false at once, so 3 parts
// appear at about 0, 0.15 and 0.3 s.
bool UIShowHp::CutSteps::MoveNextBody()
{
    if (m_Left <= 0 || !Object::op_Implicit(m_Owner))
        return false;
    m_Left -= 1;
    m_Owner->Spawn(m_Owner->m_howlift, kInFront, u"Onlift"_managed, BoxedInt(m_Part));
    if (m_Left <= 0)
        return false;
    m_Current = New<ovrinengine::WaitForSeconds>(kPartGap);
    return true;
}

ObjectRef UIShowHp::CutSteps::get_CurrentBody()
{
    return m_Current;
}

void UIShowHp::CutSteps::ResetBody()
{
}
}
