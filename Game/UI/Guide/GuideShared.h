#pragma once
// What the guide controller's bodies share across their files: the finger's parking place, the
// internal id of step 3008 after its battle, the log and visibility helpers, and the lookups of the
// screens and entries a step lifts.

#include "Game/Login/Debuger.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIDragScrollView.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gameui::guide
{
constexpr ovrinengine::Vector3 kParked{4000.0f, 4000.0f, 0.0f};
constexpr ovrinengine::Vector3 kZero{0.0f, 0.0f, 0.0f};
constexpr uint32_t kBackFromBattle = 30082;
// A screen a lifted button opens a frame after its click (the city's and the team screen's
// openings run as coroutines): the sub-step after the click waits this long for it, once.
constexpr float kScreenOpeningWait = 0.2f;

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

// The screen's live instance: each screen clears its holder when it goes.
template <class Screen>
tavrec::vm::Ref<Screen> Live()
{
    return Screen::instance.Get();
}

// The list's entry at index when the list has it and the entry lives.
template <class Entry>
tavrec::vm::Ref<Entry> EntryOf(tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::Ref<Entry>>> list, int32_t index)
{
    if (list.Get() == nullptr || index < 0 || index >= list->Count())
        return nullptr;
    tavrec::vm::Ref<Entry> entry = list->Get(index);
    return ovrinengine::Object::op_Implicit(entry) ? entry : tavrec::vm::Ref<Entry>();
}

inline tavrec::vm::Ref<uikit::UIButton> ButtonOf(tavrec::vm::Ref<ovrinengine::Component> owner)
{
    return ovrinengine::Object::op_Implicit(owner) ? owner->GetComponent<uikit::UIButton>() : tavrec::vm::Ref<uikit::UIButton>();
}

// An object lifted with SetGameOjectPanel given back: its list drags it again.
inline void GiveBack(tavrec::vm::Ref<ovrinengine::GameObject> go, tavrec::vm::Ref<ovrinengine::Transform> parent)
{
    if (!ovrinengine::Object::op_Implicit(go))
        return;
    go->get_transform()->set_parent(parent);
    uikit::NGUITools::MarkParentAsChanged(go);
    if (tavrec::vm::Ref<uikit::UIDragScrollView> drag = go->GetComponent<uikit::UIDragScrollView>(); ovrinengine::Object::op_Implicit(drag))
        drag->set_enabled(true);
}
}
