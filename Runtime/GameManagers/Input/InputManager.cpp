/*
 * Collects the input state fed in during a frame and answers queries by axis name or key code. The
 * setters record keys, mouse and joysticks; ProcessInput then merges the joysticks and updates the
 * axes from that state, and InputEndFrame clears what belongs to one frame. Several axes may share
 * a name, and the value queries return the strongest of them. Key polls can bypass the manager
 * through g_PolledInputKeys, which follows the manager slot and points to an all-up state when no
 * input manager is there.
 */
#include "Runtime/GameManagers/Input/InputManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Time/TimeManager.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(InputManager)

namespace
{
InputAxis KeyPairAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
                      const char* altNegative)
{
    InputAxis axis(name);
    axis.MakeKeyPair(KeyNameToKeyCode(positive), KeyNameToKeyCode(negative), KeyNameToKeyCode(altPositive),
                     KeyNameToKeyCode(altNegative));
    return axis;
}

InputAxis ButtonAxis(const char* name, const char* positive, const char* altPositive = "")
{
    InputAxis axis(name);
    axis.MakeButton(KeyNameToKeyCode(positive), KeyNameToKeyCode(altPositive));
    return axis;
}

InputAxis MouseAxis(const char* name, int quantity)
{
    InputAxis axis(name);
    axis.MakeMouseAxis(quantity);
    return axis;
}

InputAxis JoystickAxis(const char* name, int joystickAxis)
{
    InputAxis axis(name);
    axis.MakeJoystickAxis(joystickAxis);
    return axis;
}

// The key names must exist before any axis is built.
void InitializeInputManagerClass()
{
    BuildKeyNameTable();
}
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_ImeCursorPosition(0.0f, 0.0f), m_ImeMode(0), m_TouchesActAsMouse(true),
      m_MouseDelta(0.0f, 0.0f), m_ScrollDelta(0.0f, 0.0f), m_PointerPosition(0.0f, 0.0f),
      m_JoystickValues(kJoystickSlotCount, std::vector<float>(kJoystickAxisCount, 0.0f)), m_QuitRequested(false)
{
    // Looks up key names, so the class initialisation that builds the name table must have run
    // before the first manager is constructed.
    MakeDefaultAxes();
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Only the axis settings are stored; keys, mouse and joystick readings live just while
    // running.
    transfer.Transfer(m_Axes, "m_Axes", 0x800);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(InputManager)

void InputManager::CheckConsistency()
{
    // A stored NaN or infinity would reach every value the axis reports.
    for (InputAxis& axis : m_Axes)
        for (float* value : {&axis.gravity, &axis.dead, &axis.sensitivity})
            if (!std::isfinite(*value))
                *value = 0.0f;
    // Also clears values that an axis had built up from the old settings, since a button axis
    // carries its value from frame to frame. A key still held down counts as a new press if it is
    // reported again.
    ResetInputState();
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefaultAxes appends, so without this the 18 defaults would be added to the axes already
    // there. Held keys and joystick values are left alone.
    m_Axes.clear();
    m_ImeText.clear();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    // Names repeat on purpose: "Horizontal" is both a key pair here and a joystick axis below, and
    // GetAxis picks whichever is deflected further.
    m_Axes.push_back(KeyPairAxis("Horizontal", "right", "left", "d", "a"));
    m_Axes.push_back(KeyPairAxis("Vertical", "up", "down", "w", "s"));
    m_Axes.push_back(ButtonAxis("Fire1", "left ctrl", "mouse 0"));
    m_Axes.push_back(ButtonAxis("Fire2", "left alt", "mouse 1"));
    m_Axes.push_back(ButtonAxis("Fire3", "left cmd", "mouse 2"));
    m_Axes.push_back(ButtonAxis("Jump", "space"));
    m_Axes.push_back(MouseAxis("Mouse X", kMouseMoveX));
    m_Axes.push_back(MouseAxis("Mouse Y", kMouseMoveY));
    m_Axes.push_back(MouseAxis("Mouse ScrollWheel", kMouseScrollY));
    m_Axes.push_back(JoystickAxis("Horizontal", 0));
    m_Axes.push_back(JoystickAxis("Vertical", 1));
    // Applies to the axis just added, so it must directly follow that push. A stick reading of -1
    // then gives +1.
    m_Axes.back().invert = true;
    m_Axes.push_back(ButtonAxis("Fire1", "joystick button 0"));
    m_Axes.push_back(ButtonAxis("Fire2", "joystick button 1"));
    m_Axes.push_back(ButtonAxis("Fire3", "joystick button 2"));
    m_Axes.push_back(ButtonAxis("Jump", "joystick button 3"));
    AddSubmitCancelAxes();
}

void InputManager::AddSubmitCancelAxes()
{
    // A button axis takes two positive keys, so the four keys for "Submit" need two axes of that
    // name.
    m_Axes.push_back(ButtonAxis("Submit", "return", "joystick button 0"));
    m_Axes.push_back(ButtonAxis("Submit", "enter", "space"));
    m_Axes.push_back(ButtonAxis("Cancel", "escape", "joystick button 1"));
}

void InputManager::ProcessInput()
{
    if (!m_JoystickValues.empty())
    {
        // Per axis, the device value of largest magnitude; the lowest slot wins ties.
        std::vector<float>& merged = m_JoystickValues[0];
        // Rebuilt from 0 each frame. Otherwise a peak would stick: after 0.9, a reading of 0.2
        // would not be larger and the merged value would stay at 0.9.
        std::fill(merged.begin(), merged.end(), 0.0f);
        for (size_t slot = 1; slot < m_JoystickValues.size(); ++slot)
        {
            const std::vector<float>& device = m_JoystickValues[slot];
            size_t count = std::min(device.size(), merged.size());
            for (size_t i = 0; i < count; ++i)
            {
                // Compares magnitudes but keeps the sign: 0.3 and -0.7 merge to -0.7. Being
                // strict, it leaves 0.5 in place when a later slot reads -0.5.
                if (std::fabs(device[i]) > std::fabs(merged[i]))
                    merged[i] = device[i];
            }
        }
    }
    TimeManager* time = PeekTimeManager();
    // With no time manager, button axes hold their smoothed value, while mouse and joystick axes,
    // which don't use dt, still follow their input.
    float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Must come after the merge, because axes with joystick number 0 read slot 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::InputEndFrame()
{
    // The held bits stay, so a key kept down goes on reading as held in the next frame without
    // another report. Joystick values likewise last until the next report.
    m_Keys.downThisFrame.reset();
    m_Keys.upThisFrame.reset();
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    // Goes further than InputEndFrame by also dropping held keys, axis values and joystick
    // readings. The pointer position, typed text and quit request are kept.
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    m_Keys.held.reset();
    m_Keys.downThisFrame.reset();
    m_Keys.upThisFrame.reset();
    for (std::vector<float>& slot : m_JoystickValues)
        std::fill(slot.begin(), slot.end(), 0.0f);
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

float InputManager::GetAxis(std::string_view name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // The largest magnitude wins and the earlier axis wins a tie: a key pair at 0.3 and a
        // stick at -0.8 give -0.8. An unknown name gives 0, the same as an axis at rest.
        if (axis.m_Name == name && std::fabs(axis.GetValue()) > std::fabs(result))
            result = axis.GetValue();
    }
    return result;
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // Button axes count here as -1, 0 or 1 without smoothing, so a key just pressed outweighs
        // a stick at 0.6 even while its smoothed value is still small.
        if (axis.m_Name == name && std::fabs(axis.GetValueRaw()) > std::fabs(result))
            result = axis.GetValueRaw();
    }
    return result;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != kAxisButtons || axis.m_Name != name)
            continue;
        // Negative keys count as well. An unbound key is code 0, which SetKeyState refuses to
        // record, so it can't answer true.
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

float InputManager::GetJoystickAxisValue(int joystick, int axis) const
{
    // The joystick number comes from stored axis settings, so one beyond the slots reads as 0
    // rather than indexing outside the vector.
    if (joystick < 0 || joystick >= static_cast<int>(m_JoystickValues.size()))
        return 0.0f;
    const std::vector<float>& slot = m_JoystickValues[joystick];
    if (axis < 0 || axis >= static_cast<int>(slot.size()))
        return 0.0f;
    return slot[axis];
}

float InputManager::GetMouseAxisQuantity(int quantity) const
{
    switch (quantity)
    {
    case kMouseMoveX:
        return m_MouseDelta.x;
    case kMouseMoveY:
        return m_MouseDelta.y;
    case kMouseScrollX:
        return m_ScrollDelta.x;
    default:
        return m_ScrollDelta.y;
    }
}

void InputManager::SetKeyState(int code, int state)
{
    // Code 0 is what an unknown key name looks up to; recording it would press every unbound button.
    if (code == kNoKey || !IsKeyCode(code))
        return;
    if (state == 1)
    {
        // Only a change from up to down counts, so repeated reports of a held key don't press it
        // again.
        if (!m_Keys.held[code])
            m_Keys.downThisFrame.set(code);
        m_Keys.held.set(code);
    }
    else
    {
        // The down bit is left set, so a key pressed and released within one frame still reads as
        // pressed for that frame, and as released too.
        if (m_Keys.held[code])
            m_Keys.upThisFrame.set(code);
        m_Keys.held.reset(code);
    }
}

void InputManager::SetJoystickAxisValue(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= static_cast<int>(m_JoystickValues.size()))
        return;
    std::vector<float>& slot = m_JoystickValues[joystick];
    if (axis >= 0 && axis < static_cast<int>(slot.size()))
        slot[axis] = value;
}

namespace
{
// Constant-initialised, so it is in place before any static initialiser could poll a key.
constexpr InputKeyState kRestingKeys{};

void FollowInputManagerSlot(GameManager* manager)
{
    const InputManager* input = ObjectCast<InputManager>(manager);
    // Points at the manager's own key state, so polls see changes without copying. The address is
    // good only while that manager lives, which is why it is set again from the slot listener.
    g_PolledInputKeys = input != nullptr ? &input->GetKeyState() : &kRestingKeys;
}
}

// constinit makes the compiler reject an initialiser that would have to run at start-up, so a poll
// can't meet a null pointer.
constinit const InputKeyState* g_PolledInputKeys = &kRestingKeys;

void RegisterInputManagerClass()
{
    // From here on, changes of the slot redirect the key polls. DestroyKeyNameTable is the
    // counterpart of the table building in InitializeInputManagerClass.
    SetGameManagerSlotListener(kInputManagerSlot, &FollowInputManagerSlot);
    RegisterClassCallbacks(InputManager::kClassID, &InputManager::RegisterClass, &InitializeInputManagerClass, nullptr,
                           &DestroyKeyNameTable);
}
