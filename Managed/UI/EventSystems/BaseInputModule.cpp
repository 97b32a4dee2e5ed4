/*
 * Gives input modules their shared groundwork: reusable event records, direction and hierarchy
 * helpers, and the dispatch of pointer enter and exit. Enabling a module finds the EventSystem on
 * its own object and has it rebuild its module list, and disabling asks for the same rebuild. The
 * event records are created on first use and handed out again on later calls, so their contents
 * last until the next request.
 */
#include "Managed/UI/EventSystems/BaseInputModule.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"

#include <cmath>

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

void BaseInputModule::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    // The lookup precedes UpdateModules and is kept in the field, because OnDisableBody and the
    // event records use the same reference.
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

// Returns one cached record, with its used mark cleared by Reset. A caller that keeps it will see
// it change on the next call.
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
    // The vector is stored as given, even inside the dead zone; the dead zone affects moveDir
    // alone.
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

// Takes the first candidate whose object is still live, so the list must already be in priority
// order, as RaycastAll leaves it. An empty list gives a default result.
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

// Compares squared lengths, which avoids a square root. With a dead zone of 0.6, (0.5, 0.3) gives
// 0.34 < 0.36 and so None, while (0.5, 0.4) gives 0.41 and so Right. A tie between the axes goes
// to the vertical one: (0.7, 0.7) is Up.
MoveDirection BaseInputModule::DetermineMoveDirectionBody(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// For each ancestor of g1, itself included, walks up from g2, so the first match is the nearest
// shared one. If g1 is a parent of g2 the answer is g1; separate trees give null.
Ref<GameObject> BaseInputModule::FindCommonRootBody(Ref<GameObject> g1, Ref<GameObject> g2)
{
    if (!Object::op_Implicit(g1) || !Object::op_Implicit(g2))
        return nullptr;
    for (Ref<Transform> t1 = g1->get_transform(); Object::op_Implicit(t1); t1 = t1->get_parent())
        for (Ref<Transform> t2 = g2->get_transform(); Object::op_Implicit(t2); t2 = t2->get_parent())
            if (Object::op_Equality(t1, t2))
                return t1->get_gameObject();
    return nullptr;
}

// Sends exits from the old target upward, then enters from the new target upward, both stopping
// below the common root. Moving from A to B, both children of P, exits A and enters B, and P hears
// nothing. Without a common root both walks run to the top.
void BaseInputModule::HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget)
{
    Ref<GameObject> oldEnter = currentPointerData->get_pointerEnter();
    if (Object::op_Equality(oldEnter, newEnterTarget))
        return;
    Ref<GameObject> root = FindCommonRoot(oldEnter, newEnterTarget);
    // A handler may destroy the objects of the walk: each step reads the parent of a live transform.
    if (Object::op_Implicit(oldEnter))
    {
        Ref<Transform> rootTransform = Object::op_Implicit(root) ? Ref<Transform>(root->get_transform()) : Ref<Transform>();
        for (Ref<Transform> t = oldEnter->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        {
            if (Object::op_Implicit(rootTransform) && Object::op_Equality(t, rootTransform))
                break;
            ExecuteEvents::Execute<IPointerExitHandler>(Ref<GameObject>(t->get_gameObject()), currentPointerData,
                                                        ExecuteEvents::get_pointerExitHandler());
            if (!Object::op_Implicit(t))
                break;
        }
    }
    if (Object::op_Implicit(newEnterTarget))
    {
        for (Ref<Transform> t = newEnterTarget->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        {
            Ref<GameObject> go = t->get_gameObject();
            if (Object::op_Equality(go, root))
                break;
            ExecuteEvents::Execute<IPointerEnterHandler>(go, currentPointerData, ExecuteEvents::get_pointerEnterHandler());
            if (!Object::op_Implicit(t))
                break;
        }
    }
    // Written last, so handlers called above still read the previous target from the event data.
    currentPointerData->set_pointerEnter(newEnterTarget);
}
}
