#include "Game/Battle/WarFuwenMove.tav.h"

#include "Game/Battle/WarFuwenBase.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gamebattle
{
using ovrinengine::Object;

void WarFuwenMove::OnNOShowfuwen()
{
    SetColorEnd();
    if (_inst.Get() == this)
        _inst = nullptr;
    Object::Destroy(get_gameObject());
}

void WarFuwenMove::SetColorEnd()
{
    if (fuwenlist == nullptr)
        return;
    for (int32_t i = fuwenlist->Count() - 1; i >= 0; --i)
        if (Ref<WarFuwenBase> item = fuwenlist->Get(i); Object::op_Implicit(item) && Object::op_Implicit(item->sprite))
            item->sprite->set_color(ovrinengine::Color{1.0f, 1.0f, 1.0f, 1.0f});
}
}
