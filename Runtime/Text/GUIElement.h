#pragma once
// GUIElement: the abstract base of the screen-space elements (GUIText, GUITexture) that a camera's
// GUILayer draws over what the camera rendered. Membership changes only queue a command: the one
// process-wide element list applies them when a GUI layer renders, and stores instance IDs that are
// resolved again on every use.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <cstdint>
#include <set>
#include <vector>

class GUIElement : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(GUIElement, Behaviour, 133)
public:
    using Super::Super;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws through the current device with the viewport the camera render set up.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Whether the point lies inside the screen rectangle: the left and top edges are inside, the
    // right and bottom ones outside; NaN and negative sizes contain nothing.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
    // The local z of the game object's transform; NaN without one.
    float GetDepth() const;
};

struct GUIElementCommand
{
    bool add;
    int32_t instanceID;
};

struct GUIElementList
{
    std::set<int32_t> elements;
    std::vector<GUIElementCommand> pending;

    void ApplyPendingCommands();
};
// Null outside the GUILayer class's lifetime (between its initialisation and clean-up).
GUIElementList* GetGUIElementList();
void CreateGUIElementList();
void DestroyGUIElementList();

void AddClassCallbacks_GUIElement();
