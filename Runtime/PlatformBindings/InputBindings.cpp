// The native halves of OvrinEngine.Input: the input manager's per-frame state and the shell's
// touch table. Mouse buttons share the key bit sets (button n is key 323 + n). Before the input
// manager is loaded everything reads as at rest and writes go nowhere.

#include "Managed/Engine/Application/Input.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstring>

namespace InputBindings
{
using ovrinengine::Touch;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

// The shell's record and the managed one are the same seven fields.
static_assert(sizeof(::Touch) == sizeof(Touch));

constexpr int kLastKeyCode = kKeyCodeCount - 1; // 569

bool KeyHeld(int key)
{
    return GetPolledInputKeys().GetKey(key);
}
bool KeyDown(int key)
{
    return GetPolledInputKeys().GetKeyDown(key);
}
bool KeyUp(int key)
{
    return GetPolledInputKeys().GetKeyUp(key);
}

// A code outside 0..569 is the script's error; kept off the polls' path.
[[gnu::noinline, noreturn]] void ThrowInvalidKeyCode()
{
    ScriptingThrowOvrinException("Invalid KeyCode enum.");
}
// A key polled every frame is one of the manager's codes: the range test, then the read of the
// polled keys, which are all up while there is no input manager. Key 0 (None) answers false by
// that read, as the manager never records it.
template <bool (InputKeyState::*Read)(int) const> bool QueryKey(int32_t key)
{
    if (static_cast<uint32_t>(key) > static_cast<uint32_t>(kLastKeyCode)) [[unlikely]]
        ThrowInvalidKeyCode();
    return (GetPolledInputKeys().*Read)(key);
}

// A button whose key code falls outside the key sets (below 0 or above 246) was never pressed;
// the sum is taken in 64 bits so no button number overflows.
int MouseButtonKey(int32_t button)
{
    const int64_t key = int64_t(kFirstMouseButtonKey) + button;
    return key >= kFirstMouseButtonKey && key <= kLastKeyCode ? static_cast<int>(key) : kNoKey;
}
}

// The calls scripts poll every frame: their direct bindings (InputCalls.inl).
namespace ovrinengine
{
bool Input::Calls::GetKeyIntBinding(int32_t key)
{
    return InputBindings::QueryKey<&InputKeyState::GetKey>(key);
}
bool Input::Calls::GetKeyUpIntBinding(int32_t key)
{
    return InputBindings::QueryKey<&InputKeyState::GetKeyUp>(key);
}
bool Input::Calls::GetKeyDownIntBinding(int32_t key)
{
    return InputBindings::QueryKey<&InputKeyState::GetKeyDown>(key);
}

float Input::Calls::GetAxisBinding(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr ? input->GetAxis(Text(name)) : 0.0f;
}
float Input::Calls::GetAxisRawBinding(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr ? input->GetAxisRaw(Text(name)) : 0.0f;
}
bool Input::Calls::GetButtonDownBinding(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr && input->GetButtonDown(Text(name));
}

bool Input::Calls::GetMouseButtonBinding(int32_t button)
{
    const int key = InputBindings::MouseButtonKey(button);
    return key != kNoKey && InputBindings::KeyHeld(key);
}
bool Input::Calls::GetMouseButtonDownBinding(int32_t button)
{
    const int key = InputBindings::MouseButtonKey(button);
    return key != kNoKey && InputBindings::KeyDown(key);
}
bool Input::Calls::GetMouseButtonUpBinding(int32_t button)
{
    const int key = InputBindings::MouseButtonKey(button);
    return key != kNoKey && InputBindings::KeyUp(key);
}

Vector3 Input::Calls::get_mousePositionBinding()
{
    const InputManager* input = PeekInputManager();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    return Vector3{position.x, position.y, 0.0f};
}
int32_t Input::Calls::get_touchCountBinding()
{
    return static_cast<int32_t>(GetActiveTouchCount());
}
}

namespace InputBindings
{
Vector3 get_mouseScrollDelta()
{
    const InputManager* input = PeekInputManager();
    const Vector2f delta = input != nullptr ? input->GetScrollDelta() : Vector2f(0.0f, 0.0f);
    return Vector3{delta.x, delta.y, 0.0f};
}

Touch GetTouch(int32_t index)
{
    if (index < 0 || static_cast<unsigned>(index) >= GetActiveTouchCount())
        ScriptingThrowOvrinException("Index out of bounds.");
    ::Touch touch{};
    if (!GetActiveTouch(static_cast<unsigned>(index), touch))
        ScriptingThrowOvrinException("Internal error.");
    Touch result;
    std::memcpy(&result, &touch, sizeof(result));
    return result;
}
void set_imeCompositionMode(ovrinengine::IMECompositionMode mode)
{
    if (InputManager* input = PeekInputManager())
        input->m_ImeMode = static_cast<int>(mode);
}
TavrecString* get_compositionString()
{
    const InputManager* input = PeekInputManager();
    return ManagedText(input != nullptr ? input->m_ImeText : std::string());
}
TavrecString* get_inputString()
{
    const InputManager* input = PeekInputManager();
    return ManagedText(input != nullptr ? input->m_InputString : std::string());
}
void INTERNAL_set_compositionCursorPos(Vector2* position)
{
    if (InputManager* input = PeekInputManager())
        input->m_ImeCursorPosition = Vector2f(position->x, position->y);
}

using Calls = ovrinengine::Input::Calls;
const ScriptBindingList s_Bindings{
    Bind<Calls::GetKeyInt>(&Calls::GetKeyIntBinding),
    Bind<Calls::GetKeyUpInt>(&Calls::GetKeyUpIntBinding),
    Bind<Calls::GetKeyDownInt>(&Calls::GetKeyDownIntBinding),
    Bind<Calls::GetAxis>(&Calls::GetAxisBinding),
    Bind<Calls::GetAxisRaw>(&Calls::GetAxisRawBinding),
    Bind<Calls::GetButtonDown>(&Calls::GetButtonDownBinding),
    Bind<Calls::GetMouseButton>(&Calls::GetMouseButtonBinding),
    Bind<Calls::GetMouseButtonDown>(&Calls::GetMouseButtonDownBinding),
    Bind<Calls::GetMouseButtonUp>(&Calls::GetMouseButtonUpBinding),
    Bind<Calls::get_mousePosition>(&Calls::get_mousePositionBinding),
    Bind<Calls::get_mouseScrollDelta>(&get_mouseScrollDelta),
    Bind<Calls::GetTouch>(&GetTouch),
    Bind<Calls::get_touchCount>(&Calls::get_touchCountBinding),
    Bind<Calls::set_imeCompositionMode>(&set_imeCompositionMode),
    Bind<Calls::get_compositionString>(&get_compositionString),
    Bind<Calls::get_inputString>(&get_inputString),
    Bind<Calls::INTERNAL_set_compositionCursorPos>(&INTERNAL_set_compositionCursorPos),
};
}
