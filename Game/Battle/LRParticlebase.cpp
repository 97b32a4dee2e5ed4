#include "Game/Battle/LRParticlebase.tav.h"

#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/UIKit/KitLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

void LRParticlebase::SetLRParticleBody()
{
    my = get_transform();
    if (RLS)
        SetParticleSystem(my);
    RLS = true;
}

void LRParticlebase::Start()
{
    SetLRParticle();
}

void LRParticlebase::Update()
{
}

void LRParticlebase::CollectBelowBody(Ref<ovrinengine::Transform> at, ListOf<ovrinengine::Transform> into)
{
    for (int32_t i = 0; i < at->get_childCount(); ++i)
    {
        Ref<ovrinengine::Transform> child = at->GetChild(i);
        into->Add(child);
        CollectBelow(child, into);
    }
}

void LRParticlebase::SetParticleSystem(Ref<ovrinengine::Transform> target)
{
    if (!Object::op_Implicit(target))
        return;
    auto below = New<corlib::List<Ref<ovrinengine::Transform>>>();
    CollectBelow(target, below);
    for (int32_t i = 0; i < below->Count(); ++i)
        if (Ref<ovrinengine::Transform> at = below->Get(i); Object::op_Implicit(at) && !ReferenceEquals(at->get_parent(), target))
            at->set_parent(target);
    target->set_localRotation(ovrinengine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    for (int32_t i = 0; Object::op_Implicit(target) && i < target->get_childCount(); ++i)
    {
        Ref<ovrinengine::Transform> child = target->GetChild(i);
        Ref<ovrinengine::ParticleSystem> system = uikit::ComponentOf<ovrinengine::ParticleSystem>(child);
        if (!Object::op_Implicit(system))
            continue;
        ovrinengine::Vector3 position = child->get_localPosition();
        position.z = -position.z;
        child->set_localPosition(position);
        system->set_startRotation(-system->get_startRotation());
    }
    for (int32_t i = 0; i < par->Count(); ++i)
    {
        Ref<ovrinengine::ParticleSystem> system = par->Get(i);
        if (!Object::op_Implicit(system))
            continue;
        Ref<ovrinengine::Transform> at = system->get_transform();
        rot = at->get_localEulerAngles();
        rot.y += 180.0f;
        at->set_localRotation(ovrinengine::Quaternion::Euler(rot));
    }
}
}
