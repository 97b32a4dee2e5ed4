#pragma once
// TerrainCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class TerrainCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainCollider, Collider, 154)
public:
    using Super::Super;
};

void RegisterClassCallbacks_TerrainCollider();
