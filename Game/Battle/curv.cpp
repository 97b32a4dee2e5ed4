/*
 * Builds a flat curve from two keyframes: value 0 at times 0 and 1.
 */
#include "Game/Battle/curv.tav.h"

namespace gamebattle
{
void curv::CtorBody()
{
    auto keys = ArrayOf<ovrinengine::Keyframe>::New(2);
    keys->Data()[0].Ctor(0.0f, 0.0f);
    keys->Data()[1].Ctor(1.0f, 0.0f);
    curve = New<ovrinengine::AnimationCurve>(keys);
}
}
