#include "Game/UI/Common/UITouchEff.tav.h"

#include "Managed/Engine/Application/Input.h"

namespace gameui
{
using ovrinengine::Input;
using ovrinengine::Object;

void UITouchEff::Update()
{
    if (!Input::GetMouseButtonDown(0))
        return;
    // Without an effect or a camera there is nothing to place.
    if (!Object::op_Implicit(go_eff) || !Object::op_Implicit(uiCamera))
        return;
    const ovrinengine::Vector3 point = uiCamera->ScreenToWorldPoint(Input::get_mousePosition());
    Ref<ovrinengine::GameObject> copy = tavrec::vm::As<ovrinengine::GameObject>(Object::Instantiate(go_eff));
    // The copy's Awake may have destroyed it.
    if (Object::op_Implicit(copy))
        copy->get_transform()->set_position(point);
}

void UITouchEff::OnDestroy()
{
    go_eff = nullptr;
}
}
