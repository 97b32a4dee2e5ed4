#pragma once
// A singleton component held in a static field: found in the scene or made through the shared
// finder when none is held (a destroyed one counts as none). Each look logs the finder's version,
// after the warning when even the finder gave none.

#include "Game/Battle/Smvc.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gamebattle
{
template <class T> tavrec::vm::Ref<T> LookUpSingleton(tavrec::vm::Ref<T>& held, tavrec::vm::StringRef warning, tavrec::vm::StringRef version)
{
    if (ovrinengine::Object::op_Implicit(held.Get()))
        return held;
    held = tavrec::vm::As<T>(Smvc::singletion(ovrinengine::TypeObjectOf<T>()).Get());
    if (!ovrinengine::Object::op_Implicit(held.Get()))
        gamelogin::Debuger::LogWarning(warning);
    gamelogin::Debuger::Log(version);
    return held;
}
}
