#pragma once
// The game objects the game's screen benchmarks build by hand: a component added to an object,
// and a named child under a parent.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

namespace gamebench
{
template <class T>
tavrec::vm::Ref<T> AddTo(tavrec::vm::Ref<ovrinengine::GameObject> go)
{
    return ovrinengine::ComponentAs<T>(go->AddComponent(ovrinengine::TypeObjectOf<T>()).Get());
}

inline tavrec::vm::Ref<ovrinengine::GameObject> Child(const char* name, tavrec::vm::Ref<ovrinengine::GameObject> parent)
{
    auto go = tavrec::vm::New<ovrinengine::GameObject>(tavrec::vm::String::New(name));
    go->get_transform()->set_parent(parent->get_transform());
    return go;
}
}
