#include "tests/ScriptBridge/CanvasScripts.tav.h"

namespace bridgetest
{
void WillRenderListener::First()
{
    heard = heard * 10 + 1;
}
void WillRenderListener::Second()
{
    heard = heard * 10 + 2;
}
}
