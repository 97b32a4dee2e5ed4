#include "Game/Battle/WarScene.tav.h"

namespace gamebattle
{
Ref<ovrinengine::GameObject> WarScene::CellOf(int32_t side, int32_t cell)
{
    auto cells = side == 1 ? CellLeft : CellRight;
    if (cells.Get() == nullptr || cell < 1 || cell > cells->Count())
        return {};
    Ref<ovrinengine::GameObject> found = cells->Get(cell - 1);
    return ovrinengine::Object::op_Implicit(found) ? found : Ref<ovrinengine::GameObject>();
}
}
