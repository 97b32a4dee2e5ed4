/*
 * Handlers append their digits to one static number that records call order; the corner builder
 * changes a copied template.
 */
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
ovrinengine::UIVertex QuadCorners::AtBody(float x, float y)
{
    ovrinengine::UIVertex corner = ovrinengine::UIVertex::simpleVert;
    corner.position = ovrinengine::Vector3{x, y, 0.0f};
    return corner;
}
}
