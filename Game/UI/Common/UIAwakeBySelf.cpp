/*
 * Writes a log line when it wakes, then sets its own game object active.
 */
#include "Game/UI/Common/UIAwakeBySelf.tav.h"

#include "Game/Login/Debuger.tav.h"

namespace gameui
{
void UIAwakeBySelf::Awake()
{
    gamelogin::Debuger::Log(u"Awake"_managed);
    SetActive();
}

void UIAwakeBySelf::SetActive()
{
    get_gameObject()->SetActive(true);
}
}
