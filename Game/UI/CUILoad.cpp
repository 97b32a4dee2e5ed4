/*
 * Runs a loading screen while a level is loaded additively. The coroutine from SetLoad starts the
 * load and stores it in async, Update steps the process until m_BLoadOK is set, and OnGUI moves
 * the bar towards async's progress.
 */
#include "Game/UI/CUILoad.tav.h"

#include "Game/UI/LoadingScreen.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"

namespace gameui
{
using ovrinengine::Object;

void CUILoad::Awake()
{
    loading::BeginScreen(BG_tex);
}

void CUILoad::Start()
{
    m_Loadprogress = 0.0f;
    loading::SetBar(m_loadslider, 0.0f);
    loading::ShowRandomTip(lb_tips);
}

Ref<corlib::IEnumerator> CUILoad::SetLoad(StringRef p_map)
{
    return New<LoadPoll>(this, p_map);
}

void CUILoad::Update()
{
    if (m_BLoadOK)
        return;
    loading::StepLoad(*this, m_loadslider);
}

void CUILoad::OnGUI()
{
    if (m_BLoadOK || async.Get() == nullptr)
        return;
    const float shown = loading::CreepTowards(loading::BarValue(m_loadslider, m_Loadprogress), async->get_progress());
    m_Loadprogress = shown;
    loading::SetBar(m_loadslider, shown);
}

void CUILoad::LoadPoll::CtorBody(Ref<CUILoad> owner, StringRef map)
{
    m_Owner = owner;
    m_Map = map;
}

bool CUILoad::LoadPoll::MoveNextBody()
{
    // Only the first step starts the load; later steps just wait, so the level is not requested
    // twice.
    if (m_State == 0)
    {
        m_State = 1;
        m_Owner->async = ovrinengine::Application::LoadLevelAdditiveAsync(m_Map);
    }
    Ref<ovrinengine::AsyncOperation> load = m_Owner->async;
    // Ends at 0.99, or at once when no load was started; otherwise it asks again after 0.02
    // seconds.
    if (load.Get() == nullptr || load->get_progress() >= 0.99f)
    {
        m_Current = nullptr;
        return false;
    }
    m_Current = New<ovrinengine::WaitForSeconds>(0.02f);
    return true;
}

ObjectRef CUILoad::LoadPoll::get_CurrentBody()
{
    return m_Current;
}

void CUILoad::LoadPoll::ResetBody()
{
}
}
