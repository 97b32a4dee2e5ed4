/*
 * Runs a loading screen on which a left and a right sprite slide to the middle as a level loads
 * additively. Update holds everything back until the UI atlases are finished, then steps the load.
 * The coroutine from SetLoad stores the operation in async, and from then on OnGUI turns its
 * progress into sprite positions, a percentage and two bars.
 */
#include "Game/UI/CUILoad2.tav.h"

#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/LoadingScreen.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UISpriteAnimation.tav.h"

#include <cmath>

namespace gameui
{
using ovrinengine::Object;

namespace
{
void PlaceSprite(Ref<uikit::UISprite> sprite, ovrinengine::Vector3 at)
{
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_localPosition(at);
}

void EnableSprite(Ref<uikit::UISprite> sprite, bool on)
{
    if (Object::op_Implicit(sprite))
        sprite->set_enabled(on);
}
}

void CUILoad2::Awake()
{
    loading::BeginScreen(BG_tex);
    // Both sides copy the middle position for its y and z; only x is moved, by Distance to either
    // side.
    spriteposL = spritepos;
    spriteposR = spritepos;
    disL = spritepos.x - Distance;
    disR = spritepos.x + Distance;
    spriteposL.x = disL;
    spriteposR.x = disR;
    PlaceSprite(spriteL, spriteposL);
    PlaceSprite(spriteR, spriteposR);
    PlaceSprite(spriteM, spritepos);
    // The middle sprite has to start disabled, because OnGUI takes its enabled state as the sign
    // that the change-over has happened.
    EnableSprite(spriteM, false);
    EnableSprite(spritelianjie, false);
    ovrinengine::Application::set_backgroundLoadingPriority(ovrinengine::ThreadPriority::High);
}

void CUILoad2::Start()
{
    m_Loadprogress = 0.0f;
    loading::SetBar(m_loadsliderL, 0.0f);
    loading::SetBar(m_loadsliderR, 0.0f);
    loading::ShowRandomTip(lb_tips);
    ovrinengine::Resources::UnloadUnusedAssets();
}

Ref<corlib::IEnumerator> CUILoad2::SetLoad(StringRef p_map)
{
    return New<LoadWait>(this, p_map);
}

void CUILoad2::Update()
{
    if (m_BLoadOK)
        return;
    // The city's screens need the UI atlases before their level starts.
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    if (!Object::op_Implicit(atlases) || !atlases->finish)
        return;
    // Awake set the priority to High; once the atlases are finished it drops to Low, as long as
    // m_Loading is not set.
    if (!m_Loading)
        ovrinengine::Application::set_backgroundLoadingPriority(ovrinengine::ThreadPriority::Low);
    loading::StepLoad(*this, m_loadsliderL);
}

void CUILoad2::OnGUI()
{
    if (async.Get() == nullptr)
        return;
    const float shown = loading::CreepTowards(loading::BarValue(m_loadsliderL, m_Loadprogress), async->get_progress());
    m_Loadprogress = shown;
    // At 0 the sprites stand Distance away, at 1 they meet at the middle. With the middle at 0,
    // Distance 200 and shown 0.5 they are at -100 and 100.
    spriteposL.x = disL + shown * Distance;
    spriteposR.x = disR - shown * Distance;
    PlaceSprite(spriteL, spriteposL);
    PlaceSprite(spriteR, spriteposR);
    // Past 0.9 the middle sprite, animated, takes the two sliding ones' place for good.
    if (shown > 0.9f && Object::op_Implicit(spriteM) && !spriteM->get_enabled())
    {
        spriteM->set_enabled(true);
        if (Ref<uikit::UISpriteAnimation> animation = ovrinengine::ComponentAs<uikit::UISpriteAnimation>(
                spriteM->GetComponent(ovrinengine::TypeObjectOf<uikit::UISpriteAnimation>()).Get());
            Object::op_Implicit(animation))
            animation->set_enabled(true);
        EnableSprite(spriteL, false);
        EnableSprite(spriteR, false);
        EnableSprite(spritelianjie, true);
    }
    // Rounded down, so 0.999 still reads 99% and 100% appears only at a full 1.
    if (Object::op_Implicit(progress))
        progress->set_text(corlib::Concat(int32_t(std::floor(shown * 100.0f)), u"%"_managed));
    loading::SetBar(m_loadsliderL, shown);
    loading::SetBar(m_loadsliderR, shown);
}

void CUILoad2::OnDestroy()
{
    ovrinengine::Resources::UnloadUnusedAssets();
}

void CUILoad2::LoadWait::CtorBody(Ref<CUILoad2> owner, StringRef map)
{
    m_Owner = owner;
    m_Map = map;
}

bool CUILoad2::LoadWait::MoveNextBody()
{
    if (m_State != 0)
    {
        m_Current = nullptr;
        return false;
    }
    m_State = 1;
    Ref<ovrinengine::AsyncOperation> load = ovrinengine::Application::LoadLevelAdditiveAsync(m_Map);
    m_Owner->async = load;
    // Yielding the operation itself lets the engine resume the coroutine when the load is done,
    // with no polling; the second call then ends it. A null operation ends it on the first call.
    m_Current = load;
    return load.Get() != nullptr;
}

ObjectRef CUILoad2::LoadWait::get_CurrentBody()
{
    return m_Current;
}

void CUILoad2::LoadWait::ResetBody()
{
}
}
