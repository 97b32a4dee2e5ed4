/*
 * Hides its object on waking and shows it after startDelay seconds.
 */
#include "Game/UI/Common/UIDelayActive.tav.h"

namespace gameui
{
void UIDelayActive::Awake()
{
    get_gameObject()->SetActive(false);
    Invoke(u"Start"_managed, startDelay);
}

void UIDelayActive::Start()
{
    get_gameObject()->SetActive(true);
}
}
