#pragma once
// What the guide controller's bodies share across their files: the finger's parking place, the
// internal id of step 3008 after its battle, and the log and visibility helpers.

#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gameui::guide
{
constexpr ovrinengine::Vector3 kParked{4000.0f, 4000.0f, 0.0f};
constexpr ovrinengine::Vector3 kZero{0.0f, 0.0f, 0.0f};
constexpr uint32_t kBackFromBattle = 30082;

inline void Log(const std::string& text)
{
    gamelogin::Debuger::Log(tavrec::vm::String::New(text.c_str()));
}

inline void LogError(const std::string& text)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New(text.c_str()));
}

inline void Show(tavrec::vm::Ref<ovrinengine::GameObject> go, bool show)
{
    if (ovrinengine::Object::op_Implicit(go))
        go->SetActive(show);
}
}
