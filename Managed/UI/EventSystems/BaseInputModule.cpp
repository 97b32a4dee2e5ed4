#include "Managed/UI/EventSystems/BaseInputModule.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"

#include <cmath>

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

void BaseInputModule::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    m_EventSystem = ComponentAs<EventSystem>(GetComponent(TypeObjectOf<EventSystem>()).Get());
    if (Object::op_Implicit(m_EventSystem))
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisableBody()
{
    if (Object::op_Implicit(m_EventSystem))
        m_EventSystem->UpdateModules();
    UIBehaviour::OnDisableBody();
}

Ref<EventSystem> BaseInputModule::get_eventSystem() { return m_EventSystem; }

Ref<BaseEventData> BaseInputModule::GetBaseEventDataBody()
{
    if (m_BaseEventData.Get() == nullptr)
        m_BaseEventData = tavrec::vm::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

Ref<AxisEventData> BaseInputModule::GetAxisEventDataBody(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData.Get() == nullptr)
        m_AxisEventData = tavrec::vm::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = Vector2{x, y};
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

bool BaseInputModule::IsPointerOverGameObjectBody(int32_t) { return false; }
bool BaseInputModule::ShouldActivateModuleBody() { return get_enabled() && Ref<GameObject>(get_gameObject())->get_activeInHierarchy(); }
void BaseInputModule::DeactivateModuleBody() {}
void BaseInputModule::ActivateModuleBody() {}
void BaseInputModule::UpdateModuleBody() {}
bool BaseInputModule::IsModuleSupportedBody() { return true; }

RaycastResult BaseInputModule::FindFirstRaycastBody(ListOf<RaycastResult> candidates)
{
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        RaycastResult candidate = candidates->Get(i);
        if (Object::op_Implicit(candidate.get_gameObject()))
            return candidate;
    }
    return RaycastResult{};
}

MoveDirection BaseInputModule::DetermineMoveDirectionBody(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

MoveDirection BaseInputModule::DetermineMoveDirectionBody(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}
}
