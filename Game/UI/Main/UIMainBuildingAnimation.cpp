#include "Game/UI/Main/UIMainBuildingAnimation.tav.h"

#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
constexpr float kBuildingSpacing = 0.05f;
}

void UIMainBuildingAnimation::OnEnable()
{
    show = true;
    StartCoroutine(PlayBuildingAnimation());
}

Ref<corlib::IEnumerator> UIMainBuildingAnimation::PlayBuildingAnimation()
{
    return New<BuildingSteps>(this);
}

void UIMainBuildingAnimation::OnDisable()
{
    show = false;
    Ref<corlib::List<Ref<GameObject>>> all = buildings;
    for (int32_t i = 0; all.Get() != nullptr && i < all->Count(); ++i)
        if (Ref<GameObject> building = all->Get(i); Object::op_Implicit(building))
            building->SetActive(false);
}

void UIMainBuildingAnimation::OnDestroy()
{
    buildings = nullptr;
}

void UIMainBuildingAnimation::BuildingSteps::CtorBody(Ref<UIMainBuildingAnimation> owner)
{
    m_Owner = owner;
}

bool UIMainBuildingAnimation::BuildingSteps::MoveNextBody()
{
    m_Current = nullptr;
    // The list is read again at every step: a building shown may run scripts that change it.
    while (Object::op_Implicit(m_Owner))
    {
        Ref<corlib::List<Ref<GameObject>>> all = m_Owner->buildings;
        if (all.Get() == nullptr || m_Next >= all->Count())
            return false;
        Ref<GameObject> building = all->Get(m_Next++);
        if (!m_Owner->show || !Object::op_Implicit(building))
            continue;
        building->SetActive(true);
        m_Current = New<ovrinengine::WaitForSeconds>(kBuildingSpacing);
        return true;
    }
    return false;
}

ObjectRef UIMainBuildingAnimation::BuildingSteps::get_CurrentBody()
{
    return m_Current;
}

void UIMainBuildingAnimation::BuildingSteps::ResetBody()
{
    m_Next = 0;
}
}
