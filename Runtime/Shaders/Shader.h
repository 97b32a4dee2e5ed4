#pragma once
// Shader: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/AssetFiles/Assets/TextAsset.h"

class Shader : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(Shader, TextAsset, 48)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Shader();
