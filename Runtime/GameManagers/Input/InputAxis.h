#pragma once
// InputAxis: one named source of input turned into a number each frame: a pair of buttons (type 0,
// smoothed by sensitivity and gravity), a mouse quantity (type 1) or a joystick axis (type 2, with a
// dead zone). Buttons are stored by key name and held as key codes.

#include <string>

class InputManager;

enum InputAxisType
{
    kAxisButtons = 0,
    kAxisMouse = 1,
    kAxisJoystick = 2,
};

// Mouse quantities of a type 1 axis; every other value reads the vertical scroll.
enum MouseAxisQuantity
{
    kMouseMoveX = 0,
    kMouseMoveY = 1,
    kMouseScrollY = 2,
    kMouseScrollX = 3,
};

// Held by value and never derived from, so it needs no virtual destructor.
class InputAxis final
{
public:
    InputAxis() = default;
    explicit InputAxis(std::string name) : m_Name(std::move(name)) {}

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One frame of the axis from the manager's state, with dt the frame's delta time.
    virtual void Update(const InputManager& input, float dt);
    // Moves value towards 0 by gravity * dt, never past it.
    void ApplyGravity(float dt);
    // Buttons: -1, 0 or 1; other types: the scaled value.
    float GetValueRaw() const { return type == kAxisButtons ? rawValue : value; }
    float GetValue() const { return value; }
    const std::string& GetName() const { return m_Name; }
    void ResetValue() { value = rawValue = 0.0f; }

    // Presets for the default axes; each sets only the fields it names.
    void MakeKeyPair(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouseAxis(int mouseAxis);
    void MakeJoystickAxis(int joystickAxis);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;
    int type = kAxisButtons;
    float value = 0.0f;
    float rawValue = 0.0f;
    int axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateJoystick(const InputManager& input);
    void UpdateButtons(const InputManager& input, float dt);
};
