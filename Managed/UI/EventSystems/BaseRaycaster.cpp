/*
 * Supplies default priorities for raycasters and keeps the shared list of enabled ones, which
 * EventSystem::RaycastAll walks to collect hits.
 */
#include "Managed/UI/EventSystems/BaseRaycaster.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"

#include <cstdint>
#include <limits>

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

int32_t BaseRaycaster::get_priorityBody() { return 0; }
// The lowest possible value, so a raycaster reporting a greater one sorts ahead in EventSystem's
// comparer. Two defaults are equal and leave the decision to later keys.
int32_t BaseRaycaster::get_sortOrderPriorityBody() { return std::numeric_limits<int32_t>::min(); }
int32_t BaseRaycaster::get_renderOrderPriorityBody() { return std::numeric_limits<int32_t>::min(); }

TavrecString* BaseRaycaster::ToStringBody()
{
    Ref<Camera> camera = get_eventCamera();
    return tavrec::vm::corlib::Concat(u"Name: "_managed, Ref<GameObject>(get_gameObject()), u"\neventCamera: "_managed, camera,
                                      u"\nsortOrderPriority: "_managed, get_sortOrderPriority(),
                                      u"\nrenderOrderPriority: "_managed, get_renderOrderPriority());
}

void BaseRaycaster::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisableBody()
{
    RaycasterManager::RemoveRaycasters(this);
    UIBehaviour::OnDisableBody();
}

// Refusing duplicates means a raycaster is asked once per pass, and the single Remove on disable
// is enough.
void RaycasterManager::AddRaycasterBody(Ref<BaseRaycaster> baseRaycaster)
{
    if (s_Raycasters->Contains(baseRaycaster))
        return;
    s_Raycasters->Add(baseRaycaster);
}

// Hands out the registry itself, so raycasters added or removed during a caller's walk show up in
// it.
ListOf<BaseRaycaster> RaycasterManager::GetRaycastersBody() { return s_Raycasters; }

void RaycasterManager::RemoveRaycastersBody(Ref<BaseRaycaster> baseRaycaster)
{
    s_Raycasters->Remove(baseRaycaster);
}
}
