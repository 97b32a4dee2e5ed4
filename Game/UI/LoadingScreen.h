#pragma once
// What the two loading screens (CUILoad, CUILoad2) share: the tip, the screenshot behind them, the
// bar's creep, and the wait for the loaded level's start handshake with its time-out.

#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include <algorithm>

namespace gameui::loading
{
// The city, where every failed switch returns.
inline constexpr const char* kCity = "MainUI";
// The bar's largest step per GUI call.
inline constexpr float kCreepStep = 0.02f;
// Seconds the full bar stays before the level may start.
inline constexpr float kFullBarPause = 0.5f;

// The china text of a random tip of the loading-tips table (ids from 1001); a missing row writes
// the warning "tipsId:<i>Error" and leaves the label as it is.
void ShowRandomTip(tavrec::vm::Ref<uikit::UILabel> label);
// The screenshot of the screen left becomes the background; without one the layout's stays.
// LocalData's Load and LoadRun start false.
void BeginScreen(tavrec::vm::Ref<uikit::UITexture> background);
// The bar's next value: 0.02 more, but never past the load's progress (a bar at or past it takes
// the progress).
inline float CreepTowards(float shown, float progress)
{
    return shown >= progress ? progress : std::min(shown + kCreepStep, progress);
}
// A bar's value, or fallback when the layout has none.
float BarValue(tavrec::vm::Ref<uikit::UISlider> bar, float fallback);
void SetBar(tavrec::vm::Ref<uikit::UISlider> bar, float value);

enum class LevelWait
{
    Waiting,
    Ready,
    TimedOut
};
// One frame of the wait with the load done and the bar full: the pause, then LocalData.Load.
// A level that has not reported ready timeout seconds after the pause has timed out.
LevelWait WaitForLevel(float& waited, float timeout);
// The level may begin: LoadRun set, the loading camera off, the screenshot released, the screen's
// object gone 0.05 s later.
void Close(ovrinengine::MonoBehaviour& screen, tavrec::vm::Ref<ovrinengine::Camera> camera);
// The switch failed (no level, a load that could not start, a level that never reported ready):
// logged with the level's name; back to the city through the first loading screen, or, when the
// city itself failed or no level was named, the screen closes and what is loaded goes on.
void GiveUp(ovrinengine::MonoBehaviour& screen, tavrec::vm::Ref<ovrinengine::Camera> camera,
            tavrec::vm::StringRef level, const char* why);

// One frame of a loading screen once it may load: the first starts the load of UIGlobal.LoadMap,
// the later ones wait for it to end, for the full bar and for the level's start handshake.
template <class Screen>
void StepLoad(Screen& screen, tavrec::vm::Ref<uikit::UISlider> bar)
{
    if (!screen.m_Loading)
    {
        screen.m_Loading = true;
        tavrec::vm::StringRef map = UIGlobal::LoadMap;
        if (map.Get() != nullptr)
            screen.StartCoroutine(screen.SetLoad(map));
        if (screen.async.Get() == nullptr)
        {
            screen.m_BLoadOK = true;
            GiveUp(screen, screen.C_camera, map, " could not be loaded");
        }
        return;
    }
    if (screen.async.Get() == nullptr || !screen.async->get_isDone() || BarValue(bar, screen.m_Loadprogress) != 1.0f)
        return;
    const LevelWait wait = WaitForLevel(screen.m_waittime, screen.loadTimeout);
    if (wait == LevelWait::Waiting)
        return;
    screen.m_BLoadOK = true;
    if (wait == LevelWait::Ready)
        Close(screen, screen.C_camera);
    else
        GiveUp(screen, screen.C_camera, UIGlobal::LoadMap, " never reported ready");
}
}
