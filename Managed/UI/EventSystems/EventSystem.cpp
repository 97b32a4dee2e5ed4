/*
 * Runs the UI's event loop: it picks the active input module, tracks the selected object and
 * gathers sorted raycast hits. Each update of the current system lets the listed modules update,
 * chooses one and has it process input. Modules call UpdateModules when they are enabled or
 * disabled, which refreshes the list the update walks. Selection changes go through
 * SetSelectedGameObject, whose guard blocks a nested change from a handler.
 */
#include "Managed/UI/EventSystems/EventSystem.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/BaseInputModule.tav.h"
#include "Managed/UI/EventSystems/BaseRaycaster.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/Utility/ListSort.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

void EventSystem::StaticCtorBody()
{
    // One comparison delegate is made up front and shared by the sorts in RaycastAll.
    s_RaycastComparer = corlib::Comparison<RaycastResult>::New<&EventSystem::RaycastComparer>();
}

void EventSystem::CtorBody() {}

Ref<EventSystem> EventSystem::get_current() { return s_Current; }
void EventSystem::set_current(Ref<EventSystem> value) { s_Current = value; }
bool EventSystem::get_sendNavigationEvents() { return m_sendNavigationEvents; }
void EventSystem::set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
int32_t EventSystem::get_pixelDragThreshold() { return m_DragThreshold; }
void EventSystem::set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
Ref<BaseInputModule> EventSystem::get_currentInputModule() { return m_CurrentInputModule; }
Ref<GameObject> EventSystem::get_firstSelectedGameObject() { return m_FirstSelected; }
void EventSystem::set_firstSelectedGameObject(Ref<GameObject> value) { m_FirstSelected = value; }
Ref<GameObject> EventSystem::get_currentSelectedGameObject() { return m_CurrentSelected; }
Ref<GameObject> EventSystem::get_lastSelectedGameObject() { return m_LastSelected; }
bool EventSystem::get_alreadySelecting() { return m_SelectionGuard; }

// Collects the input modules on this object, then drops those that are dead or inactive. List
// order matters afterwards: UpdateBody takes the first one that qualifies.
void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules);
    // Walks backwards because RemoveAt moves later entries down. Removing index 1 of 3 shifts
    // index 2, which has already been checked.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        Ref<BaseInputModule> module = m_SystemInputModules->Get(i);
        if (!Object::op_Implicit(module) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

// Sends deselect to the old object, swaps the fields, then sends select to the new one. Deselect
// handlers still see the old object as current; select handlers already see the new one, with the
// old as last selected.
void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer)
{
    // Handlers run with the guard raised, so a selection made from one of them ends here and
    // leaves the fields unchanged.
    if (m_SelectionGuard)
    {
        Debug::LogError(corlib::Concat(u"Attempting to select "_managed, selected, u"while already selecting an object."_managed));
        return;
    }
    m_SelectionGuard = true;
    // Selecting the current object again sends no events, and the guard must be lowered on this
    // way out too.
    if (Object::op_Equality(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_LastSelected = m_CurrentSelected;
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

// For callers without event data: a record is created on the first call and kept for later ones.
void EventSystem::SetSelectedGameObject(Ref<GameObject> selected)
{
    if (m_DummyData.Get() == nullptr)
        m_DummyData = tavrec::vm::New<BaseEventData>(Ref<EventSystem>(this));
    SetSelectedGameObject(selected, m_DummyData);
}

// A negative result puts lhs first. Keys are tried in turn, each one deciding only when the values
// differ: camera depth, the raycasters' two priorities, then the hit's own layer, order, depth,
// distance and index. Greater values go first, except for distance and index, where smaller ones
// do.
int32_t EventSystem::RaycastComparerBody(RaycastResult lhs, RaycastResult rhs)
{
    Ref<BaseRaycaster> left = lhs.module;
    Ref<BaseRaycaster> right = rhs.module;
    // A raycaster destroyed since it appended its hits (by a script's raycast filter) has no
    // camera or priorities to ask; its hits fall through to the keys of the results themselves.
    if (Object::op_Inequality(left, right) && Object::op_Implicit(left) && Object::op_Implicit(right))
    {
        Ref<Camera> leftCamera = left->get_eventCamera();
        Ref<Camera> rightCamera = right->get_eventCamera();
        // Needs both cameras; if one is missing the priorities decide. With lhs on a camera of
        // depth 0 and rhs on depth 1 this returns 1, so rhs goes first.
        if (Object::op_Inequality(leftCamera, nullptr) && Object::op_Inequality(rightCamera, nullptr) &&
            leftCamera->get_depth() != rightCamera->get_depth())
            return leftCamera->get_depth() < rightCamera->get_depth() ? 1 : -1;
        // Compared rather than subtracted: the default priority is the smallest int32_t, and a
        // difference with it could overflow.
        if (left->get_sortOrderPriority() != right->get_sortOrderPriority())
            return right->get_sortOrderPriority() < left->get_sortOrderPriority() ? -1 : 1;
        if (left->get_renderOrderPriority() != right->get_renderOrderPriority())
            return right->get_renderOrderPriority() < left->get_renderOrderPriority() ? -1 : 1;
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
        return rhs.sortingLayer < lhs.sortingLayer ? -1 : 1;
    if (lhs.sortingOrder != rhs.sortingOrder)
        return rhs.sortingOrder < lhs.sortingOrder ? -1 : 1;
    if (lhs.depth != rhs.depth)
        return rhs.depth < lhs.depth ? -1 : 1;
    // The nearer hit goes first: distance 2 against 5 returns -1.
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    return lhs.index < rhs.index ? -1 : (lhs.index > rhs.index ? 1 : 0);
}

// Empties the caller's list, lets each live, active raycaster append its hits, then sorts the
// whole. The foremost hit ends up at index 0, which suits FindFirstRaycast.
void EventSystem::RaycastAll(Ref<PointerEventData> eventData, ListOf<RaycastResult> raycastResults)
{
    raycastResults->Clear();
    ListOf<BaseRaycaster> raycasters = RaycasterManager::GetRaycasters();
    // A raycaster's own calls may change the registry (a script disabling one): the count is read each step.
    for (int32_t i = 0; i < raycasters->Count(); ++i)
    {
        Ref<BaseRaycaster> raycaster = raycasters->Get(i);
        if (!Object::op_Implicit(raycaster) || !raycaster->IsActive())
            continue;
        raycaster->Raycast(eventData, raycastResults);
    }
    Ref<corlib::Comparison<RaycastResult>> comparer = s_RaycastComparer;
    // The sort wants to know whether a goes before b, so the three-way result is reduced to a test
    // for negative.
    ui::HeapSortList(raycastResults.Get(), [&](RaycastResult a, RaycastResult b) { return comparer->Invoke(a, b) < 0; });
}

bool EventSystem::IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    // Without a live current module there is no pointer state to ask, and the answer is false.
    if (!Object::op_Implicit(m_CurrentInputModule))
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    // The first system enabled becomes current, and one enabled later does not displace it. When
    // the current one is disabled the slot is cleared, and a system that is already enabled does
    // not move in by itself.
    if (s_Current.Get() == nullptr)
        s_Current = this;
}

void EventSystem::OnDisableBody()
{
    if (Object::op_Implicit(m_CurrentInputModule))
    {
        // The module is deactivated while this system still holds it and before the current slot
        // is given up.
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    if (s_Current.Get() == this)
        s_Current = nullptr;
    UIBehaviour::OnDisableBody();
}

// The old module is deactivated before the new one is activated, and the field changes last, so
// during ActivateModule get_currentInputModule still gives the old one. A null module leaves the
// system without one.
void EventSystem::ChangeEventModule(Ref<BaseInputModule> module)
{
    if (Object::op_Equality(m_CurrentInputModule, module))
        return;
    if (Object::op_Implicit(m_CurrentInputModule))
        m_CurrentInputModule->DeactivateModule();
    if (Object::op_Implicit(module))
        module->ActivateModule();
    m_CurrentInputModule = module;
}

// Updates all live modules, including those not current, before choosing, so their wish to
// activate can rest on fresh input. Systems other than the current one do nothing.
void EventSystem::UpdateBody()
{
    if (s_Current.Get() != this)
        return;
    // A module's own calls may destroy modules or rebuild the list: each entry is read afresh.
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        Ref<BaseInputModule> module = m_SystemInputModules->Get(i);
        if (Object::op_Implicit(module))
            module->UpdateModule();
    }
    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        Ref<BaseInputModule> module = m_SystemInputModules->Get(i);
        if (Object::op_Implicit(module) && module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (Object::op_Inequality(m_CurrentInputModule, module))
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            // Stops at the first module that qualifies, even if it is already current. When two
            // ask at once, the earlier in the list wins on every update.
            break;
        }
    }
    // Fallback when no module asked and none is current: the first supported one is taken without
    // consulting ShouldActivateModule.
    if (!Object::op_Implicit(m_CurrentInputModule))
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            Ref<BaseInputModule> module = m_SystemInputModules->Get(i);
            if (Object::op_Implicit(module) && module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    // A module switched to in this update does not process yet; it starts on the next update that
    // brings no change.
    if (!changedModule && Object::op_Implicit(m_CurrentInputModule))
        m_CurrentInputModule->Process();
}

TavrecString* EventSystem::ToStringBody()
{
    Ref<BaseInputModule> module = m_CurrentInputModule;
    Ref<TavrecString> moduleText = Object::op_Implicit(module) ? Ref<TavrecString>(module->ToString()) : Ref<TavrecString>(u"No module"_managed);
    return corlib::Concat(u"<b>Selected:</b>"_managed, Ref<GameObject>(m_CurrentSelected), u"\n<b>Last Selected:</b>"_managed,
                          Ref<GameObject>(m_LastSelected), u"\n\n\n"_managed, moduleText, u"\n"_managed);
}
}
