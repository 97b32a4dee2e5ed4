#pragma once
// A pooled list of a component's game-object components of class or interface T, given back to the
// pool however the caller's scope ends (a rebuild that throws included). Only ever a local: the
// collector scans the stack that holds it, so the list needs no root (making one takes the
// collector's lock, which every child of every layout pass would pay twice).

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Layout/ListPools.tav.h"

#include <cstddef>
#include <type_traits>

namespace ovrinengine::ui
{
template <class T>
struct PooledComponents
{
    // Most game objects carry no component of a toolkit interface: one native lookup answers that
    // (it raises as the collection would), and only where there is one does a list come from the
    // pool, get filled and go back.
    explicit PooledComponents(Component* component)
    {
        if constexpr (!std::is_same_v<T, Component>)
            if (component->GetComponent(TypeObjectOf<T>()).Get() == nullptr)
                return;
        list = ComponentListPool::Get().Get();
        component->GetComponents(TypeObjectOf<T>(), list.Get());
    }
    // The game object's and those of its active descendants, depth first.
    PooledComponents(Component* component, bool activeDescendantsToo)
        : list(ComponentListPool::Get().Get())
    {
        component->GetComponentsForListInternal(TypeObjectOf<T>(), TypeObjectOf<Component>(), activeDescendantsToo, false,
                                                tavrec::vm::ObjectRef(reinterpret_cast<TavrecObjectHeader*>(list.Get())));
    }
    ~PooledComponents()
    {
        if (list.Get() != nullptr)
            ComponentListPool::Release(list.Get());
    }
    PooledComponents(const PooledComponents&) = delete;
    PooledComponents& operator=(const PooledComponents&) = delete;
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;
    int32_t Count() { return list.Get() != nullptr ? list->Count() : 0; }
    tavrec::vm::Ref<T> At(int32_t index) { return tavrec::vm::As<T>(list->Get(index).Get()); }

    // Null when the game object has no component of T.
    tavrec::vm::ListOf<Component> list; // managed-pointer-lint: allowed (a stack-only scope, as above)
};
}
