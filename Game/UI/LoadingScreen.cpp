/*
 * Holds the steps the loading screens share, as free functions that take the screen's own widgets.
 * BeginScreen resets the handshake flags, WaitForLevel then polls for the level's report, and
 * Close answers it and removes the screen. GiveUp handles a failed switch. The handshake runs
 * through two LocalData flags: Load is read here as the level's report, and LoadRun is set here to
 * let it begin.
 */
#include "Game/UI/LoadingScreen.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gameui::loading
{
using namespace tavrec::vm;
using ovrinengine::Object;

void ShowRandomTip(Ref<uikit::UILabel> label)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::Tips>>> tips = gamedata::ConfigsData::cfg_loadingTips;
    const int32_t count = tips.Get() != nullptr ? tips->Count() : 0;
    const int32_t i = ovrinengine::Random::Range(0, count);
    // The pick is an offset from 1001, so 4 reads row 1005. The ids have to run without a gap, or
    // some picks end in the warning.
    Ref<gamedata::ConfigsData::Tips> tip = gamedata::TableRowOf(tips, uint32_t(1001 + i));
    if (tip.Get() == nullptr)
    {
        gamelogin::Debuger::LogWarning(corlib::Concat(u"tipsId:"_managed, i, u"Error"_managed));
        return;
    }
    if (Object::op_Implicit(label))
        label->set_text(tip->china);
}

void BeginScreen(Ref<uikit::UITexture> background)
{
    Ref<ovrinengine::Texture2D> shot = UIGlobal::tex;
    if (Object::op_Implicit(shot) && Object::op_Implicit(background))
        background->set_mainTexture(shot);
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // Reset before the wait starts: a Load still true from the level before would pass for the new
    // level's report.
    local->Load = false;
    local->LoadRun = false;
}

float BarValue(Ref<uikit::UISlider> bar, float fallback)
{
    return Object::op_Implicit(bar) ? bar->get_value() : fallback;
}

void SetBar(Ref<uikit::UISlider> bar, float value)
{
    if (Object::op_Implicit(bar))
        bar->set_value(value);
}

LevelWait WaitForLevel(float& waited, float timeout)
{
    // The caller owns the sum and has to start it at zero for each load. With a timeout of 10 the
    // wait ends as timed out once the sum passes 10.5 seconds.
    waited += ovrinengine::Time::get_deltaTime();
    if (waited <= kFullBarPause)
        return LevelWait::Waiting;
    // Tested before the timeout, so a level that reports in the very frame the time runs out still
    // starts.
    if (gamedata::LocalData::get_instance()->Load)
        return LevelWait::Ready;
    return waited > kFullBarPause + timeout ? LevelWait::TimedOut : LevelWait::Waiting;
}

void Close(ovrinengine::MonoBehaviour& screen, Ref<ovrinengine::Camera> camera)
{
    gamedata::LocalData::get_instance()->LoadRun = true;
    if (Object::op_Implicit(camera))
        camera->get_gameObject()->SetActive(false);
    // The static would otherwise keep the screenshot referenced after the screen has gone.
    UIGlobal::tex = nullptr;
    Object::Destroy(screen.get_gameObject(), 0.05f);
}

void GiveUp(ovrinengine::MonoBehaviour& screen, Ref<ovrinengine::Camera> camera, StringRef level, const char* why)
{
    StringRef name = level.Get() != nullptr ? level : u"(none)"_managed;
    gamelogin::Debuger::LogError(corlib::Concat({u"Loading screen: level "_managed, name.Get(), String::New(why)}));
    // The city is where failures return to, so its own failure must not load it again; that could
    // repeat without end.
    if (level.Get() == nullptr || String::ToUtf8(level.Get()) == kCity)
    {
        Close(screen, camera);
        return;
    }
    UIGlobal::OnLoade(String::New(kCity));
}
}
