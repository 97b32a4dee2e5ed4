#pragma once
// Halo: a soft glow around its transform. While enabled and active it owns a record of the scene's
// HaloManager and keeps it told where it is.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Color.h"

class Halo : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Halo, Behaviour, 122)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Gives its record back however it goes.
    ~Halo() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void OnTransformChanged();

    int GetHaloHandle() const { return m_Handle; }
    // Tells the manager the current position, colour and size.
    void Refresh();

    ColorRGBA32 m_Color = ColorRGBA32(128, 128, 128, 255);
    float m_Size = 5.0f; // radius in world units

private:
    int m_Handle = 0;
};

void RegisterClassCallbacks_Halo();
