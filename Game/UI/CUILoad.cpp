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
    if (!m_Loading)
    {
        m_Loading = true;
        StringRef map = UIGlobal::LoadMap;
        if (map.Get() != nullptr)
            StartCoroutine(SetLoad(map));
        if (async.Get() == nullptr)
        {
            m_BLoadOK = true;
            loading::GiveUp(*this, C_camera, map, " could not be loaded");
        }
        return;
    }
    if (async.Get() == nullptr || !async->get_isDone() || loading::BarValue(m_loadslider, m_Loadprogress) != 1.0f)
        return;
    switch (loading::WaitForLevel(m_waittime, loadTimeout))
    {
    case loading::LevelWait::Waiting:
        return;
    case loading::LevelWait::Ready:
        m_BLoadOK = true;
        loading::Close(*this, C_camera);
        return;
    case loading::LevelWait::TimedOut:
        m_BLoadOK = true;
        loading::GiveUp(*this, C_camera, UIGlobal::LoadMap, " never reported ready");
        return;
    }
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
    if (m_State == 0)
    {
        m_State = 1;
        m_Owner->async = ovrinengine::Application::LoadLevelAdditiveAsync(m_Map);
    }
    Ref<ovrinengine::AsyncOperation> load = m_Owner->async;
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
