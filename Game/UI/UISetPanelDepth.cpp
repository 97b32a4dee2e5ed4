/*
 * Sets this object's panel a fixed number of depths from a reference panel, but only when SetDepth
 * is called; a later change of the reference is not followed.
 */
#include "Game/UI/UISetPanelDepth.tav.h"

#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::UIPanel;

namespace
{
// Looks the panel up on first use and keeps it in mPanel, searching again if that panel is gone.
Ref<UIPanel> OwnPanel(UISetPanelDepth* self)
{
    if (!Object::op_Implicit(self->mPanel))
        self->mPanel = uikit::ComponentOf<UIPanel>(self);
    return self->mPanel;
}
}

void UISetPanelDepth::SetDepth()
{
    Ref<UIPanel> panel = OwnPanel(this);
    // An assigned parentPanel wins over the search, which starts at the parent so as not to find
    // this object's own panel.
    Ref<UIPanel> reference = Object::op_Implicit(parentPanel) ? parentPanel
                                                               : UIMethod::FindInParents<UIPanel>(get_transform()->get_parent());
    if (!Object::op_Implicit(panel) || !Object::op_Implicit(reference))
        return;
    panel->set_depth(reference->get_depth() + addDepth);
}

int32_t UISetPanelDepth::GetDepth()
{
    Ref<UIPanel> panel = OwnPanel(this);
    return Object::op_Implicit(panel) ? panel->get_depth() : 0;
}

void UISetPanelDepth::ResetPanel()
{
    get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    if (Ref<UIPanel> panel = OwnPanel(this); Object::op_Implicit(panel))
        panel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
}

void UISetPanelDepth::OnDestroy()
{
    parentPanel = nullptr;
    mPanel = nullptr;
}
}
