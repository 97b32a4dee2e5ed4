/*
 * Turns key, mouse or joystick state into an axis value once per frame and stores the axis
 * settings. Update picks the path by type: buttons move value gradually from its previous level,
 * while mouse and joystick axes compute it afresh from the manager's readings. Inversion is
 * applied last and undone at the start of the next update, so the smoothing in between works on
 * the plain direction. The Make functions fill in settings for the manager's default axes.
 */
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/GameManagers/Input/InputAxis.h"

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/KeyNames.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kAxisFieldMetaFlags = 0x800;
// A dead zone of 1 or more would divide by zero or a negative number: the largest float below 1
// keeps the remapping defined and still maps a full deflection to exactly 1.
const float kLargestDeadZone = std::nextafter(1.0f, 0.0f);

// A button travels as its key name and lives as its key code.
template <class TransferFunction>
void TransferButton(TransferFunction& transfer, int& code, const char* name)
{
    // When writing, the name is looked up before the transfer; when reading, it is filled by the
    // transfer and looked up after. A name that is not known becomes code 0, which no key press
    // ever sets.
    std::string keyName;
    if constexpr (!TransferFunction::IsReading())
        keyName = KeyCodeToKeyName(code);
    TransferAlignedString(transfer, keyName, name, kAxisFieldMetaFlags);
    if constexpr (TransferFunction::IsReading())
        code = KeyNameToKeyCode(keyName);
}
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // The order of the transfers below is the stored layout, so moving one changes the format.
    // value and rawValue are left out, being rebuilt while running.
    transfer.SetVersion(3);
    TransferAlignedString(transfer, m_Name, "m_Name");
    TransferAlignedString(transfer, descriptiveName, "descriptiveName");
    TransferAlignedString(transfer, descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    transfer.Transfer(sensitivity, "sensitivity", kAxisFieldMetaFlags);
    TRANSFER(snap);
    TRANSFER(invert);
    // Realigns the stream after the two bools, ahead of the integers.
    transfer.Align();
    transfer.Transfer(type, "type", kAxisFieldMetaFlags);
    TRANSFER(axis);
    TRANSFER(joyNum);
}

// The template's body is visible only in this source file, so each transfer type used elsewhere
// needs its instantiation here to link.
template void InputAxis::Transfer(BinaryReadTransfer&);
template void InputAxis::Transfer(BinaryWriteTransfer&);
template void InputAxis::Transfer(PPtrRemapTransfer&);
template void InputAxis::Transfer(TypeTreeBuilder&);

void InputAxis::Update(const InputManager& input, float dt)
{
    // Undo the previous frame's inversion: the smoothing runs on the uninverted value.
    if (invert)
        value = -value;
    switch (type)
    {
    case kAxisJoystick:
        UpdateJoystick(input);
        break;
    case kAxisMouse:
        // A mouse movement is already the amount for this frame, so it is not multiplied by dt,
        // and the result is not limited to -1..1.
        rawValue = input.GetMouseAxisQuantity(axis);
        value = rawValue * sensitivity;
        break;
    case kAxisButtons:
        UpdateButtons(input, dt);
        break;
    default:
        break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::UpdateJoystick(const InputManager& input)
{
    rawValue = input.GetJoystickAxisValue(joyNum, axis);
    float deadZone = std::min(dead, kLargestDeadZone);
    // The dead zone applies after scaling: with sensitivity 2 and a dead zone of 0.19, the stick
    // leaves it at a deflection of 0.095.
    float v = rawValue * sensitivity;
    // Beyond the dead zone the rest of the range is stretched over 0..1, so the value starts from
    // 0 without a jump. With a dead zone of 0.19, 0.595 becomes 0.405 / 0.81 = 0.5.
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (-deadZone < v && v < deadZone)
        value = 0.0f;
    else if (v > 0.0f)
        value = (v - deadZone) / (1.0f - deadZone);
    else
        value = -((-v - deadZone) / (1.0f - deadZone));
}

void InputAxis::UpdateButtons(const InputManager& input, float dt)
{
    bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    rawValue = 0.0f;
    // Opposite keys held together freeze value where it is; gravity does not act either.
    if (positive && negative)
        return;
    if (positive)
    {
        // With snap, a reversal spends this frame on going to 0 and starts climbing in the next.
        // Without it, sensitivity and gravity both pull back: at 3 each and dt 0.02, -0.5 becomes
        // -0.44 and then -0.38.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            value += sensitivity * dt;
            if (value < 0.0f)
                value += gravity * dt;
        }
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= sensitivity * dt;
            if (value > 0.0f)
                value -= gravity * dt;
        }
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else
        ApplyGravity(dt);
}

void InputAxis::ApplyGravity(float dt)
{
    // Without gravity the axis keeps its last value after the keys are released.
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        value -= gravity * dt;
        // Stops at 0 where the step would overshoot: 0.05 less a step of 0.06 gives 0, not -0.01.
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += gravity * dt;
        if (value > 0.0f)
            value = 0.0f;
    }
}

void InputAxis::MakeKeyPair(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kAxisButtons;
    // At dt 0.02 a held key adds 0.06 per frame, so full deflection takes 17 frames from rest.
    gravity = 3.0f;
    sensitivity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = altNegativeButton = 0;
    type = kAxisButtons;
    // Large enough to act as a switch: at dt 0.02 the step is 20, cut to 1 on a press and to 0 on
    // release. With dt 0 the value does not move at all.
    gravity = 1000.0f;
    sensitivity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouseAxis(int mouseAxis)
{
    type = kAxisMouse;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystickAxis(int joystickAxis)
{
    // joyNum keeps its default of 0, the slot in which InputManager merges the devices, so the
    // axis follows any joystick.
    type = kAxisJoystick;
    axis = joystickAxis;
    gravity = 0.0f;
    dead = 0.19f;
    sensitivity = 1.0f;
    snap = false;
    invert = false;
}
