#include "Game/UI/Common/UIAdaptive.tav.h"

#include "Managed/Engine/Application/Screen.h"
#include "Managed/UIKit/UIRoot.tav.h"

namespace gameui
{
void UIAdaptive::Awake()
{
    if (ovrinengine::Object::op_Implicit(root))
        root->manualHeight = AdaptedHeight(ovrinengine::Screen::get_width(), ovrinengine::Screen::get_height(), root->manualHeight);
}

int32_t UIAdaptive::AdaptedHeightBody(int32_t width, int32_t height, int32_t current)
{
    if (width <= 0 || height <= 0)
        return current;
    const float ratio = float(height) / float(width);
    // 0.67, not 2/3: a ratio between them adapts too, as the prefabs were laid out for.
    return ratio > 0.67f ? int32_t(ratio * 640.0f * 1.5f) : current;
}
}
