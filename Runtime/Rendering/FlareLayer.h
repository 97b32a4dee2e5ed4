#pragma once
// FlareLayer: the camera of its game object draws lens flares while the layer is enabled and
// active; the flare manager keeps that camera's brightness of every flare.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class FlareLayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, 124)
public:
    using Super::Super;
    ~FlareLayer() override;

    void AddToManager() override;
    void RemoveFromManager() override;
};

void RegisterClassCallbacks_FlareLayer();
