#pragma once
// InputManager: the project's input axes and the per-frame input state the platform layer feeds
// in (keys held and changed this frame, mouse, up to eleven joysticks, the quit request). The player
// loop merges the joysticks and updates every axis once per frame, and clears the per-frame state at
// its end. Key codes must lie in 0..569 (see KeyNames.h). Main thread only.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/GameManagers/Input/InputAxis.h"
#include "Runtime/GameManagers/Input/KeyNames.h"

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

const int kJoystickAxisCount = 20;

// The key bit sets, which the key polls of every frame read.
struct InputKeyState
{
    using KeyBits = std::bitset<kKeyCodeCount>;

    static bool IsKeyCode(int code) { return code >= 0 && code < kKeyCodeCount; }
    // Held, or went down this frame. Codes outside 0..569 read as never pressed.
    bool GetKey(int code) const { return IsKeyCode(code) && (held[code] || downThisFrame[code]); }
    bool GetKeyDown(int code) const { return IsKeyCode(code) && downThisFrame[code]; }
    bool GetKeyUp(int code) const { return IsKeyCode(code) && upThisFrame[code]; }

    KeyBits held;
    KeyBits downThisFrame;
    KeyBits upThisFrame;
};

class InputManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    InputManager(MemoryLabel label, ObjectCreationMode mode);

    // Resets the input state.
    void CheckConsistency() override;
    // The 18 default axes in place of the current ones.
    void Reset() override;
    // Appends the default axes.
    void MakeDefaultAxes();

    // Frame steps.
    void ProcessInput();
    void InputEndFrame();
    // Every axis value, key bit, joystick value and mouse delta to rest.
    void ResetInputState();

    // Queries by axis name match exactly, case included.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    // Held, or went down this frame. Codes outside 0..569 read as never pressed.
    bool GetKey(int code) const { return m_Keys.GetKey(code); }
    bool GetKeyDown(int code) const { return m_Keys.GetKeyDown(code); }
    bool GetKeyUp(int code) const { return m_Keys.GetKeyUp(code); }
    const InputKeyState& GetKeyState() const { return m_Keys; }
    // 0 for a slot or axis outside the stored range.
    float GetJoystickAxisValue(int joystick, int axis) const;
    // A type 1 axis's quantity of this frame.
    float GetMouseAxisQuantity(int quantity) const;

    // From the platform layer: state 1 pressed, anything else released; code 0 (no key) and codes
    // outside 0..569 are ignored.
    void SetKeyState(int code, int state);
    // Ignored out of range; slot 0 is rebuilt by every ProcessInput.
    void SetJoystickAxisValue(int joystick, int axis, float value);
    const Vector2f& GetMousePosition() const { return m_PointerPosition; }
    void SetMousePosition(const Vector2f& position) { m_PointerPosition = position; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }

    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }
    std::vector<InputAxis>& GetAxes() { return m_Axes; }

    std::string m_ImeText;
    // The text typed this frame where no on-screen keyboard takes it (UTF-8), read by Input.inputString.
    std::string m_InputString;
    Vector2f m_ImeCursorPosition;
    int m_ImeMode;
    bool m_TouchesActAsMouse;

private:
    void AddSubmitCancelAxes();
    static bool IsKeyCode(int code) { return InputKeyState::IsKeyCode(code); }

    std::vector<InputAxis> m_Axes;
    InputKeyState m_Keys;
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_PointerPosition;
    std::vector<std::vector<float>> m_JoystickValues;
    bool m_QuitRequested;
};

// The manager in slot 1.
// Inline: the bindings scripts poll every frame read the slot directly.
inline InputManager& GetInputManager()
{
    return *static_cast<InputManager*>(GetGameManagerBySlot(kInputManagerSlot));
}
inline InputManager* PeekInputManager()
{
    return static_cast<InputManager*>(PeekGameManagerSlot(kInputManagerSlot));
}

// The keys of the manager in slot 1, or all keys up while the slot is empty (before the managers
// are loaded, or in a program without them): always there, so a poll reads it with no test.
extern const InputKeyState* g_PolledInputKeys;
inline const InputKeyState& GetPolledInputKeys()
{
    return *g_PolledInputKeys;
}

void RegisterInputManagerClass();
