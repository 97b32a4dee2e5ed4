#pragma once
// OvrinEngine.SocialPlatforms (SocialPlatforms.tav). The bodies are inline: the generated header
// includes this file last.

#include "Managed/Engine/SocialPlatforms.tav.h"

namespace ovrinengine::socialplatforms
{
inline void Range::CtorBody(int32_t fromValue, int32_t valueCount)
{
    from = fromValue;
    count = valueCount;
}
}
