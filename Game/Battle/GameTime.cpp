#include "Game/Battle/GameTime.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Screen.tav.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <algorithm>

namespace gamebattle
{
using ovrinengine::Object;

Ref<GameTime> GameTime::InstanceBody()
{
    if (!Object::op_Implicit(mInst.Get()))
        Spawn();
    return mInst;
}

void GameTime::SpawnBody()
{
    auto go = New<ovrinengine::GameObject>(u"_GameTime"_managed);
    Object::DontDestroyOnLoad(go);
    mInst = ovrinengine::ComponentAs<GameTime>(go->AddComponent(ovrinengine::TypeObjectOf<GameTime>()).Get());
    mInst->mRealTime = ovrinengine::Time::get_realtimeSinceStartup();
}

float GameTime::get_deltaTime()
{
    return Instance()->mRealDelta;
}

float GameTime::get_time()
{
    return Instance()->mRealTime;
}

int32_t GameTime::get_cell_pos()
{
    return Instance()->Cell_pos;
}

void GameTime::set_cell_pos(int32_t value)
{
    Instance()->Cell_pos = value;
}

int32_t GameTime::get_yindaoID()
{
    return Instance()->YindaoID;
}

void GameTime::SetGamestateBody(bool play)
{
    Ref<GameTime> clock = Instance();
    clock->isplay = play;
    // The pause holds from the frame it falls in: what reads the clock later in it stands still too.
    if (!play)
        clock->mRealDelta = 0;
}

bool GameTime::IsPlayBody()
{
    return Instance()->isplay;
}

void GameTime::GetZhidaoBody(int32_t, int32_t team, int32_t cell, int32_t stepId)
{
    Ref<GameTime> clock = Instance();
    clock->Team = team;
    clock->Cell_pos = cell;
    clock->YindaoID = stepId;
    gamelogin::Debuger::Log(corlib::Concat(u"Cell_pos: "_managed, cell));
}

void GameTime::GetTxeBody()
{
    Ref<GameTime> clock = Instance();
    clock->StartCoroutine(clock->CutImage());
}

void GameTime::GetTxe2Body()
{
    Ref<GameTime> clock = Instance();
    clock->StartCoroutine(clock->CutImage2());
}

Ref<corlib::IEnumerator> GameTime::CutImage()
{
    return New<ScreenShot>(u"LoadScene"_managed);
}

Ref<corlib::IEnumerator> GameTime::CutImage2()
{
    // The second loading scene is not built yet: the switch goes to the level itself.
    StringRef level = gameui::UIGlobal::LoadMap;
    return New<ScreenShot>(level.Get() != nullptr ? level : StringRef(u"LoadScene2"_managed));
}

void GameTime::ScreenShot::CtorBody(StringRef scene)
{
    m_Scene = scene;
}

bool GameTime::ScreenShot::MoveNextBody()
{
    if (m_State == 0)
    {
        m_State = 1;
        m_Current = New<ovrinengine::WaitForEndOfFrame>();
        return true;
    }
    if (m_State != 1)
        return false;
    m_State = 2;
    m_Current = nullptr;
    if (Object::op_Implicit(gameui::UIGlobal::tex.Get()))
        Object::Destroy(gameui::UIGlobal::tex.Get());
    const int32_t width = ovrinengine::Screen::get_width();
    const int32_t height = ovrinengine::Screen::get_height();
    auto shot = New<ovrinengine::Texture2D>(width, height, ovrinengine::TextureFormat::RGB24, false);
    gameui::UIGlobal::tex = shot;
    shot->ReadPixels(ovrinengine::Rect{0.0f, 0.0f, float(width), float(height)}, 0, 0);
    shot->Apply(false);
    ovrinengine::Application::LoadLevel(m_Scene);
    return false;
}

ObjectRef GameTime::ScreenShot::get_CurrentBody()
{
    return m_Current;
}

void GameTime::ScreenShot::ResetBody()
{
}

void GameTime::Update()
{
    // The frame's step is the engine's unscaled one, not the difference of two float readings of the
    // time since start-up, whose rounding grows with the process's age: a battle's frames then step
    // alike however long the process ran before it.
    const float frame = std::clamp(ovrinengine::Time::get_unscaledDeltaTime(), 0.0f, kFrameCap);
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle)
        mRealDelta = isplay && battle->IsPlay ? std::min(frame, kBattleFrameCap) : 0.0f;
    else
        mRealDelta = frame;
    mRealTime = ovrinengine::Time::get_realtimeSinceStartup();
}

void GameTime::OnDestroy()
{
    if (ReferenceEquals(mInst.Get(), this))
        mInst = nullptr;
}
}
