#include "Game/Battle/Game_Auxiliary.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/corlib/NumberText.h"
#include "Managed/Engine/Application/Screen.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/GUI/GUI.tav.h"

namespace gamebattle
{
void Game_Auxiliary::Start()
{
    timeleft = updateInterval;
}

void Game_Auxiliary::Update()
{
    const float frameTime = ovrinengine::Time::get_deltaTime();
    timeleft -= frameTime;
    // A frame of no time (a paused clock) would add an infinity to the mean.
    if (frameTime > 0.0f)
    {
        accum += ovrinengine::Time::get_timeScale() / frameTime;
        ++frames;
    }
    if (timeleft > 0.0f)
        return;
    if (frames > 0)
        fFPS = tavrec::vm::corlib::FormatSingle(accum / float(frames), u"f2"_managed);
    timeleft = updateInterval;
    accum = 0.0f;
    frames = 0;
}

void Game_Auxiliary::OnGUI()
{
    ovrinengine::GUI::set_color(ovrinengine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    ovrinengine::GUI::Label(ovrinengine::Rect{10.0f, float(ovrinengine::Screen::get_height()) - 25.0f, 100.0f, 60.0f}, GetText());
}

StringRef Game_Auxiliary::GetText()
{
    return corlib::Concat(u"fps: "_managed, fFPS);
}
}
