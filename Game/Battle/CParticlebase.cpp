#include "Game/Battle/CParticlebase.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/LRParticlebase.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamebattle
{
using ovrinengine::Object;

float CParticlebase::OnInitBody(bool loop, float duration)
{
    mLoop = loop;
    return loop ? duration : Runtime;
}

void CParticlebase::SetRotationBody()
{
    for (int32_t i = 0; i < particlelist->Count(); ++i)
        if (Ref<ovrinengine::ParticleSystem> system = particlelist->Get(i); Object::op_Implicit(system))
            system->set_startRotation(system->get_startRotation() + kHalfTurn);
    for (int32_t i = 0; i < particleSo->Count(); ++i)
        if (Ref<ovrinengine::ParticleSystem> system = particleSo->Get(i); Object::op_Implicit(system))
            system->set_startRotation(-system->get_startRotation());
}

void CParticlebase::SetbufengRotationBody()
{
    for (int32_t i = 0; i < particlelistxy->Count(); ++i)
    {
        Ref<ovrinengine::ParticleSystem> system = particlelistxy->Get(i);
        Ref<ovrinengine::Renderer> renderer = Object::op_Implicit(system) ? system->get_renderer() : nullptr;
        if (Object::op_Implicit(renderer) && Object::op_Implicit(renderer->get_material()))
            renderer->get_material()->set_mainTextureScale(ovrinengine::Vector2{-1.0f, 1.0f});
    }
}

void CParticlebase::SetLRParticleBody()
{
    if (Object::op_Implicit(MyParticle))
        MyParticle->SetLRParticle();
}

bool CParticlebase::get_loop()
{
    return mLoop;
}

void CParticlebase::set_loop(bool value)
{
    mLoop = value;
}

void CParticlebase::Start()
{
}

void CParticlebase::Update()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!battle)
        return;
    utime += GameTime::get_deltaTime();
    if (utime > Runtime && !mLoop)
        Object::Destroy(get_gameObject());
    if (!Object::op_Implicit(particle) || battle->warstate != ZemmoManager::War)
        return;
    if (!battle->IsPlay && particle->get_isPlaying())
        particle->Pause(true);
    else if (battle->IsPlay && particle->get_isPaused())
        particle->Play(true);
}
}
