#pragma once
// CanvasGroup: fades and gates a whole subtree. Its alpha multiplies the colour of everything the
// subtree draws (the canvas multiplies the groups between it and its renderers, see
// MultiplyCanvasGroupAlphas); its three flags are read by the managed event system and controls.
// The subtree is told ("OnCanvasGroupChanged") when the group becomes live, stops being live, is
// loaded or moves under another parent; the values change only through loaded data. Main thread only.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <cstdint>

class Transform;

class CanvasGroup : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour, 225)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // The behaviour's after-load, then the change notice unless the mode has both bits 0x1 and 0x4.
    void AfterLoad(int mode) override;
    // Keeps the alpha in [0, 1]; NaN becomes 1.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // "OnCanvasGroupChanged" to the game object and every descendant, while it is active in the
    // hierarchy.
    void NotifyCanvasGroupChanged();

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Stored as CheckConsistency keeps it: in [0, 1], NaN as 1.
    void SetAlpha(float alpha);
    void SetInteractable(bool value) { m_Interactable = value; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the alphas of the enabled groups (one per game object, the first of exactly this
// class) from transform up to, not including, stop (null: up to the scene root). A group that
// ignores parent groups ends the walk with the product so far (and sets *ignoresParents).
float MultiplyCanvasGroupAlphas(Transform* transform, const Transform* stop, bool* ignoresParents = nullptr);

void RegisterClassCallbacks_CanvasGroup();
