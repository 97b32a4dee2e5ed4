/*
 * Lends out reusable component and canvas lists from two shared pools: Get hands one over and
 * Release takes it back.
 */
#include "Managed/UI/Layout/ListPools.tav.h"

#include "Managed/UI/Utility/ObjectPool.h"

namespace ovrinengine::ui
{
using tavrec::vm::ListOf;

void ComponentListPool::StaticCtorBody()
{
    // Nothing runs when a list is taken. The clear runs on release, so a pooled list is empty and
    // keeps no component referenced.
    s_ComponentListPool->SetActions(nullptr, events::OvrinAction1<ListOf<Component>>::New<&ComponentListPool::Clear>());
}
ListOf<Component> ComponentListPool::GetBody() { return s_ComponentListPool->Get(); }
void ComponentListPool::ReleaseBody(ListOf<Component> toRelease) { s_ComponentListPool->Release(toRelease); }
void ComponentListPool::ClearBody(ListOf<Component> list) { list->Clear(); }

void CanvasListPool::StaticCtorBody()
{
    s_CanvasListPool->SetActions(nullptr, events::OvrinAction1<ListOf<Canvas>>::New<&CanvasListPool::Clear>());
}
ListOf<Canvas> CanvasListPool::GetBody() { return s_CanvasListPool->Get(); }
void CanvasListPool::ReleaseBody(ListOf<Canvas> toRelease) { s_CanvasListPool->Release(toRelease); }
void CanvasListPool::ClearBody(ListOf<Canvas> list) { list->Clear(); }
}
