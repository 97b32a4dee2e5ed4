#pragma once
// OcclusionPortal: a gate of the scene's baked occlusion data. The kit consults its open state while
// it culls; a portal blocks sight only while it is active and closed.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class OcclusionPortal : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(OcclusionPortal, Component, 41)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // Passes the gate's state to the renderer scene.
    void AfterLoad(int mode) override;
    // An inactive portal lets sight through.
    void Deactivate(int mode) override;

    // True without a game object, while it is inactive, or while open.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
};

void RegisterClassCallbacks_OcclusionPortal();
