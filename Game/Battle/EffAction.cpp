/*
 * Prepares the application at start by turning off screen sleep and setting the target frame rate
 * to kFrameRate.
 */
#include "Game/Battle/EffAction.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Screen.tav.h"

namespace gamebattle
{
void EffAction::CtorBody()
{
    // A new array holds null references, so each slot gets a string at once.
    datas = ArrayOf<StringRef>::New(3);
    for (int32_t i = 0; i < datas->Length(); ++i)
        datas[i] = u"0"_managed;
}

void EffAction::Awake()
{
}

void EffAction::Start()
{
    // The screen's sleep time-out that never sleeps.
    ovrinengine::Screen::set_sleepTimeout(-1);
    ovrinengine::Application::set_targetFrameRate(kFrameRate);
}

void EffAction::OnDestroy()
{
}
}
