#pragma once
// LensFlare: a flare source. While enabled and active it owns a slot of the FlareManager and keeps
// it told where the source is.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Rendering/Camera.h" // BitField

class Flare;

class LensFlare : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(LensFlare, Behaviour, 123)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Gives its slot back however it goes.
    ~LensFlare() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void OnTransformChanged();

    int GetFlareSlot() const { return m_FlareSlot; }
    // Tells the manager the current position, asset and settings.
    void Refresh();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers = BitField{6u}; // layers 1 and 2
    bool m_Directional = false;

private:
    int m_FlareSlot = -1;
};

void RegisterClassCallbacks_LensFlare();
