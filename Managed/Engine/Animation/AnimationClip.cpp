#include "Managed/Engine/Animation/AnimationClip.h"

namespace ovrinengine
{
float AnimationClip::get_length()
{
    return Calls::get_length::Call(this);
}
}
