// The native halves of OvrinEngine.Input: the input manager's per-frame state and the shell's
// touch table. Mouse buttons share the key bit sets (button n is key 323 + n). Before the input
// manager is loaded everything reads as at rest and writes go nowhere.

#include "Managed/Engine/Input.h"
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
    const InputManager* input = PeekInputManager();
    return input != nullptr && input->GetKey(key);
}
bool KeyDown(int key)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr && input->GetKeyDown(key);
}
bool KeyUp(int key)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr && input->GetKeyUp(key);
}

// Key 0 (None) answers false; any other code outside 1..569 is the script's error.
[[gnu::noinline]] bool KeyOutsideRange(int32_t key)
{
    if (key == kNoKey)
        return false;
    ScriptingThrowOvrinException("Invalid KeyCode enum.");
}
// A key polled every frame is a real one: one test, then the read (the rest a tail call).
template <bool (*Read)(int)> bool QueryKey(int32_t key)
{
    if (static_cast<uint32_t>(key) - 1u < static_cast<uint32_t>(kLastKeyCode)) [[likely]]
        return Read(key);
    return KeyOutsideRange(key);
}

bool GetKeyInt(int32_t key)
{
    return QueryKey<KeyHeld>(key);
}
bool GetKeyUpInt(int32_t key)
{
    return QueryKey<KeyUp>(key);
}
bool GetKeyDownInt(int32_t key)
{
    return QueryKey<KeyDown>(key);
}

float GetAxis(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr ? input->GetAxis(Text(name)) : 0.0f;
}
float GetAxisRaw(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr ? input->GetAxisRaw(Text(name)) : 0.0f;
}
bool GetButtonDown(TavrecString* name)
{
    const InputManager* input = PeekInputManager();
    return input != nullptr && input->GetButtonDown(Text(name));
}

// A button whose key code falls outside the key sets (below 0 or above 246) was never pressed;
// the sum is taken in 64 bits so no button number overflows.
int MouseButtonKey(int32_t button)
{
    const int64_t key = int64_t(kFirstMouseButtonKey) + button;
    return key >= kFirstMouseButtonKey && key <= kLastKeyCode ? static_cast<int>(key) : kNoKey;
}

bool GetMouseButton(int32_t button)
{
    const int key = MouseButtonKey(button);
    return key != kNoKey && KeyHeld(key);
}
bool GetMouseButtonDown(int32_t button)
{
    const int key = MouseButtonKey(button);
    return key != kNoKey && KeyDown(key);
}
bool GetMouseButtonUp(int32_t button)
{
    const int key = MouseButtonKey(button);
    return key != kNoKey && KeyUp(key);
}

Vector3 get_mousePosition()
{
    const InputManager* input = PeekInputManager();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    return Vector3{position.x, position.y, 0.0f};
}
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
int32_t get_touchCount()
{
    return static_cast<int32_t>(GetActiveTouchCount());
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
void INTERNAL_set_compositionCursorPos(Vector2* position)
{
    if (InputManager* input = PeekInputManager())
        input->m_ImeCursorPosition = Vector2f(position->x, position->y);
}

using Calls = ovrinengine::Input::Calls;
const ScriptBindingList s_Bindings{
    Bind<Calls::GetKeyInt>(&GetKeyInt),
    Bind<Calls::GetKeyUpInt>(&GetKeyUpInt),
    Bind<Calls::GetKeyDownInt>(&GetKeyDownInt),
    Bind<Calls::GetAxis>(&GetAxis),
    Bind<Calls::GetAxisRaw>(&GetAxisRaw),
    Bind<Calls::GetButtonDown>(&GetButtonDown),
    Bind<Calls::GetMouseButton>(&GetMouseButton),
    Bind<Calls::GetMouseButtonDown>(&GetMouseButtonDown),
    Bind<Calls::GetMouseButtonUp>(&GetMouseButtonUp),
    Bind<Calls::get_mousePosition>(&get_mousePosition),
    Bind<Calls::get_mouseScrollDelta>(&get_mouseScrollDelta),
    Bind<Calls::GetTouch>(&GetTouch),
    Bind<Calls::get_touchCount>(&get_touchCount),
    Bind<Calls::set_imeCompositionMode>(&set_imeCompositionMode),
    Bind<Calls::get_compositionString>(&get_compositionString),
    Bind<Calls::INTERNAL_set_compositionCursorPos>(&INTERNAL_set_compositionCursorPos),
};
}
