/*
 * Init only records that it was called; no widget is touched.
 */
#include "Game/UI/Common/UIPlayerLvUpBox.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIPlayerLvUpBox::Init()
{
    RecordCall("UIPlayerLvUpBox.Init");
}
}
