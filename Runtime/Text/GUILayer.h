#pragma once
// GUILayer: placed on a camera's game object, it draws the listed GUI elements over the camera's
// image (back to front by depth, those on layers the camera sees) and answers which element lies
// under a screen point.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

class GUIElement;

class GUILayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(GUILayer, Behaviour, 92)
public:
    using Super::Super;

    // The camera render calls it for a camera whose game object has an enabled GUI layer.
    void RenderGUIElements();
    // The top-most element under the screen position that the camera's culling mask (less layer 2,
    // "Ignore Raycast") can hit; null without a camera or off its viewport. Sees the elements as the
    // last render left them.
    GUIElement* HitTest(const Vector2f& screenPosition);

    static void InitializeClass();
    static void CleanupClass();
};

void AddClassCallbacks_GUILayer();
