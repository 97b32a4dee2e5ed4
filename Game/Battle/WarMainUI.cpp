#include "Game/Battle/WarMainUI.tav.h"

#include <cstdint>

namespace gamebattle
{
void WarMainUI::Getupdataui(uint32_t id, uint32_t fanxiang)
{
    if (id == 0)
        return;
    Ref<S_fuwen> dealt = tavrec::vm::New<S_fuwen>();
    dealt->id = id;
    dealt->fanxing = fanxiang;
    listnewfuwen->Add(dealt);
}
}
