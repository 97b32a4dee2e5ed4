/*
 * Shows or hides a formation cell's unlock object from isUnLock, and drops its references on
 * destruction.
 */
#include "Game/UI/Team/UIFormatSlot.tav.h"

namespace gameui
{
using ovrinengine::Object;

void UIFormatSlot::Start()
{
}

void UIFormatSlot::Init()
{
    if (Object::op_Implicit(go_unlock))
        go_unlock->SetActive(isUnLock);
}

void UIFormatSlot::OnDestroy()
{
    foSlot = nullptr;
    go_unlock = nullptr;
}
}
