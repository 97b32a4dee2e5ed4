#include "Game/Battle/CUIFuwenkuang.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Moves every item from one of its places to the other by t, shrinking or growing it. False for a
// frame without items, which then leaves its bar alone.
bool PoseItems(ListOf<CUIFuwenkuang::UIluen> items, float t, bool opening)
{
    bool any = false;
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        Ref<CUIFuwenkuang::UIluen> item = items->Get(i);
        if (item == nullptr)
            continue;
        any = true;
        if (!Object::op_Implicit(item->sprite))
            continue;
        Ref<ovrinengine::Transform> at = item->sprite->get_transform();
        const Vector3 from = opening ? item->v_posstari : item->v_posend;
        const Vector3 to = opening ? item->v_posend : item->v_posstari;
        at->set_localPosition(Vector3::Lerp(from, to, t));
        at->set_localScale(opening ? Vector3::Lerp(Vector3::get_one(), Vector3::get_zero(), t)
                                   : Vector3::Lerp(Vector3::get_zero(), Vector3::get_one(), t));
    }
    return any;
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
}

void CUIFuwenkuang::Update()
{
    if (!Object::op_Implicit(UI_luang) || !IS_OC)
        return;
    // It stops at its level rather than a frame's step below it.
    const float fill = UI_luang->get_fillAmount();
    if (fill > Cur_por)
        UI_luang->set_fillAmount(Clamp01(std::max(fill - GameTime::get_deltaTime(), Cur_por)));
}

void CUIFuwenkuang::OnOpenluen(float f_time)
{
    if (!PoseItems(UIzhuangluan, f_time, true))
        return;
    if (Object::op_Implicit(UI_luang))
        UI_luang->set_fillAmount(Clamp01(Cur_por - f_time * Cur_por));
    IS_OC = false;
}

void CUIFuwenkuang::OnCloceluen(float f_time)
{
    if (!PoseItems(UIzhuangluan, f_time, false))
        return;
    if (Object::op_Implicit(UI_luang))
        UI_luang->set_fillAmount(1.0f);
    Cur_por = 1.0f;
    IS_OC = true;
}

void CUIFuwenkuang::SetBoutN(int32_t n)
{
    if (n != 0)
    {
        UI_Por = float(n);
        Cur_por = 0.2f * float(n);
        return;
    }
    if (Object::op_Implicit(C_Bout))
        C_Bout->set_text(tavrec::vm::String::New(""));
    UI_Por = 0.0f;
}
}
