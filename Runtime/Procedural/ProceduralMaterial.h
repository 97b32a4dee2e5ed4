#pragma once
// ProceduralMaterial: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Shaders/Material.h"

class ProceduralMaterial : public Material
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, 185)
public:
    using Super::Super;
};

void AddClassCallbacks_ProceduralMaterial();
