/*
 * Init does nothing but record its own call by name.
 */
#include "Game/UI/Hero/UIJewelInlay.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{

void UIJewelInlay::Init()
{
    RecordCall("UIJewelInlay.Init");
}

}
