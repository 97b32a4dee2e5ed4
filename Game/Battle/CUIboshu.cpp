/*
 * Shows or hides a panel by alpha alone, leaving its object active.
 */
#include "Game/Battle/CUIboshu.tav.h"

#include "Managed/UIKit/UIPanel.tav.h"

namespace gamebattle
{
void CUIboshu::HitShowPanel(bool show)
{
    if (ovrinengine::Object::op_Implicit(ShowUI_boshu))
        ShowUI_boshu->set_alpha(show ? 1.0f : 0.0f);
}
}
