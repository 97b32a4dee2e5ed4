/*
 * Assigns a colour only when one of its four channels differs, and returns whether it did.
 */
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

namespace ovrinengine::ui
{
bool SetPropertyUtility::SetColorBody(Color& currentValue, Color newValue)
{
    if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
        currentValue.a == newValue.a)
        return false;
    currentValue = newValue;
    return true;
}
}
